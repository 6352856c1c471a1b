// The advertisement screen: a text-art wave fading through a run of colours, then the
// distribution notice fading through a second run, all through the console services.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace dv {

// Ten lines written from column 1 on rows 8 to 17; the leading blanks place the art. The bytes
// are code page 437: B0h..B2h shades, DBh full block, DCh and DFh half blocks.
constexpr std::array<std::string_view, 10> kLogoLines = {
    "                                                        .",
    "                                                        o",
    "                       \xB0\xB1\xB2\xDB\xDC\xDC               \xDC\xDC\xDB\xDB\xDB\xDB\xDC\xDC"
    "      \xDC\xDF",
    "                      \xB2\xDB\xDF  \xDF\xDB\xDB\xDC          \xDC\xDB\xDB\xDF\xDF    \xDF\xDF"
    "\xDB\xDB\xDC\xDC\xDF",
    "                      \xDB     \xDF\xDB\xDC        \xDC\xDB\xDF    \xDC\xDC\xDC\xDC    "
    "\xDF\xDB\xDF",
    "                      \xDF\xDB\xDC     \xDF\xDB\xDC    \xDC\xDB\xDF    \xDC\xDB\xDF\xDF\xDB"
    "\xDC     \xDB\xB0",
    "                      \xB2 \xDF\xDB\xDC\xDC    \xDF\xDB\xDB\xDB\xDB\xDB\xDB\xDF    \xDB\xDF "
    "\xDC \xDF\xDB   \xDC\xDB\xDF",
    "                   \xDC\xDC\xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDC\xDC\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF\xDF",
    "                      \xB2",
    "                      \xB0",
};

constexpr std::string_view kNoticeLine1 = "tHIS pHILE pASSED tHROUGH";
constexpr std::string_view kNoticeLine2 = " a nOVAWAVE dISTRO sITE!";
constexpr std::string_view kNoticeLead = " a ";
constexpr std::string_view kSiteName = "nOVAWAVE";

constexpr std::array<std::uint8_t, 11> kLogoColours = {8, 7, 15, 3, 9, 1, 9, 3, 15, 7, 8};
constexpr std::array<std::uint8_t, 7> kNoticeColours = {4, 5, 12, 13, 15, 7, 8};
constexpr std::uint32_t kFadeDelayMs = 1150;
constexpr int kNoticeColumn = 29;
constexpr int kNoticeRow = 16;

// Clears the screen and writes the logo on rows 8 to 17 in currentAttr; the cursor ends at
// column 1, row 19. Returns 0, or the first failed output status with the rest left undone.
int DrawLogo(Console& con);

// Writes the notice at column 29 on rows 16 and 17 over the logo; the cursor ends at column 1,
// row 18. Returns 0 or the first failed output status.
int DrawNotice(Console& con);

// The whole program after the console has started: the logo fade, the notice fade, the site
// name picked out, then ExitProgram with 0. A failed output status ends it at once through
// ExitProgram with ExitCodeForStatus(status); the status is left in failedStatus for the report.
[[noreturn]] void RunAdvert(Console& con, int& failedStatus,
                            std::uint32_t fadeDelayMs = kFadeDelayMs);

// The screen as plain UTF-8 text: rows 1 to the last that is not blank, each without its
// trailing blanks and ended by LF. For advert's output when it is not a terminal.
std::string PictureText(const ScreenBuffer& screen);

}  // namespace dv
