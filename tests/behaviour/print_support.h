// Helpers shared by the print and export tests: a scratch folder for the printer destination and
// export files, and the printer's byte stream built from its pieces.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/reader_harness.h"

namespace dv::test {

// A fresh folder for one test, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = ::testing::TempDir() + "dv_print_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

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
