// advert's command line.
#include "advert/advert_arguments.h"

#include "docview_version.h"

namespace dv {

namespace {

// The text for --help, and the one result here that is a fixed string. Its 20 seconds follow from
// the fades: 11 logo waits and 6 notice waits of 1150 ms make 19.55 s, so a change to the colours
// or the delay affects it.
constexpr std::string_view kUsage =
    "Usage: advert\n"
    "Draws the advertisement screen in the terminal: the logo and the notice fade in\n"
    "colour for about 20 seconds, and the picture stays. It reads no keys.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See advert(1).\n";

}  // namespace

AdvertCommand ParseAdvertArguments(const std::vector<std::string_view>& args) {
  if (args.empty()) return {};
  if (args.size() == 1 && args[0] == "--help")
    return {AdvertAction::WriteText, std::string(kUsage)};
  if (args.size() == 1 && args[0] == "--version")
    return {AdvertAction::WriteText, std::string("advert ") + DOCVIEW_VERSION + "\n"};
  // A lone option has returned above, so args[1] exists here; "--help x" names x.
  const std::string_view first = args[0] == "--help" || args[0] == "--version" ? args[1] : args[0];
  return {AdvertAction::UsageError, "advert: unexpected argument '" + std::string(first) +
                                        "'; advert takes none (see advert --help)\n"};
}

}  // namespace dv
