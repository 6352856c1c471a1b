// The image built into this program. The block itself is generated from the document file at
// build time (kBuiltInImageBlock); it is read only through a barrier, so its bytes stay in the
// program's data where mkdocview can replace them.
#include "image/document_image.h"

namespace dv {

extern const std::uint8_t kBuiltInImageBlock[kImageSize];

const std::uint8_t* BuiltInImage() {
  const std::uint8_t* p = kBuiltInImageBlock;
  asm volatile("" : "+r"(p));
  return p;
}

}  // namespace dv
