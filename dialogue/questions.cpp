// The one-key questions on the status row.
#include "dialogue/questions.h"

#include <string>

#include "dialogue/status_bar.h"
#include "screen/pc_keys.h"

namespace dv {

void ShowPrompt(Viewer& v, std::string_view text) {
  FastWrite(v.con, 1, kStatusRow, kPromptAttr, text);
}

std::uint8_t ReadChoice(Viewer& v, std::string_view choices, bool escEnds) {
  for (;;) {
    const std::uint8_t k = UpperChar(NextKey(v.con));
    // Stored before the tests, so rejected keys pass through v.state.key too; on return it holds
    // the accepted one.
    v.state.key = k;
    if (escEnds && k == pc_key::kEsc) return k;
    if (k != 0 && choices.find(static_cast<char>(k)) != std::string_view::npos) return k;
  }
}

bool AskYesNo(Viewer& v, std::string_view message) {
  std::string text(message.substr(0, kMaxString));
  text += " ? (Y/N) ";
  ShowPrompt(v, text);
  // With escEnds false Esc is just another rejected key, so the wait lasts until y or n in either
  // case.
  const std::uint8_t k = ReadChoice(v, "YN", false);
  ShowStatusBar(v);
  return k == 'Y';
}

}  // namespace dv
