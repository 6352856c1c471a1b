// The output engine: walks the chosen range byte by byte, translates the markup for the printer
// (Epson codes, page headers, form feeds, the pause between pages) or for a file (plain text,
// style bytes on request), watches for Esc and write failures, and closes the output.
#include "printing/print_job.h"

#include "dialogue/questions.h"
#include "dialogue/status_bar.h"
#include "screen/pc_keys.h"
#include "screen/screen_layer.h"

namespace dv {

namespace {

constexpr std::uint8_t kEscByte = 27;
constexpr std::uint8_t kFormFeed = 12;
constexpr int kTabBlanks = 8;
constexpr int kHeaderEmptyLines = 5;
// How often the wait for a busy printer command looks at the keyboard.
constexpr int kBusyPollMs = 50;
// How long a print ended at the pause gives the printer command to end once its input has
// ended: a command that fails at the end of its input is still reported, and the reader still
// takes the next key at once.
constexpr int kDeclinedGraceMs = 100;
// A document stored after the program (up to 16 MiB) has its keyboard looked at once every this
// many bytes instead of at every byte, whose cost (the screen handed to the platform, a poll)
// would make a large job take seconds; Esc still ends the job within a few milliseconds.
constexpr std::uint32_t kStoredDocumentPollBytes = 4096;

const EpsonSequence* FindSequence(std::uint8_t byte) {
  for (const EpsonSequence& s : kEpsonSequences)
    if (s.code == byte) return &s;
  return nullptr;
}

// Takes the output's pending status: outputFailed := some write since the last check failed.
bool CheckFailed(PrintingViewer v) {
  v.print.outputFailed = TakeIoStatus(v.con) != 0;
  return v.print.outputFailed;
}

// The bell and the target's message for a write that did not reach the output.
void ReportFailure(PrintingViewer v) {
  WriteChar(v.con, v.con.standardOutput, 7);
  FlashMessage(v, v.print.outputToFile ? kOutOfDiskSpace : kPrinterNotReady);
}

// How the job ended, for the close of its output.
enum class CloseAfter { Failure, Job, Cancel, Decline };

// Lets go of an output still busy with what it took after at most waitMs: a printer command
// finishes on its own and is collected when it ends, and nothing is reported. True when it was
// let go.
bool GiveUpIfBusy(PrintingViewer v, int waitMs) {
  TextChannel& out = v.print.printOutput;
  if (!ChannelBusy(v.con, out, waitMs)) return false;
  AbandonChannel(out);
  TakeIoStatus(v.con);
  return true;
}

// Closes the output and drops its status; true when the close (the final flush) failed. After
// a whole job, an output still busy with what it took (a printer command) is waited for as long
// as it runs, the screen shown; Esc ends the wait, leaving the command to finish on its own, and
// nothing is reported. After a cancel the wait is given up at once: the Esc that cancelled the
// sending also ends the job, so the reader takes the next key at once. N at the pause ends the
// job the same way once every page sent so far is in the command's input and that input has
// ended; a command that has ended by then has its failure reported as after a whole job.
bool CloseOutput(PrintingViewer v, CloseAfter after) {
  TextChannel& out = v.print.printOutput;
  if (after == CloseAfter::Cancel) {
    CancelChannel(out);
    if (GiveUpIfBusy(v, 0)) return false;
  }
  if (after == CloseAfter::Decline) {
    PresentScreen(v.con);
    if (GiveUpIfBusy(v, kDeclinedGraceMs)) return false;
  }
  if (after == CloseAfter::Job) {
    PresentScreen(v.con);
    while (ChannelBusy(v.con, out, kBusyPollMs)) {
      if (KeyWaiting(v.con) && NextKey(v.con) == pc_key::kEsc) {
        AbandonChannel(out);
        TakeIoStatus(v.con);
        ShowStatusBar(v);
        return false;
      }
    }
  }
  CloseChannel(v.con, out);
  return TakeIoStatus(v.con) != 0;
}

enum class JobEnd { RangeDone, Cancelled, Declined, WriteFailed };

// A page is full: form feed, next number, the optional pause, the next header.
JobEnd BreakPage(PrintingViewer v, const PrintJob& job) {
  WriteChar(v.con, v.print.printOutput, kFormFeed);
  // Each finished page goes to the printer now, not when 4 KiB have gathered.
  FlushChannel(v.con, v.print.printOutput);
  ++v.state.pageNumber;
  if (CheckFailed(v)) return JobEnd::WriteFailed;
  if (job.pauseAfterPage) {
    if (!AskYesNo(v, "Continue with next page")) return JobEnd::Declined;
    ShowPrintingBanner(v);
  }
  WritePageHeader(v);
  v.state.linesOnPage = 0;
  return JobEnd::RangeDone;
}

// Sends the range; returns how the walk ended.
JobEnd SendRange(PrintingViewer v, const PrintJob& job) {
  ViewerState& s = v.state;
  const bool printer = !v.print.outputToFile;
  const int linesPerPage = s.pageLength - kPageMarginLines;
  // 32 bits, so a range that ends at the last position cannot wrap around.
  std::uint32_t pos = job.rangeStart;
  const std::uint32_t pollEvery = v.reader.extended.text.empty() ? 1 : kStoredDocumentPollBytes;
  std::uint32_t steps = 0;
  while (pos <= job.rangeEnd) {
    if (steps++ % pollEvery == 0 && KeyWaiting(v.con) && NextKey(v.con) == pc_key::kEsc) {
      ShowStatusBar(v);
      return JobEnd::Cancelled;
    }
    if (printer && static_cast<std::int64_t>(s.linesOnPage) == linesPerPage) {
      const JobEnd end = BreakPage(v, job);
      if (end != JobEnd::RangeDone) return end;
    }
    // A failure anywhere in the step counts, also one among the style codes of a marker.
    bool failed = false;
    // Markers and their digits are left out, also several side by side; the style codes
    // between a marker and its digits are sent.
    // Nothing past docEnd belongs to the document: a marker at its end stops there.
    while (pos <= s.docEnd && s.doc[pos] == kCodeLinkMarker) {
      ++pos;
      while (pos <= s.docEnd && FindSequence(s.doc[pos]) != nullptr) {
        EmitChar(v, s.doc[pos]);
        failed = failed || v.print.outputFailed;
        ++pos;
      }
      while (pos <= s.docEnd && IsDigit(s.doc[pos])) ++pos;
    }
    // After markers at the very end of the range there is nothing left to send.
    const std::uint8_t byte = pos <= job.rangeEnd ? s.doc[pos] : 0;
    if (pos <= job.rangeEnd) {
      EmitChar(v, byte);
      failed = failed || v.print.outputFailed;
    }
    v.print.outputFailed = failed;
    if (failed) return JobEnd::WriteFailed;
    if (byte == kCodeLineEnd) ++s.linesOnPage;
    ++pos;
  }
  return JobEnd::RangeDone;
}

}  // namespace

void RunPrintJob(PrintingViewer v, const PrintJob& job) {
  const bool printer = !v.print.outputToFile;
  v.state.linesOnPage = 0;
  v.state.pageNumber = 1;
  // The banner is on the screen before an output that is slow to take the bytes holds the job.
  PresentScreen(v.con);
  if (printer) WritePageHeader(v);
  JobEnd end = SendRange(v, job);
  if (end == JobEnd::RangeDone && printer) {
    for (std::uint32_t n = v.state.linesOnPage; n < kLastPageLines; ++n)
      WriteLineEnd(v.con, v.print.printOutput);
    if (CheckFailed(v)) end = JobEnd::WriteFailed;
  }
  if (end == JobEnd::WriteFailed) {
    ReportFailure(v);
    CloseOutput(v, CloseAfter::Failure);
    return;
  }
  // Bytes that never reached the output show only now on a full disk or a failed command.
  const CloseAfter after = end == JobEnd::Cancelled  ? CloseAfter::Cancel
                           : end == JobEnd::Declined ? CloseAfter::Decline
                                                     : CloseAfter::Job;
  if (CloseOutput(v, after)) {
    v.print.outputFailed = true;
    ReportFailure(v);
  }
}

void EmitChar(PrintingViewer v, std::uint8_t byte) {
  Console& con = v.con;
  TextChannel& out = v.print.printOutput;
  if (byte == kCodeLineEnd) {
    WriteLineEnd(con, out);
  } else if (byte == kCodeTab) {
    WriteText(con, out, MakeFill(' ', kTabBlanks));
  } else if (const EpsonSequence* seq = FindSequence(byte)) {
    if (!v.print.outputToFile) {
      EmitEscape(v, seq->bytes);
    } else if (v.print.sendStyleToFile) {
      WriteChar(con, out, byte);
    }
  } else if (byte != kCodeLinkMarker) {
    WriteChar(con, out, byte);
  }
  v.print.outputFailed = TakeIoStatus(con) != 0;
}

void EmitEscape(PrintingViewer v, std::string_view sequence) {
  if (!v.print.sendPrinterCodes) return;
  WriteChar(v.con, v.print.printOutput, kEscByte);
  WriteText(v.con, v.print.printOutput, sequence);
}

void ShowPrintingBanner(Viewer& v) { ShowPrompt(v, "  PRINTING (press Esc to cancel)  "); }

void WritePageHeader(PrintingViewer v) {
  TextChannel& out = v.print.printOutput;
  WriteNumber(v.con, out, v.state.pageNumber, kHeaderNumberWidth);
  WriteText(v.con, out, ".");
  WriteLineEnd(v.con, out);
  for (int i = 0; i < kHeaderEmptyLines; ++i) WriteLineEnd(v.con, out);
}

}  // namespace dv
