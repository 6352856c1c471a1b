// Where a text's line ends lie, span by span: for every kLineEndSpanBytes bytes of the text (the
// last span may be shorter), how many line ends it holds and where the last of them is. The
// check of a stored document makes it in the same pass as the checksum, so that the reader's
// line table is built without reading the text a second time.
#pragma once

#include <cstdint>
#include <vector>

namespace dv {

constexpr std::uint32_t kLineEndSpanBytes = 4096;

struct LineEndSpan {
  std::uint16_t count = 0;  // line ends in the span, at most kLineEndSpanBytes
  std::uint16_t last = 0;   // the offset of the last of them in the span; 0 when there is none
};

// Span k covers the text's bytes [k * kLineEndSpanBytes, (k + 1) * kLineEndSpanBytes).
using LineEndSpans = std::vector<LineEndSpan>;

}  // namespace dv
