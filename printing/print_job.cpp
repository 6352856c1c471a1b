// Placeholder until the output engine is built.
#include "printing/print_job.h"

namespace dv {

void RunPrintJob(Viewer&, const PrintJob&) {}
void EmitChar(Viewer&, std::uint8_t) {}
void EmitEscape(Viewer&, std::string_view) {}
void WritePageHeader(Viewer&) {}

}  // namespace dv
