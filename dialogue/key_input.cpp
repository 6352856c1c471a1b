// Reading one key: an extended key comes as 0 and its scan code, and is given as the scan code.
#include "dialogue/key_input.h"

namespace dv {

std::uint8_t ReadKeyCode(Viewer& v) {
  std::uint8_t c = NextKey(v.con);
  if (c == 0) {
    c = NextKey(v.con);
    v.globals.extendedKey = true;
  } else {
    v.globals.extendedKey = false;
  }
  return c;
}

}  // namespace dv
