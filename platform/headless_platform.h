// A platform without a terminal: scripted key bytes in, a virtual clock, the bell and the
// presented frames recorded, files under a folder of the caller's choosing. The tests run the
// reader on it; docview checks its colour argument on it and advert draws its plain-text picture
// on it when there is no terminal to show them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "screen/platform.h"
#include "platform/file_streams.h"
#include "platform/pc_bios.h"

namespace dv {

// The bytes that script a key: a character as its code, an extended key as 0 and its scan code.
std::string KeyScript(PcKey key);

struct HeadlessConfig {
  AdapterKind adapter = AdapterKind::Vga;
  std::string fileRoot;            // relative file names resolve here
  std::string printer;             // as DOCVIEW_PRINTER; empty: no printer
  std::uint8_t startUpAttr = 0x07;
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessConfig config = {});

  // Key bytes, extended keys as 0 followed by the scan code (KeyScript). When the script is used
  // up while the program waits for a key, the run ends with ProgramExit{-1, scriptEnded = true}.
  void AddKeys(std::string_view bytes);
  std::size_t KeysLeft() const { return keys_.size(); }

  std::uint64_t ClockMs() const { return clockMs_; }
  const std::vector<std::uint32_t>& Waits() const { return waits_; }
  // The frame shown at the start of each wait, one for each entry of Waits().
  const std::vector<Frame>& FramesAtWaits() const { return framesAtWaits_; }
  // The newest frame presented (before every key read, key poll and wait).
  const Frame& NewestFrame() const { return newestFrame_; }
  int Bells() const { return bells_; }
  int Presents() const { return presents_; }
  int FullRepaintRequests() const { return fullRepaintRequests_; }
  bool Finished() const { return finished_; }
  const std::string& FinishTranscript() const { return finishTranscript_; }
  PcBios& Bios() override { return bios_; }
  FileStreams& Streams() { return streams_; }

  PcKey ReadKey() override;
  bool KeyWaiting() override;
  void AwaitKey() override;
  void WaitMs(std::uint32_t ms) override;
  void Bell() override;
  void Present(const Frame& frame) override;
  void RequestFullRepaint() override { ++fullRepaintRequests_; }
  std::uint8_t StartUpAttribute() override { return startUpAttr_; }
  int OpenStream(const std::string& name, StreamMode mode,
                 std::unique_ptr<ChannelStream>& stream) override;
  void Finish(const std::string& transcript) override;

 private:
  FileStreams streams_;
  PcBios bios_;
  std::uint8_t startUpAttr_;
  std::deque<std::uint8_t> keys_;
  std::uint64_t clockMs_ = 0;
  std::vector<std::uint32_t> waits_;
  std::vector<Frame> framesAtWaits_;
  Frame newestFrame_;
  int bells_ = 0;
  int presents_ = 0;
  int fullRepaintRequests_ = 0;
  bool finished_ = false;
  std::string finishTranscript_;
};

}  // namespace dv
