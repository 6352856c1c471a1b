// Channel outputs on POSIX: disk files and the printer destination ("LPT1").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screen/platform.h"

namespace dv {

// How long an output may take no data (or a printer command may take to finish after its input
// ends) before it counts as a write failure.
constexpr int kDefaultStallTimeoutMs = 5000;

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
  void SetStallTimeoutMs(int ms) { stallMs_ = ms; }
  int StallTimeoutMs() const { return stallMs_; }

 private:
  std::string Resolve(const std::string& name) const;
  int OpenPrinter(StreamMode mode, std::unique_ptr<ChannelStream>& stream) const;
  std::string fileRoot_;
  std::string printer_;
  int stallMs_ = kDefaultStallTimeoutMs;
};

}  // namespace dv
