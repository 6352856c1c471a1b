// Making and checking the trailer of an extended image.
#include "image/extended_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "image/document_image.h"

namespace dv {

namespace {

constexpr std::size_t kOffsetMagic = 0;
constexpr std::size_t kOffsetVersion = 8;
constexpr std::size_t kOffsetTrailerSize = 12;
constexpr std::size_t kOffsetLength = 16;
constexpr std::size_t kOffsetSum = 24;
constexpr std::size_t kOffsetSumOfSums = 32;

std::uint64_t ReadLe(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes[offset + i];
  return value;
}

void WriteLe(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t size, std::uint64_t value) {
  for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t WordAt(const std::uint8_t* p) {
  std::uint64_t w;
  std::copy(p, p + sizeof w, reinterpret_cast<std::uint8_t*>(&w));
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words2 = std::uint64_t __attribute__((vector_size(16)));

// Two little-endian words from sixteen bytes.
Words2 WordsOf(Bytes16 bytes) {
  Words2 w = reinterpret_cast<Words2>(bytes);
  if constexpr (std::endian::native == std::endian::big) w = Words2{__builtin_bswap64(w[0]), __builtin_bswap64(w[1])};
  return w;
}

std::uint32_t LaneTotal(Bytes16 lanes) {
  std::uint32_t total = 0;
  for (int lane = 0; lane < 16; ++lane) total += lanes[lane];
  return total;
}

// Four lanes, each a Fletcher sum of every fourth word, run side by side and then joined into the
// sums of the one word sequence: word i (of n) adds n - i times to the sum of sums, and for the
// m-th word of lane j (of m_j) that is 4 (m_j - m) + (n - 4 m_j - j). The lanes take 32 bytes at
// a time as two pairs of words; the line ends among the same bytes are counted on the way, span
// by span, when `spans` is wanted, so that the text is read once.
template <bool kCountLineEnds>
ExtendedChecksum Scan(std::span<const std::uint8_t> document, LineEndSpans* spans) {
  const std::size_t whole = document.size() / 8;
  const std::size_t words = whole + (document.size() % 8 != 0 ? 1 : 0);
  const std::size_t groups = whole / 4;
  constexpr std::size_t kGroupsInSpan = kLineEndSpanBytes / 32;
  const std::uint8_t* const text = document.data();
  const Bytes16 lineEnd = {kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd,
                           kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd,
                           kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd, kCodeLineEnd,
                           kCodeLineEnd};
  if constexpr (kCountLineEnds)
    spans->assign((document.size() + kLineEndSpanBytes - 1) / kLineEndSpanBytes, LineEndSpan{});
  Words2 s01 = {}, s23 = {}, t01 = {}, t23 = {};
  for (std::size_t g = 0; g < groups;) {
    const std::size_t spanStart = g * 32;
    const std::size_t spanGroups = std::min(groups, g + kGroupsInSpan);
    // Each byte lane counts at most one line end a group, 128 a span.
    Bytes16 ends0 = {}, ends1 = {};
    for (; g < spanGroups; ++g) {
      Bytes16 a, b;
      std::memcpy(&a, text + g * 32, sizeof a);
      std::memcpy(&b, text + g * 32 + 16, sizeof b);
      s01 += WordsOf(a);
      s23 += WordsOf(b);
      t01 += s01;
      t23 += s23;
      if constexpr (kCountLineEnds) {
        ends0 -= reinterpret_cast<Bytes16>(a == lineEnd);
        ends1 -= reinterpret_cast<Bytes16>(b == lineEnd);
      }
    }
    if constexpr (kCountLineEnds) {
      LineEndSpan& span = (*spans)[spanStart / kLineEndSpanBytes];
      span.count = static_cast<std::uint16_t>(LaneTotal(ends0) + LaneTotal(ends1));
      if (span.count > 0) {
        const auto* last = static_cast<const std::uint8_t*>(
            ::memrchr(text + spanStart, kCodeLineEnd, g * 32 - spanStart));
        span.last = static_cast<std::uint16_t>(last - text - spanStart);
      }
    }
  }
  if constexpr (kCountLineEnds) {
    // The bytes after the last whole group, fewer than 32, in the last span.
    for (std::size_t i = groups * 32; i < document.size(); ++i) {
      if (text[i] != kCodeLineEnd) continue;
      LineEndSpan& span = (*spans)[i / kLineEndSpanBytes];
      ++span.count;
      span.last = static_cast<std::uint16_t>(i % kLineEndSpanBytes);
    }
  }
  std::uint64_t sum[4] = {s01[0], s01[1], s23[0], s23[1]}, sumOfSums[4] = {t01[0], t01[1], t23[0], t23[1]};
  const std::uint8_t* p = text + groups * 32;
  for (std::size_t i = groups * 4; i < words; ++i, p += 8) {
    std::uint8_t last[8] = {};
    std::copy(p, p + std::min<std::size_t>(8, text + document.size() - p), last);
    sum[i % 4] += WordAt(last);
    sumOfSums[i % 4] += sum[i % 4];
  }
  ExtendedChecksum c;
  for (std::size_t j = 0; j < 4; ++j) {
    const std::uint64_t laneWords = words / 4 + (j < words % 4 ? 1 : 0);
    c.sum += sum[j];
    c.sumOfSums += 4 * sumOfSums[j] + (words - 4 * laneWords - j) * sum[j];
  }
  return c;
}

}  // namespace

ExtendedChecksum ChecksumOf(std::span<const std::uint8_t> document) {
  return Scan<false>(document, nullptr);
}

ExtendedChecksum ChecksumOf(std::span<const std::uint8_t> document, LineEndSpans& lineEnds) {
  return Scan<true>(document, &lineEnds);
}

std::array<std::uint8_t, kTrailerSize> MakeTrailer(std::span<const std::uint8_t> document) {
  std::array<std::uint8_t, kTrailerSize> t{};
  std::copy(kTrailerMagic.begin(), kTrailerMagic.end(), t.begin() + kOffsetMagic);
  WriteLe(t, kOffsetVersion, 4, kExtendedVersion);
  WriteLe(t, kOffsetTrailerSize, 4, kTrailerSize);
  WriteLe(t, kOffsetLength, 8, document.size());
  const ExtendedChecksum c = ChecksumOf(document);
  WriteLe(t, kOffsetSum, 8, c.sum);
  WriteLe(t, kOffsetSumOfSums, 8, c.sumOfSums);
  return t;
}

bool EndsWithTrailer(ProgramFile& file) {
  std::array<std::uint8_t, kTrailerMagic.size()> magic{};
  return file.Size() >= kTrailerSize && file.Read(file.Size() - kTrailerSize, magic) &&
         magic == kTrailerMagic;
}

ExtendedDocument LoadExtendedDocument(ProgramFile& file) {
  ExtendedDocument d;
  std::array<std::uint8_t, kTrailerSize> t{};
  if (file.Size() < kTrailerSize || !file.Read(file.Size() - kTrailerSize, t) ||
      !std::equal(kTrailerMagic.begin(), kTrailerMagic.end(), t.begin() + kOffsetMagic)) {
    d.problem = "is missing: the program's file does not end with its trailer (cut short?)";
    return d;
  }
  const std::uint64_t version = ReadLe(t, kOffsetVersion, 4);
  if (version != kExtendedVersion || ReadLe(t, kOffsetTrailerSize, 4) != kTrailerSize) {
    d.problem = "has a trailer of an unknown version (" + std::to_string(version) + ")";
    return d;
  }
  const std::uint64_t length = ReadLe(t, kOffsetLength, 8);
  if (length == 0 || length > kMaxExtendedBytes) {
    d.problem = "has a damaged length (" + std::to_string(length) + " bytes; at most " +
                std::to_string(kMaxExtendedBytes) + ")";
    return d;
  }
  const std::uint64_t room = file.Size() - kTrailerSize;
  // The block itself lies before the document, so a document reaching the start of the file
  // is damaged too.
  if (length + kImageSize > room) {
    d.problem = "has a damaged length (" + std::to_string(length) +
                " bytes, more than the program's file holds)";
    return d;
  }
  d.offset = room - length;
  const std::span<const std::uint8_t> text = file.View(d.offset, length);
  if (text.size() != length) {
    d.problem = "cannot be read from the program's file";
    return d;
  }
  const ExtendedChecksum expected{ReadLe(t, kOffsetSum, 8), ReadLe(t, kOffsetSumOfSums, 8)};
  const bool intact = ChecksumOf(text, d.lineEnds) == expected;
  const bool ended = text.back() == kCodeLineEnd;
  if (!intact) {
    d.problem = "is damaged: its checksum does not match its bytes";
  } else if (!ended) {
    d.problem = "is damaged: its last line has no line end";
  } else {
    d.text = text;
  }
  if (d.text.empty()) d.lineEnds.clear();
  return d;
}

}  // namespace dv
