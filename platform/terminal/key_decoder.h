// Turns the bytes a terminal sends for its keys into PC key codes: ordinary characters as their
// code, extended keys as 0 followed by the PC keyboard's scan code. Pure code: the caller reads
// the bytes and the clock and hands both in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screen/pc_keys.h"

namespace dv {

// One decoded key, or the request to suspend the program (Ctrl-Z).
struct DecodedKey {
  enum class Kind : std::uint8_t { Char, Extended, Suspend };
  Kind kind = Kind::Char;
  std::uint8_t code = 0;  // the character, or the scan code of an extended key

  bool operator==(const DecodedKey&) const = default;
};

constexpr DecodedKey CharKey(std::uint8_t code) { return {DecodedKey::Kind::Char, code}; }
constexpr DecodedKey ExtendedKey(std::uint8_t scan) { return {DecodedKey::Kind::Extended, scan}; }

// The PC key a decoded key stands for, as the terminal platform hands it to the program; none
// for the request to suspend.
constexpr std::optional<PcKey> PcKeyOf(const DecodedKey& key) {
  if (key.kind == DecodedKey::Kind::Suspend) return std::nullopt;
  return PcKey{key.code, key.kind == DecodedKey::Kind::Extended};
}

// A lone Esc is the Esc key when no byte has followed it within this time.
constexpr std::uint64_t kEscapeTimeoutMs = 50;
// Once a sequence has begun (Esc [, Esc O, or a UTF-8 character's first byte) its next byte is
// waited for this long: a slow line may split a key anywhere. A sequence cut off by this wait is
// dropped whole; Esc [ or Esc O with nothing after it were Alt-[ and Alt-O.
constexpr std::uint64_t kSequenceTimeoutMs = 1000;

// A key string of the terminal's own (terminfo's k* capabilities) and the key it stands for.
struct KeyString {
  std::string bytes;
  DecodedKey key;
};

// The PC key a terminfo key capability names (kcuu1, kich1, kf5, ...); nothing for the others.
std::optional<DecodedKey> KeyOfCapability(const std::string& name);
// The key strings among terminfo's (name, bytes) pairs that stand for keys docview reads.
std::vector<KeyString> KeyStringsOf(const std::vector<std::pair<std::string, std::string>>& caps);

class KeyDecoder {
 public:
  // utf8: the terminal sends UTF-8; multi-byte characters are turned into their code page 437
  // byte (characters the code page lacks are dropped). Otherwise a byte from 80h up is a key
  // with the eighth bit for Alt (8-bit meta), and every other byte is a character.
  explicit KeyDecoder(bool utf8, std::uint64_t escapeTimeoutMs = kEscapeTimeoutMs,
                      std::uint64_t sequenceTimeoutMs = kSequenceTimeoutMs);

  // Adds the terminal's own key strings: a CSI or SS3 sequence that the built-in tables do not
  // know is looked up among them.
  void AddKeyStrings(const std::vector<KeyString>& keys);

  // Feeds one byte that arrived at nowMs. A partial sequence whose wait ran out before the byte
  // came is resolved first, so an Esc and a late letter stay two keys.
  void Feed(std::uint8_t byte, std::uint64_t nowMs, std::vector<DecodedKey>& out);
  // Resolves a partial sequence whose wait has run out by nowMs.
  void Expire(std::uint64_t nowMs, std::vector<DecodedKey>& out);
  // When Expire must next be called, while a partial sequence waits for more bytes.
  std::optional<std::uint64_t> Deadline() const;

 private:
  // StringStart: Esc P or Esc ], the start of a terminal's report (DCS, OSC) when more follows
  // at once, else Alt-P or Alt-]; String: inside the report, up to BEL or ST (Esc \\);
  // StringEsc: an Esc inside it.
  enum class State : std::uint8_t {
    Ground, Escape, Csi, CsiBracket, Ss3, Utf8, StringStart, String, StringEsc
  };

  void Ground(std::uint8_t byte, std::vector<DecodedKey>& out);
  void AfterEscape(std::uint8_t byte, std::vector<DecodedKey>& out);
  void InSequence(std::uint8_t byte, std::vector<DecodedKey>& out);
  void EndSequence(std::uint8_t final, std::vector<DecodedKey>& out);
  bool StartUtf8(std::uint8_t lead);
  void InUtf8(std::uint8_t byte, std::vector<DecodedKey>& out);
  void InString(std::uint8_t byte, std::vector<DecodedKey>& out);
  void GiveUp(std::vector<DecodedKey>& out);
  // The key of the terminal's own string that the sequence is, if any.
  void EmitOwn(const std::string& sequence, std::vector<DecodedKey>& out) const;
  // How long the present state waits for its next byte.
  std::uint64_t WaitMs() const;

  bool utf8_;
  std::uint64_t timeoutMs_;
  std::uint64_t sequenceTimeoutMs_;
  std::vector<KeyString> own_;  // the terminal's key strings
  State state_ = State::Ground;
  std::string params_;      // parameter and intermediate bytes of the CSI or SS3 sequence so far
  bool altPrefix_ = false;  // an Esc came before the Esc that began this sequence
  std::uint8_t stringIntroducer_ = 0;  // P or ], while a report may be starting

  bool altUtf8_ = false;    // the UTF-8 character being read came after an Esc
  char32_t codePoint_ = 0;
  char32_t minCodePoint_ = 0;  // smaller values are overlong forms
  int utf8Left_ = 0;
  std::uint64_t lastByteMs_ = 0;
};

// Decodes a whole burst of bytes arriving at once; a trailing partial sequence is resolved as if
// its wait had run out. For tests and for callers that have no clock.
std::vector<DecodedKey> DecodeKeys(const std::string& bytes, bool utf8 = true);

}  // namespace dv
