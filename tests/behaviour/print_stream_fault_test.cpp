// Output faults that real files show only by chance, played by a scripted output: one byte
// value that fails to write, a close that fails (a full disk found at the final flush), and an
// export name that appears between the existence test and the create.
#include <cerrno>

#include <gtest/gtest.h>

#include "printing/print_dialog.h"
#include "tests/behaviour/print_support.h"

namespace dv::test {
namespace {

// A platform whose outputs record their bytes and fail as the test says.
class ScriptedOutputPlatform : public HeadlessPlatform {
 public:
  // A printer command is named, so the printer reports ready; it is never started.
  ScriptedOutputPlatform() : HeadlessPlatform(Config()) {}

  int failByte = -1;       // a write holding this byte value fails and writes nothing
  int closeStatus = 0;     // what closing the output reports
  bool nameAppears = false;  // the export name is missing at the test and there at the create
  std::string written;
  std::vector<StreamMode> opens;

  int OpenStream(const std::string&, StreamMode mode,
                 std::unique_ptr<ChannelStream>& stream) override {
    opens.push_back(mode);
    if (mode == StreamMode::Probe) return ENOENT;  // no export name exists
    if (nameAppears && mode == StreamMode::CreateNew) return EEXIST;
    stream = std::make_unique<Output>(*this);
    return 0;
  }

 private:
  static HeadlessConfig Config() {
    HeadlessConfig c;
    c.printer = "|scripted";
    return c;
  }

  class Output : public ChannelStream {
   public:
    explicit Output(ScriptedOutputPlatform& p) : p_(p) {}
    int Write(const std::uint8_t* data, std::size_t length) override {
      for (std::size_t i = 0; i < length; ++i)
        if (data[i] == p_.failByte) return ENOSPC;
      p_.written.append(reinterpret_cast<const char*>(data), length);
      return 0;
    }
    int Close() override { return p_.closeStatus; }

   private:
    ScriptedOutputPlatform& p_;
  };
};

// The reader started as docview starts it, over the scripted platform.
struct ScriptedReader {
  explicit ScriptedReader(const std::string& doc)
      : ScriptedReader(std::make_unique<ScriptedOutputPlatform>(), doc) {}
  // P's keys are given to the dialog itself (without the P).
  void Print(std::string_view keys) {
    platform.AddKeys(keys);
    try {
      PrintDocument(reader.Printing());
    } catch (const ProgramExit&) {
    }
  }
  std::string Row25(int length) const { return reader.RowText(25, 1, length); }

  ScriptedOutputPlatform& platform;
  HeadlessReader reader;

 private:
  ScriptedReader(std::unique_ptr<ScriptedOutputPlatform> p, const std::string& doc)
      : platform(*p), reader(std::move(p), doc) {}
};

std::vector<std::string> FlashTexts(const ScriptedOutputPlatform& p) {
  std::vector<std::string> texts;
  for (const Frame& f : p.FramesAtWaits()) {
    std::string s;
    for (int c = 1; c <= 80 && f.screen.At(c, 25).attr == 0xF0; ++c)
      s.push_back(static_cast<char>(f.screen.At(c, 25).ch));
    texts.push_back(s);
  }
  return texts;
}

// A style code between a marker and its digits fails; the byte after the digits is written, and
// the failure still ends the job at the end of that step.
TEST(PrintStreamFault, FailureAmongAMarkersStyleCodesEndsTheJob) {
  ScriptedReader r(Document().Header('f', "T").Line("\x0f\x03" "12x").Lines(5).Text());
  r.platform.failByte = 3;
  r.Print("fwy" "out\r");
  EXPECT_EQ(r.platform.written, "x");
  EXPECT_EQ(r.platform.Bells(), 1);
  EXPECT_EQ(FlashTexts(r.platform), std::vector<std::string>{"Out of disk space "});
  EXPECT_TRUE(r.reader.Print().outputFailed);
}

TEST(PrintStreamFault, FailureFoundAtCloseIsOutOfDiskSpace) {
  ScriptedReader r(Document().Header('f', "T").Lines(5).Text());
  r.platform.closeStatus = ENOSPC;
  r.Print("fwn" "out\r");
  EXPECT_EQ(r.platform.written, PrintedLines(1, 5));
  EXPECT_EQ(r.platform.Bells(), 1);
  EXPECT_EQ(FlashTexts(r.platform), std::vector<std::string>{"Out of disk space "});
  EXPECT_FALSE(r.reader.Print().printOutput.stream);
}

TEST(PrintStreamFault, PrinterFailureFoundAtCloseIsNotReady) {
  ScriptedReader r(Document().Header('p', "T").Lines(5).Text());
  r.platform.closeStatus = EIO;
  r.Print("w\rnn");
  EXPECT_EQ(r.platform.written,
            PageLengthCommand(66) + PageHeader(1) + PrintedLines(1, 5) + LineEnds(55));
  EXPECT_EQ(r.platform.Bells(), 1);
  EXPECT_EQ(FlashTexts(r.platform), std::vector<std::string>{"   PRINTER NOT READY    "});
}

// Without an overwrite question the file is created only if it still does not exist.
TEST(PrintStreamFault, NameThatAppearsMeanwhileGetsTheQuestion) {
  ScriptedReader r(Document().Header('f', "T").Lines(2).Text());
  r.platform.nameAppears = true;
  r.Print("fwn" "out\r");
  EXPECT_EQ(r.Row25(40), "File already exists.  Overwrite ? (Y/N) ");
  EXPECT_EQ(r.platform.opens, (std::vector<StreamMode>{StreamMode::Probe, StreamMode::CreateNew}));
  EXPECT_TRUE(r.platform.written.empty());
  r.Print("fwn" "out\r" "y");
  EXPECT_EQ(r.platform.opens.back(), StreamMode::Create);
  EXPECT_EQ(r.platform.written, PrintedLines(1, 2));
}

}  // namespace
}  // namespace dv::test
