// Writing the document of an image block back as a text-mode source for mkdocview: UTF-8, the
// short escapes, a named anchor for every link target, and the options that reproduce the block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/image_block.h"

namespace dv {

struct ExtractedSource {
  std::string text;                   // the source file
  ImageSettings settings;             // margin and colours of the block
  std::string options;                // "--margin N --colours N,H,B"
  std::vector<std::string> warnings;  // what a text-mode source cannot give back
};

// The source for a block (kImageSize bytes) whose document length is 2 .. 10000, or, for an
// extended image, for the document stored after the program with the block's settings.
ExtractedSource ExtractSource(std::span<const std::uint8_t> block,
                              std::span<const std::uint8_t> storedDocument = {});

}  // namespace dv
