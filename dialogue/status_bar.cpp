// The key summary on row 25 and the two-second message flash.
#include "dialogue/status_bar.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "screen/screen_layer.h"

namespace dv {

namespace {

// Blanks the key summary gives up, one a column, when the line number needs more than four.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSqueezes = {{
    {"Esc: quit", "Esc:quit"},
    {"F1: Help", "F1:Help"},
    {", <R>epeat", ",<R>epeat"},
    {"End, Esc", "End,Esc"},
}};

// 79 characters; columns 76 .. 80 belong to the position indicator, or from column 80 - width
// on when its line number is wider than four.
std::string StatusText(int positionWidth) {
  std::string text(17, ' ');
  text += "<F>ind, <R>epeat, ";
  text += "F1: Help, ";
  text += '\x18';
  text += '/';
  text += '\x19';
  text += ',';
  text += "PgUp/Dn,Hm/End, Esc: quit";
  for (int i = 0; i < positionWidth - 4 && i < static_cast<int>(kSqueezes.size()); ++i)
    text.replace(text.find(kSqueezes[i].first), kSqueezes[i].first.size(), kSqueezes[i].second);
  text += " L:";
  text.resize(79, ' ');
  return text;
}

}  // namespace

void ShowStatusBar(Viewer& v) {
  FastWrite(v.con, 1, 25, v.globals.barAttr, StatusText(v.globals.positionWidth));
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
