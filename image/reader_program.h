// Telling a whole docview from a file that merely holds the image marker: the one image block,
// inside a program whose every part lies in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dv {

struct ReaderProgram {
  bool ok = false;
  std::size_t blockOffset = 0;  // where the image block starts, when ok
  // The program's own bytes: the file less a document stored after it and its trailer.
  std::size_t programSize = 0;
  // The document stored after the program, when the block says there is one (a view of the bytes).
  std::span<const std::uint8_t> storedDocument;
  std::string problem;          // why the bytes are no docview, completing "PATH ..."
};

// Looks at a program's bytes: an ELF executable, not cut short, holding exactly one image block
// with a document length the reader accepts, inside one of the program's loaded segments; and,
// where the file ends with an extended image's trailer, the document before it, checked whole.
ReaderProgram CheckReaderProgram(std::span<const std::uint8_t> program);

}  // namespace dv
