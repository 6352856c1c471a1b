// The ncursesw presenter. Every frame redraws the whole model into ncurses' virtual screen and
// lets doupdate send only what changed; with idlok a one-row move of the page becomes a
// terminal scroll. The terminal is never cleared for a frame, only after a resize or a resume.
#define NCURSES_NOMACROS 1
#include "screen/platform/terminal/presenter.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/platform/terminal/terminal_text.h"

namespace dv {

namespace {

// Alternate scroll (the wheel sends arrow keys on the alternate screen, the mouse is not
// captured), and Esc as the prefix of Alt and Meta keys.
constexpr const char* kModesOn = "\x1B[?1007h\x1B[?1036h\x1B[?1039h";
constexpr const char* kModesOff = "\x1B[?1007l\x1B[?1036l\x1B[?1039l";

bool LocaleIsUtf8() {
  std::setlocale(LC_ALL, "");
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;  // the terminal cannot take it: give up rather than spin
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

attr_t CursesAttrs(const CellLook& look) {
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.underline) a |= A_UNDERLINE;
  if (look.reverse) a |= A_REVERSE;
  if (look.blink) a |= A_BLINK;
  return a;
}

}  // namespace

std::unique_ptr<Presenter> Presenter::Open(int inFd, int outFd, std::string& error) {
  std::unique_ptr<Presenter> p(new Presenter());
  p->utf8_ = LocaleIsUtf8();
  p->inFd_ = inFd;
  p->outFd_ = outFd;
  p->haveSavedModes_ = ::tcgetattr(inFd, &p->savedModes_) == 0;
  // ncurses closes its streams' descriptors with them; it gets copies.
  p->out_ = ::fdopen(::dup(outFd), "w");
  p->in_ = ::fdopen(::dup(inFd), "r");
  if (p->out_ == nullptr || p->in_ == nullptr) {
    error = "cannot open the terminal";
    return nullptr;
  }
  ::use_tioctl(TRUE);
  const char* term = std::getenv("TERM");
  p->screen_ = ::newterm(term, p->out_, p->in_);
  if (p->screen_ == nullptr) {
    error = term == nullptr || term[0] == '\0'
                ? std::string("the terminal type is not known (TERM is not set)")
                : std::string("cannot use the terminal type \"") + term + "\"";
    return nullptr;
  }
  ::set_term(p->screen_);
  ::raw();
  ::noecho();
  ::nonl();
  ::typeahead(-1);  // never cut a frame short for waiting input: the keyboard is read elsewhere
  ::idlok(::stdscr, TRUE);
  ::scrollok(::stdscr, FALSE);
  ::leaveok(::stdscr, FALSE);
  if (::has_colors() && ::start_color() == OK) {
    p->depth_ = DepthForColours(COLORS);
    // Pair 0, which no cell uses, stays the terminal's own colours: the notice and the space
    // beyond the 80x25 screen show in them, and ncurses' reset after every frame is shorter.
    ::use_default_colors();
  }
  p->SendModes(true);
  p->SetCursor(false);
  return p;
}

Presenter::~Presenter() {
  if (screen_ != nullptr) Close("", false);
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
}

// Written straight to the terminal: putp would send them to standard output, which need not be
// the terminal. These modes do not depend on the order against ncurses' own output.
void Presenter::SendModes(bool on) { WriteAll(outFd_, on ? kModesOn : kModesOff); }

void Presenter::SetCursor(bool visible) {
  const int want = visible ? 1 : 0;
  if (cursorState_ == want) return;
  ::curs_set(want);
  cursorState_ = want;
}

// The colour pair for a foreground and background, made when first needed. Extended pairs
// take the 16 x 16 combinations of the PC colours; should a terminal run out, the first pair
// stands in.
int Presenter::PairFor(int fg, int bg) {
  const auto key = std::make_pair(fg, bg);
  if (const auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  int pair = 1;
  if (nextPair_ < COLOR_PAIRS && ::init_extended_pair(nextPair_, fg, bg) == OK) {
    pair = nextPair_++;
  }
  pairs_[key] = pair;
  return pair;
}

void Presenter::SyncSize() {
  struct winsize ws {};
  if (::ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    ::resize_term(ws.ws_row, ws.ws_col);
  }
}

void Presenter::DrawCells() {
  std::array<cchar_t, kScreenColumns> row{};
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const ScreenCell cell = last_.screen.At(c, r);
      const CellLook look = LookOf(cell.attr, last_.mono, last_.brightBackground, depth_);
      const wchar_t text[2] = {
          static_cast<wchar_t>(look.blank ? U' ' : CellGlyph(cell.ch, utf8_)), L'\0'};
      if (depth_ == ColourDepth::None) {
        ::setcchar(&row[c - 1], text, CursesAttrs(look), 0, nullptr);
      } else {
        int pair = PairFor(look.fg, look.bg);
        ::setcchar(&row[c - 1], text, CursesAttrs(look), 0, &pair);
      }
    }
    ::mvwadd_wchnstr(::stdscr, r - 1, 0, row.data(), kScreenColumns);
  }
  const int column = std::clamp(last_.cursorColumn, 1, kScreenColumns);
  const int line = std::clamp(last_.cursorRow, 1, kScreenRows);
  SetCursor(last_.cursorVisible);
  ::wmove(::stdscr, line - 1, column - 1);
}

void Presenter::DrawTooSmall() {
  const std::string notice = "docview needs a terminal of at least 80x25; this one is " +
                             std::to_string(COLS) + "x" + std::to_string(LINES);
  ::werase(::stdscr);
  const std::vector<std::string> noticeRows = WrapWords(notice, COLS);
  for (std::size_t i = 0; i < noticeRows.size() && static_cast<int>(i) < LINES; ++i)
    ::mvwaddnstr(::stdscr, static_cast<int>(i), 0, noticeRows[i].c_str(), COLS);
  SetCursor(false);
}

void Presenter::Draw() {
  if (COLS < kScreenColumns || LINES < kScreenRows) {
    DrawTooSmall();
  } else {
    DrawCells();
  }
  ::wnoutrefresh(::stdscr);
  if (bellPending_) {
    ::beep();
    bellPending_ = false;
  }
  ::doupdate();
}

void Presenter::Show(const PresentedFrame& frame) {
  if (closed_) return;
  last_ = frame;
  haveFrame_ = true;
  Draw();
}

void Presenter::Resize() {
  if (closed_) return;
  SyncSize();
  // What lay beyond the old size, or the notice, must not stay behind.
  ::werase(::stdscr);
  ::clearok(::curscr, TRUE);
  if (haveFrame_) Draw();
}

void Presenter::Suspend() {
  if (closed_) return;
  SendModes(false);
  ::curs_set(1);
  cursorState_ = -1;
  ::endwin();
}

void Presenter::Resume() {
  if (closed_) return;
  ::reset_prog_mode();
  ::doupdate();  // takes the alternate screen again
  SendModes(true);
  Resize();
}

void Presenter::Repaint() {
  if (closed_) return;
  ::reset_prog_mode();
  SendModes(true);
  cursorState_ = -1;
  Resize();
}

void Presenter::Close(const std::string& trailingText, bool terminalGone) {
  if (closed_ || screen_ == nullptr) return;
  closed_ = true;
  if (terminalGone) {
    // Nothing is sent to a terminal that has gone away; a live one at least gets its line
    // settings back.
    if (haveSavedModes_) ::tcsetattr(inFd_, TCSANOW, &savedModes_);
  } else {
    SendModes(false);
    ::curs_set(1);
    ::endwin();
    if (!trailingText.empty()) WriteAll(outFd_, TranscriptForTerminal(trailingText, utf8_));
  }
  ::delscreen(screen_);
  screen_ = nullptr;
  std::fclose(out_);
  std::fclose(in_);
  out_ = in_ = nullptr;
}

}  // namespace dv
