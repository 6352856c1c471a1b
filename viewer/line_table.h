// The line table: where each body line starts. It keeps the start of one line in every span of
// kMarkSpan bytes (line 1's among them) and finds the others from the nearest one before them, so
// the table for 16 MiB of text takes some 32 KB and is built in one pass that only counts line
// ends, or from the line ends the document's check noted span by span; a line is found in a few
// microseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/line_end_spans.h"

namespace dv {

class LineTable {
 public:
  static constexpr std::uint32_t kMarkSpan = kLineEndSpanBytes;

  // Over the positions bodyStart .. docEnd of text (1-based: position p is text[p - 1]). At most
  // maxLines lines are counted: a document with more ends with the line end of the last of them,
  // and docEnd is moved back to it. An unterminated last line counts like any other. Spans, when
  // given, are the line ends of text[0, docEnd): the spans past the one holding bodyStart are
  // taken from them instead of being read; spans of another length are not used.
  void Build(const std::uint8_t* text, std::uint32_t bodyStart, std::uint32_t& docEnd,
             std::uint32_t maxLines, std::uint32_t sentinel, std::span<const LineEndSpan> spans = {});

  std::uint32_t Count() const { return count_; }
  // The reader's line table: for n = 1 .. Count() the first position of line n; Count() + 1 the
  // end entry, one past the document's last byte; Count() + 2 the sentinel; 0 otherwise.
  std::uint32_t operator[](std::uint32_t n) const;
  // The largest line number n, not above Count(), whose line starts at or before p; at least 1.
  std::uint32_t LineOf(std::uint32_t p) const;

 private:
  struct Mark {
    std::uint32_t line;
    std::uint32_t start;
  };
  std::vector<Mark> marks_;
  const std::uint8_t* text_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t end_ = 0;  // docEnd + 1
  std::uint32_t sentinel_ = 0;
};

// The number of line ends (13) among the bytes.
std::size_t CountLineEnds(const std::uint8_t* bytes, std::size_t length);

}  // namespace dv
