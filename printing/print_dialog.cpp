// The print and export dialog: the one-key questions and typed entries on row 25 that settle
// target, range and options, the printer status test, and the opening of the print output.
#include "printing/print_dialog.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "dialogue/input_field.h"
#include "dialogue/questions.h"
#include "dialogue/status_bar.h"
#include "printing/print_job.h"
#include "screen/pc_keys.h"
#include "screen/numbers.h"
#include "screen/screen_layer.h"
#include "viewer/page_body.h"

namespace dv {

namespace {

constexpr std::uint8_t kPrinterInterrupt = 0x17;
constexpr std::uint8_t kPrinterReadStatus = 2;
constexpr std::uint8_t kPrinterStatusMask = 0xB8;
constexpr std::uint8_t kPrinterStatusReady = 0x90;

constexpr std::int32_t kDefaultPageLength = 66;
constexpr std::int32_t kMinPageLength = 13;
constexpr std::int32_t kMaxPageLength = 199;
constexpr int kPageLengthColumn = 24;
constexpr int kPageLengthWidth = 5;

constexpr std::string_view kOfferedFileName = "OUTFILE";
constexpr int kFileNameColumn = 15;
constexpr int kFileNameWidth = 28;
constexpr std::string_view kOverwriteQuestion = "File already exists.  Overwrite";
constexpr std::string_view kFileNotFound = "File not found";

void RingBell(Viewer& v) { WriteChar(v.con, v.con.standardOutput, 7); }

// The page length question; false when it ended with Esc (pageLength unchanged).
bool AskPageLength(Viewer& v) {
  ShowPrompt(v, "Printing page length:  ");
  std::int32_t candidate = v.state.pageLength;
  for (;;) {
    std::string offered = NumberToText(candidate);
    offered.resize(std::min<std::size_t>(offered.size(), kPageLengthWidth));
    const std::string text = EditField(v, kPageLengthColumn, kStatusRow, offered,
                                       kPageLengthWidth, v.globals.inputResult);
    if (v.globals.inputResult == 0) return false;
    int position = 0;
    const std::int32_t number = TextToNumber(text, position);
    if (position != 0) {
      candidate = kDefaultPageLength;
    } else if (number < kMinPageLength || number > kMaxPageLength) {
      candidate = number;
    } else {
      v.state.pageLength = static_cast<std::uint8_t>(number);
      ShowStatusBar(v);
      return true;
    }
  }
}

// The lines on rows 2 .. 24, with the line end of the lowest; to the end when it shows the last.
void ScreenRange(const ViewerState& s, PrintJob& job) {
  job.rangeStart = s.lineStart[TopLine(s)];
  if (s.bottomLine < s.lineCount) {
    job.rangeEnd = s.lineStart[s.bottomLine + 1] - 1;
  } else {
    job.rangeEnd = s.docEnd;
  }
}

// The printer's questions, then LPT1 opened with the page length command; false if abandoned.
bool OpenPrinterOutput(PrintingViewer v, PrintJob& job) {
  PrintSettings& p = v.print;
  if (!p.screenOnly) {
    if (!AskPageLength(v)) return false;
    job.pauseAfterPage = AskYesNo(v, "Pause after each page");
  }
  p.sendPrinterCodes = AskYesNo(v, "Send standard Epson printer codes");
  ShowPrintingBanner(v);
  BindChannel(p.printOutput, "LPT1");
  CreateChannel(v.con, p.printOutput);
  // ESC C n goes out on every job; a failure to open or write shows at the job's first check.
  WriteChar(v.con, p.printOutput, 27);
  WriteChar(v.con, p.printOutput, 'C');
  WriteChar(v.con, p.printOutput, v.state.pageLength);
  return true;
}

// The file's questions, then the file created; false if abandoned or it cannot be created.
// An existing name, readable or not, is never emptied without the overwrite question.
bool OpenFileOutput(PrintingViewer v) {
  PrintSettings& p = v.print;
  Console& con = v.con;
  p.sendStyleToFile = AskYesNo(v, "Send special style characters to file");
  ShowPrompt(v, "Send to file: ");
  const std::string name = EditField(v, kFileNameColumn, kStatusRow, kOfferedFileName,
                                     kFileNameWidth, v.globals.inputResult);
  if (v.globals.inputResult == 0) return false;
  ShowStatusBar(v);
  if (name.empty()) {
    FlashMessage(v, kFileNotFound);
    return false;
  }
  BindChannel(p.printOutput, name);
  OpenChannel(con, p.printOutput);
  bool overwrite = false;
  if (TakeIoStatus(con) == 0) {
    CloseChannel(con, p.printOutput);
    TakeIoStatus(con);
    if (!AskYesNo(v, kOverwriteQuestion)) return false;
    overwrite = true;
  }
  int status = 0;
  if (overwrite) {
    CreateChannel(con, p.printOutput);
    status = TakeIoStatus(con);
  } else {
    CreateNewChannel(con, p.printOutput);
    status = TakeIoStatus(con);
    if (status == EEXIST) {
      // The name appeared since the existence test.
      if (!AskYesNo(v, kOverwriteQuestion)) return false;
      CreateChannel(con, p.printOutput);
      status = TakeIoStatus(con);
    }
  }
  if (status != 0) {
    FlashMessage(v, kFileNotFound);
    return false;
  }
  ShowPrompt(v, "  SENDING TO FILE ");
  return true;
}

}  // namespace

void PrintDocument(PrintingViewer v) {
  ViewerState& s = v.state;
  PrintSettings& p = v.print;
  PrintJob job{s.bodyStart, s.docEnd, false};
  if (v.globals.printToFileAllowed) {
    ShowPrompt(v, "Send to <P>rinter or <F>ile ? ");
    if (ReadChoice(v, "FP", true) == pc_key::kEsc) return;
    p.outputToFile = s.key == 'F';
    ShowStatusBar(v);
  } else {
    p.outputToFile = false;
  }
  ShowPrompt(v, "<S>creen only or <W>hole manuscript ? ");
  if (ReadChoice(v, "SW", true) == pc_key::kEsc) return;
  p.screenOnly = s.key == 'S';
  if (p.screenOnly) ScreenRange(s, job);
  ShowStatusBar(v);
  if (!p.outputToFile && !PrinterReady(v.con)) {
    RingBell(v);
    FlashMessage(v, kPrinterNotReady);
    return;
  }
  const bool opened = p.outputToFile ? OpenFileOutput(v) : OpenPrinterOutput(v, job);
  if (!opened) return;
  RunPrintJob(v, job);
}

bool PrinterReady(Console& con) {
  RegisterPack regs;
  regs.SetAh(kPrinterReadStatus);
  regs.dx = 0;  // LPT1
  CallInterrupt(con, kPrinterInterrupt, regs);
  return (regs.Ah() & kPrinterStatusMask) == kPrinterStatusReady;
}

}  // namespace dv
