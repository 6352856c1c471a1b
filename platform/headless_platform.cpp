// The headless platform: nothing reaches a terminal; everything is recorded for the caller.
#include "platform/headless_platform.h"

#include <utility>

#include "screen/pc_keys.h"

namespace dv {

// Replays queued key bytes and records what the program does, without real waiting. Present keeps
// the newest frame, and WaitMs advances the clock and stores that frame beside the duration.
// Needing a key when the queue is empty ends the run by throwing ProgramExit.
std::string KeyScript(PcKey key) {
  std::string bytes;
  if (key.extended) bytes.push_back(static_cast<char>(pc_key::kExtendedPrefix));
  bytes.push_back(static_cast<char>(key.code));
  return bytes;
}

// The callback holds this, so the object must stay at one address; streams_ is declared before
// bios_ and is therefore built first.
HeadlessPlatform::HeadlessPlatform(HeadlessConfig config)
    : streams_(config.fileRoot, config.printer),
      bios_(config.adapter, [this] { return streams_.PrinterStatus(); }),
      startUpAttr_(config.startUpAttr) {}

void HeadlessPlatform::AddKeys(std::string_view bytes) {
  for (unsigned char b : bytes) keys_.push_back(b);
}

PcKey HeadlessPlatform::ReadKey() {
  auto next = [this] {
    if (keys_.empty()) throw ProgramExit{-1, true};
    const std::uint8_t b = keys_.front();
    keys_.pop_front();
    return b;
  };
  const std::uint8_t b = next();
  if (b != pc_key::kExtendedPrefix) return {b, false};
  // The bytes 0, 48h give {48h, true}. A script ending after the prefix throws here, with the
  // prefix already consumed.
  return {next(), true};
}

bool HeadlessPlatform::KeyWaiting() { return !keys_.empty(); }

void HeadlessPlatform::AwaitKey() {
  if (keys_.empty()) throw ProgramExit{-1, true};
}

void HeadlessPlatform::WaitMs(std::uint32_t ms) {
  clockMs_ += ms;
  waits_.push_back(ms);
  // Pushed together with waits_ to keep the indexes matched.
  framesAtWaits_.push_back(newestFrame_);
}

void HeadlessPlatform::Bell() { ++bells_; }

void HeadlessPlatform::Present(const Frame& frame) {
  ++presents_;
  newestFrame_ = frame;
}

int HeadlessPlatform::OpenStream(const std::string& name, StreamMode mode,
                                 std::unique_ptr<ChannelStream>& stream) {
  return streams_.Open(name, mode, stream);
}

void HeadlessPlatform::Finish(const std::string& transcript) {
  finished_ = true;
  finishTranscript_ = transcript;
}

}  // namespace dv
