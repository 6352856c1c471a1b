// screen_probe: shows known cells through the terminal platform and echoes every key it reads,
// for the terminal tests to check in a pseudo-terminal.
//
// Rows 1-4 hold the bytes 00h..FFh (64 a row, attribute 07h). Rows 6-21 hold every attribute:
// row 6+b, column 1+2f is an 'X' with background b and foreground f (b 8..15 sets bit 7).
// Row 25 lists the keys read: "keys N:" and the last keys in hex, an extended key as 00xx.
// With --text the screen is lines of text instead, and 'j' scrolls rows 2..24 up one line.
// b rings the bell; Q ends the program.
//
// Options: --bright (bit 7 as bright background), --cursor=C,R (cursor shown there; hidden
// otherwise), --wait=MS (a pause before the first key read), --finish=TEXT (text written to the
// terminal after exit), --text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "screen/platform.h"
#include "platform/pc_bios.h"
#include "platform/signal_exit.h"
#include "platform/terminal/terminal_platform.h"

namespace {

using namespace dv;

struct ProbeOptions {
  bool bright = false;
  bool cursorShown = false;
  int cursorColumn = 1;
  int cursorRow = 1;
  int waitMs = 0;
  bool text = false;
  std::string finish;
};

ProbeOptions ParseOptions(int argc, char** argv) {
  ProbeOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--bright") o.bright = true;
    if (a == "--text") o.text = true;
    if (a.rfind("--cursor=", 0) == 0) {
      o.cursorShown = true;
      std::sscanf(argv[i] + 9, "%d,%d", &o.cursorColumn, &o.cursorRow);
    }
    if (a.rfind("--wait=", 0) == 0) o.waitMs = std::atoi(argv[i] + 7);
    if (a.rfind("--finish=", 0) == 0) o.finish = std::string(a.substr(9));
  }
  return o;
}

void Put(ScreenBuffer& s, int column, int row, std::string_view text, std::uint8_t attr = 0x07) {
  for (char c : text) {
    if (column > kScreenColumns) break;
    s.At(column++, row) = {static_cast<std::uint8_t>(c), attr};
  }
}

void FillCells(ScreenBuffer& s) {
  for (int b = 0; b < 256; ++b) s.At(1 + b % 64, 1 + b / 64) = {static_cast<std::uint8_t>(b), 0x07};
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      s.At(1 + 2 * fg, 6 + bg) = {'X', static_cast<std::uint8_t>((bg << 4) | fg)};
}

// A full row whose letters differ from its neighbours' in every column, so that only a scroll
// can move it cheaply.
std::string TextLine(int n) {
  std::string line = "line " + std::to_string(n) + " ";
  for (int i = static_cast<int>(line.size()); i < kScreenColumns; ++i)
    line.push_back(static_cast<char>('a' + (n * 7 + i) % 26));
  return line;
}

void FillText(ScreenBuffer& s) {
  Put(s, 1, 1, "probe title", 0x70);
  for (int r = 2; r <= 24; ++r) Put(s, 1, r, TextLine(r - 1));
}

// Moves rows 2..24 up one line and writes the next text line at the bottom.
void ScrollText(ScreenBuffer& s, int& nextLine) {
  for (int r = 2; r < 24; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) s.At(c, r) = s.At(c, r + 1);
  for (int c = 1; c <= kScreenColumns; ++c) s.At(c, 24) = {' ', 0x07};
  Put(s, 1, 24, TextLine(nextLine++));
}

std::string Hex(int value, int digits) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

void ShowKeys(ScreenBuffer& s, int count, const std::string& keys) {
  std::string row = "keys " + std::to_string(count) + ":";
  const std::size_t room = kScreenColumns - row.size();
  row += keys.size() > room ? keys.substr(keys.size() - room) : keys;
  for (int c = 1; c <= kScreenColumns; ++c) s.At(c, 25) = {' ', 0x07};
  Put(s, 1, 25, row);
}

int RunProbe(Platform& platform, const ProbeOptions& o) {
  RegisterPack regs;
  if (o.bright) {
    regs.ax = 0x1003;
    regs.bx = 0x0000;
    platform.Bios().Interrupt(0x10, regs);
  }
  regs.ax = 0x0100;
  regs.cx = o.cursorShown ? 0x0607 : 0x0E00;
  platform.Bios().Interrupt(0x10, regs);

  ScreenBuffer screen;
  int nextLine = 24;
  if (o.text) {
    FillText(screen);
  } else {
    FillCells(screen);
  }
  ShowKeys(screen, 0, "");
  auto present = [&] {
    Frame frame;
    frame.screen = screen;
    frame.cursorColumn = o.cursorColumn;
    frame.cursorRow = o.cursorRow;
    frame.cursorVisible = platform.Bios().CursorVisible();
    frame.brightBackground = platform.Bios().BrightBackground();
    frame.mono = platform.Bios().IsMono();
    platform.Present(frame);
  };
  present();
  if (o.waitMs > 0) platform.WaitMs(static_cast<std::uint32_t>(o.waitMs));

  std::string keys;
  for (int count = 1;; ++count) {
    present();
    const PcKey key = platform.ReadKey();
    const std::uint8_t b = key.extended ? 0 : key.code;  // a character, else 0
    if (b == 'Q') break;
    keys += " " + (key.extended ? "00" + Hex(key.code, 2) : Hex(b, 2));
    if (o.text && b == 'j') ScrollText(screen, nextLine);
    if (b == 'b') platform.Bell();
    ShowKeys(screen, count, keys);
  }
  present();
  if (!o.finish.empty()) platform.Finish(o.finish + "\r\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ProbeOptions options = ParseOptions(argc, argv);
  std::string error;
  std::unique_ptr<Platform> platform = CreateTerminalPlatform(error);
  if (!platform) {
    std::fprintf(stderr, "screen_probe: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  int endSignal = 0;
  try {
    code = RunProbe(*platform, options);
  } catch (const ProgramExit& e) {
    code = e.code;
    endSignal = e.signal;
  }
  platform.reset();
  return EndAsTheSignalSays(endSignal, code);
}
