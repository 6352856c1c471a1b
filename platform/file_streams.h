// Channel outputs on POSIX: disk files and the printer destination ("LPT1").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "screen/platform.h"

namespace dv {

// How long an output may take no data before it counts as a write failure. A printer command
// that has taken all its data is waited for as long as it runs.
constexpr int kDefaultStallTimeoutMs = 5000;

// How the outputs wait: the stall timeout, and the platform's part. While an output is waited
// for, onWake runs whenever wakeFd becomes readable and at every slice of the wait (a few
// milliseconds), so that signals and keys are seen at once; it may end the program.
struct StreamWait {
  int stallMs = kDefaultStallTimeoutMs;
  int wakeFd = -1;
  std::function<void()> onWake;
};

// The printer destination, as the DOCVIEW_PRINTER setting names it: empty for none, a device or
// file path, or "|command" run by /bin/sh with the printer bytes on its standard input.
class FileStreams {
 public:
  FileStreams(std::string fileRoot, std::string printer);

  // name "LPT1" opens the printer destination; other names are files, relative to fileRoot when
  // it is set, opened as they stand (no shell, no expansion). Returns 0 or an errno-style status.
  // Create and CreateNew refuse FIFOs and sockets (ENOENT) rather than wait for a reader; Probe
  // succeeds when the name exists, whether or not it can be read.
  int Open(const std::string& name, StreamMode mode, std::unique_ptr<ChannelStream>& stream);
  // The BIOS printer status byte: 90h when the destination can take data now.
  std::uint8_t PrinterStatus() const;
  const std::string& Printer() const { return printer_; }

  // Streams opened from now on fail a write that makes no progress for this long.
  void SetStallTimeoutMs(int ms) { wait_.stallMs = ms; }
  int StallTimeoutMs() const { return wait_.stallMs; }
  // Streams opened from now on wake for wakeFd and call onWake while they wait.
  void SetWaitHook(int wakeFd, std::function<void()> onWake) {
    wait_.wakeFd = wakeFd;
    wait_.onWake = std::move(onWake);
  }
  const StreamWait& Wait() const { return wait_; }
  // Collects the printer commands that were given up (Esc, or N at the pause between pages) and
  // have ended since, so that none stays behind as a zombie. Cheap when there are none; the
  // platform calls it when a child ends (SIGCHLD), and every Open does.
  void ReapGivenUp();

 private:
  std::string Resolve(const std::string& name) const;
  int OpenPrinter(StreamMode mode, std::unique_ptr<ChannelStream>& stream) const;
  std::string fileRoot_;
  std::string printer_;
  StreamWait wait_;
  // Printer commands left running by streams given up before they ended; shared with those
  // streams, which may outlive this object.
  std::shared_ptr<std::vector<pid_t>> givenUp_ = std::make_shared<std::vector<pid_t>>();
};

}  // namespace dv
