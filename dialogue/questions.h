// The one-key questions on the status row: a prompt, then keys until one of the answers.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_layer.h"
#include "viewer/viewer_state.h"

namespace dv {

// Prompts are yellow on blue whatever the colour scheme.
constexpr std::uint8_t kPromptAttr = Attr(14, 1);

// Writes the prompt over the start of row 25.
void ShowPrompt(Viewer& v, std::string_view text);
// Reads keys until one, upper-cased, is Esc (when escEnds) or one of choices; it is left in
// v.state.key. An extended key is tested as its 0 and then as its scan code.
std::uint8_t ReadChoice(Viewer& v, std::string_view choices, bool escEnds);
// Shows "message ? (Y/N) ", takes Y or N, and gives the status bar back; true for Y.
bool AskYesNo(Viewer& v, std::string_view message);

}  // namespace dv
