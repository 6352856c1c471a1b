// Making and checking the trailer of an extended image.
#include "image/extended_image.h"

#include <algorithm>
#include <bit>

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

}  // namespace

// Four lanes, each a Fletcher sum of every fourth word, run side by side and then joined into the
// sums of the one word sequence: word i (of n) adds n - i times to the sum of sums, and for the
// m-th word of lane j (of m_j) that is 4 (m_j - m) + (n - 4 m_j - j).
ExtendedChecksum ChecksumOf(std::span<const std::uint8_t> document) {
  const std::size_t whole = document.size() / 8;
  const std::size_t words = whole + (document.size() % 8 != 0 ? 1 : 0);
  std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, t0 = 0, t1 = 0, t2 = 0, t3 = 0;
  const std::uint8_t* p = document.data();
  std::size_t i = 0;
  for (; i + 4 <= whole; i += 4, p += 32) {
    s0 += WordAt(p);
    s1 += WordAt(p + 8);
    s2 += WordAt(p + 16);
    s3 += WordAt(p + 24);
    t0 += s0;
    t1 += s1;
    t2 += s2;
    t3 += s3;
  }
  std::uint64_t sum[4] = {s0, s1, s2, s3}, sumOfSums[4] = {t0, t1, t2, t3};
  for (; i < words; ++i, p += 8) {
    std::uint8_t last[8] = {};
    std::copy(p, p + std::min<std::size_t>(8, document.data() + document.size() - p), last);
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
  const bool intact = ChecksumOf(text) == expected;
  const bool ended = text.back() == kCodeLineEnd;
  if (!intact) {
    d.problem = "is damaged: its checksum does not match its bytes";
  } else if (!ended) {
    d.problem = "is damaged: its last line has no line end";
  } else {
    d.text = text;
  }
  return d;
}

}  // namespace dv
