// The output engine: translation of the markup for the printer or a file, and pagination.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "printing/print_settings.h"

namespace dv {

struct PrintJob {
  DocPosition rangeStart = 1;
  DocPosition rangeEnd = 0;
  bool pauseAfterPage = false;
};

// What a style code becomes on the printer: the bytes after ESC.
struct EpsonSequence {
  std::uint8_t code;
  std::string_view bytes;
};

inline constexpr std::array<EpsonSequence, 6> kEpsonSequences = {{
    {3, std::string_view("-\x01", 2)},   // underline on
    {4, std::string_view("-\x00", 2)},   // underline off
    {5, std::string_view("F", 1)},       // emphasized off
    {6, std::string_view("E", 1)},       // emphasized on
    {16, std::string_view("4", 1)},      // italic on
    {17, std::string_view("5", 1)},      // italic off
}};

// Lines of a page below its header that the last page is filled to.
constexpr std::uint16_t kLastPageLines = 60;
// The page header's number field, and the lines a page loses to header and bottom margin.
constexpr int kHeaderNumberWidth = 73;
constexpr int kPageMarginLines = 12;

inline constexpr std::string_view kPrinterNotReady = "   PRINTER NOT READY   ";
inline constexpr std::string_view kOutOfDiskSpace = "Out of disk space";

// Walks the range, writes it to printOutput and closes printOutput at every end of the job.
void RunPrintJob(PrintingViewer v, const PrintJob& job);
// Writes one document byte for the current target; outputFailed := a write failed.
void EmitChar(PrintingViewer v, std::uint8_t byte);
// ESC and the sequence when printer codes are on, else nothing.
void EmitEscape(PrintingViewer v, std::string_view sequence);
void WritePageHeader(PrintingViewer v);
// The banner on row 25 while a job runs.
void ShowPrintingBanner(Viewer& v);

}  // namespace dv
