// Box lines outside a UTF-8 locale: through the terminal's line-drawing set (terminfo's acsc,
// smacs, rmacs, enacs) where its entry has one, read back through libvterm, which shows the
// VT100's set as the box-drawing characters; the ASCII stand-ins elsewhere.
#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "screen/cp437.h"
#include "screen/platform.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/terminal_caps.h"

namespace dv {
namespace {

// A box of code page 437 single and double lines with a word inside and one after it.
Frame BoxFrame() {
  Frame frame;
  const std::string rows[] = {"\xDA\xC4\xC4\xBF \xC9\xCD\xBB", "\xB3no\xB3 \xBA \xBA plain",
                              "\xC0\xC4\xC4\xD9 \xC8\xCD\xBC"};
  for (int r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      frame.screen.At(static_cast<int>(c) + 1, r + 3).ch = static_cast<unsigned char>(rows[r][c]);
  return frame;
}

// What libvterm shows from column 1 of a terminal row, as UTF-8.
std::string Row(VTermScreen* screen, int row, int width) {
  std::string out;
  for (int c = 0; c < width; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
    AppendUtf8(out, cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]));
  }
  return out;
}

struct Shown {
  std::string rows[3];
  std::string bytes;
};

Shown ShowBox(const char* term) {
  TerminalCaps caps;
  std::string error;
  EXPECT_TRUE(LoadTerminalCaps(term, -1, caps, error)) << error;
  PresenterOptions options;
  options.utf8 = false;
  Presenter presenter(caps, options);
  Shown shown;
  shown.bytes = presenter.Start() + presenter.Show(BoxFrame(), 80, 25);
  VTerm* vt = vterm_new(25, 80);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, shown.bytes.data(), shown.bytes.size());
  for (int r = 0; r < 3; ++r) shown.rows[r] = Row(screen, r + 2, 15);
  const std::string stop = presenter.Stop();
  shown.bytes += stop;
  vterm_free(vt);
  return shown;
}

TEST(LineDrawing, BoxesUseTheTerminalsLineDrawingSetOutsideUtf8) {
  for (const char* term :
       {"xterm-256color", "vt100", "vt220", "linux", "rxvt", "tmux-256color", "screen"}) {
    const Shown s = ShowBox(term);
    EXPECT_EQ(s.rows[0], "\u250C\u2500\u2500\u2510 \u250C\u2500\u2510       ") << term;
    EXPECT_EQ(s.rows[1], "\u2502no\u2502 \u2502 \u2502 plain ") << term;
    EXPECT_EQ(s.rows[2], "\u2514\u2500\u2500\u2518 \u2514\u2500\u2518       ") << term;
    for (unsigned char b : s.bytes) EXPECT_LT(b, 0x80) << term << ": a 7-bit locale";
  }
}

TEST(LineDrawing, WithoutALineDrawingSetBoxesTakeTheAsciiStandIns) {
  const Shown s = ShowBox("ansi");  // its set sends code page 437 bytes, not 7-bit ones
  // ansi's acsc is for a PC console: its characters are 8-bit, so they are not used here.
  EXPECT_EQ(s.rows[0].substr(0, 4), "+--+") << s.rows[0];
  EXPECT_EQ(s.rows[1].substr(0, 4), "|no|") << s.rows[1];
}

}  // namespace
}  // namespace dv
