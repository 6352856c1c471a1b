// The help window: a shadowed box listing the reader's commands over the page, closed by any
// key, after which the page it covered is drawn again.
#include "reader/help.h"

#include <array>
#include <string>
#include <string_view>

#include "reader/links.h"
#include "reader/page_view.h"
#include "screen/screen_layer.h"

namespace dv {

namespace {

constexpr int kLeft = 15;
constexpr int kWidth = 50;
constexpr int kTop = 3;
constexpr int kBottom = 22;
constexpr std::uint8_t kShadowAttr = Attr(0, 7);
constexpr char kShadowChar = '\xB2';

// When an item line is shown.
enum class Shown { Always, WithMenu, WithoutMenu };

struct HelpItem {
  int row;
  int column;
  std::string_view text;
  Shown shown;
};

constexpr std::array<HelpItem, 9> kItems = {{
    {10, 20, "<F>ind  : find text within the document", Shown::Always},
    {12, 20, "<R>epeat: repeat last find operation", Shown::Always},
    {14, 20, "Alt-0   : move to main menu", Shown::WithMenu},
    {16, 20, "Alt-1 .. Alt-9 : move directly to main", Shown::WithMenu},
    {17, 37, "menu picks", Shown::WithMenu},
    {14, 20, "Home    : go to start of document", Shown::WithoutMenu},
    {16, 20, "End     : go to end of document", Shown::WithoutMenu},
    {19, 19, "Colors: run program with parameter of 0..18", Shown::Always},
    {20, 31, "for different colors", Shown::Always},
}};

bool IsShown(Shown shown, bool hasMenu) {
  switch (shown) {
    case Shown::Always:
      return true;
    case Shown::WithMenu:
      return hasMenu;
    case Shown::WithoutMenu:
      return !hasMenu;
  }
  return false;
}

void DrawWindow(Viewer& v, std::uint8_t windowAttr, std::uint8_t titleAttr) {
  Console& con = v.con;
  for (int row = kTop; row <= kBottom; ++row)
    FastWrite(con, kLeft, row, windowAttr, MakeFill(' ', kWidth));
  for (int row = kTop + 1; row <= kBottom; ++row)
    FastWrite(con, kLeft - 1, row, kShadowAttr, std::string_view(&kShadowChar, 1));
  FastWrite(con, kLeft - 1, kBottom + 1, kShadowAttr, MakeFill(kShadowChar, kWidth));
  FastWrite(con, 36, 4, titleAttr, "- Help -");

  std::string printText = "to send text to printer";
  if (v.globals.printToFileAllowed) printText += " OR file";
  FastWrite(con, 20, 8, windowAttr, "<P>rint : " + printText);

  const bool hasMenu = HasMenu(v);
  for (const HelpItem& item : kItems)
    if (IsShown(item.shown, hasMenu)) FastWrite(con, item.column, item.row, windowAttr, item.text);
  FastWrite(con, 26, 22, titleAttr, "- Press any key to exit help -");
}

}  // namespace

void ShowHelp(Viewer& v) {
  const std::uint8_t background = IsColour(v.con) ? 1 : 0;
  DrawWindow(v, Attr(15, background), Attr(14, background));
  // Wait for a key, then empty the keyboard buffer so that no key reaches the key loop.
  AwaitKey(v.con);
  while (KeyWaiting(v.con)) NextKey(v.con);
  ShowPageFrom(v, TopLine(v.state));
}

}  // namespace dv
