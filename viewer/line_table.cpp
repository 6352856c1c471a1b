// The line table: line ends counted sixteen bytes at a time, a mark at the last line end of
// every span, and memchr from the nearest mark for any line.
#include "viewer/line_table.h"

#include <algorithm>
#include <cstring>

#include "image/document_image.h"

namespace dv {

namespace {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// The first line end at or after position p, up to `last`; 0 when there is none.
std::uint32_t NextLineEnd(const std::uint8_t* text, std::uint32_t p, std::uint32_t last) {
  if (p > last) return 0;
  const void* hit = std::memchr(text + p - 1, kCodeLineEnd, last - p + 1);
  return hit == nullptr ? 0 : static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - text + 1);
}

}  // namespace

std::size_t CountLineEnds(const std::uint8_t* bytes, std::size_t length) {
  std::size_t total = 0;
  std::size_t i = 0;
  const Bytes16 lineEnd = {kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd,
                           kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd,
                           kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd,
                           kCodeLineEnd};
  while (length - i >= 16) {
    // Each lane counts up to 255 before the lanes are added up.
    Bytes16 lanes = {};
    const std::size_t blocks = std::min<std::size_t>((length - i) / 16, 255);
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      Bytes16 v;
      std::memcpy(&v, bytes + i, sizeof v);
      lanes -= reinterpret_cast<Bytes16>(v == lineEnd);
    }
    for (int lane = 0; lane < 16; ++lane) total += lanes[lane];
  }
  for (; i < length; ++i) total += bytes[i] == kCodeLineEnd;
  return total;
}

void LineTable::Build(const std::uint8_t* text, std::uint32_t bodyStart, std::uint32_t& docEnd,
                      std::uint32_t maxLines, std::uint32_t sentinel, std::span<const LineEndSpan> spans) {
  text_ = text;
  sentinel_ = sentinel;
  if (spans.size() != (std::uint64_t{docEnd} + kMarkSpan - 1) / kMarkSpan) spans = {};
  // One mark a span and line 1's: reserved at once, so the table is never copied as it grows.
  marks_.clear();
  marks_.reserve(docEnd / kMarkSpan + 2);
  marks_.push_back(Mark{1, bodyStart});
  std::uint32_t lineEnds = 0;
  // The spans are those of the text, k * kMarkSpan + 1 .. (k + 1) * kMarkSpan; the first one
  // counted starts at bodyStart.
  for (std::uint32_t p = bodyStart; p <= docEnd;) {
    const std::uint32_t span = (p - 1) / kMarkSpan;
    const std::uint32_t last = std::min<std::uint64_t>(docEnd, std::uint64_t{span + 1} * kMarkSpan);
    const bool noted = !spans.empty() && p == span * kMarkSpan + 1;
    const std::uint32_t n =
        noted ? spans[span].count : static_cast<std::uint32_t>(CountLineEnds(text + p - 1, last - p + 1));
    if (lineEnds + n >= maxLines) {
      // The document ends with the line end of line maxLines, which lies in this span.
      for (std::uint32_t q = p;; ++q) {
        if (text[q - 1] == kCodeLineEnd && ++lineEnds == maxLines) {
          docEnd = q;
          break;
        }
      }
      break;
    }
    lineEnds += n;
    if (n > 0) {
      const std::uint32_t lastEnd =
          noted ? span * kMarkSpan + spans[span].last + 1
                : static_cast<std::uint32_t>(
                      static_cast<const std::uint8_t*>(::memrchr(text + p - 1, kCodeLineEnd, last - p + 1)) - text) + 1;
      marks_.push_back(Mark{lineEnds + 1, lastEnd + 1});
    }
    p = last + 1;
  }
  const bool unterminated = docEnd >= bodyStart && text[docEnd - 1] != kCodeLineEnd;
  count_ = lineEnds + (unterminated ? 1 : 0);
  // Without a line the end entry is line 1's start (past a header line that takes everything).
  end_ = count_ == 0 ? bodyStart : docEnd + 1;
  // A mark at the end entry (the line after an ended last line) is no line.
  while (marks_.size() > 1 && marks_.back().line > count_) marks_.pop_back();
}

std::uint32_t LineTable::operator[](std::uint32_t n) const {
  if (n == 0 || n > count_ + 2) return 0;
  if (n == count_ + 2) return sentinel_;
  if (n == count_ + 1) return end_;
  const auto mark = std::upper_bound(marks_.begin(), marks_.end(), n,
                                     [](std::uint32_t line, const Mark& m) { return line < m.line; }) - 1;
  std::uint32_t p = mark->start;
  for (std::uint32_t line = mark->line; line < n; ++line) p = NextLineEnd(text_, p, end_ - 1) + 1;
  return p;
}

std::uint32_t LineTable::LineOf(std::uint32_t p) const {
  if (count_ == 0) return 1;
  const auto mark = std::upper_bound(marks_.begin(), marks_.end(), p,
                                     [](std::uint32_t pos, const Mark& m) { return pos < m.start; });
  if (mark == marks_.begin()) return 1;
  const Mark& m = *(mark - 1);
  const std::uint32_t upTo = std::min(p, end_);  // line ends before p start lines at or before p
  const auto ends = static_cast<std::uint32_t>(CountLineEnds(text_ + m.start - 1, upTo - m.start));
  return std::clamp<std::uint32_t>(m.line + ends, 1, count_);
}

}  // namespace dv
