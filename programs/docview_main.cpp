// docview: the reader for the document built into the program.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "image/document_image.h"
#include "image/extended_image.h"
#include "printing/print_dialog.h"
#include "reader/command_line.h"
#include "reader/plain_text.h"
#include "reader/startup.h"
#include "screen/cursor.h"
#include "platform/headless_platform.h"
#include "platform/own_program_file.h"
#include "platform/signal_exit.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/text_output.h"
#include "screen/screen_layer.h"

namespace {

// The colour argument checked as start-up checks it, on a console that shows nothing: 0, or
// the exit code after its message went to standard error.
int CheckColourArgument(const std::uint8_t* image, int argc, char** argv) {
  dv::HeadlessPlatform offScreen;
  dv::Console con(offScreen);
  dv::Viewer viewer(con, image, [](dv::Viewer&) {});  // the check never prints
  try {
    dv::StartConsole(con, argc, argv);
    dv::ApplyColourParameter(viewer);
  } catch (const dv::ProgramExit& e) {
    std::string message;
    for (char c : con.transcript)
      if (c != '\r' && (c != '\n' || !message.empty())) message.push_back(c);
    std::fputs(message.c_str(), stderr);
    return e.code;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dv;
  // --help and --version are answered before anything touches the terminal.
  if (const auto info = DocviewInfoText(std::vector<std::string_view>(argv + 1, argv + argc)))
    return WriteAllOrReport(stdout, *info, "docview: cannot write");
  const std::uint8_t* image = BuiltInImage();
  // A document too large for the block is stored after the program, in its own file; one that
  // is damaged or cut short is refused before anything is shown.
  std::unique_ptr<ProgramFile> ownFile;
  ExtendedDocument stored;
  ExtendedText extended;
  if (DocumentImageView{image}.SaysExtended()) {
    std::string problem;
    ownFile = OpenOwnProgramFile(problem);
    if (ownFile) {
      stored = LoadExtendedDocument(*ownFile);
      extended = {stored.text, ownFile.get(), stored.lineEnds};
      problem = "the document stored after the program " + stored.problem;
    } else {
      problem = "cannot read the program's own file for its document: " + problem;
    }
    if (extended.text.empty()) {
      std::fprintf(stderr, "docview: %s\n", problem.c_str());
      return 1;
    }
  }
  // Like a pager, docview writes the plain text when its output is not a terminal; a wrong
  // colour argument is refused there as on the terminal.
  if (!::isatty(STDOUT_FILENO)) {
    if (const int code = CheckColourArgument(image, argc, argv)) return code;
    const DocumentImageView block{image};
    return WriteAllOrReport(stdout,
                            extended.text.empty() ? PlainTextOf(block)
                                                  : PlainTextOf(extended.text, block.LeftMargin()),
                            "docview: cannot write the document");
  }

  std::string error;
  std::unique_ptr<Platform> platform = CreateTerminalPlatform(error);
  if (!platform) {
    std::fprintf(stderr, "docview: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  int endSignal = 0;
  {
    Console con(*platform);
    PrintSettings print;
    Viewer viewer(con, image, extended, PrintActionFor(print));
    try {
      StartConsole(con, argc, argv);
      InitScreenLayer(con);
      InitCursorLayer(con);
      RunReader(viewer);
    } catch (const ProgramExit& e) {
      code = e.code;
      endSignal = e.signal;
    }
  }
  platform.reset();  // gives the terminal back
  return EndAsTheSignalSays(endSignal, code);
}
