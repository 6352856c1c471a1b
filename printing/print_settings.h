// Printing's own state: the print and export flags that live for the whole run and the print
// output channel, and the reader's state as printing sees it, with those settings beside it.
#pragma once

#include "screen/console.h"
#include "viewer/viewer_state.h"

namespace dv {

struct PrintSettings {
  bool outputToFile = false;
  bool screenOnly = false;
  bool sendPrinterCodes = true;
  bool sendStyleToFile = true;
  bool outputFailed = false;
  TextChannel printOutput;
};

// What the print dialog and the output engine work on: the reader's console and state, and
// printing's settings. A view of references, passed by value; it passes for the reader's Viewer
// wherever a status-row step (a question, a field, a message) takes one.
struct PrintingViewer {
  PrintingViewer(Viewer& viewer, PrintSettings& settings)
      : reader(viewer),
        con(viewer.con),
        state(viewer.state),
        globals(viewer.globals),
        print(settings) {}
  operator Viewer&() const { return reader; }

  Viewer& reader;
  Console& con;
  ViewerState& state;
  ReaderGlobals& globals;
  PrintSettings& print;
};

}  // namespace dv
