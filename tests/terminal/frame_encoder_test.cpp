// The difference engine on frames in memory: what it sends is fed to libvterm, which must then
// show exactly the frame (glyphs, colours, attributes, cursor), for several capability sets;
// and the bytes of common changes stay small (a one-row scroll, one cell, nothing at all).
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/line_pacer.h"
#include "platform/terminal/line_speed.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_caps.h"

namespace dv {
namespace {

// A libvterm screen fed with the encoder's bytes.
class Emulator {
 public:
  Emulator(int columns, int rows) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->visible_ = value->boolean;
      return 1;
    };
    callbacks.bell = [](void* user) {
      ++static_cast<Emulator*>(user)->bells_;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
  }

  int Bells() const { return bells_; }

  char32_t GlyphAt(int column, int row) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
  }

  // The first difference between the screen and the frame, or empty.
  std::string Differs(const TermFrame& f) {
    VTermState* state = vterm_obtain_state(vt_);
    for (int r = 0; r < f.rows; ++r) {
      for (int c = 0; c < f.columns; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        const TermCell& want = f.At(c, r);
        const char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        const std::string where = " at column " + std::to_string(c) + " row " + std::to_string(r);
        if (glyph != (want.look.blank ? U' ' : want.glyph)) return "glyph" + where;
        if (Colour(state, cell.fg, true) != want.look.fg) return "foreground" + where;
        if (Colour(state, cell.bg, false) != want.look.bg) return "background" + where;
        if (static_cast<bool>(cell.attrs.bold) != want.look.bold) return "bold" + where;
        if ((cell.attrs.underline != 0) != want.look.underline) return "underline" + where;
        if (static_cast<bool>(cell.attrs.reverse) != want.look.reverse) return "reverse" + where;
        if (static_cast<bool>(cell.attrs.blink) != want.look.blink) return "blink" + where;
      }
    }
    if (visible_ != f.cursorVisible) return "cursor visibility";
    if (f.cursorVisible) {
      VTermPos pos;
      vterm_state_get_cursorpos(state, &pos);
      if (pos.row != f.cursorRow || pos.col != f.cursorColumn) return "cursor position";
    }
    return {};
  }

 private:
  static int Colour(VTermState* state, VTermColor c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return kDefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    (void)state;
    return RgbColourNumber(static_cast<std::uint32_t>(c.rgb.red) << 16 |
                           static_cast<std::uint32_t>(c.rgb.green) << 8 | c.rgb.blue);
  }

  int columns_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool visible_ = true;
  int bells_ = 0;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

CellLook Colours(int fg, int bg) {
  CellLook l;
  l.fg = fg;
  l.bg = bg;
  return l;
}

// A reader-like screen: a title row, body rows of numbered text, a status row.
TermFrame ReaderFrame(int columns, int rows, int firstLine, int colours) {
  const int body = colours >= 256 ? 19 : 4;
  const int text = colours >= 256 ? 231 : 7;
  const int bar = colours >= 256 ? 248 : 7;
  TermFrame f = TermFrame::Blank(columns, rows);
  auto put = [&](int row, const std::string& s, CellLook look) {
    for (int c = 0; c < columns; ++c) {
      TermCell& cell = f.At(c, row);
      cell.glyph = c < static_cast<int>(s.size()) ? static_cast<unsigned char>(s[c]) : U' ';
      cell.look = look;
    }
  };
  CellLook barLook = Colours(0, bar);
  CellLook bodyLook = Colours(text, body);
  if (colours == 0) {
    barLook = CellLook{};
    barLook.reverse = true;
    bodyLook = CellLook{};
  }
  put(0, "  the title", barLook);
  for (int r = 1; r < rows - 1; ++r) {
    const int line = firstLine + r - 1;
    put(r, "line " + std::to_string(line) + (line % 3 == 0 ? " with a longer text" : ""),
        bodyLook);
    if (line % 4 == 0 && colours > 0) f.At(2, r).look.fg = colours >= 16 ? 14 : 3;  // a highlight
  }
  put(rows - 1, " More..  status" + std::string(20, ' ') + std::to_string(firstLine), barLook);
  f.scrollTop = 1;
  f.scrollBottom = rows - 2;
  return f;
}

TerminalCaps WithoutRegion(TerminalCaps caps) {
  caps[Cap::Csr].clear();
  return caps;
}

TerminalCaps WithoutScrolling(TerminalCaps caps) {
  caps[Cap::Csr].clear();
  caps[Cap::Dl].clear();
  caps[Cap::Dl1].clear();
  return caps;
}

TerminalCaps PlainVt(TerminalCaps caps) {
  // No column or row addressing of its own, no erase of characters, no multi-line scrolls.
  caps[Cap::Hpa].clear();
  caps[Cap::Vpa].clear();
  caps[Cap::Ech].clear();
  caps[Cap::Indn].clear();
  caps[Cap::Rin].clear();
  caps[Cap::Cuf].clear();
  caps.bce = false;
  caps.ecmaSgr = false;
  return caps;
}

// konsole-direct's strings: ANSI colours below 8, every other number an RGB value.
TerminalCaps DirectColour(TerminalCaps caps) {
  caps.colours = 1 << 24;
  caps.directColour = true;
  caps[Cap::Setaf] =
      "\x1b[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
  caps[Cap::Setab] =
      "\x1b[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;%p1%{255}%&%d%;m";
  DetectEcmaSgr(caps);
  return caps;
}

TerminalCaps TrueColour(TerminalCaps caps) {
  caps.trueColour = true;
  return caps;
}

// The frame with an RGB value in place of each palette entry, for terminals that show RGB.
TermFrame InRgb(TermFrame f) {
  auto rgb = [](int n) { return n < 0 ? n : RgbColourNumber(0x102030u + 0x010305u * n); };
  for (TermCell& cell : f.cells) {
    cell.look.fg = rgb(cell.look.fg);
    cell.look.bg = rgb(cell.look.bg);
  }
  return f;
}

struct CapsCase {
  const char* name;
  TerminalCaps caps;
};

std::vector<CapsCase> CapabilitySets() {
  return {
      {"Ecma256", EcmaCaps(256)},
      {"Ecma16", EcmaCaps(16)},
      {"Ecma8", EcmaCaps(8)},
      {"NoColours", EcmaCaps(0)},
      {"DeleteInsertLinesOnly", WithoutRegion(EcmaCaps(256))},
      {"NoScrolling", WithoutScrolling(EcmaCaps(16))},
      {"PlainStrings", PlainVt(EcmaCaps(8))},
      {"DirectColour", DirectColour(EcmaCaps(256))},
      {"DirectColourPlainStrings", PlainVt(DirectColour(EcmaCaps(256)))},
      {"TrueColour", TrueColour(EcmaCaps(256))},
      {"TrueColourPlainStrings", PlainVt(TrueColour(EcmaCaps(256)))},
  };
}

class FrameEncoderOn : public testing::TestWithParam<CapsCase> {};

INSTANTIATE_TEST_SUITE_P(CapabilitySets, FrameEncoderOn, testing::ValuesIn(CapabilitySets()),
                         [](const testing::TestParamInfo<CapsCase>& info) {
                           return std::string(info.param.name);
                         });

// Each step's frame, then what the emulator shows after the encoder's bytes.
TEST_P(FrameEncoderOn, EveryStepShowsExactlyTheFrame) {
  const TerminalCaps& caps = GetParam().caps;
  const int colours = caps.colours;
  FrameEncoder enc(caps, true, false);
  Emulator vt(80, 25);
  auto step = [&](const TermFrame& given, const std::string& what) {
    const TermFrame f = caps.RgbColours() ? InRgb(given) : given;
    vt.Feed(enc.Encode(f));
    EXPECT_EQ(vt.Differs(f), "") << what;
  };
  step(ReaderFrame(80, 25, 1, colours), "first frame");
  int line = 1;
  for (int k : {1, 1, 5, 22, -1, -3, -22, 23, 7, -7}) {
    line += k;
    if (line < 1) line = 1;
    step(ReaderFrame(80, 25, line, colours), "scroll by " + std::to_string(k));
  }
  TermFrame f = ReaderFrame(80, 25, line, colours);
  f.At(40, 12) = TermCell{U'\u2592', Colours(colours > 0 ? 1 : kDefaultColour, kDefaultColour)};
  f.At(79, 24).glyph = U'#';  // the bottom-right cell
  f.cursorVisible = true;
  f.cursorColumn = 7;
  f.cursorRow = 24;
  step(f, "a changed cell, the corner, the cursor shown");
  f.cursorColumn = 70;
  f.cursorRow = 3;
  step(f, "the cursor moved");
  for (int c = 10; c < 70; ++c) f.At(c, 5).look.underline = c % 2 == 0;
  for (int c = 0; c < 80; ++c) f.At(c, 6).look.bold = c > 40;
  step(f, "runs of attributes");
  TermFrame blank = TermFrame::Blank(80, 25);
  for (TermCell& cell : blank.cells) cell.look = Colours(colours > 0 ? 7 : kDefaultColour, kDefaultColour);
  blank.cursorVisible = true;
  step(blank, "the blank screen at exit");
  // Resized: the next frame is of the new size.
  vt.Resize(100, 30);
  step(ReaderFrame(100, 30, 40, colours), "after a resize");
  // Suspended and resumed: the terminal is drawn again whole.
  vt.Feed(enc.Leave());
  vt.Feed("\x1b[H\x1b[2Jsomething else");
  enc.Invalidate();
  step(ReaderFrame(100, 30, 41, colours), "after a resume");
}

TEST_P(FrameEncoderOn, AFrameAlreadyShownSendsNothing) {
  FrameEncoder enc(GetParam().caps, true, false);
  const TermFrame f = ReaderFrame(80, 25, 3, GetParam().caps.colours);
  ASSERT_FALSE(enc.Encode(f).empty());
  EXPECT_EQ(enc.Encode(f), "");
}

// Nothing but the printable glyphs and escape sequences reaches the terminal, whatever the cells:
// each C0 and C1 control and DEL put in a cell between two letters shows as a printable glyph in
// that cell alone, in UTF-8 and in ASCII, and none of them rings the bell.
TEST_P(FrameEncoderOn, NoControlByteOutsideASequence) {
  const TerminalCaps& caps = GetParam().caps;
  std::vector<char32_t> controls;
  for (char32_t c = 0x00; c < 0x20; ++c) controls.push_back(c);
  controls.push_back(0x7F);
  for (char32_t c = 0x80; c < 0xA0; ++c) controls.push_back(c);
  auto printable = [](char32_t g) { return g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0); };
  for (const bool utf8 : {true, false}) {
    for (const char32_t control : controls) {
      const std::string what = std::string(utf8 ? "UTF-8" : "ASCII") + ", control " +
                               std::to_string(static_cast<unsigned>(control));
      FrameEncoder enc(caps, utf8, false);
      TermFrame f = ReaderFrame(80, 25, 1, caps.colours);
      if (caps.RgbColours()) f = InRgb(f);
      f.At(9, 10).glyph = U'a';
      f.At(10, 10).glyph = control;
      f.At(11, 10).glyph = U'b';
      f.At(12, 10).glyph = U'c';
      Emulator vt(80, 25);
      vt.Feed(enc.Encode(f));
      const char32_t shown = vt.GlyphAt(10, 10);
      EXPECT_TRUE(printable(shown)) << what << " shows as " << static_cast<unsigned>(shown);
      f.At(10, 10).glyph = shown;
      EXPECT_EQ(vt.Differs(f), "") << what;
      EXPECT_EQ(vt.Bells(), 0) << what;
    }
  }
}

// Byte budgets of the common changes on an xterm-like terminal with 256 colours.
TEST(FrameEncoder, OneLineDownIsAScrollOfTheBodyAndOneNewRow) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  enc.Encode(ReaderFrame(80, 25, 1, 256));
  const std::string first = enc.Encode(ReaderFrame(80, 25, 2, 256));
  EXPECT_NE(first.find("\x1b[2;24r"), std::string::npos) << "the body's region";
  const std::string second = enc.Encode(ReaderFrame(80, 25, 3, 256));
  EXPECT_EQ(second.find("\x1b[2;24r"), std::string::npos) << "the region stays set";
  EXPECT_NE(second.find('\n'), std::string::npos) << "a scroll, not a redraw";
  EXPECT_LT(second.size(), 110u) << second.size();
  // The pen takes the body's colour before the scroll, so the row comes in blank in it: no
  // erase to its end, and one change of colours between the body row and the status bar.
  EXPECT_EQ(second.find("\x1b[K"), std::string::npos) << second;
  EXPECT_EQ(Count(second, "48;5;"), 1u) << second;
  const std::string third = enc.Encode(ReaderFrame(80, 25, 4, 256));
  EXPECT_EQ(third.find("\x1b[K"), std::string::npos) << third;
  EXPECT_EQ(Count(third, "48;5;"), 1u) << third;
  // Twenty rows down at once: the same scroll of the body, twenty rows drawn.
  const std::string page = enc.Encode(ReaderFrame(80, 25, 24, 256));
  EXPECT_NE(page.find("\x1b[20S"), std::string::npos);
}

// A body of blank rows with an underlined blank in the last column: the pen is underlined where
// the scroll is sent, and the terminal may give the rows it brings in the pen's attributes too
// (libvterm does), not only its colours.
TEST(FrameEncoder, RowsAScrollBringsInAreBlankWithoutThePensAttributes) {
  auto frameAt = [](int firstLine) {
    TermFrame f = TermFrame::Blank(80, 25);
    for (int r = 1; r < 24; ++r) {
      const std::string text = "line " + std::to_string(firstLine + r - 1);
      for (int c = 0; c < static_cast<int>(text.size()); ++c)
        f.At(c, r).glyph = static_cast<unsigned char>(text[c]);
      f.At(79, r).look.underline = true;
    }
    f.scrollTop = 1;
    f.scrollBottom = 23;
    return f;
  };
  for (int colours : {0, 256}) {
    FrameEncoder enc(EcmaCaps(colours), true, false);
    Emulator vt(80, 25);
    for (int line : {1, 2, 4, 3, 10}) {
      vt.Feed(enc.Encode(frameAt(line)));
      EXPECT_EQ(vt.Differs(frameAt(line)), "") << colours << " colours, line " << line;
    }
  }
}

TEST(FrameEncoder, OneChangedCellCostsAMoveAndTheCell) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  TermFrame f = ReaderFrame(80, 25, 1, 256);
  enc.Encode(f);
  f.At(40, 12).glyph = U'x';
  const std::string out = enc.Encode(f);
  // The status row was drawn last, so the body's colours come back with the cell.
  EXPECT_EQ(out, "\x1b[13;41H\x1b[38;5;231;48;5;19mx");
  f.At(41, 12).glyph = U'y';
  f.At(43, 12).glyph = U'z';
  // Two cells apart: the blank between them is written again rather than jumped over.
  EXPECT_EQ(enc.Encode(f), "y z");
}

TEST(FrameEncoder, ColoursChangeInOneCombinedSequenceOnlyWhereTheyChange) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  TermFrame f = TermFrame::Blank(80, 25);
  enc.Encode(f);
  for (int c = 0; c < 3; ++c) f.At(c, 0) = TermCell{U'a', Colours(231, 19)};
  f.At(3, 0) = TermCell{U'b', Colours(227, 19)};
  f.At(4, 0) = TermCell{U'c', Colours(16, 248)};
  f.At(4, 0).look.bold = true;
  EXPECT_EQ(enc.Encode(f), "\x1b[38;5;231;48;5;19maaa\x1b[38;5;227mb\x1b[1;38;5;16;48;5;248mc");
}

TEST(FrameEncoder, TheCheapestMoveForEachJump) {
  struct Case {
    int fromColumn, fromRow, toColumn, toRow;
    const char* bytes;
  };
  const Case cases[] = {
      {10, 5, 10, 6, "\n"},           // one row down, same column
      {10, 5, 0, 6, "\n\r"},          // next row's start
      {10, 5, 12, 5, "\x1b[2C"},      // a little to the right
      {10, 5, 9, 5, "\b"},            // one to the left
      {10, 5, 60, 5, "\x1b[61G"},     // far on the same row
      {10, 5, 10, 2, "\x1b[3A"},      // a few rows up
      {10, 5, 60, 20, "\x1b[21;61H"}, // anywhere else
  };
  for (const Case& c : cases) {
    FrameEncoder enc(EcmaCaps(8), true, false);
    TermFrame f = TermFrame::Blank(80, 25);
    f.cursorVisible = true;
    f.cursorColumn = c.fromColumn;
    f.cursorRow = c.fromRow;
    enc.Encode(f);
    f.cursorColumn = c.toColumn;
    f.cursorRow = c.toRow;
    EXPECT_EQ(enc.Encode(f), c.bytes) << c.toColumn << "," << c.toRow;
  }
}

TEST(FrameEncoder, LeavingResetsTheRegionThePenAndTheCursorShape) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  enc.Encode(ReaderFrame(80, 25, 1, 256));
  TermFrame f = ReaderFrame(80, 25, 2, 256);
  f.cursorVisible = true;
  f.cursorStyle = 3;
  const std::string shown = enc.Encode(f);
  EXPECT_NE(shown.find("\x1b[3 q"), std::string::npos);
  const std::string out = enc.Leave();
  EXPECT_NE(out.find("\x1b[m"), std::string::npos);
  EXPECT_NE(out.find("\x1b[r"), std::string::npos) << "the whole screen, whatever its size";
  // The user's own shape (DECSCUSR 0), not terminfo's Se, which is a steady block on xterm.
  EXPECT_NE(out.find("\x1b[0 q"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2 q"), std::string::npos);
  EXPECT_EQ(enc.Leave(), "") << "nothing more to put back";
}

// Whether the emulator's scroll region is its whole screen: a line feed on the last row
// scrolls the top row away.
bool RegionIsWholeScreen(Emulator& vt, int rows) {
  vt.Feed("\x1b[H\x1b[2Jtop\x1b[" + std::to_string(rows) + ";1H\n");
  return vt.GlyphAt(0, 0) == U' ';
}

// A scroll sets a region of the old height; the terminal then shrinks and the program ends
// before a frame of the new size is drawn. The region reset must fit the terminal as it is.
TEST(FrameEncoder, LeavingAfterAShrinkNeverDrawnResetsTheRegionOfTheTerminalAsItIs) {
  struct Case {
    const char* name;
    std::string csr;
    std::string reset;
  };
  const Case cases[] = {
      {"ecma", EcmaCaps(256)[Cap::Csr], "\x1b[r"},
      {"zero-padded", "\x1b[%i%p1%02d;%p2%02dr", "\x1b[01;10r"},
  };
  for (const Case& c : cases) {
    TerminalCaps caps = EcmaCaps(256);
    caps[Cap::Csr] = c.csr;
    FrameEncoder enc(caps, true, false);
    Emulator vt(123, 47);
    vt.Feed(enc.Encode(ReaderFrame(123, 47, 1, 256)));
    const std::string scroll = enc.Encode(ReaderFrame(123, 47, 2, 256));
    EXPECT_NE(scroll.find(ExpandCap(c.csr, 1, 45)), std::string::npos) << c.name;
    vt.Feed(scroll);
    vt.Resize(40, 10);
    const std::string out = enc.Leave(true, 10);
    EXPECT_NE(out.find(c.reset), std::string::npos) << c.name;
    vt.Feed(out);
    EXPECT_TRUE(RegionIsWholeScreen(vt, 10)) << c.name;
  }
}

// A resize after a scroll resets the region before the clear; on one row the parametered form
// would name a region of one row, which terminals ignore.
TEST(FrameEncoder, AResizeToOneRowAfterAScrollResetsTheRegionWhole) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  enc.Encode(ReaderFrame(84, 38, 1, 256));
  ASSERT_NE(enc.Encode(ReaderFrame(84, 38, 2, 256)).find("\x1b[2;37r"), std::string::npos);
  const std::string out = enc.Encode(TermFrame::Blank(116, 1));
  EXPECT_EQ(out.find("\x1b[1;1r"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[r"), std::string::npos) << out;
}

// The same through the presenter: the last frame on an alternate screen is not drawn, yet its
// size is the one the reset uses.
TEST(Presenter, StoppingAfterAShrinkNeverDrawnResetsTheRegionOfTheTerminalAsItIs) {
  TerminalCaps caps = EcmaCaps(256);
  caps[Cap::Csr] = "\x1b[%i%p1%02d;%p2%02dr";  // no parameterless form known
  Presenter presenter(caps, PresenterOptions{});
  Emulator vt(123, 47);
  vt.Feed(presenter.Start());
  Frame frame;
  for (int r = 2; r <= 24; ++r) frame.screen.At(1, r).ch = static_cast<std::uint8_t>('a' + r);
  vt.Feed(presenter.Show(frame, 123, 47));
  for (int r = 2; r <= 23; ++r) frame.screen.At(1, r) = frame.screen.At(1, r + 1);
  frame.screen.At(1, 24).ch = 'z';
  const std::string scroll = presenter.Show(frame, 123, 47);
  EXPECT_NE(scroll.find("\x1b[13;35r"), std::string::npos) << "the body scrolled in its region";
  vt.Feed(scroll);
  vt.Resize(40, 10);
  vt.Feed(presenter.Show(frame, 40, 10, true));
  const std::string out = presenter.Stop();
  EXPECT_NE(out.find("\x1b[01;10r"), std::string::npos);
  EXPECT_EQ(out.find("47r"), std::string::npos);
  vt.Feed(out);
  EXPECT_TRUE(RegionIsWholeScreen(vt, 10));
}

// Body rows of long text leave a few blanks each: still the clear is made in their colour,
// so that no body row needs an erase of its end.
TEST(FrameEncoder, TheFirstClearIsInTheColourOfTheCommonestBlank) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  TermFrame f = ReaderFrame(80, 25, 1, 256);
  for (int r = 1; r < 24; ++r)
    for (int c = 0; c < 70; ++c) f.At(c, r).glyph = U'a' + static_cast<char32_t>((r + c) % 26);
  const std::string out = enc.Encode(f);
  EXPECT_NE(out.find("\x1b[38;5;231;48;5;19m\x1b[H\x1b[2J"), std::string::npos) << out;
  EXPECT_LE(Count(out, "\x1b[K"), 2u) << "only the title and status rows";
}

TEST(FrameEncoder, AScreenOfOneBlankIsAnEraseInItsColour) {
  FrameEncoder enc(EcmaCaps(256), true, false);
  enc.Encode(ReaderFrame(80, 25, 1, 256));
  TermFrame blank = TermFrame::Blank(80, 25);
  for (TermCell& cell : blank.cells) cell.look = Colours(248, 16);
  const std::string out = enc.Encode(blank);
  EXPECT_LT(out.size(), 40u) << out.size();
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos);
}

// docview's screen: the title row, body rows of numbered lines of text from firstLine, and the
// status bar with the bottom line's number; the text's colours are explicit, as on the VGA
// (none of them black: a direct-colour terminal takes RGB values below 8 as palette entries).
Frame ReaderScreen(int firstLine) {
  Frame f;
  auto put = [&](int row, const std::string& text, std::uint8_t attr) {
    for (int c = 1; c <= kScreenColumns; ++c)
      f.screen.At(c, row) = {static_cast<std::uint8_t>(c <= static_cast<int>(text.size())
                                                           ? text[static_cast<std::size_t>(c - 1)]
                                                           : ' '),
                             attr};
  };
  put(1, "  A document of numbered lines", 0x3E);
  for (int r = 2; r <= 24; ++r) {
    const int line = firstLine + r - 2;
    static constexpr const char* kWords[] = {"amber", "brook", "cedar", "dune", "ember",
                                             "fjord", "grove", "heath"};
    std::string text = std::to_string(line);
    for (unsigned seed = static_cast<unsigned>(line) * 2654435761u; text.size() < 70;) {
      seed = seed * 1103515245u + 12345u;
      text += std::string(" ") + kWords[(seed >> 16) % 8];
    }
    text.resize(70);
    put(r, text, 0x1F);
  }
  put(25, " More..  Esc: quit" + std::string(56, ' ') + std::to_string(firstLine + 22), 0x3E);
  return f;
}

struct SizeCase {
  int columns, rows;
};
constexpr SizeCase kSizes[] = {{80, 25}, {80, 24}, {132, 43}, {320, 90}, {400, 120}};

// Through the presenter on a terminal of every size: after each frame the emulator shows
// exactly the screen laid out on it, margins included (a line and a page each way, a jump, a
// screen of one blank), whichever way the terminal can scroll.
TEST_P(FrameEncoderOn, ThePresenterShowsExactlyTheLayoutAtEverySize) {
  const TerminalCaps& caps = GetParam().caps;
  const PresenterOptions options{true, false, true, false};
  for (const SizeCase& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Presenter presenter(caps, options);
    Emulator vt(size.columns, size.rows);
    vt.Feed(presenter.Start());
    auto step = [&](const Frame& frame, const std::string& what) {
      vt.Feed(presenter.Show(frame, size.columns, size.rows));
      TermFrame want;
      LayOutScreen(frame, options, presenter.Depth(), size.columns, size.rows, want);
      EXPECT_EQ(vt.Differs(want), "") << what;
    };
    int line = 1;
    step(ReaderScreen(line), "first frame");
    for (int k : {1, 1, -1, 22, -22, 40, 1}) {
      line += k;
      step(ReaderScreen(line), "moved by " + std::to_string(k));
    }
    Frame blank;
    for (ScreenCell& cell : blank.screen.cells) cell = {' ', 0x17};
    step(blank, "a screen of one blank");
    step(ReaderScreen(3), "the text again");
  }
}

// The bytes of a move do not grow with the terminal: the difference is counted over the
// screen's own cells, and a larger terminal costs only what its margins' default colours take
// (the rows a scroll brings in come in blank in them, not in the body's colour).
TEST(Presenter, AMoveCostsTheSameBytesOnEveryLargerTerminal) {
  const PresenterOptions options{true, false, true, false};
  struct Cost {
    std::size_t line, page;
  };
  auto costs = [&](int columns, int rows) {
    Presenter presenter(EcmaCaps(256), options);
    presenter.Start();
    presenter.Show(ReaderScreen(1), columns, rows);
    Cost cost{0, 0};
    for (int line = 2; line <= 11; ++line) cost.line += presenter.Show(ReaderScreen(line), columns, rows).size();
    cost.line /= 10;
    cost.page = presenter.Show(ReaderScreen(33), columns, rows).size();
    return cost;
  };
  const Cost small = costs(80, 25);
  EXPECT_LT(small.line, 110u);
  EXPECT_EQ(costs(80, 24).line, small.line);
  const Cost at320 = costs(320, 90), at400 = costs(400, 120);
  for (const Cost& large : {at320, at400}) {
    EXPECT_LE(large.line, small.line + 30) << large.line << " against " << small.line;
    EXPECT_LE(large.page, small.page * 115 / 100) << large.page << " against " << small.page;
    // Never the whole terminal again, which would cost at least its 23 rows of text.
    EXPECT_LT(large.line, 400u);
  }
  EXPECT_LE(std::max(at320.line, at400.line) - std::min(at320.line, at400.line), 2u);
  EXPECT_LE(std::max(at320.page, at400.page) - std::min(at320.page, at400.page), 8u);
  std::printf("line move: %zu B at 80x25, %zu at 320x90, %zu at 400x120; page: %zu, %zu, %zu\n",
              small.line, at320.line, at400.line, small.page, at320.page, at400.page);
}

// A held key on a slow line, on a virtual clock: a key every 33 ms moves the reader by `step`
// lines; frames go out as the platform sends them, paced (in parts, the newest frame each
// time) or each whole as soon as the line has carried the one before. The milliseconds until
// the line has carried the last byte, and the bytes.
struct LineRun {
  std::uint64_t ms = 0;
  std::size_t bytes = 0;
};

LineRun HeldKeyOnALine(long baud, int keys, int step, bool inParts, Emulator& vt, Frame& last) {
  Presenter presenter(EcmaCaps(256), PresenterOptions{true, false, true, false});
  LinePacer line(baud);
  vt.Feed(presenter.Start());
  int top = 1;
  Frame frame = ReaderScreen(top);
  vt.Feed(presenter.Show(frame, 80, 25));
  std::uint64_t now = 0;
  line.Wrote(0, now);
  LineRun run;
  bool dirty = false;
  const std::uint64_t firstKey = line.FreeAtMs(now) + 10;
  int sent = 0;
  for (now = firstKey; sent < keys || dirty || !line.Free(now); ++now) {
    if (sent < keys && now >= firstKey + static_cast<std::uint64_t>(sent) * 33) {
      top = std::min(top + step, 118);
      frame = ReaderScreen(top);
      dirty = true;
      ++sent;
    }
    if (dirty && line.Free(now)) {
      const std::string bytes = presenter.Show(frame, 80, 25, false, inParts ? line.Budget() : 0);
      dirty = !presenter.Complete();
      line.Wrote(bytes.size(), now);
      run.bytes += bytes.size();
      vt.Feed(bytes);
    }
  }
  run.ms = now - firstKey;
  last = frame;
  return run;
}

// The planner on a virtual 9600-baud line: held Down keys sent in parts, the newest frame each
// time and the rows that stay on the screen first, end on the right page sooner and in fewer
// bytes than whole frames sent one after the other; held PgDn on 38400 baud the same.
TEST(LinePacer, HeldKeysOnASlowLineEndSoonerInPartsThanInWholeFrames) {
  struct Case {
    long baud;
    int keys, step;
    double atMost;  // paced time against whole frames'
  };
  for (const Case c : {Case{9600, 50, 1, 0.8}, Case{38400, 20, 22, 0.8}}) {
    SCOPED_TRACE(std::to_string(c.baud) + " baud");
    Emulator paced(80, 25), whole(80, 25);
    Frame lastPaced, lastWhole;
    const LineRun inParts = HeldKeyOnALine(c.baud, c.keys, c.step, true, paced, lastPaced);
    const LineRun frames = HeldKeyOnALine(c.baud, c.keys, c.step, false, whole, lastWhole);
    TermFrame want;
    LayOutScreen(lastPaced, PresenterOptions{true, false, true, false}, ColourDepth::Full256, 80,
                 25, want);
    EXPECT_EQ(paced.Differs(want), "");
    EXPECT_EQ(whole.Differs(want), "");
    EXPECT_LE(static_cast<double>(inParts.ms), c.atMost * static_cast<double>(frames.ms))
        << inParts.ms << " ms against " << frames.ms;
    EXPECT_LT(inParts.bytes, frames.bytes);
  }
}

TEST(LinePacer, AFreeLineTakesTheWholeFrameAndAPacedOneAboutARowAtOnce) {
  LinePacer fast(0);
  EXPECT_EQ(fast.Budget(), 0u);
  EXPECT_TRUE(fast.Free(0));
  LinePacer slow(9600);  // 960 bytes a second
  EXPECT_GE(slow.Budget(), 64u);
  slow.Wrote(96, 1000);
  EXPECT_FALSE(slow.Free(1050));
  EXPECT_TRUE(slow.Free(1099));  // the last moments' bytes are in the line's own buffer
  EXPECT_EQ(slow.FreeAtMs(1050), 1098u);
  slow.Wrote(96, 1200);  // after an idle spell the line starts afresh
  EXPECT_EQ(slow.FreeAtMs(1200), 1298u);
  EXPECT_GE(LinePacer(4000000).Budget(), 10000u);
}

// A pseudo-terminal's speed is its settings' only: it is paced only where the speed is declared.
TEST(LineSpeed, APseudoTerminalIsPacedOnlyAtTheDeclaredSpeed) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(slave, &t), 0);
  ::cfsetospeed(&t, B9600);
  ::cfsetispeed(&t, B9600);
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0);
  EXPECT_EQ(PacedLineSpeed(slave, nullptr), 0);
  EXPECT_EQ(PacedLineSpeed(slave, ""), 0);
  EXPECT_EQ(PacedLineSpeed(slave, "fast"), 0);
  EXPECT_EQ(PacedLineSpeed(slave, "-9600"), 0);
  EXPECT_EQ(PacedLineSpeed(slave, "38400"), 38400);
  ::close(slave);
  ::close(master);
  EXPECT_EQ(BaudOfSpeed(B9600), 9600);
  EXPECT_EQ(BaudOfSpeed(B115200), 115200);
  EXPECT_EQ(BaudOfSpeed(B4000000), 4000000);
  EXPECT_EQ(BaudOfSpeed(B0), 0);
}

// The capabilities of the terminal types the programs meet, as terminfo gives them.
TEST(TerminalCaps, RealTerminalTypes) {
  struct Case {
    const char* term;
    bool loads;
    int colours;
    bool ecma;
  };
  const Case cases[] = {
      {"xterm-256color", true, 256, true}, {"xterm", true, 8, true},  {"screen", true, 8, true},
      {"linux", true, 8, true},            {"vt100", true, 0, true},  {"dumb", false, 0, false},
      {"no-such-terminal-type", false, 0, false},
  };
  for (const Case& c : cases) {
    TerminalCaps caps;
    std::string error;
    EXPECT_EQ(LoadTerminalCaps(c.term, -1, caps, error), c.loads) << c.term;
    if (!c.loads) {
      EXPECT_NE(error.find(c.term), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(caps.colours, c.colours) << c.term;
    EXPECT_EQ(caps.ecmaSgr, c.ecma) << c.term;
    EXPECT_EQ(caps[Cap::Cup].find("$<"), std::string::npos) << "padding left in " << c.term;
  }
}

}  // namespace
}  // namespace dv
