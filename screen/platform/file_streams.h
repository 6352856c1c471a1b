// Channel outputs on POSIX: disk files and the printer destination ("LPT1").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screen/platform.h"

namespace dv {

// The printer destination, as the DOCVIEW_PRINTER setting names it: empty for none, a device or
// file path, or "|command" run by /bin/sh with the printer bytes on its standard input.
class FileStreams {
 public:
  FileStreams(std::string fileRoot, std::string printer);

  // name "LPT1" opens the printer destination; other names are files, relative to fileRoot when
  // it is set. Returns 0 or an errno-style status.
  int Open(const std::string& name, StreamMode mode, std::unique_ptr<ChannelStream>& stream);
  // The BIOS printer status byte: 90h when the destination can take data now.
  std::uint8_t PrinterStatus() const;
  const std::string& Printer() const { return printer_; }

 private:
  std::string Resolve(const std::string& name) const;
  std::string fileRoot_;
  std::string printer_;
};

}  // namespace dv
