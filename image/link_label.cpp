// The label of a labelled link.
#include "image/link_label.h"

#include "image/document_image.h"

namespace dv {

namespace {

// Follow takes the body's bytes in order and keeps the style state from which Label picks the
// codes around a digit.
struct StylePair {
  std::uint8_t on;
  std::uint8_t off;
};
constexpr std::array<StylePair, 3> kLabelStyles = {{
    {kCodeBoldOn, kCodeBoldOff}, {kCodeUnderlineOn, kCodeUnderlineOff}, {kCodeItalicOn, kCodeItalicOff}}};

}  // namespace

void BodyStyles::Follow(std::uint8_t b) {
  if (!IsStyleCode(b)) return;
  // After bold on, underline on, underline off, this is false although bold is still on in print;
  // Label then skips bold and wraps the digit in underline.
  highlighted_ = IsStyleOn(b);
  for (std::size_t i = 0; i < kLabelStyles.size(); ++i) {
    if (b == kLabelStyles[i].on) printOn_[i] = true;
    if (b == kLabelStyles[i].off) printOn_[i] = false;
  }
}

std::string BodyStyles::Label(std::uint8_t digit) const {
  const char d = static_cast<char>(digit);
  if (!highlighted_) {
    for (std::size_t i = 0; i < kLabelStyles.size(); ++i) {
      if (!printOn_[i])
        return {static_cast<char>(kLabelStyles[i].on), d, static_cast<char>(kLabelStyles[i].off)};
    }
  }
  return {d};
}

}  // namespace dv
