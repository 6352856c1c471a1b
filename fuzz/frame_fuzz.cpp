// Fuzz target for the presenter and its difference engine: random terminal sizes, capability
// sets and runs of frames (changed cells, moved bodies, cursor jumps, resizes, stops and starts,
// a last frame) for both programs' layouts, every byte fed to libvterm. After every frame drawn
// the emulator shows exactly the laid-out frame (glyphs, colours, attributes, cursor); every
// move, erase, scroll and region stays inside the terminal where the cursor is; the window
// title holds no control byte; what Start takes, Stop gives back (alternate screen, modes,
// title), and after Stop the pen, the region and the cursor are the terminal's defaults.
#include <vterm.h>

#include <clocale>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "require.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_caps.h"

namespace {

using namespace dv;


class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Below(int n) { return n <= 1 ? 0 : Byte() % n; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

TerminalCaps Caps(Input& in) {
  TerminalCaps caps = EcmaCaps(in.Below(2) ? 256 : in.Below(2) ? 8 : 0);
  const int drop = in.Byte();
  if (drop & 1) caps[Cap::Csr].clear();
  if (drop & 2) caps[Cap::Hpa].clear(), caps[Cap::Vpa].clear();
  if (drop & 4) caps[Cap::Ech].clear();
  if (drop & 8) caps.bce = false;
  if (drop & 16) caps[Cap::Dl].clear(), caps[Cap::Dl1].clear();
  if (drop & 32) caps.lateWrap = false;
  if (drop & 64) caps.ecmaSgr = false;
  if (drop & 128) {  // a terminal of the xterm kind: a window title and its stack
    caps[Cap::Tsl] = "\x1b]2;";
    caps[Cap::Fsl] = "\a";
    caps[Cap::TitlePush] = "\x1b[22;2t";
    caps[Cap::TitlePop] = "\x1b[23;2t";
  }
  return caps;
}

// How often a sequence occurs in the bytes.
int Count(std::string_view bytes, std::string_view what) {
  if (what.empty()) return 0;
  int n = 0;
  for (auto at = bytes.find(what); at != std::string_view::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

// A libvterm terminal fed with everything the presenter gives, checking each sequence against
// the cursor as the terminal has it when the sequence arrives.
class Terminal {
 public:
  Terminal(int columns, int rows, bool utf8, bool newlineReturns)
      : columns_(columns), rows_(rows), newlineReturns_(newlineReturns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    static VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      auto* self = static_cast<Terminal*>(user);
      if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
      if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
  }

  // Checks the bytes' grammar and bounds and feeds them in.
  void Take(std::string_view out) {
    std::size_t fed = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto b = static_cast<unsigned char>(out[i]);
      if (b == '\n' || b == '\r' || b == '\b' || b == '\a') continue;
      if (b != 0x1B) {
        Require(b >= 0x20 && b != 0x7F);
        continue;
      }
      Require(i + 1 < out.size());
      if (out[i + 1] == ']') {  // the window title, ended by BEL
        const std::size_t end = out.find('\a', i);
        Require(end != std::string_view::npos);
        CheckTitle(out.substr(i + 2, end - i - 2));
        i = end;
        continue;
      }
      if (out[i + 1] != '[') {
        Require(out[i + 1] == 'M');  // reverse index, the only two-byte sequence
        ++i;
        continue;
      }
      std::size_t j = i + 2;
      const bool isPrivate = j < out.size() && out[j] == '?';
      if (isPrivate) ++j;
      long params[2] = {0, 0};
      int count = 0;
      for (; j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';'); ++j) {
        if (out[j] == ';') {
          count = 1;  // the second parameter and any after it (colours) share a slot
        } else if (params[count] < 100000) {
          params[count] = params[count] * 10 + (out[j] - '0');
        }
      }
      if (j < out.size() && out[j] == ' ') ++j;  // the cursor style's intermediate byte
      Require(j < out.size() && out[j] >= 0x40 && out[j] <= 0x7E);
      if (!isPrivate) {
        Feed(out.substr(fed, i - fed));
        fed = i;
        CheckBounds(out[j], params[0], params[1]);
      }
      i = j;
    }
    Feed(out.substr(fed));
  }

  // The first cell, or the cursor, that differs from the frame; abort there.
  void RequireShows(const TermFrame& f, const TerminalCaps& caps, bool utf8) const {
    Require(f.columns == columns_ && f.rows == rows_);
    // A terminal that wraps at once cannot have its bottom-right cell written.
    const bool lastCellSkipped = caps.autoMargin && !caps.lateWrap;
    for (int r = 0; r < f.rows; ++r) {
      for (int c = 0; c < f.columns; ++c) {
        if (lastCellSkipped && r == f.rows - 1 && c == f.columns - 1) continue;
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        const TermCell& want = f.At(c, r);
        const char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        Require(glyph == (want.look.blank ? U' ' : Sent(want.glyph, utf8)));
        Require(Colour(cell.fg, true) == want.look.fg);
        Require(Colour(cell.bg, false) == want.look.bg);
        Require(static_cast<bool>(cell.attrs.bold) == want.look.bold);
        Require((cell.attrs.underline != 0) == want.look.underline);
        Require(static_cast<bool>(cell.attrs.reverse) == want.look.reverse);
        Require(static_cast<bool>(cell.attrs.blink) == want.look.blink);
      }
    }
    Require(cursorVisible_ == f.cursorVisible);
    if (f.cursorVisible) {
      VTermPos pos;
      vterm_state_get_cursorpos(state_, &pos);
      Require(pos.row == f.cursorRow && pos.col == f.cursorColumn);
    }
  }

  // The terminal as the programs found it: main screen, cursor shown, default pen, no region.
  void RequireGivenBack() {
    Require(!altScreen_ && cursorVisible_);
    VTermValue v;
    for (VTermAttr a : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
      vterm_state_get_penattr(state_, a, &v);
      Require(v.number == 0);
    }
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &v);
    Require(VTERM_COLOR_IS_DEFAULT_FG(&v.color));
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &v);
    Require(VTERM_COLOR_IS_DEFAULT_BG(&v.color));
    // A line feed on the last row scrolls the top row away only where no region is set.
    Feed("\x1b[H\x1b[2Jx\x1b[" + std::to_string(rows_) + ";1H\n");
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{0, 0}, &cell);
    Require(cell.chars[0] == 0 || cell.chars[0] == ' ');
  }

 private:
  void Feed(std::string_view bytes) {
    if (!newlineReturns_) {
      vterm_input_write(vt_, bytes.data(), bytes.size());
      return;
    }
    std::string translated;  // the line discipline turns LF into CR LF
    for (char b : bytes) translated += b == '\n' ? std::string("\r\n") : std::string(1, b);
    vterm_input_write(vt_, translated.data(), translated.size());
  }

  // Moves, erases, scrolls and regions stay inside the terminal.
  void CheckBounds(char final, long p1, long p2) const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    const long n = p1 == 0 ? 1 : p1;
    switch (final) {
      case 'H': Require(p1 <= rows_ && p2 <= columns_); break;
      case 'G': Require(p1 <= columns_); break;
      case 'd': Require(p1 <= rows_); break;
      case 'r': Require(p2 <= rows_ && (p1 == 0 || p1 < p2)); break;
      case 'A': Require(n <= pos.row); break;
      case 'B': Require(pos.row + n < rows_); break;
      case 'C': Require(pos.col + n < columns_); break;
      case 'D': Require(n <= pos.col); break;
      case 'X': Require(pos.col + n <= columns_); break;
      case 'L': case 'M': Require(pos.row + n <= rows_); break;
      case 'S': case 'T': Require(n <= rows_); break;
      default: break;
    }
  }

  static void CheckTitle(std::string_view title) {
    Require(title.substr(0, 2) == "2;");
    for (std::size_t k = 0; k < title.size(); ++k) {
      const auto b = static_cast<unsigned char>(title[k]);
      Require(b >= 0x20 && b != 0x7F);
      // A C1 control in UTF-8 (U+0080 to U+009F) would end or change the sequence as well.
      if (b == 0xC2 && k + 1 < title.size())
        Require(static_cast<unsigned char>(title[k + 1]) >= 0xA0);
    }
  }

  // The glyph as the encoder may send it: no control character, ASCII without UTF-8.
  static char32_t Sent(char32_t glyph, bool utf8) {
    if (glyph < 0x20 || glyph == 0x7F || (glyph >= 0x80 && glyph < 0xA0)) return U'?';
    return utf8 || glyph < 0x7F ? glyph : U'?';
  }

  static int Colour(VTermColor c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return kDefaultColour;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
  }

  int columns_;
  int rows_;
  bool newlineReturns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
};

// What Start takes and Stop gives back pairs up: never two of a kind at once, none left over.
class Balance {
 public:
  explicit Balance(const TerminalCaps& caps) : caps_(caps) {}
  void Take(std::string_view out) {
    alternate_ += Count(out, caps_[Cap::Smcup]) - Count(out, caps_[Cap::Rmcup]);
    modes_ += Count(out, "\x1b[?1007;1036;1039s") - Count(out, "\x1b[?1007;1036;1039r");
    titles_ += Count(out, caps_[Cap::TitlePush]) - Count(out, caps_[Cap::TitlePop]);
    Require(alternate_ >= 0 && alternate_ <= 1 && modes_ >= 0 && modes_ <= 1 && titles_ >= 0 &&
            titles_ <= 1);
  }
  void RequireNoneLeft() const { Require(alternate_ == 0 && modes_ == 0 && titles_ == 0); }

 private:
  const TerminalCaps& caps_;
  int alternate_ = 0, modes_ = 0, titles_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Glyphs outside ASCII are sent only where the locale gives them one column.
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  PresenterOptions options;
  options.alternateScreen = in.Below(2) == 0;
  options.newlineReturns = !options.alternateScreen;
  options.utf8 = in.Below(2) == 0;
  const TerminalCaps caps = Caps(in);
  Presenter presenter(caps, options);
  int columns = 60 + in.Below(70);
  int rows = 20 + in.Below(30);
  Terminal terminal(columns, rows, options.utf8, options.newlineReturns);
  Balance balance(caps);
  auto take = [&](const std::string& out) {
    terminal.Take(out);
    balance.Take(out);
  };
  auto stopAndStart = [&] {
    take(presenter.Stop());
    balance.RequireNoneLeft();
    terminal.RequireGivenBack();
    take(presenter.Start());
  };
  take(presenter.Start());
  Frame frame;
  TermFrame expected;
  for (int step = 0; step < 40 && !in.Empty(); ++step) {
    const int op = in.Below(8);
    if (op == 0) {
      columns = 2 + in.Below(129);  // libvterm wraps a one-column terminal at once
      rows = 1 + in.Below(50);
      terminal.Resize(columns, rows);
      // A terminal may lose cells on a resize: the platforms draw everything again after one.
      presenter.Invalidate();
    } else if (op == 1) {
      stopAndStart();
    } else if (op == 2) {
      // The body moves by some rows, as a scroll of the page does.
      const int k = in.Below(23) - 11;
      ScreenBuffer moved = frame.screen;
      for (int r = 2; r <= 24; ++r) {
        const int from = r + k;
        for (int c = 1; c <= kScreenColumns; ++c)
          moved.At(c, r) = from >= 2 && from <= 24 ? frame.screen.At(c, from) : ScreenCell{' ', 0x17};
      }
      frame.screen = moved;
    } else {
      const int cells = in.Below(40);
      for (int i = 0; i < cells; ++i) {
        const int c = 1 + in.Below(kScreenColumns);
        const int r = 1 + in.Below(kScreenRows);
        frame.screen.At(c, r) = ScreenCell{in.Byte(), in.Byte()};
      }
      frame.cursorColumn = 1 + in.Below(kScreenColumns);
      frame.cursorRow = 1 + in.Below(kScreenRows);
      frame.cursorVisible = in.Below(2) == 0;
      frame.cursorStart = static_cast<std::uint8_t>(in.Below(14));
      frame.cursorEnd = static_cast<std::uint8_t>(in.Below(14));
      frame.mono = in.Below(4) == 0;
      frame.brightBackground = in.Below(2) == 0;
    }
    const bool last = in.Below(8) == 0;
    take(presenter.Show(frame, columns, rows, last));
    // On an alternate screen the last frame is not drawn: Stop shows the user's screen at once.
    // After the last frame the program stops, and here starts again.
    if (last && options.alternateScreen) {
      stopAndStart();
      continue;
    }
    if (options.alternateScreen && TooSmallForScreen(columns, rows)) {
      expected = TooSmallNotice(columns, rows);
    } else {
      LayOutScreen(frame, options, presenter.Depth(), columns, rows, expected);
      if (last) expected.cursorStyle = 0;
    }
    terminal.RequireShows(expected, caps, options.utf8);
    if (last) stopAndStart();
  }
  take(presenter.Stop());
  balance.RequireNoneLeft();
  terminal.RequireGivenBack();
  return 0;
}
