// The inline terminal platform: shows the 80x25 screen model in the terminal itself, from its
// top-left corner and not on the alternate screen, so that what the program leaves stays
// there after it ends. It reads no keys; typed keys stay queued for the program that runs next.
#pragma once

#include <memory>
#include <string>

#include "screen/platform.h"

namespace dv {

struct InlineOptions {
  std::string programName;  // prefixes the failure report on standard error
};

// Draws on standard output. On a terminal, echo is off while it runs and the terminal
// settings come back when the platform is destroyed; elsewhere the frames are written as they
// would reach a terminal. A failed write is reported on standard error and ends the program
// (ProgramExit with the errno value); SIGINT ends it with 255 after "^C" and a line end,
// SIGTERM, SIGHUP and SIGQUIT with 128 + the signal number.
std::unique_ptr<Platform> CreateInlinePlatform(const InlineOptions& options);

// Whether the terminal type in TERM can show frames on fd (it is known and can place the
// cursor). Where it cannot, the platform would only write the final picture at its end.
bool InlineTerminalShowsFrames(int fd);

}  // namespace dv
