// advert's command line: no arguments runs the show; --help and --version answer and end;
// anything else is a usage error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dv {

enum class AdvertAction { Show, WriteText, UsageError };

struct AdvertCommand {
  AdvertAction action = AdvertAction::Show;
  // WriteText: the text for standard output; UsageError: the one line for standard error.
  std::string text;
};

AdvertCommand ParseAdvertArguments(const std::vector<std::string_view>& args);

}  // namespace dv
