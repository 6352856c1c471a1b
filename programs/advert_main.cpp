// advert: the advertisement screen, drawn in the terminal itself (as plain text elsewhere).
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "advert/advert.h"
#include "advert/advert_arguments.h"
#include "screen/exit_codes.h"
#include "platform/headless_platform.h"
#include "platform/signal_exit.h"
#include "platform/inline/inline_platform.h"
#include "platform/terminal/terminal_text.h"
#include "platform/text_output.h"
#include "screen/screen_text.h"

namespace {

// Test hook: ADVERT_FADE_MS shortens the pause between fade steps so the terminal tests run
// quickly. Without it (or with anything but a plain number) the pause is the normal one.
std::uint32_t FadeDelayMs() {
  const char* text = std::getenv("ADVERT_FADE_MS");
  if (text == nullptr || *text == '\0') return dv::kFadeDelayMs;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value > 60000) return dv::kFadeDelayMs;
  return static_cast<std::uint32_t>(value);
}

// With standard output not a terminal, or a terminal that cannot place the cursor, the final
// picture as plain text, at once (in UTF-8 to a file, in the locale's glyphs to a terminal). A
// reader that closed the pipe ends advert quietly, as the signal would end a filter.
int WriteFinalPicture(int argc, char** argv, bool toTerminal) {
  using namespace dv;
  HeadlessPlatform offScreen;
  Console con(offScreen);
  int failedStatus = 0;
  try {
    StartConsole(con, argc, argv);
    RunAdvert(con, failedStatus, 0);
  } catch (const ProgramExit&) {
  }
  const bool utf8 = LocaleIsUtf8();
  const std::string text =
      toTerminal ? ScreenText(con.screen, [utf8](std::uint8_t ch) { return CellGlyph(ch, utf8); })
                 : PictureText(con.screen);
  std::string_view left = text;
  std::signal(SIGPIPE, SIG_IGN);
  while (!left.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return 128 + SIGPIPE;
    if (n <= 0) {
      const int status = n < 0 ? errno : EIO;
      std::fprintf(stderr, "advert: cannot write the picture: %s\n", std::strerror(status));
      return ExitCodeForStatus(status);
    }
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dv;
  const AdvertCommand command =
      ParseAdvertArguments(std::vector<std::string_view>(argv + 1, argv + argc));
  if (command.action == AdvertAction::UsageError) {
    std::fputs(command.text.c_str(), stderr);
    return 2;
  }
  if (command.action == AdvertAction::WriteText)
    return WriteAllOrReport(stdout, command.text, "advert: cannot write");
  if (!::isatty(STDOUT_FILENO)) return WriteFinalPicture(argc, argv, false);
  if (!InlineTerminalShowsFrames(STDOUT_FILENO)) return WriteFinalPicture(argc, argv, true);
  std::unique_ptr<Platform> platform = CreateInlinePlatform(InlineOptions{"advert"});
  int code = 0;
  int endSignal = 0;
  int failedStatus = 0;
  {
    Console con(*platform);
    try {
      StartConsole(con, argc, argv);
      RunAdvert(con, failedStatus, FadeDelayMs());
    } catch (const ProgramExit& e) {
      code = e.code;
      endSignal = e.signal;
    }
  }
  platform.reset();  // gives the terminal back
  if (failedStatus != 0)
    std::fprintf(stderr, "advert: output failed: %s\n", std::strerror(failedStatus));
  return EndAsTheSignalSays(endSignal, code);
}
