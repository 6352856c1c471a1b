// The advertisement headless: the screen shown at every pause of the fades, the final screen,
// the pauses themselves, and the end at once on a failed output status.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "advert/advert.h"
#include "screen/console.h"
#include "screen/exit_codes.h"
#include "platform/headless_platform.h"

namespace dv {
namespace {

constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kLightGrey = 7;
constexpr std::uint8_t kLightMagenta = 13;

std::string Text(const ScreenBuffer& screen, int row, int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(screen.At(c, row).ch));
  return out;
}

// The logo line padded with blanks to the full row.
std::string LogoRow(int line) {
  std::string row(kLogoLines[line]);
  row.resize(kScreenColumns, ' ');
  return row;
}

// A platform that leaves a failed output status on the console at a chosen pause.
class FailingPlatform : public HeadlessPlatform {
 public:
  FailingPlatform(HeadlessConfig config, std::size_t failAtWait, int status)
      : HeadlessPlatform(config), failAtWait_(failAtWait), status_(status) {}
  void WaitMs(std::uint32_t ms) override {
    HeadlessPlatform::WaitMs(ms);
    if (con && Waits().size() == failAtWait_) con->ioStatus = status_;
  }
  Console* con = nullptr;

 private:
  std::size_t failAtWait_;
  int status_;
};

// One headless run of the program: the console started as advert's main does.
struct AdvertRun {
  explicit AdvertRun(HeadlessConfig config = {}, std::size_t failAtWait = 0, int status = 0)
      : platform(config, failAtWait, status), con(platform) {
    platform.con = &con;
    StartConsole(con);
    if (failAtWait == 0) con.ioStatus = status;
    try {
      RunAdvert(con, failedStatus);
    } catch (const ProgramExit& e) {
      exitCode = e.code;
    }
  }
  FailingPlatform platform;
  Console con;
  int failedStatus = -1;
  int exitCode = -1;
};

HeadlessConfig BlueBackground() {
  HeadlessConfig config;
  config.startUpAttr = 0x17;  // light grey on blue
  return config;
}

TEST(AdvertShape, LogoLinesHaveTheirLengthsAndPlacing) {
  struct Shape {
    std::size_t length, blanks;
  };
  constexpr Shape kShapes[10] = {{57, 56}, {57, 56}, {60, 23}, {57, 22}, {57, 22},
                                 {57, 22}, {57, 22}, {57, 19}, {23, 22}, {23, 22}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    const std::string_view line = kLogoLines[i];
    EXPECT_EQ(line.size(), kShapes[i].length);
    EXPECT_EQ(line.find_first_not_of(' '), kShapes[i].blanks);
    EXPECT_NE(line.back(), ' ');
  }
}

TEST(Advert, EachLogoStepShowsTheLogoAloneInItsColour) {
  AdvertRun run(BlueBackground());
  const auto& frames = run.platform.FramesAtWaits();
  ASSERT_EQ(frames.size(), 17u);
  for (std::size_t step = 0; step < kLogoColours.size(); ++step) {
    SCOPED_TRACE(step);
    const Frame& f = frames[step];
    const std::uint8_t attr = static_cast<std::uint8_t>(0x10 | kLogoColours[step]);
    for (int row = 1; row <= kScreenRows; ++row) {
      const std::string expected = row >= 8 && row <= 17 ? LogoRow(row - 8) : std::string(80, ' ');
      EXPECT_EQ(Text(f.screen, row, 1, 80), expected) << "row " << row;
      // The cleared screen and the logo both take the step's colour on the start-up background.
      for (int c = 1; c <= kScreenColumns; ++c)
        ASSERT_EQ(f.screen.At(c, row).attr, attr) << "column " << c << " row " << row;
    }
    EXPECT_EQ(f.cursorColumn, 1);
    EXPECT_EQ(f.cursorRow, 19);
  }
}

TEST(Advert, EachNoticeStepShowsTheNoticeOverTheDarkGreyLogo) {
  AdvertRun run(BlueBackground());
  const auto& frames = run.platform.FramesAtWaits();
  ASSERT_EQ(frames.size(), 17u);
  for (std::size_t step = 0; step + 1 < kNoticeColours.size(); ++step) {
    SCOPED_TRACE(step);
    const Frame& f = frames[kLogoColours.size() + step];
    const std::uint8_t notice = static_cast<std::uint8_t>(0x10 | kNoticeColours[step]);
    EXPECT_EQ(Text(f.screen, 16, 29, 53), kNoticeLine1);
    EXPECT_EQ(Text(f.screen, 17, 29, 52), kNoticeLine2);
    for (int c = 29; c <= 53; ++c) EXPECT_EQ(f.screen.At(c, 16).attr, notice) << c;
    for (int c = 29; c <= 52; ++c) EXPECT_EQ(f.screen.At(c, 17).attr, notice) << c;
    // The logo is still there, as the last logo step left it.
    for (int row = 8; row <= 15; ++row) EXPECT_EQ(Text(f.screen, row, 1, 80), LogoRow(row - 8));
    EXPECT_EQ(Text(f.screen, 16, 1, 28), LogoRow(8).substr(0, 28));
    EXPECT_EQ(f.screen.At(23, 17).ch, static_cast<std::uint8_t>(kLogoLines[9][22]));
    EXPECT_EQ(f.screen.At(23, 17).attr, 0x10 | kDarkGrey);
    EXPECT_EQ(f.screen.At(45, 10).attr, 0x10 | kDarkGrey);
    EXPECT_EQ(f.cursorColumn, 1);
    EXPECT_EQ(f.cursorRow, 18);
  }
}

TEST(Advert, EndsWithTheSiteNamePickedOutAndTheCursorOnRow19) {
  AdvertRun run(BlueBackground());
  const ScreenBuffer& s = run.con.screen;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.failedStatus, 0);
  EXPECT_TRUE(run.platform.Finished());

  EXPECT_EQ(Text(s, 16, 29, 53), "tHIS pHILE pASSED tHROUGH");
  EXPECT_EQ(Text(s, 17, 29, 52), " a nOVAWAVE dISTRO sITE!");
  struct Span {
    int row, from, to;
    std::uint8_t colour;
  };
  const Span spans[] = {{16, 29, 53, kDarkGrey},
                        {17, 29, 31, kDarkGrey},
                        {17, 32, 39, kLightMagenta},
                        {17, 40, 52, kDarkGrey}};
  for (const Span& span : spans)
    for (int c = span.from; c <= span.to; ++c)
      EXPECT_EQ(s.At(c, span.row).attr, 0x10 | span.colour) << "column " << c << " row " << span.row;
  EXPECT_EQ(Text(s, 17, 53, 80), std::string(28, ' '));
  EXPECT_EQ(ConsoleColumn(run.con), 1);
  EXPECT_EQ(ConsoleRow(run.con), 19);
  EXPECT_EQ(run.con.currentAttr, 0x10 | kLightGrey);
}

TEST(Advert, PausesSeventeenTimesForTheFadeDelay) {
  AdvertRun run;
  EXPECT_EQ(run.platform.Waits(), std::vector<std::uint32_t>(17, 1150));
  EXPECT_EQ(run.platform.ClockMs(), 19550u);
}

// Every colour change keeps the start-up background; bit 7 of the start-up attribute is dropped.
TEST(Advert, KeepsTheStartUpBackgroundWithoutBlinking) {
  for (std::uint8_t startUp : {0x07, 0x17, 0xC7}) {
    SCOPED_TRACE(static_cast<int>(startUp));
    HeadlessConfig config;
    config.startUpAttr = startUp;
    AdvertRun run(config);
    const std::uint8_t background = startUp & 0x70;
    for (const Frame& f : run.platform.FramesAtWaits())
      for (const ScreenCell& cell : f.screen.cells) ASSERT_EQ(cell.attr & 0xF0, background);
    for (const ScreenCell& cell : run.con.screen.cells) ASSERT_EQ(cell.attr & 0xF0, background);
  }
}

// A failed output status stops the program at the next test, with no further pause.
TEST(Advert, FailedOutputEndsAtOnceWithTheStatusAsExitCode) {
  struct Case {
    std::size_t failAtWait;  // 0: pending before the first write
    int status;
    int exitCode;
  };
  const Case cases[] = {{0, ENOSPC, ENOSPC}, {3, EIO, EIO},       {11, EPIPE, EPIPE},
                        {16, 255, 255},      {5, 256, 1},         {2, -4, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.failAtWait << " status " << c.status);
    AdvertRun run({}, c.failAtWait, c.status);
    EXPECT_EQ(run.failedStatus, c.status);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.platform.Waits().size(), c.failAtWait);
  }
}

TEST(ExitCodes, AFailedStatusIsItsOwnExitCodeWhereItFitsAndOneOtherwise) {
  EXPECT_EQ(ExitCodeForStatus(1), 1);
  EXPECT_EQ(ExitCodeForStatus(28), 28);
  EXPECT_EQ(ExitCodeForStatus(255), 255);
  EXPECT_EQ(ExitCodeForStatus(256), 1);  // would read as 0
  EXPECT_EQ(ExitCodeForStatus(0), 1);
  EXPECT_EQ(ExitCodeForStatus(-1), 1);
}

}  // namespace
}  // namespace dv
