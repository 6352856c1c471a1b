// The terminal platform's pure parts besides the key decoder: how attributes look at each colour
// depth and on a monochrome adapter, the text written after exit, and the settings.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "screen/pc_palette.h"
#include "platform/terminal/cell_look.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_settings.h"
#include "platform/terminal/terminal_text.h"

namespace dv {
namespace {

CellLook Look(int fg, int bg, bool bold = false) {
  CellLook l;
  l.fg = fg;
  l.bg = bg;
  l.bold = bold;
  return l;
}

TEST(TerminalLook, ColoursAtEachDepth) {
  struct Case {
    std::uint8_t attr;
    bool bright;
    ColourDepth depth;
    CellLook look;
  };
  CellLook blinking = Look(231, 19);
  blinking.blink = true;
  const Case cases[] = {
      {0x1E, false, ColourDepth::Full256, Look(227, 19)},
      {0x1E, false, ColourDepth::Sixteen, Look(11, 4)},
      {0x1E, false, ColourDepth::Eight, Look(3, 4, true)},  // yellow: brown + bold
      {0x4F, false, ColourDepth::Eight, Look(7, 1, true)},
      {0x07, false, ColourDepth::Eight, Look(7, 0)},
      {0x9F, false, ColourDepth::Full256, blinking},           // bit 7 blinks
      {0x9F, true, ColourDepth::Full256, Look(231, 63)},        // bit 7: light blue background
      {0xF0, true, ColourDepth::Sixteen, Look(0, 15)},
      {0x00, false, ColourDepth::Full256, Look(16, 16)},        // colours, not the default ones
      {0x77, false, ColourDepth::Eight, Look(7, 7)},            // meant to hide: stays hidden
  };
  for (const Case& c : cases)
    EXPECT_EQ(LookOf(c.attr, false, c.bright, c.depth), c.look)
        << std::hex << int(c.attr) << " depth " << int(c.depth);
}

// The palette written out here once more, so that a wrong entry in the program's table shows.
TEST(TerminalLook, EveryColourIsItsFixedPaletteEntry) {
  constexpr int kXterm256[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                                 240, 63, 83, 87, 203, 207, 227, 231};
  constexpr int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    const auto attr = static_cast<std::uint8_t>(pc | ((pc & 7) << 4));
    const CellLook l = LookOf(attr, false, false, ColourDepth::Full256);
    EXPECT_EQ(l.fg, kXterm256[pc]) << pc;
    EXPECT_EQ(l.bg, kXterm256[pc & 7]) << pc;
    const CellLook bright = LookOf(static_cast<std::uint8_t>(0x80 | (pc & 7) << 4), false, true,
                                   ColourDepth::Sixteen);
    EXPECT_EQ(bright.bg, kAnsi[(pc & 7) + 8]) << pc;
    EXPECT_EQ(LookOf(attr, false, false, ColourDepth::Sixteen).fg, kAnsi[pc]) << pc;
  }
}

// No attribute loses its text on eight colours when its two PC colours differ, and the flash
// stands apart from the bar.
TEST(TerminalLook, EightColoursNeverFoldTextOntoItsBackground) {
  for (const bool bright : {false, true}) {
    for (int attr = 0; attr < 256; ++attr) {
      const int fg = attr & 0x0F;
      const int bg = bright ? attr >> 4 : (attr >> 4) & 7;
      if (fg == bg) continue;
      const CellLook l = LookOf(static_cast<std::uint8_t>(attr), false, bright, ColourDepth::Eight);
      EXPECT_NE(l.fg, l.bg) << std::hex << attr << " bright " << bright;
      EXPECT_TRUE(l.fg >= 0 && l.fg < 8 && l.bg >= 0 && l.bg < 8) << std::hex << attr;
    }
  }
  EXPECT_NE(LookOf(0xF0, false, true, ColourDepth::Eight),
            LookOf(0x70, false, true, ColourDepth::Eight));
}

// The monochrome display in the terminal's own colours.
TEST(TerminalLook, MonochromeDisplay) {
  auto mono = [](std::uint8_t attr) { return LookOf(attr, true, true, ColourDepth::Full256); };
  const CellLook normal = Look(kDefaultColour, kDefaultColour);
  CellLook bold = normal, underline = normal, reverse = normal, blank = normal, blink = normal;
  bold.bold = true;
  underline.underline = true;
  reverse.reverse = true;
  blank.blank = true;
  blink.blink = true;
  EXPECT_EQ(mono(0x07), normal);
  EXPECT_EQ(mono(0x0F), bold);
  EXPECT_EQ(mono(0x01), underline);
  EXPECT_EQ(mono(0x70), reverse);
  EXPECT_EQ(mono(0x00), blank);
  EXPECT_EQ(mono(0x77), blank);
  EXPECT_EQ(mono(0x87), blink);  // bit 7 blinks even with bright backgrounds asked for
  EXPECT_EQ(mono(0x1E), Look(kDefaultColour, kDefaultColour, true));  // a colour attribute: bright, nothing else
  // A terminal without colours shows colour adapters' attributes the same way.
  EXPECT_TRUE(LookOf(0x70, false, false, ColourDepth::None).reverse);
  EXPECT_TRUE(LookOf(0x0F, false, false, ColourDepth::None).bold);
}

// The PC cursor shapes as the terminal's cursor styles: block, underline, half block.
TEST(TerminalLook, CursorShapesAsTerminalCursorStyles) {
  struct Case {
    std::uint8_t start, end;
    bool mono;
    int style;
  };
  const Case cases[] = {
      {6, 7, false, 3},  {12, 13, true, 3},  // the normal underline cursor
      {0, 7, false, 1},  {0, 13, true, 1},   // a full block
      {4, 7, false, 2},  {7, 13, true, 2},   // the half block, steady so it stands apart
  };
  for (const Case& c : cases)
    EXPECT_EQ(CursorStyleFor(c.start, c.end, c.mono), c.style)
        << int(c.start) << ".." << int(c.end) << (c.mono ? " mono" : " colour");
}

// Glyph widths come from the locale; the test switches to a UTF-8 one for its duration.
class Utf8Locale {
 public:
  Utf8Locale() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    ok_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  }
  ~Utf8Locale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  bool Ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST(TerminalText, TranscriptKeepsLineEndsAndDropsTheBell) {
  {
    Utf8Locale utf8;
    ASSERT_TRUE(utf8.Ok());
    EXPECT_EQ(TranscriptForTerminal("Valid colours 0..18\r\n", true), "Valid colours 0..18\r\n");
    // An escape sequence in the text arrives as its glyphs, never as a sequence.
    EXPECT_EQ(TranscriptForTerminal("a\x07" "b\x1B[2J\r\n", true), "ab\xE2\x86\x90[2J\r\n");
  }
  EXPECT_EQ(TranscriptForTerminal("\x1B\x9B", false), std::string(1, '<') + "c");
}

TEST(TerminalText, NoticeWrapsAtWords) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(WrapWords("needs at least 80x25; this one is 60x20", 20),
            (Lines{"needs at least", "80x25; this one is", "60x20"}));
  EXPECT_EQ(WrapWords("abcdefghij xy", 4), (Lines{"abcd", "efgh", "ij", "xy"}));
  EXPECT_EQ(WrapWords("fits", 80), Lines{"fits"});
}

TEST(TerminalSettings, AdapterChoice) {
  EXPECT_EQ(ChooseAdapter(nullptr, nullptr, true), AdapterKind::Vga);
  EXPECT_EQ(ChooseAdapter(nullptr, "", true), AdapterKind::Vga);
  EXPECT_EQ(ChooseAdapter(nullptr, "1", true), AdapterKind::Mono);
  EXPECT_EQ(ChooseAdapter(nullptr, nullptr, false), AdapterKind::Mono);
  EXPECT_EQ(ChooseAdapter("cga", "1", false), AdapterKind::Cga);
  EXPECT_EQ(ChooseAdapter("ega", nullptr, true), AdapterKind::Ega);
  EXPECT_EQ(ChooseAdapter("mono", nullptr, true), AdapterKind::Mono);
  EXPECT_EQ(ChooseAdapter("hercules", nullptr, true), AdapterKind::Vga);
}

TEST(TerminalSettings, PrinterChoice) {
  auto writable = [](const char*) { return true; };
  auto readOnly = [](const char*) { return false; };
  EXPECT_EQ(ChoosePrinter(nullptr, writable), "/dev/lp0");
  EXPECT_EQ(ChoosePrinter(nullptr, readOnly), "");
  EXPECT_EQ(ChoosePrinter("|lpr", readOnly), "|lpr");
  EXPECT_EQ(ChoosePrinter("", writable), "");
}

}  // namespace
}  // namespace dv
