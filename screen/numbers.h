// Numbers to and from text, as the programs' run time converts them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dv {

// The decimal digits, with blanks before them up to minimumWidth; cut to 255 characters.
std::string NumberToText(std::int32_t value, int minimumWidth = 0);
// Leading blanks, optional sign, decimal digits or "$" and hexadecimal digits, 32-bit signed.
// position is 0 when the whole text was used, else the 1-based index of the first unusable
// character (length + 1 for an empty or blank text), and the value is then 0.
std::int32_t TextToNumber(std::string_view text, int& position);

}  // namespace dv
