// The print and export dialog.
#pragma once

#include "printing/print_settings.h"
#include "screen/console.h"

namespace dv {

// The dialog, then the job: P's action where the header line allows printing.
void PrintDocument(PrintingViewer v);

// P's action for a reader whose print settings live in settings, for the program's main (or a
// test) to hand to the Viewer.
inline PrintAction PrintActionFor(PrintSettings& settings) {
  return [&settings](Viewer& v) { PrintDocument({v, settings}); };
}
// The BIOS status of LPT1 says the printer is not busy and selected, without an error.
bool PrinterReady(Console& con);

}  // namespace dv
