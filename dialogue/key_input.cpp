// Reading one key: an extended key is given as its scan code, with extendedKey set.
#include "dialogue/key_input.h"

namespace dv {

std::uint8_t ReadKeyCode(Viewer& v) {
  const PcKey key = NextWholeKey(v.con);
  v.globals.extendedKey = key.extended;
  return key.code;
}

}  // namespace dv
