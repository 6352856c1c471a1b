// The PC colours on the terminal types the programs meet, read back through libvterm: exact RGB
// where the type takes it (its own direct-colour form, or 38;2 for COLORTERM=truecolor), the
// fixed xterm-256 entries elsewhere, and the README's table of how far each kind is off.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/pc_palette.h"
#include "platform/terminal/cell_look.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_caps.h"

namespace dv {
namespace {

// COLORTERM as a test sets it, put back afterwards.
class ColourTerm {
 public:
  explicit ColourTerm(const char* value) {
    if (const char* was = std::getenv("COLORTERM")) saved_ = was, had_ = true;
    if (value != nullptr) {
      ::setenv("COLORTERM", value, 1);
    } else {
      ::unsetenv("COLORTERM");
    }
  }
  ~ColourTerm() {
    if (had_) {
      ::setenv("COLORTERM", saved_.c_str(), 1);
    } else {
      ::unsetenv("COLORTERM");
    }
  }
  ColourTerm(const ColourTerm&) = delete;
  ColourTerm& operator=(const ColourTerm&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

bool Load(const char* term, const char* colourTerm, TerminalCaps& caps) {
  ColourTerm setting(colourTerm);
  std::string error;
  return LoadTerminalCaps(term, -1, caps, error);
}

// One PC colour as a cell shows it: its RGB, and whether the terminal's own palette (an ANSI
// entry, which the user's theme sets) gave it.
struct Shown {
  std::uint32_t rgb = 0;  // as libvterm's palette has it for a palette entry
  bool themed = false;
  int index = -1;  // the palette entry, for a colour sent as one
};

// xterm's default 256-colour palette above the sixteen themed entries (libvterm's cube steps
// differ from xterm's, which most terminals copy).
std::uint32_t XtermRgb(int index) {
  if (index >= 232) {
    const std::uint32_t v = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return v << 16 | v << 8 | v;
  }
  constexpr std::uint32_t kSteps[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
  const int i = index - 16;
  return kSteps[i / 36] << 16 | kSteps[(i / 6) % 6] << 8 | kSteps[i % 6];
}

// The sixteen PC colours as foregrounds (cells 0..15) and as bright-enabled backgrounds (cells
// 16..31), encoded for the terminal and read back from libvterm.
std::vector<Shown> ShowPalette(const TerminalCaps& caps, bool background) {
  TermFrame f = TermFrame::Blank(32, 1);
  for (int pc = 0; pc < 16; ++pc) {
    f.At(pc, 0).glyph = U'x';
    f.At(pc, 0).look = LookOf(static_cast<std::uint8_t>(pc), false, true, DepthOf(caps));
    const auto bgAttr = static_cast<std::uint8_t>(((pc & 7) << 4) | (pc >= 8 ? 0x80 : 0) | 0x0F);
    f.At(16 + pc, 0).glyph = U'x';
    f.At(16 + pc, 0).look = LookOf(bgAttr, false, true, DepthOf(caps));
  }
  FrameEncoder enc(caps, true, false);
  const std::string bytes = enc.Encode(f);
  VTerm* vt = vterm_new(1, 32);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, bytes.data(), bytes.size());
  std::vector<Shown> out;
  for (int pc = 0; pc < 16; ++pc) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{0, background ? 16 + pc : pc}, &cell);
    VTermColor c = background ? cell.bg : cell.fg;
    Shown s;
    s.themed = VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16;
    if (VTERM_COLOR_IS_INDEXED(&c)) s.index = c.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen, &c);
    s.rgb = static_cast<std::uint32_t>(c.rgb.red) << 16 |
            static_cast<std::uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
    out.push_back(s);
  }
  vterm_free(vt);
  return out;
}

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {16, 8, 0})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

std::string Readme() {
  std::ifstream in(DOCVIEW_SOURCE_DIR "/README.md");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each kind of terminal type the README's colour table names, as terminfo has them.
TEST(TerminalColours, DirectColourTypesShowEveryVgaColourExactly) {
  for (const char* term : {"xterm-direct", "konsole-direct", "vte-direct", "st-direct",
                           "alacritty-direct", "kitty-direct", "mintty-direct", "tmux-direct"}) {
    TerminalCaps caps;
    if (!Load(term, nullptr, caps)) {
      ADD_FAILURE() << "no terminfo entry " << term;
      continue;
    }
    EXPECT_TRUE(caps.directColour) << term;
    EXPECT_EQ(DepthOf(caps), ColourDepth::Rgb) << term;
    // libvterm reads the semicolon forms; the colon forms (xterm's, kitty's) are checked as
    // bytes: white as RGB 255,255,255, never as palette entry 231 read as 0,0,231.
    const std::string white = ExpandCap(caps[Cap::Setaf], 0xFFFFFF);
    const bool colons = white.find("255:255:255") != std::string::npos;
    EXPECT_TRUE(colons || white.find("255;255;255") != std::string::npos) << term;
    // Below 8 the entries' numbers name the ANSI colours: black is sent in their RGB form.
    FrameEncoder enc(caps, true, false);
    TermFrame black = TermFrame::Blank(1, 1);
    black.At(0, 0).look = LookOf(0x07, false, false, DepthOf(caps));
    const std::string bytes = enc.Encode(black);
    EXPECT_NE(bytes.find(colons ? "0:0:0" : "48;2;0;0;0"), std::string::npos) << term;
    if (colons) continue;
    for (bool background : {false, true}) {
      const std::vector<Shown> shown = ShowPalette(caps, background);
      for (int pc = 0; pc < 16; ++pc) {
        EXPECT_FALSE(shown[pc].themed) << term << " colour " << pc;
        EXPECT_EQ(shown[pc].rgb, kPcPalette[pc].rgb) << term << " colour " << pc;
      }
    }
  }
}

TEST(TerminalColours, TrueColourSettingsOnA256ColourTypeGiveEcmaRgb) {
  struct Case {
    const char* term;
    const char* colourTerm;
    bool rgb;
  };
  const Case cases[] = {
      {"xterm-256color", "truecolor", true}, {"tmux-256color", "24bit", true},
      {"screen-256color", "truecolor", true}, {"xterm-256color", nullptr, false},
      {"xterm-256color", "yes", false},       {"xterm", "truecolor", false},  // 8 colours
      {"linux", "truecolor", false},
  };
  for (const Case& c : cases) {
    TerminalCaps caps;
    ASSERT_TRUE(Load(c.term, c.colourTerm, caps)) << c.term;
    EXPECT_EQ(caps.trueColour, c.rgb) << c.term << " COLORTERM=" << (c.colourTerm ? c.colourTerm : "");
    EXPECT_FALSE(caps.directColour) << c.term;
    if (!c.rgb) continue;
    FrameEncoder enc(caps, true, false);
    TermFrame f = TermFrame::Blank(1, 1);
    f.At(0, 0).look = LookOf(0x6F, false, false, DepthOf(caps));  // white on brown
    EXPECT_NE(enc.Encode(f).find("38;2;255;255;255;48;2;170;85;0m"), std::string::npos) << c.term;
    for (bool background : {false, true}) {
      const std::vector<Shown> shown = ShowPalette(caps, background);
      for (int pc = 0; pc < 16; ++pc)
        EXPECT_EQ(shown[pc].rgb, kPcPalette[pc].rgb) << c.term << " colour " << pc;
    }
  }
}

// terminfo's flags: Tc, or RGB on an entry whose setaf names palette entries, mean 38;2 as well;
// RGB with an RGB setaf, or 2^24 colours, is a direct-colour entry.
TEST(TerminalColours, TerminfoFlagsChooseTheColourForm) {
  struct Case {
    const char* name;
    TerminalCaps caps;
    bool rgb, tc;
    bool direct, trueColour;
  };
  TerminalCaps konsole;
  ASSERT_TRUE(Load("konsole-direct", nullptr, konsole));
  TerminalCaps konsoleRgbOnly = konsole;
  konsoleRgbOnly.colours = 256;
  const Case cases[] = {
      {"256 colours", EcmaCaps(256), false, false, false, false},
      {"256 colours with Tc", EcmaCaps(256), false, true, false, true},
      {"256 colours with RGB", EcmaCaps(256), true, false, false, true},
      {"16 colours with Tc", EcmaCaps(16), false, true, false, false},
      {"direct-colour entry", konsole, true, false, true, false},
      {"RGB setaf on 256 colours", konsoleRgbOnly, true, false, true, false},
      {"no colours", EcmaCaps(0), true, true, false, false},
  };
  for (Case c : cases) {
    ChooseColourForm(c.caps, c.rgb, c.tc);
    EXPECT_EQ(c.caps.directColour, c.direct) << c.name;
    EXPECT_EQ(c.caps.trueColour, c.trueColour) << c.name;
  }
}

// The README's table states how far the fixed xterm-256 entries are off; the figure comes from
// here.
TEST(TerminalColours, TheReadmeTablesHowFarThePaletteEntriesAreOff) {
  int most = 0;
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color",
                           "rxvt-unicode-256color", "putty-256color"}) {
    TerminalCaps caps;
    ASSERT_TRUE(Load(term, nullptr, caps)) << term;
    EXPECT_EQ(DepthOf(caps), ColourDepth::Full256) << term;
    for (bool background : {false, true}) {
      const std::vector<Shown> shown = ShowPalette(caps, background);
      for (int pc = 0; pc < 16; ++pc) {
        ASSERT_GE(shown[pc].index, 16) << term << " colour " << pc << " follows the theme";
        most = std::max(most, ChannelDifference(XtermRgb(shown[pc].index), kPcPalette[pc].rgb));

      }
    }
  }
  EXPECT_GT(most, 0);
  const std::string row = "| up to " + std::to_string(most) + " of 255 in a channel";
  EXPECT_NE(Readme().find(row), std::string::npos) << "the README should say: " << row;
}

// The terminal types that take the title stack and xterm's modes, and those that do not.
TEST(TerminalCaps, TitleStackAndXtermModesByType) {
  struct Case {
    const char* term;
    bool titleStack;
    bool xtermModes;
  };
  const Case cases[] = {
      {"xterm-256color", true, true}, {"xterm", true, true},
      {"tmux-256color", true, false}, {"tmux", true, false},
      {"rxvt-unicode-256color", true, false}, {"rxvt", true, false},
      {"screen-256color", false, false}, {"screen", false, false},
      {"linux", false, false},      {"vt100", false, false},
      {"vt220", false, false},      {"ansi", false, false},
  };
  for (const Case& c : cases) {
    TerminalCaps caps;
    ASSERT_TRUE(Load(c.term, nullptr, caps)) << c.term;
    EXPECT_EQ(!caps[Cap::TitlePush].empty() && !caps[Cap::TitlePop].empty(), c.titleStack)
        << c.term;
    EXPECT_EQ(caps.xtermModes, c.xtermModes) << c.term;
  }
}

// Where the title is set, the user's own title is pushed first and popped at the end; the
// cursor shape goes back to the user's own (DECSCUSR 0).
TEST(TerminalCaps, TheTitleAndTheCursorShapeAreGivenBack) {
  for (const char* term : {"tmux-256color", "rxvt-unicode-256color", "xterm-256color"}) {
    TerminalCaps caps;
    ASSERT_TRUE(Load(term, nullptr, caps)) << term;
    FrameEncoder enc(caps, true, false);
    TermFrame f = TermFrame::Blank(80, 24);
    f.title = "the document";
    f.cursorVisible = true;
    f.cursorStyle = 3;
    const std::string shown = enc.Encode(f);
    const std::size_t push = shown.find("\x1b[22;2t");
    ASSERT_NE(push, std::string::npos) << term;
    EXPECT_LT(push, shown.find("the document")) << term;
    const std::string left = enc.Leave();
    EXPECT_NE(left.find("\x1b[23;2t"), std::string::npos) << term;
    if (!caps[Cap::Ss].empty()) {
      EXPECT_NE(left.find("\x1b[0 q"), std::string::npos) << term;
    }
  }
}

}  // namespace
}  // namespace dv
