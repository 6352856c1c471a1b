// Reader start-up, and the run of the reader from start-up to the end.
#pragma once

#include "viewer/viewer_state.h"

namespace dv {

// Start-up steps 1 .. 15: mode, adapter class, colours, argument, header, line table, title
// bar, status bar, first page. Ends the program for a bad colour argument.
void StartReader(Viewer& v);
// StartReader, then the key loop until Esc; ends through ShutDown.
[[noreturn]] void RunReader(Viewer& v);
void ScanHeader(Viewer& v);
void BuildLineTable(Viewer& v);
void DrawTitleBar(Viewer& v);
void ApplyColourParameter(Viewer& v);

}  // namespace dv
