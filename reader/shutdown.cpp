// Reader shutdown: blinking back, the screen blank in the start-up attribute, the cursor shown.
#include "reader/shutdown.h"

#include "screen/cursor.h"
#include "screen/screen_layer.h"

namespace dv {

void ShutDown(Viewer& v) {
  Console& con = v.con;
  RestoreBlink(con, v.globals.adapterClass);
  con.currentAttr = v.state.savedAttr;
  for (int row = 1; row <= kScreenRows; ++row)
    FastWrite(con, 1, row, con.currentAttr, MakeFill(' ', kScreenColumns));
  MoveCursor(con, 1, 1);
  CursorOn(con);
  ExitProgram(con, 0);
}

}  // namespace dv
