// docview's --help and --version texts.
#include "reader/command_line.h"

#include "docview_version.h"

namespace dv {

namespace {

// The range 0 to 18 here must stay in step with kSchemeCount in reader/colour_schemes.h, which is
// 19; nothing ties the two together at compile time.
constexpr std::string_view kUsage =
    "Usage: docview [SCHEME]\n"
    "Shows the document built into this program on the whole terminal.\n"
    "F1 lists the keys, Esc quits.\n"
    "\n"
    "  SCHEME     a colour scheme, 0 to 18 (default: the document's own colours)\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "When standard output is not a terminal, docview writes the document as plain text.\n"
    "Settings: DOCVIEW_ADAPTER (mono, cga, ega or vga), NO_COLOR, DOCVIEW_PRINTER,\n"
    "DOCVIEW_BAUD (the speed of a slow link docview cannot see, such as 9600).\n"
    "Printing (P, where the document allows it) goes to DOCVIEW_PRINTER: a device or a file,\n"
    "which the printout is added to, or |COMMAND, run with the printout as its input, such as\n"
    "DOCVIEW_PRINTER='|lpr'. Without it: /dev/lp0; where that is missing, PRINTER NOT READY.\n"
    "See docview(1); mkdocview(1) puts another document into a docview.\n";

}  // namespace

std::optional<std::string> DocviewInfoText(const std::vector<std::string_view>& args) {
  // The program's name is already left out of args, so plain "docview" gives size 0 and "docview
  // --help 3" gives 2; both go on to the normal start.
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "--help") return std::string(kUsage);
  if (args[0] == "--version") return std::string("docview ") + DOCVIEW_VERSION + "\n";
  // A single argument such as "5" ends here too, and main then carries on to load the document.
  return std::nullopt;
}

}  // namespace dv
