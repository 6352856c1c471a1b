// The two arguments docview answers without opening the terminal: --help and --version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// What docview writes to standard output when its one argument is exactly "--help" or
// "--version"; nothing for every other command line, which the reader's start-up takes.
std::optional<std::string> DocviewInfoText(const std::vector<std::string_view>& args);

}  // namespace dv
