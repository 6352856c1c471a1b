// The print and export dialog.
#pragma once

#include <string_view>

#include "reader/viewer_state.h"

namespace dv {

void PrintDocument(Viewer& v);
bool PrinterReady(Viewer& v);
bool AskYesNo(Viewer& v, std::string_view message);
void ShowPrintingBanner(Viewer& v);

}  // namespace dv
