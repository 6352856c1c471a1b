// The terminal platform's settings from the environment: the display adapter to stand in for
// and the printer destination.
#pragma once

#include <functional>
#include <string>

#include "platform/pc_bios.h"

namespace dv {

// DOCVIEW_ADAPTER (mono, cga, ega or vga) when it names one; otherwise vga on a terminal that
// shows colours unless NO_COLOR is set and not empty, else mono. Null pointers are unset.
AdapterKind ChooseAdapter(const char* adapterSetting, const char* noColor, bool terminalHasColours);

// DOCVIEW_PRINTER when set (empty: no printer); otherwise /dev/lp0 when writable, else none.
std::string ChoosePrinter(const char* printerSetting,
                          const std::function<bool(const char* path)>& writable);

// Whether the character set of the locale the environment names is UTF-8: the first set and
// not empty of LC_ALL, LC_CTYPE and LANG, read as language_TERRITORY.CODESET@modifier (UTF-8
// spelt in any case, with or without the hyphen). The C library's locale files are not
// consulted: they differ between systems, and a static reader may find none. Null is unset.
bool CharacterSetIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

struct TerminalSettings {
  AdapterKind adapter = AdapterKind::Vga;
  std::string printer;
};

// Reads the settings from this process's environment.
TerminalSettings ReadTerminalSettings(bool terminalHasColours);

}  // namespace dv
