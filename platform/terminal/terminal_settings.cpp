// Environment settings of the terminal platform.
#include "platform/terminal/terminal_settings.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace dv {

namespace {

// Turns environment values into an adapter, a printer path and a yes or no on UTF-8. The choosing
// functions work on values passed in and read no environment themselves; ReadTerminalSettings
// feeds two of them from getenv and access. CharacterSetIsUtf8 stands apart from that path and
// gets its values from its caller.
constexpr const char* kDefaultPrinter = "/dev/lp0";

}  // namespace

AdapterKind ChooseAdapter(const char* adapterSetting, const char* noColor,
                          bool terminalHasColours) {
  if (adapterSetting != nullptr) {
    // A misspelt value falls back to the automatic choice rather than refusing to start.
    if (const auto kind = ParseAdapterKind(adapterSetting)) return *kind;
  }
  // Any non-empty value refuses colour, even "0", but only when adapterSetting gave no kind.
  const bool colourRefused = noColor != nullptr && noColor[0] != '\0';
  return terminalHasColours && !colourRefused ? AdapterKind::Vga : AdapterKind::Mono;
}

std::string ChoosePrinter(const char* printerSetting,
                          const std::function<bool(const char* path)>& writable) {
  // A set value is returned untested, even an empty one; writable is asked only about the default.
  if (printerSetting != nullptr) return printerSetting;
  return writable(kDefaultPrinter) ? kDefaultPrinter : "";
}

bool CharacterSetIsUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
  const char* locale = nullptr;
  for (const char* setting : {lcAll, lcCtype, lang}) {
    if (setting != nullptr && setting[0] != '\0') {
      locale = setting;
      break;
    }
  }
  if (locale == nullptr) return false;  // the C locale
  std::string_view name(locale);
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  // Without '@', find gives npos and substr keeps everything; "de_DE.UTF-8@euro" leaves "UTF-8",
  // which folds to "utf8".
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (char c : codeset)
    if (c != '-') folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return folded == "utf8";
}

TerminalSettings ReadTerminalSettings(bool terminalHasColours) {
  TerminalSettings s;
  s.adapter = ChooseAdapter(std::getenv("DOCVIEW_ADAPTER"), std::getenv("NO_COLOR"),
                            terminalHasColours);
  s.printer = ChoosePrinter(std::getenv("DOCVIEW_PRINTER"),
                            [](const char* path) { return ::access(path, W_OK) == 0; });
  return s;
}

}  // namespace dv
