// The POSIX outputs behind text channels: the existence test, create and create-new, names that
// are no export files, the printer destination's status, and printer commands that stall.
#include "platform/file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/pc_bios.h"
#include "tests/behaviour/print_support.h"

namespace dv::test {
namespace {

using Clock = std::chrono::steady_clock;

int Open(FileStreams& s, const std::string& name, StreamMode mode,
         std::unique_ptr<ChannelStream>* out = nullptr) {
  std::unique_ptr<ChannelStream> stream;
  const int status = s.Open(name, mode, stream);
  EXPECT_EQ(status == 0, stream != nullptr) << name;
  if (out != nullptr) *out = std::move(stream);
  return status;
}

int WriteText(ChannelStream& s, const std::string& text) {
  return s.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(FileStreams, ProbeAsksWhetherTheNameExists) {
  ScratchFolder f;
  FileStreams s(f.Path(), "");
  WriteFile(f.Path("plain"), "x");
  WriteFile(f.Path("locked"), "x");
  ::chmod(f.Path("locked").c_str(), 0);
  ASSERT_EQ(::symlink("nowhere", f.Path("dangling").c_str()), 0);
  EXPECT_EQ(Open(s, "plain", StreamMode::Probe), 0);
  EXPECT_EQ(Open(s, "locked", StreamMode::Probe), 0);
  EXPECT_EQ(Open(s, "dangling", StreamMode::Probe), 0);
  EXPECT_EQ(Open(s, f.Path("plain"), StreamMode::Probe), 0) << "absolute names stand as they are";
  EXPECT_NE(Open(s, "missing", StreamMode::Probe), 0);
  EXPECT_NE(Open(s, "nodir/plain", StreamMode::Probe), 0);
  EXPECT_NE(Open(s, "", StreamMode::Probe), 0);
}

TEST(FileStreams, CreateEmptiesAndCreateNewLeavesAnExistingName) {
  ScratchFolder f;
  FileStreams s(f.Path(), "");
  WriteFile(f.Path("old"), "keep");
  ASSERT_EQ(::symlink(f.Path("target").c_str(), f.Path("link").c_str()), 0);
  EXPECT_EQ(Open(s, "old", StreamMode::CreateNew), EEXIST);
  EXPECT_EQ(Open(s, "link", StreamMode::CreateNew), EEXIST);
  EXPECT_EQ(ReadFile(f.Path("old")), "keep");
  EXPECT_FALSE(FileExists(f.Path("target")));

  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "old", StreamMode::Create, &out), 0);
  EXPECT_EQ(ReadFile(f.Path("old")), "");
  EXPECT_EQ(WriteText(*out, "new\r\n"), 0);
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(ReadFile(f.Path("old")), "new\r\n");
  ASSERT_EQ(Open(s, "fresh", StreamMode::CreateNew, &out), 0);
  EXPECT_EQ(out->Close(), 0);
  EXPECT_TRUE(FileExists(f.Path("fresh")));
  EXPECT_NE(Open(s, "", StreamMode::Create), 0);
}

TEST(FileStreams, FifoIsRefusedWithOrWithoutAReader) {
  ScratchFolder f;
  FileStreams s(f.Path(), "");
  ASSERT_EQ(::mkfifo(f.Path("pipe").c_str(), 0600), 0);
  EXPECT_EQ(Open(s, "pipe", StreamMode::Create), ENOENT);
  const int reader = ::open(f.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Open(s, "pipe", StreamMode::Create), ENOENT);
  EXPECT_EQ(Open(s, "pipe", StreamMode::CreateNew), EEXIST);
  ::close(reader);
}

TEST(FileStreams, DeviceThatTakesNoBytesFailsTheWrite) {
  FileStreams s("", "");
  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "/dev/full", StreamMode::Create, &out), 0);
  EXPECT_EQ(WriteText(*out, "x"), 0) << "held back";
  EXPECT_EQ(out->Flush(), ENOSPC);
  EXPECT_EQ(out->Close(), 0) << "the failed bytes were dropped";
}

TEST(FileStreams, PrinterDestinations) {
  ScratchFolder f;
  {
    FileStreams none(f.Path(), "");
    EXPECT_EQ(none.PrinterStatus(), kPrinterOfflineStatus);
    EXPECT_EQ(Open(none, "LPT1", StreamMode::Create), ENODEV);
  }
  EXPECT_EQ(FileStreams(f.Path(), "|").PrinterStatus(), kPrinterOfflineStatus);
  EXPECT_EQ(FileStreams(f.Path(), "|lp").PrinterStatus(), kPrinterReadyStatus);
  EXPECT_EQ(FileStreams(f.Path(), "/nodir/lp").PrinterStatus(), kPrinterOfflineStatus);
  // A file destination is appended to, job after job.
  FileStreams file(f.Path(), f.Path("lp.out"));
  EXPECT_EQ(file.PrinterStatus(), kPrinterReadyStatus);
  for (const std::string job : {"one", "two"}) {
    std::unique_ptr<ChannelStream> out;
    ASSERT_EQ(Open(file, "LPT1", StreamMode::Create, &out), 0);
    EXPECT_EQ(WriteText(*out, job), 0);
    EXPECT_EQ(out->Close(), 0);
  }
  EXPECT_EQ(ReadFile(f.Path("lp.out")), "onetwo");
}

// A command that reads nothing is given more than a pipe holds: the write gives up after the
// stall timeout, and closing stops the command instead of waiting for it.
TEST(FileStreams, StalledPrinterCommandFailsWithinTheTimeout) {
  FileStreams s("", "|sleep 30");
  s.SetStallTimeoutMs(200);
  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "LPT1", StreamMode::Create, &out), 0);
  const auto start = Clock::now();
  EXPECT_EQ(WriteText(*out, std::string(1 << 20, 'x')), ETIMEDOUT);
  EXPECT_NE(out->Close(), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// A command that took every byte is waited for as long as it runs, well past the stall timeout.
TEST(FileStreams, PrinterCommandStillRunningAfterItsInputEndsIsWaitedFor) {
  ScratchFolder f;
  FileStreams s("", "|cat > '" + f.Path("spool") + "'; sleep 1");
  s.SetStallTimeoutMs(200);
  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "LPT1", StreamMode::Create, &out), 0);
  EXPECT_EQ(WriteText(*out, "page"), 0);
  const auto start = Clock::now();
  EXPECT_TRUE(out->Busy(300)) << "still running after its input ended";
  EXPECT_EQ(ReadFile(f.Path("spool")), "page");
  EXPECT_EQ(out->Close(), 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
}

// Bytes held back and never flushed reach the command when its input ends.
TEST(FileStreams, BytesHeldBackReachTheCommandWhenItsInputEnds) {
  ScratchFolder f;
  FileStreams s("", "|cat > '" + f.Path("spool") + "'");
  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "LPT1", StreamMode::Create, &out), 0);
  EXPECT_EQ(WriteText(*out, "one"), 0);
  EXPECT_EQ(WriteText(*out, "two"), 0);
  while (out->Busy(50)) {
  }
  EXPECT_EQ(out->Close(), 0);
  EXPECT_EQ(ReadFile(f.Path("spool")), "onetwo");
}

// A cancelled job gives up a command whose pipe is full without waiting: the bytes held back
// are dropped, its input ends, and it is left running to finish on its own, not stopped.
TEST(FileStreams, CancelledPrinterCommandIsLeftToFinishWithoutAWait) {
  ScratchFolder f;
  FileStreams s("", "|sleep 2; : > '" + f.Path("finished") + "'");
  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "LPT1", StreamMode::Create, &out), 0);
  // A pipe's 64 KiB go out; the last 2 KiB are held back and find the pipe full.
  for (int block = 0; block < 16; ++block) ASSERT_EQ(WriteText(*out, std::string(4096, 'x')), 0);
  EXPECT_EQ(WriteText(*out, std::string(2048, 'x')), 0);
  const auto start = Clock::now();
  out->Cancel();
  EXPECT_TRUE(out->Busy(0));
  out.reset();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "the stall timeout was waited";
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!FileExists(f.Path("finished")) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(FileExists(f.Path("finished"))) << "the command was stopped";
}

TEST(FileStreams, PrinterCommandThatEndsEarlyFailsTheNextWrite) {
  FileStreams s("", "|exit 0");
  std::unique_ptr<ChannelStream> out;
  ASSERT_EQ(Open(s, "LPT1", StreamMode::Create, &out), 0);
  // Once the command has ended, a write that finds the pipe full stops at once.
  const auto start = Clock::now();
  EXPECT_EQ(WriteText(*out, std::string(1 << 20, 'x')), EPIPE);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  EXPECT_NE(out->Close(), 0);
}

}  // namespace
}  // namespace dv::test
