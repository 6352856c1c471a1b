// The print and export dialog.
#pragma once

#include "printing/print_settings.h"
#include "screen/console.h"

namespace dv {

// The dialog, then the job: P's action where the header line allows printing.
void PrintDocument(PrintingViewer v);
// The BIOS status of LPT1 says the printer is not busy and selected, without an error.
bool PrinterReady(Console& con);

}  // namespace dv
