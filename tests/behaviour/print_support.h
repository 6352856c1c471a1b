// Helpers shared by the print and export tests: the printer's byte stream built from its pieces,
// and what row 25 showed; printer destinations and export files go in a scratch folder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/reader_harness.h"
#include "tests/support/scratch_folder.h"

namespace dv::test {

inline std::string Repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

inline std::string LineEnds(int n) { return Repeat("\r\n", n); }

// ESC C n: the page length command that opens every printer job.
inline std::string PageLengthCommand(int pageLength) {
  return std::string("\x1b" "C") + static_cast<char>(pageLength);
}

// The page header: the number right-aligned in 73 columns, ".", then 6 line ends in all.
inline std::string PageHeader(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + LineEnds(6);
}

// How the printer and the file get Document().Lines(): "line k" and a line end for each k.
inline std::string PrintedLines(int from, int to) {
  std::string s;
  for (int k = from; k <= to; ++k) s += "line " + std::to_string(k) + "\r\n";
  return s;
}

// Document bytes of Document().Lines(): one step of the output loop each.
inline int LineBytes(int from, int to) {
  int n = 0;
  for (int k = from; k <= to; ++k) n += static_cast<int>(std::string("line " + std::to_string(k)).size()) + 1;
  return n;
}

// Row 25 of every screen shown during a two-second flash, each from column 1 up to its first
// cell that is not in the flash attribute.
inline std::vector<std::string> Flashes(HeadlessReader& r) {
  std::vector<std::string> texts;
  const std::vector<Frame>& frames = r.Platform().FramesAtWaits();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (r.Platform().Waits()[i] != 2000) continue;
    const Frame& f = frames[i];
    std::string s;
    for (int c = 1; c <= 80 && f.screen.At(c, 25).attr == 0xF0; ++c)
      s.push_back(static_cast<char>(f.screen.At(c, 25).ch));
    texts.push_back(s);
  }
  return texts;
}

// The status bar is back on row 25 (the key summary, with "<P>rint, ").
inline bool StatusBarShown(const HeadlessReader& r) {
  return r.RowText(25, 8, 35) == " <P>rint, <F>ind, <R>epeat, " && r.AttrAt(9, 25) == 0x70;
}

// Printing to a file in the folder (as DOCVIEW_PRINTER would name it), exports into the folder.
inline RunOptions PrintOptions(const ScratchFolder& folder, const std::string& printer = "") {
  RunOptions o;
  o.platform.fileRoot = folder.Path();
  o.platform.printer = printer.empty() ? folder.Path("printer.out") : printer;
  return o;
}

}  // namespace dv::test
