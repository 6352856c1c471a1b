// Environment settings of the terminal platform.
#include "screen/platform/terminal/terminal_settings.h"

#include <unistd.h>

#include <cstdlib>

namespace dv {

namespace {

// Turns environment variables into the adapter kind and printer path. The choosing functions get
// values and the write test as arguments; only ReadTerminalSettings touches the environment and
// file system.
constexpr const char* kDefaultPrinter = "/dev/lp0";

}  // namespace

AdapterKind ChooseAdapter(const char* adapterSetting, const char* noColor,
                          bool terminalHasColours) {
  // A setting that parses wins over both NO_COLOR and a terminal without colours.
  if (adapterSetting != nullptr) {
    // A misspelt value falls back to the automatic choice rather than refusing to start.
    if (const auto kind = ParseAdapterKind(adapterSetting)) return *kind;
  }
  // NO_COLOR=0 still refuses colour; an empty value counts as unset.
  const bool colourRefused = noColor != nullptr && noColor[0] != '\0';
  return terminalHasColours && !colourRefused ? AdapterKind::Vga : AdapterKind::Mono;
}

std::string ChoosePrinter(const char* printerSetting,
                          const std::function<bool(const char* path)>& writable) {
  // A set variable is returned unprobed, even when empty, so the default is tried only when it is
  // unset.
  if (printerSetting != nullptr) return printerSetting;
  return writable(kDefaultPrinter) ? kDefaultPrinter : "";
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
