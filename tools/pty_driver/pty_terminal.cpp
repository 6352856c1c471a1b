// The pseudo-terminal harness: forkpty for the program, libvterm for its screen.
#include "tools/pty_driver/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "screen/cp437.h"

#ifndef DOCVIEW_BIN_DIR
// The build normally has to define both folders. With this fallback BinPath("docview") gives
// "./docview", a relative path that the child resolves only after its chdir to the working folder.
#define DOCVIEW_BIN_DIR "."
#endif
#ifndef DOCVIEW_SOURCE_DIR
#define DOCVIEW_SOURCE_DIR "."
#endif

extern char** environ;

namespace dv::test {

std::string BinPath(std::string_view program) {
  return std::string(DOCVIEW_BIN_DIR) + "/" + std::string(program);
}

// The functions libvterm calls back, with the PtyTerminal as their user pointer. They run inside
// vterm_input_write, so cursor, bell and mode fields change only while output is being fed, not on
// their own.
struct PtyCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) t->altScreen_ = val->boolean;
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  static int MoveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* t = static_cast<PtyTerminal*>(user);
    t->cursorRow_ = pos.row;
    t->cursorColumn_ = pos.col;
    (void)visible;
    return 1;
  }
  // Sends the emulator's own replies, such as the answer to a cursor position query, to the
  // program as if they were typed. After CloseTerminal there is nobody to answer, so they are
  // discarded.
  static void Output(const char* s, size_t len, void* user) {
    auto* t = static_cast<PtyTerminal*>(user);
    if (t->master_ < 0) return;
    while (len > 0) {
      const ssize_t n = ::write(t->master_, s, len);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        return;
      }
      s += n;
      len -= static_cast<size_t>(n);
    }
  }
};

namespace {

// The entries are positional and must keep the order of VTermScreenCallbacks; a null entry leaves
// that event unhandled. The table has static lifetime because libvterm keeps the pointer, not a
// copy.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, PtyCallbacks::MoveCursor, PtyCallbacks::SetTermProp, PtyCallbacks::Bell,
    nullptr, nullptr, nullptr};

// Gives the terminal (standard input) the line speed, where termios has a constant for it.
void SetLineSpeed(int baud) {
  static constexpr std::pair<int, speed_t> kSpeeds[] = {
      {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
      {19200, B19200}, {38400, B38400}, {115200, B115200}};
  // This runs in the forked child while descriptor 0 is still the terminal. A rate missing from
  // the table leaves the speed as it was.
  struct termios tio {};
  if (::tcgetattr(0, &tio) != 0) return;
  for (const auto& [rate, speed] : kSpeeds)
    if (rate == baud) {
      ::cfsetospeed(&tio, speed);
      ::cfsetispeed(&tio, speed);
      ::tcsetattr(0, TCSANOW, &tio);
    }
}

}  // namespace

// The palette belongs to a terminal, so a throw-away one is made for the lookup. Index 196, pure
// red, gives 255, 0, 0 and so 0xFF0000. The index is cut to eight bits: 256 would read entry 0.
std::uint32_t Xterm256Rgb(int index) {
  VTerm* vt = vterm_new(25, 80);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  VTermColor c;
  vterm_color_indexed(&c, static_cast<uint8_t>(index));
  vterm_screen_convert_color_to_rgb(screen, &c);
  vterm_free(vt);
  return (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

namespace {

// The machine an ELF file is built for (e_machine); 0 for anything else.
unsigned ElfMachine(const std::string& path) {
  unsigned char header[20] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t got = ::read(fd, header, sizeof header);
  ::close(fd);
  if (got != static_cast<ssize_t>(sizeof header) || header[0] != 0x7F || header[1] != 'E' ||
      header[2] != 'L' || header[3] != 'F')
    return 0;
  // Byte 5 tells the byte order, 2 being big-endian, and bytes 18 and 19 hold the machine. A
  // little-endian x86-64 file has 0x3E, 0x00 there, which gives 62.
  return header[5] == 2 ? (header[18] << 8) | header[19] : header[18] | (header[19] << 8);
}

}  // namespace

std::vector<std::string> CommandFor(const std::string& program) {
  const char* emulator = std::getenv("DOCVIEW_TEST_EMULATOR");
  if (emulator == nullptr || *emulator == '\0') return {program};
  const unsigned machine = ElfMachine(program);
  // /proc/self/exe is the running test itself. A program for another machine, or one that is no
  // readable ELF file (machine 0), is started directly even when an emulator is set.
  if (machine == 0 || machine != ElfMachine("/proc/self/exe")) return {program};
  return {emulator, program};
}

std::string ShellCommandFor(const std::string& program) {
  std::string out;
  for (const std::string& word : CommandFor(program)) {
    if (!out.empty()) out += ' ';
    out += '\'';
    // A quote inside the word closes the quoting, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    out += '\'';
  }
  return out;
}

// Sets up the emulator, then the environment, then forks. If forkpty fails, pid_ stays -1 and
// Started() is false; a failure inside the child shows up only as its exit code, 126 for the setup
// and 127 for the exec.
PtyTerminal::PtyTerminal(const std::string& program, const std::vector<std::string>& args,
                         PtyOptions options)
    : rows_(options.rows), columns_(options.columns) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, options.alternateScreen ? 1 : 0);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_output_set_callback(vt_, PtyCallbacks::Output, this);
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  auto setVar = [&env](const std::string& entry) {
    // The name is compared with its '=' included, so "TERM=" does not match "TERMINFO=...". Each
    // entry therefore needs an '='. One that ends there, such as "COLORTERM=", sets an empty value
    // and does not remove the variable.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (std::string& e : env)
      if (e.compare(0, name.size(), name) == 0) {
        e = entry;
        return;
      }
    env.push_back(entry);
  };
  setVar("TERM=" + options.term);
  setVar("LC_ALL=C.UTF-8");
  setVar("COLORTERM=");  // the colours follow TERM unless a test asks for more
  setVar("LSAN_OPTIONS=suppressions=" DOCVIEW_SOURCE_DIR "/tests/support/lsan.supp");
  // The test's entries come last, so they can override the settings above.
  for (const std::string& e : options.env) setVar(e);

  std::vector<std::string> command = CommandFor(program);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  // The child gets the terminal as its controlling terminal and as descriptors 0 to 2. The size is
  // passed here so that it is right from the program's first query.
  const pid_t pid = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid < 0) {
    master_ = -1;
    return;
  }
  if (pid == 0) {
    // The speed has to be set before standard input may be replaced by a file, since SetLineSpeed
    // works on descriptor 0.
    if (options.baud > 0) SetLineSpeed(options.baud);
    // _exit is used in the child so that the test's exit handlers and unflushed stdio buffers,
    // inherited through the fork, are not run or written a second time.
    if (!options.workdir.empty() && ::chdir(options.workdir.c_str()) != 0) ::_exit(126);
    if (!options.stdinFile.empty()) {
      const int fd = ::open(options.stdinFile.c_str(), O_RDONLY);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, 0);
      ::close(fd);
    }
    if (!options.stdoutFile.empty()) {
      const int fd = ::open(options.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, 1);
      ::close(fd);
    }
    // The pointers refer to the strings in command, args and env, which must stay unchanged until
    // execve has taken them over.
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Only the parent gets here. The master is made non-blocking because Pump reads until EAGAIN to
  // drain it, and Send takes EAGAIN as the sign that the input is full.
  pid_ = pid;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// A program still running is killed and then waited for, so that no zombie remains. That blocking
// wait is short because SIGKILL cannot be caught.
PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

// Writes may be partial, so the loop drops what was taken and goes on with the rest. Any error
// other than EINTR or EAGAIN ends the call with the remaining bytes unsent, and nothing is
// reported to the caller.
void PtyTerminal::Send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The terminal's input is full: its output is read meanwhile, so that the program
        // never blocks on it, and the next part goes as soon as there is room.
        struct pollfd p {
          master_, POLLIN | POLLOUT, 0
        };
        // Output read here goes through Feed as usual, so the screen, the bell count and output_
        // may already have moved on when Send returns.
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) Pump(0ms);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

namespace {

// The length of an incomplete UTF-8 sequence at the end of the bytes, or 0.
std::size_t IncompleteUtf8Tail(const std::string& bytes) {
  // Looks back at most three bytes for a lead byte. After E2 82, the start of a three-byte
  // character, back is 2 and need is 3, so 2 bytes are held. With the final AC, back is 3, which
  // equals need, and the result is 0. A longer run of continuation bytes is malformed and is
  // passed on.
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(bytes[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return need > back ? back : 0;
  }
  return 0;
}

}  // namespace

// output_ receives every byte at once, while the emulator may lag behind it by up to three held
// bytes.
void PtyTerminal::Feed(const char* data, std::size_t length) {
  output_.append(data, length);
  // libvterm does not carry a UTF-8 sequence over from one write to the next, so a character
  // cut by the end of a read waits for the rest of its bytes.
  utf8Tail_.append(data, length);
  const std::size_t keep = IncompleteUtf8Tail(utf8Tail_);
  vterm_input_write(vt_, utf8Tail_.data(), utf8Tail_.size() - keep);
  utf8Tail_.erase(0, utf8Tail_.size() - keep);
}

bool PtyTerminal::Pump(std::chrono::milliseconds wait) {
  // The largest size_t value serves as no limit.
  return Pump(wait, static_cast<std::size_t>(-1));
}

// The wait applies only to the first byte; after that, whatever is ready is read without waiting.
// True means the terminal is still usable, not that something arrived, so a timeout returns true
// as well.
bool PtyTerminal::Pump(std::chrono::milliseconds wait, std::size_t limit) {
  if (master_ < 0) return false;
  struct pollfd p {
    master_, POLLIN, 0
  };
  const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
  if (ready <= 0) return true;
  char buffer[8192];
  while (limit > 0) {
    // Reading no more than limit leaves the rest in the kernel's buffer, which is what holds back
    // the program on a simulated slow line.
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, limit));
    if (n > 0) {
      Feed(buffer, static_cast<std::size_t>(n));
      limit -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // EOF or EIO: the program closed the terminal
  }
  return true;
}

// The predicate is tested before any reading, so a condition that already holds returns at once,
// and once more at the deadline or the closing, so output from the last Pump still counts.
bool PtyTerminal::WaitFor(const std::function<bool()>& predicate,
                          std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return predicate();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // The 50 ms cap makes the predicate run again even when the program writes nothing, for
    // conditions that do not depend on output.
    if (!Pump(std::min<std::chrono::milliseconds>(left, 50ms))) {
      // The terminal closed: nothing more will change.
      return predicate();
    }
  }
}

bool PtyTerminal::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitFor([&] { return ScreenText().find(text) != std::string::npos; }, timeout);
}

bool PtyTerminal::WaitForRowText(int row, std::string_view text,
                                 std::chrono::milliseconds timeout) {
  return WaitFor([&] { return RowText(row).find(text) != std::string::npos; }, timeout);
}

void PtyTerminal::WaitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Pump returns true for a timeout and for data alike, so the growth of output_ tells them
    // apart.
    const std::size_t before = output_.size();
    if (!Pump(quiet)) return;
    if (output_.size() == before) return;
  }
}

CellView PtyTerminal::Cell(int column, int row) const {
  CellView view;
  VTermScreenCell cell;
  // Callers count from 1 and libvterm from 0: column 1, row 1 is position 0, 0. A position
  // libvterm refuses yields the default view, whose text is empty and not a blank.
  VTermPos pos{row - 1, column - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return view;
  if (cell.chars[0] == 0) {
    view.text = " ";
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(view.text, cell.chars[i]);
  }
  view.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  view.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  // The colours are converted on copies; whether a colour is the default is read from the cell
  // before that, as the RGB value alone cannot tell.
  VTermColor fg = cell.fg, bg = cell.bg;
  vterm_screen_convert_color_to_rgb(screen_, &fg);
  vterm_screen_convert_color_to_rgb(screen_, &bg);
  view.fg = (fg.rgb.red << 16) | (fg.rgb.green << 8) | fg.rgb.blue;
  view.bg = (bg.rgb.red << 16) | (bg.rgb.green << 8) | bg.rgb.blue;
  view.bold = cell.attrs.bold;
  view.underline = cell.attrs.underline != 0;
  view.blink = cell.attrs.blink;
  view.reverse = cell.attrs.reverse;
  return view;
}

std::string PtyTerminal::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= columns_; ++c) s += Cell(c, row).text;
  return s;
}

std::string PtyTerminal::RowTrimmed(int row) const {
  std::string s = RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Because rows are trimmed and joined with '\n', a search in this text finds neither a phrase that
// wraps onto the next row nor blanks at a row's end.
std::string PtyTerminal::ScreenText() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) s += '\n';
    s += RowTrimmed(r);
  }
  return s;
}

int PtyTerminal::CursorColumn() const { return cursorColumn_ + 1; }
int PtyTerminal::CursorRow() const { return cursorRow_ + 1; }

// Collects the program's end at most once. Without block, wait4 returns 0 while it still runs and
// nothing changes. The early return matters because a reaped pid may be reused by the system.
bool PtyTerminal::Reap(bool block) {
  if (exited_ || pid_ <= 0) return exited_;
  int status = 0;
  const pid_t r = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage_);
  if (r == pid_) {
    exited_ = true;
    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137. termSignal_
    // distinguishes that from a program that itself exits with 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status)
                                  : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1);
    termSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return exited_;
}

// Output is pumped during the wait because a program blocked on a full terminal would never end. A
// timeout returns -1 and leaves the program running, so the call can be repeated.
int PtyTerminal::WaitExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Reap(false)) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    if (!Pump(20ms)) {
      // The terminal is closed: nothing more to read, only the end to wait for.
      ::usleep(20000);
    }
  }
  // Whatever the program wrote last is still in the terminal.
  while (Pump(0ms) && master_ >= 0) {
    // Stops as soon as nothing more is ready, so the screen is complete for the checks that
    // follow.
    struct pollfd p {
      master_, POLLIN, 0
    };
    if (::poll(&p, 1, 0) <= 0) break;
  }
  return exitCode_;
}

// Both sides must change together: libvterm's grid, and the kernel's window size, which signals
// SIGWINCH to the foreground program. rows_ and columns_ bound what RowText and ScreenText read.
void PtyTerminal::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &ws);
}

// Closing the master hangs up the terminal. The -1 turns later Send and Pump calls into no-ops and
// keeps the destructor from closing the descriptor again.
void PtyTerminal::CloseTerminal() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyTerminal::Signal(int signo) {
  // Once reaped, the pid may belong to another process, so it is no longer signalled.
  if (pid_ > 0 && !exited_) ::kill(pid_, signo);
}

}  // namespace dv::test
