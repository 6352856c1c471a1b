// The console: window, cursor, current attribute, scrolling, keyboard and waits over the
// in-memory screen.
#include "screen/console.h"

#include <cstring>

#include "screen/pc_keys.h"

namespace dv {

namespace {

void BlankRow(Console& con, int row, int left, int right) {
  for (int c = left; c <= right; ++c) con.screen.At(c, row) = {' ', con.currentAttr};
}

// Moves the window's columns of rows from..from+count-1 to the rows starting at `to`; a row's
// cells lie side by side, so each row (or the whole block, for a window as wide as the screen)
// moves as one.
void MoveRows(Console& con, int from, int to, int count) {
  const TextWindow& w = con.window;
  if (count <= 0) return;
  const int width = w.right - w.left + 1;
  if (width == kScreenColumns) {
    std::memmove(&con.screen.At(1, to), &con.screen.At(1, from),
                 sizeof(ScreenCell) * kScreenColumns * static_cast<std::size_t>(count));
    return;
  }
  const int step = to < from ? 1 : -1;  // rows are taken before they are written over
  for (int i = step > 0 ? 0 : count - 1; i >= 0 && i < count; i += step)
    std::memmove(&con.screen.At(w.left, to + i), &con.screen.At(w.left, from + i),
                 sizeof(ScreenCell) * static_cast<std::size_t>(width));
}

// Moves rows first..last of the window up by one; the last row becomes blank.
void ScrollUp(Console& con, int first, int last) {
  const TextWindow& w = con.window;
  MoveRows(con, first + 1, first, last - first);
  BlankRow(con, last, w.left, w.right);
}

// Moves rows first..last of the window down by one; the first row becomes blank.
void ScrollDown(Console& con, int first, int last) {
  const TextWindow& w = con.window;
  MoveRows(con, first, first + 1, last - first);
  BlankRow(con, first, w.left, w.right);
}

int WindowWidth(const Console& con) { return con.window.right - con.window.left + 1; }
int WindowHeight(const Console& con) { return con.window.bottom - con.window.top + 1; }

}  // namespace

void StartConsole(Console& con, int argc, const char* const* argv) {
  con.standardOutput.name.clear();
  con.standardOutput.isConsole = true;
  con.standardOutput.stream.reset();
  con.startUpAttr = con.platform.StartUpAttribute() & 0x7F;
  con.currentAttr = con.startUpAttr;
  con.window = TextWindow{};
  con.arguments.clear();
  // The command tail is split at codes 32 and below, as the PC's run time does.
  std::string word;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg(argv[i]);
    for (unsigned char ch : arg) {
      if (ch <= 32) {
        if (!word.empty()) con.arguments.push_back(word);
        word.clear();
      } else {
        word.push_back(static_cast<char>(ch));
      }
    }
    if (!word.empty()) con.arguments.push_back(word);
    word.clear();
  }
}

void SetTextMode80(Console& con) {
  con.window = TextWindow{};
  con.currentAttr = con.startUpAttr;
  ClearScreen(con);
}

void SetTextWindow(Console& con, int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom)
    return;
  con.window = TextWindow{static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top),
                          static_cast<std::uint8_t>(right), static_cast<std::uint8_t>(bottom)};
  con.cursorColumn = 1;
  con.cursorRow = 1;
}

void SetConsoleCursor(Console& con, int column, int row) {
  if (column < 1 || row < 1 || column > WindowWidth(con) || row > WindowHeight(con)) return;
  con.cursorColumn = static_cast<std::uint8_t>(column);
  con.cursorRow = static_cast<std::uint8_t>(row);
}

std::uint8_t ConsoleColumn(const Console& con) { return con.cursorColumn; }
std::uint8_t ConsoleRow(const Console& con) { return con.cursorRow; }

void OpenLine(Console& con) {
  ScrollDown(con, con.window.top + con.cursorRow - 1, con.window.bottom);
}

void CloseLine(Console& con) {
  ScrollUp(con, con.window.top + con.cursorRow - 1, con.window.bottom);
}

void ClearScreen(Console& con) {
  for (int r = con.window.top; r <= con.window.bottom; ++r)
    BlankRow(con, r, con.window.left, con.window.right);
  con.cursorColumn = 1;
  con.cursorRow = 1;
}

void SetForeground(Console& con, std::uint8_t colour) {
  con.currentAttr = static_cast<std::uint8_t>((con.currentAttr & 0x70) | (colour & 0x0F));
}

void PresentScreen(Console& con) {
  const PcHardware& bios = con.platform.Bios();
  // Made from the screen at once: a frame made blank first and then copied into fills its
  // 2000 cells twice on every key.
  const Frame frame{con.screen,
                    con.window.left + con.cursorColumn - 1,
                    con.window.top + con.cursorRow - 1,
                    bios.CursorVisible(),
                    bios.CursorStart(),
                    bios.CursorEnd(),
                    bios.IsMono(),
                    bios.BrightBackground()};
  con.platform.Present(frame);
}

namespace {

// The key read after the screen is shown: a scan code NextKey left, else the platform's next
// key. Ctrl-C (Ctrl-Break) ends the program.
PcKey ReadAfterPresenting(Console& con) {
  con.transcript.clear();
  PresentScreen(con);
  if (con.pendingScanCode) {
    const std::uint8_t scan = *con.pendingScanCode;
    con.pendingScanCode.reset();
    return {scan, false};
  }
  const PcKey key = con.platform.ReadKey();
  if (!key.extended && key.code == pc_key::kCtrlC) {
    WriteText(con, con.standardOutput, "^C");
    WriteLineEnd(con, con.standardOutput);
    ExitProgram(con, 255);
  }
  return key;
}

}  // namespace

std::uint8_t NextKey(Console& con) {
  const PcKey key = ReadAfterPresenting(con);
  if (!key.extended) return key.code;
  con.pendingScanCode = key.code;
  return pc_key::kExtendedPrefix;
}

PcKey NextWholeKey(Console& con) { return ReadAfterPresenting(con); }

bool KeyWaiting(Console& con) {
  PresentScreen(con);
  const bool waiting = con.platform.KeyWaiting();
  return waiting || con.pendingScanCode.has_value();
}

void AwaitKey(Console& con) {
  PresentScreen(con);
  if (!con.pendingScanCode) con.platform.AwaitKey();
}

void WaitMs(Console& con, std::uint32_t ms) {
  PresentScreen(con);
  con.platform.WaitMs(ms);
}

void CallInterrupt(Console& con, std::uint8_t number, RegisterPack& regs) {
  con.platform.Bios().Interrupt(number, regs);
}

void PortOut(Console& con, std::uint16_t port, std::uint8_t value) {
  con.platform.Bios().PortOut(port, value);
}

std::uint8_t PortIn(Console& con, std::uint16_t port) { return con.platform.Bios().PortIn(port); }

std::uint8_t UpperChar(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c;
}

int ArgumentCount(const Console& con) { return static_cast<int>(con.arguments.size()); }

std::string ArgumentText(const Console& con, int n) {
  if (n < 1 || n > ArgumentCount(con)) return {};
  std::string word = con.arguments[n - 1];
  if (word.size() > kMaxString) word.resize(kMaxString);
  return word;
}

void ExitProgram(Console& con, int code) {
  PresentScreen(con);
  con.platform.Finish(con.transcript);
  throw ProgramExit{code, false};
}

void ConsoleWriteByte(Console& con, std::uint8_t c) {
  con.transcript.push_back(static_cast<char>(c));
  const int width = WindowWidth(con);
  const int height = WindowHeight(con);
  auto lineFeed = [&] {
    if (con.cursorRow < height) {
      ++con.cursorRow;
    } else {
      ScrollUp(con, con.window.top, con.window.bottom);
    }
  };
  switch (c) {
    case 7:
      con.platform.Bell();
      return;
    case 8:
      if (con.cursorColumn > 1) --con.cursorColumn;
      return;
    case 10:
      lineFeed();
      return;
    case 13:
      con.cursorColumn = 1;
      return;
    default:
      break;
  }
  con.screen.At(con.window.left + con.cursorColumn - 1, con.window.top + con.cursorRow - 1) = {
      c, con.currentAttr};
  if (con.cursorColumn < width) {
    ++con.cursorColumn;
  } else {
    con.cursorColumn = 1;
    lineFeed();
  }
}

}  // namespace dv
