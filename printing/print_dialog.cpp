// Placeholder until the print dialog is built.
#include "printing/print_dialog.h"

namespace dv {

void PrintDocument(Viewer&) {}
bool PrinterReady(Viewer&) { return false; }
bool AskYesNo(Viewer&, std::string_view) { return false; }
void ShowPrintingBanner(Viewer&) {}

}  // namespace dv
