// The key summary on row 25 and the two-second message flash.
#include "dialogue/status_bar.h"

#include <string>

#include "screen/screen_layer.h"

namespace dv {

namespace {

// 79 characters; columns 76 .. 80 belong to the position indicator.
std::string StatusText() {
  std::string text(17, ' ');
  text += "<F>ind, <R>epeat, ";
  text += "F1: Help, ";
  text += '\x18';
  text += '/';
  text += '\x19';
  text += ',';
  text += "PgUp/Dn,Hm/End, Esc: quit L:  ";
  return text;
}

}  // namespace

void ShowStatusBar(Viewer& v) {
  FastWrite(v.con, 1, 25, v.globals.barAttr, StatusText());
  if (v.globals.printToPrinterAllowed || v.globals.printToFileAllowed)
    FastWrite(v.con, 9, 25, v.globals.barAttr, "<P>rint, ");
}

void FlashMessage(Viewer& v, std::string_view message) {
  std::string text(message.substr(0, kMaxString - 1));
  text += ' ';
  FastWrite(v.con, 1, 25, kFlashAttr, text);
  WaitMs(v.con, kFlashMs);
  ShowStatusBar(v);
}

}  // namespace dv
