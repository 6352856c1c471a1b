// The output engine: translation of the markup for the printer or a file, and pagination.
#pragma once

#include <cstdint>
#include <string_view>

#include "reader/viewer_state.h"

namespace dv {

struct PrintJob {
  std::uint16_t rangeStart = 1;
  std::uint16_t rangeEnd = 0;
  bool pauseAfterPage = false;
};

void RunPrintJob(Viewer& v, const PrintJob& job);
void EmitChar(Viewer& v, std::uint8_t byte);
void EmitEscape(Viewer& v, std::string_view sequence);
void WritePageHeader(Viewer& v);

}  // namespace dv
