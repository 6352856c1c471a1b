// Fuzzes the key decoder: a byte stream with an arrival time for every byte, fed once byte by
// byte and once in chunks with the wait resolved between chunks at any moment the platform might
// wake. Both must give the same keys, every key must be whole (no character 0, which would read
// as the prefix of an extended key, and no extended key 0), and nothing may be left half-read
// once the last wait has run out.
//
// The same bytes also pick a typed mix of plain text and known key sequences (with the same
// delays between them): the keys must be exactly the expected ones, in order, none lost.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "require.h"
#include "screen/pc_keys.h"
#include "platform/terminal/key_decoder.h"

namespace {

using dv::DecodedKey;
using dv::KeyDecoder;

struct TimedByte {
  std::uint8_t byte;
  std::uint64_t atMs;
  bool chunkEnds;             // the platform's read returns after this byte
  std::uint8_t wakeFraction;  // where between this byte and the next the platform wakes
};


void CheckWhole(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& k : keys) {
    if (k.kind == DecodedKey::Kind::Char || k.kind == DecodedKey::Kind::Extended)
      Require(k.code != 0);
  }
}

void CheckDeadline(const KeyDecoder& decoder, std::uint64_t lastByteMs) {
  if (const auto deadline = decoder.Deadline())
    Require(*deadline == lastByteMs + dv::kEscapeTimeoutMs ||
            *deadline == lastByteMs + dv::kSequenceTimeoutMs);
}

constexpr std::uint64_t kLongAfter = 1ull << 40;

namespace pk = dv::pc_key;
constexpr DecodedKey Ch(std::uint8_t c) { return {DecodedKey::Kind::Char, c}; }
constexpr DecodedKey Ext(std::uint8_t scan) { return {DecodedKey::Kind::Extended, scan}; }

// What terminals send for keys, and the PC key each one is. An empty key list: a sequence that
// names no key is consumed whole and gives nothing.
struct KnownKey {
  const char* bytes;
  std::vector<DecodedKey> keys;
  bool utf8Only = false;
};

const std::vector<KnownKey>& KnownKeys() {
  static const std::vector<KnownKey> keys = {
      {"\x1b[A", {Ext(pk::kUp)}},           {"\x1b[B", {Ext(pk::kDown)}},
      {"\x1b[C", {Ext(pk::kRight)}},        {"\x1b[D", {Ext(pk::kLeft)}},
      {"\x1bOA", {Ext(pk::kUp)}},           {"\x1bOD", {Ext(pk::kLeft)}},
      {"\x1b[H", {Ext(pk::kHome)}},         {"\x1b[F", {Ext(pk::kEnd)}},
      {"\x1bOH", {Ext(pk::kHome)}},         {"\x1bOF", {Ext(pk::kEnd)}},
      {"\x1b[1~", {Ext(pk::kHome)}},        {"\x1b[4~", {Ext(pk::kEnd)}},
      {"\x1b[2~", {Ext(pk::kIns)}},         {"\x1b[3~", {Ext(pk::kDel)}},
      {"\x1b[5~", {Ext(pk::kPgUp)}},        {"\x1b[6~", {Ext(pk::kPgDn)}},
      {"\x1bOP", {Ext(pk::kF1)}},           {"\x1bOS", {Ext(pk::FunctionKey(4))}},
      {"\x1b[11~", {Ext(pk::kF1)}},         {"\x1b[15~", {Ext(pk::FunctionKey(5))}},
      {"\x1b[21~", {Ext(pk::kF10)}},        {"\x1b[23~", {Ext(pk::kF11)}},
      {"\x1b[24~", {Ext(pk::kF12)}},        {"\x1b[[A", {Ext(pk::kF1)}},
      {"\x1b[[E", {Ext(pk::FunctionKey(5))}}, {"\x1b[15;2~", {Ext(pk::kShiftF1 + 4)}},
      {"\x1b[1;5A", {Ext(pk::kCtrlUp)}},    {"\x1b[1;5C", {Ext(pk::kCtrlRight)}},
      {"\x1b[1;3B", {Ext(pk::kAltDown)}},   {"\x1b[1;2D", {Ext(pk::kLeft)}},
      {"\x1b[5;5~", {Ext(pk::kCtrlPgUp)}},  {"\x1b[3;3~", {Ext(pk::kAltDel)}},
      {"\x1b[Z", {Ext(pk::kShiftTab)}},     {"\x1bOM", {Ch(pk::kEnter)}},
      {"\x1bOp", {Ch('0')}},                {"\x1b\x1b[A", {Ext(pk::kAltUp)}},
      {"\x1b" "a", {Ext(pk::AltLetter('a'))}}, {"\x1bQ", {Ext(pk::AltLetter('q'))}},
      {"\x1b" "1", {Ext(pk::AltDigit(1))}},    {"\x1b" "0", {Ext(pk::AltDigit(0))}},
      {"\r", {Ch(pk::kEnter)}},             {"\t", {Ch(pk::kTab)}},
      {"\x7f", {Ch(pk::kBackspace)}},       {"\x08", {Ch(pk::kBackspace)}},
      {"\x03", {Ch(pk::kCtrlC)}},           {"\x1b[99~", {}},
      {"\x1b[?1;2c", {}},                   {"\x1b[1;5X", {}},
      {"\xc3\xa9", {Ch(0x82)}, true},       {"\xc2\xa3", {Ch(0x9C)}, true},
      {"\xe2\x96\x91", {Ch(0xB0)}, true},   {"\xce\xb1", {Ch(0xE0)}, true},
  };
  return keys;
}

// The stream's bytes pick the mix: below 60h a printable character, else a known key; a byte
// with the top bit set is an Esc key alone, given its full wait before what follows.
void CheckTypedMix(bool utf8, const std::string& stream, const std::vector<TimedByte>& timing) {
  KeyDecoder decoder(utf8);
  std::vector<DecodedKey> got, want;
  std::uint64_t now = 1000;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const auto pick = static_cast<unsigned char>(stream[i]);
    std::string bytes;
    bool lone = false;
    if (pick < 0x60) {
      bytes = std::string(1, static_cast<char>(0x20 + pick % 0x5F));
      want.push_back(Ch(static_cast<std::uint8_t>(bytes[0])));
    } else if (pick >= 0xF0) {
      bytes = "\x1b";
      lone = true;
      want.push_back(Ch(pk::kEsc));
    } else {
      const KnownKey& k = KnownKeys()[(pick - 0x60) % KnownKeys().size()];
      if (k.utf8Only && !utf8) continue;
      bytes = k.bytes;
      want.insert(want.end(), k.keys.begin(), k.keys.end());
    }
    // A key's bytes come together; between keys any delay, and any wake-up of the platform.
    for (unsigned char b : bytes) decoder.Feed(b, now, got);
    const TimedByte& t = timing[i];
    const std::uint64_t gap = (t.atMs - (i > 0 ? timing[i - 1].atMs : 1000)) +
                              (lone ? dv::kEscapeTimeoutMs : 0);
    if (t.chunkEnds) decoder.Expire(now + gap * t.wakeFraction / 255, got);
    now += gap;
  }
  decoder.Expire(now + kLongAfter, got);
  Require(got == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool utf8 = input.ConsumeBool();
  const std::string stream = input.ConsumeRandomLengthString(4096);
  // What is left gives each byte its delay, its chunk end and its wake-up; all zero once used up.
  std::vector<TimedByte> bytes;
  std::uint64_t now = 1000;
  for (unsigned char b : stream) {
    const std::uint8_t delay = input.ConsumeIntegral<std::uint8_t>();
    now += delay < 192 ? delay % 64 : delay;  // mostly near the escape wait, sometimes far past
    bytes.push_back({b, now, input.ConsumeBool(), input.ConsumeIntegral<std::uint8_t>()});
  }

  std::vector<DecodedKey> whole;
  KeyDecoder once(utf8);
  for (const TimedByte& t : bytes) {
    once.Feed(t.byte, t.atMs, whole);
    CheckDeadline(once, t.atMs);
  }
  once.Expire(now + kLongAfter, whole);
  Require(!once.Deadline().has_value());
  CheckWhole(whole);

  std::vector<DecodedKey> chunked;
  KeyDecoder split(utf8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    split.Feed(bytes[i].byte, bytes[i].atMs, chunked);
    if (!bytes[i].chunkEnds) continue;
    // The platform wakes at some moment before the next byte arrives, or at its deadline.
    const std::uint64_t next = i + 1 < bytes.size() ? bytes[i + 1].atMs : now + kLongAfter;
    const std::uint64_t gap = next - bytes[i].atMs;
    const std::uint64_t wake = bytes[i].atMs + gap * bytes[i].wakeFraction / 255;
    split.Expire(wake, chunked);
    CheckDeadline(split, bytes[i].atMs);
  }
  split.Expire(now + kLongAfter, chunked);
  Require(!split.Deadline().has_value());
  Require(chunked == whole);

  // A burst with no clock at all decodes as the stream fed at one instant.
  if (!stream.empty()) {
    std::vector<DecodedKey> atOnce;
    KeyDecoder instant(utf8);
    for (unsigned char b : stream) instant.Feed(b, 0, atOnce);
    instant.Expire(kLongAfter, atOnce);
    Require(atOnce == dv::DecodeKeys(stream, utf8));
    CheckWhole(atOnce);
  }
  CheckTypedMix(utf8, stream, bytes);
  return 0;
}
