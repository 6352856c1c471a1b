// The extended image: a document too large for the image block, stored after the program's own
// bytes and named by a trailer at the very end of the file. All numbers are little-endian.
//
//   [ the program, its image block saying "extended" ] [ document: N bytes ] [ trailer: 40 bytes ]
//
//   trailer offset  size  field
//              0     8    magic "DVEXTDOC"
//              8     4    version, 1
//             12     4    trailer size, 40
//             16     8    N, the document's length: 1 .. kMaxExtendedBytes
//             24     8    sum: the document's 64-bit words added up (the last word padded with 0)
//             32     8    sum of sums: the running sum added up after each word
//
// The document's last byte is a line end. The image block keeps the margin and the colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "image/line_end_spans.h"
#include "screen/program_file.h"

namespace dv {

constexpr std::uint64_t kMaxExtendedBytes = std::uint64_t{16} << 20;
constexpr std::size_t kTrailerSize = 40;
constexpr std::uint32_t kExtendedVersion = 1;
constexpr std::array<std::uint8_t, 8> kTrailerMagic = {'D', 'V', 'E', 'X', 'T', 'D', 'O', 'C'};

struct ExtendedChecksum {
  std::uint64_t sum = 0;
  std::uint64_t sumOfSums = 0;
  bool operator==(const ExtendedChecksum&) const = default;
};

ExtendedChecksum ChecksumOf(std::span<const std::uint8_t> document);
// The same checksum, and the document's line ends span by span, from one pass over its bytes.
ExtendedChecksum ChecksumOf(std::span<const std::uint8_t> document, LineEndSpans& lineEnds);

// The trailer for a document.
std::array<std::uint8_t, kTrailerSize> MakeTrailer(std::span<const std::uint8_t> document);

// Whether the file ends with something that calls itself a trailer (its magic), damaged or not.
bool EndsWithTrailer(ProgramFile& file);

struct ExtendedDocument {
  std::span<const std::uint8_t> text;  // the document, a view of the file; empty on failure
  std::uint64_t offset = 0;            // where it starts in the file
  LineEndSpans lineEnds;               // the text's line ends, for the line table; empty on failure
  std::string problem;                 // why there is none, completing "the document ..."
};

// Finds the document through the trailer at the end of the file and checks it whole: the magic
// and version, a length that fits the limit and the file, the checksum, the final line end.
// Nothing outside the file is read, and the text only once: its line ends are noted on the way.
ExtendedDocument LoadExtendedDocument(ProgramFile& file);

}  // namespace dv
