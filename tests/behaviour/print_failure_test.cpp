// Jobs whose output fails: a full disk, a printer that takes no data or goes away, a printer
// command that fails or leaves its input unread. Each ends the job with the bell and a message,
// closes the output, and leaves the reader running.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/behaviour/print_support.h"
#include "tests/support/case_names.h"

namespace dv::test {
namespace {

const std::string kPrinterNotReadyFlash = "   PRINTER NOT READY    ";
const std::string kWholeOnPrinter = "ppw\rny";  // for a document with the "f" flag

// The job failed with the bell and the message, the output is closed, and the reader goes on.
void ExpectFailedJob(HeadlessReader& r, const std::string& flash) {
  EXPECT_EQ(r.Platform().Bells(), 1);
  EXPECT_EQ(Flashes(r), std::vector<std::string>{flash});
  EXPECT_FALSE(r.Print().printOutput.stream) << "the output is closed";
  EXPECT_TRUE(r.Print().outputFailed);
  EXPECT_TRUE(StatusBarShown(r));
  r.Keys(kDown);
  EXPECT_EQ(r.View().state.bottomLine, 24);
  EXPECT_FALSE(r.Ended());
}

TEST(PrintFailure, FullDiskEndsAFileJobWithOutOfDiskSpace) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(100).Text(), PrintOptions(f));
  r.Keys("pfwn/dev/full\ry");  // it exists, so it is asked about
  ExpectFailedJob(r, "Out of disk space ");
}

TEST(PrintFailure, PrinterThatFailsToWriteIsNotReady) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(100).Text(), PrintOptions(f, "/dev/full"));
  r.Keys(kWholeOnPrinter);
  ExpectFailedJob(r, kPrinterNotReadyFlash);
}

TEST(PrintFailure, PrinterCommandGetsTheWholeStream) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(60).Text(),
                   PrintOptions(f, "|cat > '" + f.Path("spool") + "'"));
  r.Keys(kWholeOnPrinter);
  EXPECT_EQ(ReadFile(f.Path("spool")), PageLengthCommand(66) + PageHeader(1) +
                                           PrintedLines(1, 54) + "\f" + PageHeader(2) +
                                           PrintedLines(55, 60) + LineEnds(54));
  EXPECT_EQ(r.Platform().Bells(), 0);
  EXPECT_TRUE(Flashes(r).empty());
}

class FailingCommand : public ::testing::TestWithParam<std::string> {};

// A command that fails, or ends without reading what it was given, did not print the job.
TEST_P(FailingCommand, IsAWriteFailure) {
  ScratchFolder f;
  HeadlessReader r(Document().Header('f', "T").Lines(30).Text(), PrintOptions(f, GetParam()));
  r.Keys(kWholeOnPrinter);
  ExpectFailedJob(r, kPrinterNotReadyFlash);
}

INSTANTIATE_TEST_SUITE_P(PrintFailure, FailingCommand,
                         ::testing::Values("|cat > /dev/null; exit 3", "|exit 0",
                                           "|exec 0<&-; sleep 0.2", "|no-such-command-here",
                                           "|kill -9 $$"),
                         [](const auto& info) { return ReadableName(info.param); });

// A FIFO as the printer: its reader end, held by the test.
class FifoPrinter {
 public:
  explicit FifoPrinter(const ScratchFolder& f) : path_(f.Path("lp")) {
    ::mkfifo(path_.c_str(), 0600);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    ::fcntl(fd_, F_SETPIPE_SZ, 4096);
  }
  ~FifoPrinter() { CloseReader(); }
  const std::string& Path() const { return path_; }
  int Fd() const { return fd_; }
  void CloseReader() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST(PrintFailure, StalledPrinterBecomesAFailureInsteadOfAHang) {
  ScratchFolder f;
  FifoPrinter lp(f);
  ASSERT_GE(lp.Fd(), 0);
  HeadlessReader r(Document().Header('f', "T").Lines(600).Text(), PrintOptions(f, lp.Path()));
  r.Platform().Streams().SetStallTimeoutMs(300);
  const auto start = std::chrono::steady_clock::now();
  r.Keys(kWholeOnPrinter);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ExpectFailedJob(r, kPrinterNotReadyFlash);
}

TEST(PrintFailure, PrinterWhoseReaderGoesAwayIsAFailureNotTheEnd) {
  ScratchFolder f;
  FifoPrinter lp(f);
  ASSERT_GE(lp.Fd(), 0);
  // The printer takes a hundred bytes, then goes away; the writes after that meet no reader.
  std::thread reader([&] {
    std::size_t got = 0;
    char buf[100];
    while (got < sizeof buf) {
      pollfd p{lp.Fd(), POLLIN, 0};
      ::poll(&p, 1, 5000);
      const ssize_t n = ::read(lp.Fd(), buf, sizeof buf - got);
      if (n > 0) got += static_cast<std::size_t>(n);
      if (n == 0 || (p.revents & POLLHUP) != 0) break;
    }
    lp.CloseReader();
  });
  HeadlessReader r(Document().Header('f', "T").Lines(600).Text(), PrintOptions(f, lp.Path()));
  r.Keys(kWholeOnPrinter);
  reader.join();
  ExpectFailedJob(r, kPrinterNotReadyFlash);
}

TEST(PrintFailure, FifoPrinterWithoutAReaderIsNotWaitedFor) {
  ScratchFolder f;
  ::mkfifo(f.Path("lp").c_str(), 0600);
  HeadlessReader r(Document().Header('f', "T").Lines(30).Text(), PrintOptions(f, f.Path("lp")));
  r.Keys(kWholeOnPrinter);
  ExpectFailedJob(r, kPrinterNotReadyFlash);
}

}  // namespace
}  // namespace dv::test
