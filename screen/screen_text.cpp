// The screen as plain text: rows of glyphs without their trailing blanks.
#include "screen/screen_text.h"

#include "screen/cp437.h"

namespace dv {

std::string ScreenText(const ScreenBuffer& screen,
                       const std::function<char32_t(std::uint8_t)>& glyphOf, int keepRows) {
  std::string text;
  std::size_t shownEnd = 0;  // the text up to the end of the last row that is kept
  for (int row = 1; row <= kScreenRows; ++row) {
    std::u32string glyphs;
    for (int column = 1; column <= kScreenColumns; ++column)
      glyphs.push_back(glyphOf(screen.At(column, row).ch));
    while (!glyphs.empty() && glyphs.back() == U' ') glyphs.pop_back();
    for (char32_t g : glyphs) AppendUtf8(text, g);
    text += '\n';
    if (!glyphs.empty() || row <= keepRows) shownEnd = text.size();
  }
  text.resize(shownEnd);
  return text;
}

}  // namespace dv
