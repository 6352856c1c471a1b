// Console run-time services over the in-memory screen: window, console cursor, current attribute,
// line insertion and deletion, keyboard, waits, text channels, numbers, arguments, exit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/cells.h"
#include "screen/platform.h"

namespace dv {

// Longest string the programs keep; stores cut to it.
constexpr std::size_t kMaxString = 255;

struct TextWindow {
  std::uint8_t left = 1, top = 1, right = 80, bottom = 25;
};

// A named text output: the console, the printer ("LPT1") or a disk file.
struct TextChannel {
  std::string name;
  bool isConsole = false;
  std::unique_ptr<ChannelStream> stream;
};

// Where the screen layer writes and whether it waits for the display's retrace.
struct ScreenLayer {
  std::uint16_t screenSegment = 0xB800;
  std::uint16_t outputSegment = 0xB800;
  std::uint16_t outputOffset = 0;
  bool snowCheck = false;
};

// The console's state. One per program run; a test makes a fresh one over a headless platform.
struct Console {
  explicit Console(Platform& p) : platform(p) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Platform& platform;
  ScreenBuffer screen;
  std::uint8_t currentAttr = 0x07;
  std::uint8_t startUpAttr = 0x07;
  TextWindow window;
  std::uint8_t cursorColumn = 1;  // window-relative, 1-based
  std::uint8_t cursorRow = 1;
  int ioStatus = 0;
  TextChannel standardOutput;
  // The scan code of an extended key whose 0 NextKey has given; the next key read gives it.
  std::optional<std::uint8_t> pendingScanCode;
  ScreenLayer layer;
  std::uint8_t normalCursorStart = 6;
  std::vector<std::string> arguments;
  std::string transcript;  // standard output text since the last key read
};

// Start-up: binds standardOutput to the console, reads the start-up attribute (bit 7 cleared)
// and takes the command-line words (split at codes 32 and below).
void StartConsole(Console& con, int argc = 0, const char* const* argv = nullptr);

// Text mode 3, 80x25: screen cleared, full-screen window, currentAttr the start-up attribute.
void SetTextMode80(Console& con);
void SetTextWindow(Console& con, int left, int top, int right, int bottom);
void SetConsoleCursor(Console& con, int column, int row);  // window-relative; outside: ignored
std::uint8_t ConsoleColumn(const Console& con);
std::uint8_t ConsoleRow(const Console& con);
void OpenLine(Console& con);
void CloseLine(Console& con);
void ClearScreen(Console& con);
void SetForeground(Console& con, std::uint8_t colour);

// Shows the screen on the platform now.
void PresentScreen(Console& con);

// Keyboard. A Ctrl-C (byte 3) at a key read writes "^C" and a line end and exits with 255.
// NextKey gives a key byte by byte, an extended key as 0 and then its scan code; NextWholeKey
// gives the next key whole (a scan code left by NextKey comes as a character, as its byte would).
std::uint8_t NextKey(Console& con);
PcKey NextWholeKey(Console& con);
bool KeyWaiting(Console& con);
// Blocks until a key is waiting, consuming nothing (a wait without a busy processor).
void AwaitKey(Console& con);
void WaitMs(Console& con, std::uint32_t ms);

void CallInterrupt(Console& con, std::uint8_t number, RegisterPack& regs);
void PortOut(Console& con, std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(Console& con, std::uint16_t port);

// Channels. Failures leave a status for TakeIoStatus; while one is pending, writes do nothing.
void BindChannel(TextChannel& channel, std::string_view name);
void CreateChannel(Console& con, TextChannel& channel);
// Creates the file only when the name does not exist yet (no overwrite without a question).
void CreateNewChannel(Console& con, TextChannel& channel);
void OpenChannel(Console& con, TextChannel& channel);  // existence test
void CloseChannel(Console& con, TextChannel& channel);
// Sends what the channel's output holds back; a failure leaves a status as a failed write does.
void FlushChannel(Console& con, TextChannel& channel);
// Flushes, ends the output's input and tells whether it is still busy with what it took (a
// printer command running on), after waiting at most waitMs for it to finish.
bool ChannelBusy(Console& con, TextChannel& channel, int waitMs);
// Lets go of the output without waiting for it: a printer command still busy finishes alone.
void AbandonChannel(TextChannel& channel);
// A cancelled job: ends the input of an output that runs on by itself (a printer command)
// without waiting for it to take what is held back; see ChannelStream::Cancel.
void CancelChannel(TextChannel& channel);
// Console output: one byte at the cursor in currentAttr, wrapping at the window's right edge and
// scrolling the window at its bottom; CR, LF, BS and BEL act, every other byte is a glyph. A
// write to a console channel comes here byte by byte.
void ConsoleWriteByte(Console& con, std::uint8_t c);
void WriteChar(Console& con, TextChannel& channel, std::uint8_t c);
void WriteText(Console& con, TextChannel& channel, std::string_view text);
void WriteNumber(Console& con, TextChannel& channel, std::int32_t value, int minimumWidth = 0);
void WriteLineEnd(Console& con, TextChannel& channel);
int TakeIoStatus(Console& con);

std::uint8_t UpperChar(std::uint8_t c);

int ArgumentCount(const Console& con);
std::string ArgumentText(const Console& con, int n);

// Flushes standard output to the display and ends the program with the exit code.
[[noreturn]] void ExitProgram(Console& con, int code);

}  // namespace dv
