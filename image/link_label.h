// The bytes of a labelled link's label: the digit shown in the highlight colour without ending
// a style that the text around it has switched on.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dv {

// The styles at a point of the body, as the printer sees them (each style on or off) and as the
// screen does (one highlight, set by the last style code).
class BodyStyles {
 public:
  // Takes in the body byte b.
  void Follow(std::uint8_t b);

  // The label here: inside highlighted text the digit alone; otherwise the digit wrapped in the
  // first of bold, underline and italic that is off in print (one always is, since the last
  // style code switched a style off).
  std::string Label(std::uint8_t digit) const;

 private:
  bool highlighted_ = false;
  std::array<bool, 3> printOn_{};  // bold, underline, italic
};

}  // namespace dv
