// Placeholder until the input field is built: every field ends as if Esc were pressed.
#include "reader/input_field.h"

namespace dv {

std::string EditField(Viewer&, int, int, std::string_view offeredText, int, std::uint16_t& outcome) {
  outcome = 0;
  return std::string(offeredText);
}

}  // namespace dv
