// The advertisement's drawing steps and its main sequence. Every write and line end is followed
// by a test of the pending output status, and a failure ends the sequence at once.
#include "advert/advert.h"

#include "screen/cp437.h"
#include "screen/exit_codes.h"
#include "screen/screen_text.h"

namespace dv {

namespace {

// Writes the text to standard output; returns the pending output status it left.
int Write(Console& con, std::string_view text) {
  WriteText(con, con.standardOutput, text);
  return TakeIoStatus(con);
}

int LineEnd(Console& con) {
  WriteLineEnd(con, con.standardOutput);
  return TakeIoStatus(con);
}

}  // namespace

int DrawLogo(Console& con) {
  ClearScreen(con);
  for (int i = 0; i < 7; ++i)
    if (const int status = LineEnd(con)) return status;
  for (std::string_view line : kLogoLines) {
    if (const int status = Write(con, line)) return status;
    if (const int status = LineEnd(con)) return status;
  }
  return LineEnd(con);
}

int DrawNotice(Console& con) {
  SetConsoleCursor(con, kNoticeColumn, kNoticeRow);
  if (const int status = Write(con, kNoticeLine1)) return status;
  if (const int status = LineEnd(con)) return status;
  SetConsoleCursor(con, kNoticeColumn, kNoticeRow + 1);
  if (const int status = Write(con, kNoticeLine2)) return status;
  return LineEnd(con);
}

namespace {

// The fades and the final highlight; 0, or the first failed output status.
int Sequence(Console& con, std::uint32_t fadeDelayMs) {
  for (std::uint8_t colour : kLogoColours) {
    SetForeground(con, colour);
    if (const int status = DrawLogo(con)) return status;
    WaitMs(con, fadeDelayMs);
  }
  for (std::size_t i = 0; i < kNoticeColours.size(); ++i) {
    SetForeground(con, kNoticeColours[i]);
    if (const int status = DrawNotice(con)) return status;
    if (i + 1 < kNoticeColours.size()) WaitMs(con, fadeDelayMs);
  }
  SetForeground(con, 8);
  SetConsoleCursor(con, kNoticeColumn, kNoticeRow + 1);
  if (const int status = Write(con, kNoticeLead)) return status;
  SetForeground(con, 13);
  if (const int status = Write(con, kSiteName)) return status;
  SetForeground(con, 7);
  if (const int status = LineEnd(con)) return status;
  return LineEnd(con);
}

}  // namespace

void RunAdvert(Console& con, int& failedStatus, std::uint32_t fadeDelayMs) {
  failedStatus = Sequence(con, fadeDelayMs);
  ExitProgram(con, failedStatus == 0 ? 0 : ExitCodeForStatus(failedStatus));
}

std::string PictureText(const ScreenBuffer& screen) { return ScreenText(screen, Cp437ToUnicode); }

}  // namespace dv
