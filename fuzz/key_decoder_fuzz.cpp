// Fuzzes the key decoder: a byte stream with an arrival time for every byte, fed once byte by
// byte and once in chunks with the wait resolved between chunks at any moment the platform might
// wake. Both must give the same keys, every key must be whole (no character 0, which would read
// as the prefix of an extended key, and no extended key 0), and nothing may be left half-read
// once the last wait has run out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/platform/terminal/key_decoder.h"

namespace {

using dv::DecodedKey;
using dv::KeyDecoder;

struct TimedByte {
  std::uint8_t byte;
  std::uint64_t atMs;
  bool chunkEnds;             // the platform's read returns after this byte
  std::uint8_t wakeFraction;  // where between this byte and the next the platform wakes
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckWhole(const std::vector<DecodedKey>& keys) {
  for (const DecodedKey& k : keys) {
    if (k.kind == DecodedKey::Kind::Char || k.kind == DecodedKey::Kind::Extended)
      Check(k.code != 0);
  }
}

void CheckDeadline(const KeyDecoder& decoder, std::uint64_t lastByteMs) {
  if (const auto deadline = decoder.Deadline())
    Check(*deadline == lastByteMs + dv::kEscapeTimeoutMs ||
          *deadline == lastByteMs + dv::kSequenceTimeoutMs);
}

constexpr std::uint64_t kLongAfter = 1ull << 40;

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
  Check(!once.Deadline().has_value());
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
  Check(!split.Deadline().has_value());
  Check(chunked == whole);

  // A burst with no clock at all decodes as the stream fed at one instant.
  if (!stream.empty()) {
    std::vector<DecodedKey> atOnce;
    KeyDecoder instant(utf8);
    for (unsigned char b : stream) instant.Feed(b, 0, atOnce);
    instant.Expire(kLongAfter, atOnce);
    Check(atOnce == dv::DecodeKeys(stream, utf8));
    CheckWhole(atOnce);
  }
  return 0;
}
