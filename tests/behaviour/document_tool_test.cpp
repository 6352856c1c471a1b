// The document tool: conversion of a document file, the checks with their FILE:LINE messages,
// the options, stamping a reader, and the shipped manual.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "docview_version.h"
#include "image/document_source.h"
#include "image/extended_image.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "image/markup_notation.h"
#include "image/mkdocview_cli.h"
#include "tests/support/scratch_folder.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct ConvertCase {
  const char* name;
  std::string file;
  std::string doc;
};

TEST(DocumentSource, TextConversions) {
  // Each kind of line end becomes a single CR, and a missing last one is added. The encoding is
  // decided once for the file: a stray FF turns the valid pair C3 BC back into two code page 437
  // bytes. In the title the heart and sun glyphs may stand, giving bytes 03 and 0F.
  const std::vector<ConvertCase> cases = {
      {"LF", "a\nb\n", "a\rb\r"},
      {"CR LF", "a\r\nb\r\n", "a\rb\r"},
      {"CR alone", "a\rb\r", "a\rb\r"},
      {"final line end added", "a\nb", "a\rb\r"},
      {"empty lines kept", "\n\n", "\r\r"},
      {"UTF-8 to code page 437", "Gr\u00FC\u00DFe \u2591\u263A\u2302\n", "Gr\x81\xE1" "e \xB0\x01\x7F\r"},
      {"byte order mark dropped", "\xEF\xBB\xBFhi\n", "hi\r"},
      {"not UTF-8: code page 437 bytes", "\x81" "ber \xE1\n", "\x81" "ber \xE1\r"},
      {"one bad sequence makes all of it code page 437", "\u00FC\xFF\n", "\xC3\xBC\xFF\r"},
      {"control bytes pass through", "\tx\x06" "b\x05\x0F" "12\x03\x04\x10\x11\x01\n",
       "\tx\x06" "b\x05\x0F" "12\x03\x04\x10\x11\x01\r"},
      {"escapes", "\\x06bold\\x05 \\\\ 1\\x0f12\\x0A\n", "\x06" "bold\x05 \\ 1\x0F" "12\x0A\r"},
      {"escaped line end", "a\\x0Db\n", "a\rb\r"},
      {"escapes in code page 437 text", "\\x10\x82\n", "\x10\x82\r"},
      {"markup glyphs allowed in the title", "f\u2665T\u263C\n\u263A\n", "f\x03T\x0F\r\x01\r"},
  };
  for (const ConvertCase& c : cases) {
    const ConvertedDocument d = ConvertDocument(c.file, SourceMode::Text);
    EXPECT_TRUE(d.errors.empty()) << c.name << ": " << (d.errors.empty() ? "" : d.errors[0].message);
    EXPECT_EQ(Bytes(d.bytes), c.doc) << c.name;
  }
  // No line end is added to an empty file, so the tool can still report the document as empty.
  EXPECT_EQ(ConvertDocument("", SourceMode::Text).bytes.size(), 0u);
}

TEST(DocumentSource, RawKeepsEveryByte) {
  const std::string file = "a\nb\r\n\\x06\xFF" "c";
  const ConvertedDocument d = ConvertDocument(file, SourceMode::Raw);
  EXPECT_TRUE(d.errors.empty());
  EXPECT_EQ(Bytes(d.bytes), file);
  // Raw lines are the document's lines: CR ends them, LF does not.
  EXPECT_EQ(SourceLineOf(d, 3), 1u);
  EXPECT_EQ(SourceLineOf(d, 6), 2u);
}

TEST(DocumentSource, SourceLinesFollowTheFile) {
  const ConvertedDocument d = ConvertDocument("ab\r\ncd\n\nx\\x0Dy", SourceMode::Text);
  ASSERT_EQ(Bytes(d.bytes), "ab\rcd\r\rx\ry\r");
  const std::vector<std::uint32_t> want = {1, 1, 1, 2, 2, 2, 3, 4, 4, 4, 4};
  EXPECT_EQ(d.sourceLine, want);
  EXPECT_EQ(SourceLineOf(d, 0), 1u);
}

struct SourceErrorCase {
  const char* name;
  std::string file;
  std::uint32_t line, column;
  std::string message;  // start of the message
};

TEST(DocumentSource, ErrorsNameLineAndColumn) {
  // A glyph whose code page 437 byte is markup is refused in the body, since it would act as that
  // markup. The musical note is byte 0D, a line end, and so is refused in the title too. Broken
  // escapes share one message, placed at the backslash even when the file ends right after it.
  const std::vector<SourceErrorCase> cases = {
      {"no code page 437 form", "ok\nab\u20AC\n", 2, 3, "U+20AC '\u20AC' has no code page 437 form"},
      {"outside the BMP", "\xF0\x9F\x98\x80\n", 1, 1, "U+1F600"},
      {"a heart in the body is a style code", "x\u2665\n", 1, 2, "U+2665 '\u2665' is the glyph of the markup byte \\x03"},
      {"a note is a line end, also in the title", "f\u266A\n", 1, 2, "U+266A"},
      {"the tab glyph", "\n\n  \u25CB\n", 3, 3, "U+25CB"},
      {"unknown escape", "ab\\q\n", 1, 3, "a backslash starts an escape"},
      {"short hex escape", "\\x4", 1, 1, "a backslash starts an escape"},
      {"bad hex digit", "\n\\xG1\n", 2, 1, "a backslash starts an escape"},
      {"lone backslash at the end", "a\\", 1, 2, "a backslash starts an escape"},
  };
  for (const SourceErrorCase& c : cases) {
    const ConvertedDocument d = ConvertDocument(c.file, SourceMode::Text);
    ASSERT_EQ(d.errors.size(), 1u) << c.name;
    EXPECT_EQ(d.errors[0].line, c.line) << c.name;
    EXPECT_EQ(d.errors[0].column, c.column) << c.name;
    EXPECT_EQ(d.errors[0].message.substr(0, c.message.size()), c.message) << c.name;
  }
}

// Runs mkdocview in a fresh folder holding the files named; the output streams are kept.
class Mkdocview : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
  }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }

  // A stand-in reader program: an ELF header whose one loaded segment is the whole file, and
  // the image block of "x\r" at offset 1000.
  std::string FakeReader() const {
    // The block starts at 1000 and 500 further bytes follow it, so tests can tell whether stamping
    // touched anything on either side. Stamping the source x with default settings gives this same
    // program again.
    const std::vector<std::uint8_t> x = {'x', 13};
    const ImageBlock block = MakeImageBlock(x, {});
    std::string program = std::string(1000, '\0') + std::string(block.begin(), block.end()) +
                          std::string(500, 'E');
    // Last, because the segment size is the finished length; the header fields, up to byte 104,
    // overwrite leading zeros only.
    SetElfHeader(program, program.size());
    return program;
  }

  // A 64-bit ELF header with one program header, a loaded segment of segmentSize bytes.
  static void SetElfHeader(std::string& program, std::uint64_t segmentSize) {
    const auto put = [&](std::size_t at, std::uint64_t value, int size) {
      for (int i = 0; i < size; ++i) program[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // The magic number, then 2 for 64-bit and 1 for little-endian. The literal is split because E
    // would count as a hex digit of \x7F.
    program.replace(0, 6, "\x7F" "ELF\x02\x01");
    put(32, 64, 8);  // program headers at 64
    put(54, 56, 2);  // one of 56 bytes
    put(56, 1, 2);
    put(64, 1, 4);   // a loaded segment
    // Offset 32 of a program header is the segment's size in the file. Its file offset stays 0, so
    // the segment runs from the start of the file up to segmentSize.
    put(64 + 32, segmentSize, 8);
  }

  int Run(std::vector<std::string> args) {
    // Fresh streams for each run, so out_ and err_ hold only the last run's output and a test must
    // read them before it runs the tool again.
    std::ostringstream out, err;
    // dir_ is the folder in which the tool looks for docview when no --reader is given. The code
    // is 0 for success, 1 for a fault in the input or the files and 2 for a usage error.
    const int code = RunMkdocview(args, dir_, out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }

  // The document bytes of the image block in a stamped program.
  std::string StampedDocument(const std::string& name) const {
    const std::string program = Read(name);
    const std::size_t at = 1000;
    // Bytes 1 and 2 of the block hold the length, low byte first, and it is one more than the
    // document: fT, CR, ab, CR are 6 bytes stored as 7. The casts keep bytes above 7F from turning
    // negative. Only a document kept inside the block can be read this way.
    const std::size_t length = static_cast<std::uint8_t>(program[at + 1]) +
                               256 * static_cast<std::uint8_t>(program[at + 2]);
    return program.substr(at + kOffsetDocText, length - 1);
  }

  ScratchFolder folder_;
  // Initialised from folder_, so it must stay declared after it.
  const std::string dir_ = folder_.Path();
  std::string out_;
  std::string err_;
};

TEST_F(Mkdocview, StampsTheDocumentIntoACopyOfTheReaderBesideIt) {
  Write("docview", FakeReader());
  Write("doc.txt", "fMy title\nHello \\x06world\\x05\n");
  ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 0) << err_;
  EXPECT_EQ(err_, "");
  const std::string reader = FakeReader();
  const std::string out = Read("out");
  // Stamping swaps the block in place: the size and all bytes before and after it are the
  // reader's.
  ASSERT_EQ(out.size(), reader.size());
  EXPECT_EQ(out.substr(0, 1000), reader.substr(0, 1000));
  EXPECT_EQ(out.substr(1000 + kImageSize), reader.substr(1000 + kImageSize));
  EXPECT_EQ(StampedDocument("out"), "fMy title\rHello \x06world\x05\r");
  EXPECT_EQ(out.substr(1000 + kOffsetMarkerLength, 6), "\x05ZZZZZ");
  // The document has 24 bytes: 10 for the title line, 6 for Hello and its blank, 7 for the bold
  // word with its codes, and a CR. Index 26 is thus in the filler.
  EXPECT_EQ(out[1000 + kOffsetDocText + 26], ' ');  // blanks after the document
  // The bar attribute is stored first, then the other two, so the default 1F,1E,70 appears as 70
  // 1F 1E.
  EXPECT_EQ(out.substr(1000 + kOffsetBarAttr, 3), "\x70\x1F\x1E");
  struct stat st {};
  ASSERT_EQ(::stat(Path("out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(Mkdocview, MarginColoursRawAndReaderOptions) {
  Write("elsewhere", FakeReader());
  Write("doc.bin", "a\nb\rc");
  ASSERT_EQ(Run({"--raw", "--margin", "7", "--colours", "2a,2B,3c", "--reader", Path("elsewhere"),
                 Path("doc.bin"), "-o", Path("out")}),
            0)
      << err_;
  // Raw mode leaves the LF and the unended last line alone, which is allowed while the document
  // fits the block.
  EXPECT_EQ(StampedDocument("out"), "a\nb\rc");
  const std::string out = Read("out");
  EXPECT_EQ(out[1000 + kOffsetLeftMargin], 7);
  EXPECT_EQ(out.substr(1000 + kOffsetBarAttr, 3), "\x3C\x2A\x2B");
  ASSERT_EQ(Run({"--margin=3", Path("doc.bin"), "--reader=" + Path("elsewhere"), "-o", Path("o2")}), 0)
      << err_;
  // Option values may also follow an equals sign, and options may stand after the document. The
  // margin is the block's first byte, hence index 1000.
  EXPECT_EQ(Read("o2")[1000], 3);
}

TEST_F(Mkdocview, ReportsEachErrorAsFileLineAndWritesNothing) {
  Write("docview", FakeReader());
  struct ErrorCase {
    const char* name;
    std::string file;
    std::vector<std::string> options;
    std::string messages;  // the expected standard error, "F" standing for the file name
  };
  std::string tooLong;
  for (int i = 0; i < 1677722; ++i) tooLong += "123456789\r";  // 16777220 bytes
  std::string unended;
  for (int i = 0; i < 1000; ++i) unended += "123456789\r";
  unended += "end";  // 10003 bytes: stored after the program, which needs a last line end
  // The widths are one over the limit: ten tabs of 8 plus x make 81, 76 letters plus a margin of 5
  // make 81. The title's flag is not counted, but the blank after it is, so 1 + 79 make 80 where
  // 79 fit. Faults of the conversion, which have a column, and of the width check, which have
  // none, appear sorted by line.
  const std::vector<ErrorCase> cases = {
      {"empty", "", {}, "F: the document is empty\n"},
      {"too long", tooLong, {"--raw"}, "F:1677722: the document has 16777220 bytes; at most 16777216 fit\n"},
      {"too long for the block and without a last line end", unended, {"--raw"},
       "F:1001: the document's last line has no line end; a document of more than 9999 bytes or "
       "6998 lines must end with one\n"},
      {"header without line end", "fTitle", {"--raw"}, "F:1: the header line has no line end\n"},
      {"wide line", "ok\n\n" + std::string(81, 'w') + "\n", {}, "F:3: line is 81 columns wide; at most 80 fit\n"},
      {"tabs count 8", std::string(10, '\t') + "x\n", {}, "F:1: line is 81 columns wide; at most 80 fit\n"},
      {"margin counts", std::string(76, 'w') + "\n", {"--margin", "5"},
       "F:1: line is 81 columns wide with the left margin of 5; at most 80 fit\n"},
      {"wide title", "f " + std::string(79, 't') + "\nbody\n", {}, "F:1: the title is 80 columns wide; at most 79 fit\n"},
      {"title tabs count 8", "p" + std::string(10, '\t') + "\n", {}, "F:1: the title is 80 columns wide; at most 79 fit\n"},
      {"conversion error", "ok\nab\u20AC\n", {}, "F:2:3: U+20AC '\u20AC' has no code page 437 form\n"},
      {"two faults, in the order of the file", std::string(81, 'a') + "\nb\\q\n", {},
       "F:1: line is 81 columns wide; at most 80 fit\nF:2:2: " + std::string(BadEscapeMessage()) + "\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("doc.txt", c.file);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {Path("doc.txt"), "-o", Path("out")});
    EXPECT_EQ(Run(args), 1);
    std::string want = c.messages;
    // Only the F is replaced, the colon stays. The search restarts at the front each time, so the
    // loop relies on the path itself holding no F followed by a colon.
    for (std::size_t p; (p = want.find("F:")) != std::string::npos;) want.replace(p, 1, Path("doc.txt"));
    EXPECT_EQ(err_, want);
    EXPECT_FALSE(fs::exists(Path("out")));
    args.insert(args.begin(), "--check");
    EXPECT_EQ(Run(args), 1);
  }
}

TEST_F(Mkdocview, WithinEveryLimitIsAccepted) {
  Write("docview", FakeReader());
  std::string full;
  for (int i = 0; i < 999; ++i) full += "123456789\n";
  // 999 lines of 10 bytes plus 8 letters and the added line end come to 9999, the most the block
  // takes.
  full += "12345678";  // 9999 bytes with the line end that is added
  // Ten tabs fill all 80 columns, so the marker's digit must count as nothing along with the
  // codes. A capital F is no flag, so that first line is body text and may use 80 columns, where a
  // title has 79.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {full, {}},
      {"fT\n" + std::string(6998, '\n'), {}},
      {std::string(80, 'w') + "\n", {}},
      {std::string(75, 'w') + "\n", {"--margin", "5"}},
      {std::string(10, '\t') + "\x06\x0F" "1\x05\n", {}},  // style codes and markers count 0
      {"f " + std::string(78, 't') + "\n", {}},
      {"fTitle\n", {}},                    // only a header line
      {"a\rb", {"--raw"}},                 // an unterminated last line
      {"Ftitle? no: " + std::string(68, 'x') + "\n", {}},  // no header: body width rules
  };
  for (const auto& [file, options] : cases) {
    Write("doc.txt", file);
    std::vector<std::string> args = options;
    args.insert(args.end(), {Path("doc.txt"), "-o", Path("out")});
    EXPECT_EQ(Run(args), 0) << err_;
    EXPECT_EQ(err_, "");
  }
}

TEST_F(Mkdocview, WarnsAboutLinksThatGoNowhereAndStillWrites) {
  Write("docview", FakeReader());
  std::string doc = "fT\n1\\x0F\nx \\x0F0\n2\\x0F4\n3\\x0F1\n";  // menu entries 1 .. 4
  for (int i = 0; i < 5; ++i) doc += "\\x0F1\n";                  // menu entries 5 .. 9
  doc += "\\x0F99\n";                                              // the tenth marker: a link
  doc += "\\x0F" + std::string(30, '9') + "\n";
  Write("doc.txt", doc);
  ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 0);
  const std::string f = Path("doc.txt");
  // The 30-digit number brings two warnings, one for its length and one for where it leads. Only
  // the first nine markers are called menu entries.
  EXPECT_EQ(err_, f + ":2: warning: menu entry 1 (Alt-1) has no line number after its marker\n" +
                      f + ":3: warning: menu entry 2 (Alt-2) points to line 0, which is not a body line\n" +
                      f + ":11: warning: link points to line 99, beyond the last body line (11)\n" +
                      f + ":12: warning: link has a line number of 30 digits; the reader reads only the first 28\n" +
                      f + ":12: warning: link points to a line, beyond the last body line (11)\n");
  EXPECT_TRUE(fs::exists(Path("out")));
  EXPECT_EQ(Run({"--check", Path("doc.txt")}), 0);
  // From line 100 on a marker is a link, not a menu entry.
  Write("doc.txt", std::string(99, '\n') + "\\x0F500\n");
  EXPECT_EQ(Run({"--check", Path("doc.txt")}), 0);
  EXPECT_EQ(err_, Path("doc.txt") + ":100: warning: link points to line 500, beyond the last body line (100)\n");
}

TEST_F(Mkdocview, UsageErrorsAndHelp) {
  Write("doc.txt", "x\n");
  // Each list breaks one rule: a missing or second document, no output, an unknown option, a
  // margin outside the range, or attributes that are not three two-digit hexadecimal numbers.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {Path("doc.txt")},                               // no output
      {Path("doc.txt"), Path("doc.txt"), "-o", "x"},  // two documents
      {"--frobnicate", Path("doc.txt"), "-o", "x"},
      {"--margin", "81", Path("doc.txt"), "-o", "x"},
      {"--margin", "-1", Path("doc.txt"), "-o", "x"},
      {"--colours", "1F,1E", Path("doc.txt"), "-o", "x"},
      {"--colours", "1F,1E,7G", Path("doc.txt"), "-o", "x"},
      {"--colours", "1F,1E,170", Path("doc.txt"), "-o", "x"},
      {Path("doc.txt"), "-o"},
  };
  for (const std::vector<std::string>& args : bad) {
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(err_.find("Try mkdocview --help."), std::string::npos);
  }
  // A bad attribute list is answered with the form it must take.
  EXPECT_EQ(Run({"--colours", "1F,1E", Path("doc.txt"), "-o", "x"}), 2);
  EXPECT_NE(err_.find("--colours takes three hexadecimal attributes, e.g. 1F,1E,70"),
            std::string::npos)
      << err_;
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out_.find("\\xHH"), std::string::npos);
  EXPECT_NE(out_.find("FILE:LINE"), std::string::npos);
  EXPECT_NE(out_.find("--raw"), std::string::npos);
  // The notation, with an example of a link and its anchor.
  for (const char* form : {"\\#[name]", "\\1[name]", "\\>[name]", "\\b \\B", "\\2[find]", "\\#[find]",
                           "--extract", "--view", "--links", "--transliterate"})
    EXPECT_NE(out_.find(form), std::string::npos) << form;
}

TEST_F(Mkdocview, ReaderWithoutOrWithTwoMarkersIsRefused) {
  Write("doc.txt", "x\n");
  const std::string block = FakeReader().substr(1000, kImageSize);
  // The marker must occur exactly once, since it shows the tool where the block is; two would
  // leave the place open. A block with its end missing is refused as well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"no marker", std::string(20000, 'a')},
      {"two markers", FakeReader() + block},
      {"cut short", std::string(100, 'a') + block.substr(0, 5000)},
  };
  for (const auto& [name, reader] : cases) {
    Write("docview", reader);
    EXPECT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 1) << name;
    EXPECT_NE(err_.find("mkdocview: " + Path("docview") + " holds"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("out"))) << name;
  }
  fs::remove(Path("docview"));
  EXPECT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 1);
  EXPECT_NE(err_.find("cannot read the reader"), std::string::npos) << err_;
  EXPECT_EQ(Run({Path("missing.txt"), "-o", Path("out")}), 1);
  EXPECT_NE(err_.find("cannot read " + Path("missing.txt")), std::string::npos) << err_;
}

TEST_F(Mkdocview, EmitsTheImageAsSource) {
  Write("doc.txt", "fT\nab\n");
  ASSERT_EQ(Run({"--emit-source", "--colours", "01,02,03", Path("doc.txt"), "-o", Path("image.cpp")}), 0)
      << err_;
  const std::string source = Read("image.cpp");
  EXPECT_NE(source.find("const std::uint8_t kBuiltInImageBlock[10012] = {"), std::string::npos);
  // leftMargin, docLength 7, the marker's length and "ZZZZZ", then the document.
  EXPECT_NE(source.find("0x00, 0x07, 0x00, 0x05, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x66, 0x54, 0x0D, 0x61"),
            std::string::npos);
  // The attributes close the block, the bar's first, so 01,02,03 come out as 03, 01, 02.
  EXPECT_NE(source.find("0x03, 0x01, 0x02,\n};"), std::string::npos);
}

TEST_F(Mkdocview, SummaryNamesTheHeaderLineAndCountsWhatTheDocumentHolds) {
  Write("docview", FakeReader());
  struct SummaryCase {
    const char* name;
    std::string file;
    std::string summary;
  };
  // Bytes are those of the converted document. In the second case the lines take 13, 6 and 6
  // bytes, 25 in all, since \1[s] becomes 06 1 05 0F 3. In the third, the capital U with dots
  // counts once, as its single code page 437 byte. The flag is named by itself and left out of the
  // title.
  const std::vector<SummaryCase> cases = {
      {"a header line", "p Packing\nsocks\n",
       "the first line is a header line: \"p\" (printing to the printer only), title \" Packing\"; "
       "1 body line, 0 links, 0 menu entries; 16 of 9999 bytes used"},
      {"no header", "Package list\n\\1[s]\n\\#[s]socks\n",
       "no header line; 3 body lines, 1 link, 1 menu entry; 25 of 9999 bytes used"},
      {"a header that allows no printing", "#\u00DCber\n\n",
       "the first line is a header line: \"#\" (no printing), title \"\u00DCber\"; 1 body line, "
       "0 links, 0 menu entries; 7 of 9999 bytes used"},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("doc.txt", c.file);
    ASSERT_EQ(Run({"--check", Path("doc.txt")}), 0) << err_;
    EXPECT_EQ(out_, Path("doc.txt") + ": " + c.summary + "\n");
    EXPECT_EQ(err_, "");
    ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 0) << err_;
    EXPECT_EQ(out_, Path("doc.txt") + ": " + c.summary + "\n");
  }
  // A failed check prints no summary.
  Write("doc.txt", std::string(81, 'w') + "\n");
  EXPECT_EQ(Run({"--check", Path("doc.txt")}), 1);
  EXPECT_EQ(out_, "");
}

TEST_F(Mkdocview, LinkReportListsEveryLinkWithItsTargetLine) {
  Write("doc.txt",
        "fManual\n"
        "\\1[keys]  Keys\n"
        "\\>[end]\n"
        "\\#[keys]\\t\\bThe keys\\B of the reader, with many more words than the report shows\n"
        "see 3\\x0F99\n"
        "\\#[end]The end.\n");
  ASSERT_EQ(Run({"--links", Path("doc.txt")}), 0) << err_;
  const std::string f = Path("doc.txt");
  // The first number is the line of the file, the next the body line, one less because of the
  // header. The label is the digit printed before the marker, while the menu entry is counted in
  // order, so they can differ: the second link has no label but is entry 2. Tabs and style codes
  // are left out of the quoted heading, and long text is cut with dots.
  EXPECT_EQ(out_, f + ":2: line 1, label 1, menu entry 1 -> line 3: The keys of the reader, with many more words ...\n" +
                      f + ":3: line 2, no label, menu entry 2 -> line 5: The end.\n" +
                      f + ":5: line 4, label 3, menu entry 3 -> nowhere\n" +
                      f + ": the first line is a header line: \"f\" (printing to the printer or a file), "
                          "title \"Manual\"; 5 body lines, 3 links, 3 menu entries; 111 of 9999 bytes used\n");
  EXPECT_NE(err_.find(":5: warning: menu entry 3 (Alt-3) points to line 99"), std::string::npos) << err_;
}

TEST_F(Mkdocview, NotationErrorsAreReportedWithTheirColumnAndStopTheWrite) {
  Write("docview", FakeReader());
  Write("doc.txt", "fT\nsee \\2[missing]\n");
  EXPECT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 1);
  const std::string unknown = Path("doc.txt") + ":2:5: no line is named 'missing'; name one with \\#[missing]\n";
  EXPECT_EQ(err_.substr(0, unknown.size()), unknown);
  EXPECT_FALSE(fs::exists(Path("out")));
  Write("doc.txt", "a \u201Cquote\u201D\n");
  EXPECT_EQ(Run({"--check", Path("doc.txt")}), 1);
  EXPECT_NE(err_.find(":1:3: U+201C"), std::string::npos) << err_;
  // Without the option a curly quotation mark is an error; with it, the same file passes and the
  // replacement is only a warning, with exit code 0.
  EXPECT_EQ(Run({"--check", "--transliterate", Path("doc.txt")}), 0) << err_;
  EXPECT_EQ(err_, Path("doc.txt") + ":1:3: warning: --transliterate wrote 2 quotation marks as ASCII; the first is here\n");
}

TEST_F(Mkdocview, FolderIsNamedAsOneAndAHugeFileIsRefusedUnread) {
  Write("docview", FakeReader());
  Write("doc.txt", "x\n");
  fs::create_directory(Path("folder"));
  EXPECT_EQ(Run({"--check", Path("folder")}), 1);
  EXPECT_EQ(err_, "mkdocview: cannot read " + Path("folder") + ": Is a directory\n");
  EXPECT_EQ(Run({Path("doc.txt"), "--reader", Path("folder"), "-o", Path("out")}), 1);
  EXPECT_EQ(err_, "mkdocview: cannot read the reader " + Path("folder") + ": Is a directory\n");
  // A sparse file: its size says it cannot be a document, so nothing of it is read.
  { std::ofstream(Path("huge.txt")); }
  // The reading limit of 33554432 is 32 MiB, twice the longest document; a larger file is turned
  // away by its size alone.
  fs::resize_file(Path("huge.txt"), 100'000'000);
  EXPECT_EQ(Run({"--check", Path("huge.txt")}), 1);
  EXPECT_EQ(err_, "mkdocview: " + Path("huge.txt") +
                      " has 100000000 bytes, far more than a document image holds (16777216); a "
                      "file of more than 33554432 bytes is not read\n");
  fs::resize_file(Path("huge.txt"), 32 << 20);  // at the limit it is read and checked
  // Exactly 32 MiB passes the size test and is refused later, by the document's own limit, which
  // shows that the first limit is inclusive.
  EXPECT_EQ(Run({"--check", "--raw", Path("huge.txt")}), 1);
  EXPECT_NE(err_.find("the document has"), std::string::npos) << err_;
}

TEST_F(Mkdocview, LinkPlantedBesideTheOutputIsNeverFollowed) {
  Write("docview", FakeReader());
  Write("doc.txt", "x\n");
  Write("victim", "precious");
  // A mode unlike the 0755 of a stamped program, so a change of mode through the link would show
  // as well.
  fs::permissions(Path("victim"), fs::perms(0600));
  // Names a temporary file beside out might take. Were one opened as it stands, the new program
  // would go through the link into victim.
  for (const std::string& planted : {Path("out.mkdocview-tmp"), Path(".out.mkdocview-tmp")})
    fs::create_symlink(Path("victim"), planted);
  ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 0) << err_;
  EXPECT_EQ(Read("victim"), "precious");
  EXPECT_EQ(fs::status(Path("victim")).permissions(), fs::perms(0600));
  EXPECT_EQ(Read("out").size(), FakeReader().size());
  // Nothing but the planted links, the inputs and the output is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  // docview, doc.txt, victim, the two links and out; a seventh entry would be a temporary file
  // left behind.
  EXPECT_EQ(files, 6);
}

TEST_F(Mkdocview, ProgramCutShortOrNoProgramAtAllIsRefused) {
  Write("doc.txt", "x\n");
  const std::string reader = FakeReader();
  std::string longerSegment = reader;
  SetElfHeader(longerSegment, reader.size() + 4096);
  std::string blockOutsideSegment = reader;
  // The segment ends at 900, before the block at 1000, so running the program would not load the
  // block from it.
  SetElfHeader(blockOutsideSegment, 900);
  std::string badLength = reader;
  // The high byte of the length: with the low byte 3 it makes 4003 hex, 16387, more than the 9999
  // bytes a block can hold.
  badLength[1000 + kOffsetDocLength + 1] = 0x40;
  // In the first case the block is whole and only 10 bytes after it remain, so just the segment
  // size gives the cut away. In the third the marker is found but the ELF header has been replaced
  // by letters.
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"cut short after the block", reader.substr(0, 1000 + kImageSize + 10) , "is cut short"},
      {"segment beyond the file", longerSegment, "is cut short"},
      {"marker in a file that is no program", std::string(1000, 'a') + reader.substr(1000), "is not a program"},
      {"block outside the loaded segment", blockOutsideSegment, "holds the image marker outside the program's loaded data"},
      {"damaged document length", badLength, "holds a damaged document image"},
  };
  for (const auto& [name, program, problem] : cases) {
    SCOPED_TRACE(name);
    Write("docview", program);
    EXPECT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 1);
    EXPECT_NE(err_.find("mkdocview: " + Path("docview") + " " + problem), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Path("out")));
    EXPECT_EQ(Run({"--extract", Path("docview")}), 1);
    EXPECT_NE(err_.find(problem), std::string::npos) << err_;
  }
}

TEST_F(Mkdocview, ExtractedDocumentStampsBackIntoTheSameProgram) {
  Write("docview", FakeReader());
  Write("doc.txt", "fMine\n\\1[b] to b, \\u\u00E9t\u00E9\\U\n\\#[b]\\tB line \\\\ \\x7F\n");
  ASSERT_EQ(Run({"--margin", "4", "--colours", "07,0F,70", Path("doc.txt"), "-o", Path("first")}), 0) << err_;
  ASSERT_EQ(Run({"--extract", Path("first"), "-o", Path("source.txt")}), 0) << err_;
  const std::string hint = "mkdocview: stamp it again with: mkdocview ";
  ASSERT_EQ(err_.substr(0, hint.size()), hint);
  // The image holds the margin and colours but a text source does not, so the hint repeats them as
  // options.
  EXPECT_EQ(err_, hint + "--margin 4 --colours 07,0F,70 " + Path("source.txt") + " -o OUTPUT\n");
  // The image keeps line numbers, not names, so b is gone and b-line is made from the heading's
  // text. The rest returns in the same escapes.
  EXPECT_EQ(Read("source.txt"), "fMine\n\\1[b-line] to b, \\u\u00E9t\u00E9\\U\n\\#[b-line]\\tB line \\\\ \\x7F\n");
  ASSERT_EQ(Run({"--margin", "4", "--colours", "07,0F,70", Path("source.txt"), "-o", Path("second")}), 0) << err_;
  // Different anchor names give the same line number, so the two programs are identical.
  EXPECT_EQ(Read("second"), Read("first"));
  // Without -o the source goes to standard output.
  ASSERT_EQ(Run({"--extract", Path("first")}), 0);
  EXPECT_EQ(out_, Read("source.txt"));
  EXPECT_EQ(Run({"--extract"}), 2);
  EXPECT_NE(err_.find("no reader named"), std::string::npos);
}

TEST_F(Mkdocview, FirstLineThatLooksLikeTextIsAWarningAndNoHeaderKeepsItText) {
  Write("doc.txt", "pasta recipes\nboil the water\n");
  ASSERT_EQ(Run({"--check", Path("doc.txt")}), 0) << err_;
  EXPECT_EQ(err_, Path("doc.txt") + ":1:1: warning: the first line is taken as a header line: its "
                  "\"p\" is the header flag and the title is \"asta recipes\"; if the line is text, "
                  "give --no-header or begin the file with a blank line; if it is a header line, "
                  "put a blank after the flag\n");
  EXPECT_NE(out_.find("title \"asta recipes\"; 1 body line"), std::string::npos) << out_;
  ASSERT_EQ(Run({"--check", "--no-header", Path("doc.txt")}), 0) << err_;
  EXPECT_EQ(err_, "");
  // 14 and 15 bytes for the lines and one for the bold-off code put before the p.
  EXPECT_EQ(out_, Path("doc.txt") + ": no header line; 2 body lines, 0 links, 0 menu entries; 30 of "
                                    "9999 bytes used\n");
}

TEST_F(Mkdocview, Latin1FileIsReadAsToldAndTheWarningNamesTheRemedy) {
  Write("docview", FakeReader());
  Write("doc.txt", "Caf\xE9 cr\xE8me\n");
  ASSERT_EQ(Run({"--check", Path("doc.txt")}), 0);
  EXPECT_NE(err_.find(":1:4: warning: the file is not valid UTF-8 (byte E9 here), so all of it is "
                      "read as code page 437; if it is Latin-1, give --encoding latin1 (or convert "
                      "it: iconv -f latin1 -t utf-8)"),
            std::string::npos)
      << err_;
  ASSERT_EQ(Run({"--encoding", "latin1", Path("doc.txt"), "-o", Path("out")}), 0) << err_;
  EXPECT_EQ(err_, "");
  // E9 and E8 in Latin-1 are 82 and 8A in code page 437.
  EXPECT_EQ(StampedDocument("out"), "Caf\x82 cr\x8Ame\r");
  // cp437 reads the bytes the same way as the guess did, but because it was asked for there is no
  // warning.
  ASSERT_EQ(Run({"--encoding=cp437", "--check", Path("doc.txt")}), 0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(Run({"--encoding", "ebcdic", Path("doc.txt"), "-o", Path("out")}), 2);
  EXPECT_NE(err_.find("--encoding takes utf-8, latin1 or cp437"), std::string::npos) << err_;
}

TEST_F(Mkdocview, MessagesComeInFileOrderWithNearNamesAndNoRepeats) {
  Write("doc.txt",
        "fT\n"                                         // 1: the header line
        "\\1[intro] \\2[hlep] \\3[Help] \\4[zzz]\n"  // 2: three unknown names
        + std::string(81, 'w') + "\n"                 // 3: too wide
        "\\#[help]Help \\5[help]7 \\6[bad name]\n"   // 4: a digit after a link, a bad name
        "\\#[intro]Intro\n");
  ASSERT_EQ(Run({"--check", Path("doc.txt")}), 1);
  const std::string f = Path("doc.txt");
  EXPECT_EQ(err_, f + ":2:11: no line is named 'hlep'; did you mean 'help'? Or name one with \\#[hlep]\n" +
                      f + ":2:20: no line is named 'Help'; did you mean 'help'? Or name one with \\#[Help]\n" +
                      f + ":2:29: no line is named 'zzz'; name one with \\#[zzz]\n" +
                      f + ":3: line is 81 columns wide; at most 80 fit\n" +
                      f + ":4:14: a digit right after the link to 'help' would be read as part of its line number\n" +
                      f + ":4:24: a name is 1 to 32 letters, digits, '-', '_' or '.' in brackets, as in \\6[name]\n");
}

TEST_F(Mkdocview, AfterAHundredMessagesTheRestAreCounted) {
  std::string faults;
  for (int i = 0; i < 5000; ++i) faults += "\\q\\q\n";
  Write("doc.txt", faults);
  ASSERT_EQ(Run({"--check", Path("doc.txt")}), 1);
  EXPECT_EQ(static_cast<std::size_t>(std::count(err_.begin(), err_.end(), '\n')), 101u);
  // 10000 notation errors; the 15000 bytes left ("qq" of each line) fit a document stored after
  // the program.
  const std::string last = Path("doc.txt") + ": ... and 9900 more\n";
  // Keeps the start position of the next substr from wrapping below zero.
  ASSERT_GE(err_.size(), last.size());
  EXPECT_EQ(err_.substr(err_.size() - last.size()), last);
  EXPECT_NE(err_.find(Path("doc.txt") + ":50:3: a backslash"), std::string::npos);
  EXPECT_EQ(err_.find(Path("doc.txt") + ":51:1: a backslash"), std::string::npos);
  EXPECT_EQ(err_.find("the document has"), std::string::npos);
  // The conversion keeps the first of them and counts the rest, so a file of faults costs no
  // memory for messages nobody sees.
  const ConvertedDocument converted = ConvertDocument(faults, SourceMode::Text);
  EXPECT_EQ(converted.errors.size(), kListedConversionErrors);
  EXPECT_EQ(converted.unlistedErrors, 10000 - kListedConversionErrors);
  // Exactly a hundred are all listed.
  Write("doc.txt", faults.substr(0, 5 * 50));
  // Each line is 5 bytes, so 250 bytes are 50 lines with two faults each.
  ASSERT_EQ(Run({"--check", Path("doc.txt")}), 1);
  EXPECT_EQ(static_cast<std::size_t>(std::count(err_.begin(), err_.end(), '\n')), 100u);
  EXPECT_EQ(err_.find("more"), std::string::npos);
}

// An output is written only over a regular file that is no input of the run and, without
// --force, only over a docview (or, for --emit-source, an image source mkdocview wrote).
TEST_F(Mkdocview, OutputThatIsNoRegularFileOrAnInputIsRefused) {
  Write("docview", FakeReader());
  Write("doc.txt", "x\n");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = Path("socket");
  // sun_path is a short fixed array; strictly less leaves one zero of the cleared address to end
  // the path.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding a local socket is what makes a file of type socket at that path.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // This and the hard link are two more names for doc.txt. Comparing paths as text would miss
  // both, so the files themselves must be compared.
  fs::create_symlink(Path("doc.txt"), Path("doc-link"));
  ASSERT_EQ(::link(Path("doc.txt").c_str(), Path("doc-hard").c_str()), 0);
  fs::create_directory(Path("folder"));
  struct Refused {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // after "mkdocview: OUTPUT: "
  };
  // --force stands in some cases to show that it lifts only the rule about existing files, not the
  // same-file rule.
  const std::vector<Refused> cases = {
      {"a device", {Path("doc.txt"), "-o", "/dev/null"}, "not a regular file"},
      {"a FIFO", {Path("doc.txt"), "-o", Path("fifo")}, "not a regular file"},
      {"a socket", {Path("doc.txt"), "-o", Path("socket")}, "not a regular file"},
      {"a folder", {Path("doc.txt"), "-o", Path("folder")}, "not a regular file"},
      {"the document", {Path("doc.txt"), "-o", Path("doc.txt")}, "is the same file as " + Path("doc.txt")},
      {"a link to the document", {Path("doc.txt"), "-o", Path("doc-link")}, "is the same file as " + Path("doc.txt")},
      {"a hard link to the document", {"--force", Path("doc.txt"), "-o", Path("doc-hard")},
       "is the same file as " + Path("doc.txt")},
      {"the reader", {"--force", Path("doc.txt"), "-o", Path("docview")}, "is the same file as " + Path("docview")},
      {"--emit-source over the document", {"--emit-source", Path("doc.txt"), "-o", Path("doc-link")},
       "is the same file as " + Path("doc.txt")},
      {"--extract over its reader", {"--extract", Path("docview"), "-o", Path("docview"), "--force"},
       "is the same file as " + Path("docview")},
      {"--extract to a device", {"--extract", Path("docview"), "-o", "/dev/null"}, "not a regular file"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.args), 1);
    const std::string output = c.args[std::find(c.args.begin(), c.args.end(), "-o") - c.args.begin() + 1];
    // Messages that start with i are the same-file ones, which go on with a fixed ending; only the
    // first line of the error output is compared.
    EXPECT_EQ(err_.substr(0, err_.find('\n')), "mkdocview: " + output + ": " + c.message + (c.message[0] == 'i' ? ", which this run reads; name another output" : ""));
  }
  EXPECT_EQ(Read("doc.txt"), "x\n");
  EXPECT_EQ(Read("docview"), FakeReader());
  // A refused output must be left as it was, in content and in kind; writing by replacing the path
  // would turn the FIFO or socket into a plain file.
  EXPECT_EQ(fs::status(Path("fifo")).type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status(Path("socket")).type(), fs::file_type::socket);
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  ::close(sock);
}

TEST_F(Mkdocview, ExistingOutputThatIsNotADocviewIsReplacedOnlyWithForce) {
  Write("docview", FakeReader());
  Write("doc.txt", "x\n");
  Write("notes.txt", "precious notes\n");
  EXPECT_EQ(Run({Path("doc.txt"), "-o", Path("notes.txt")}), 1);
  EXPECT_EQ(err_, "mkdocview: " + Path("notes.txt") + ": exists and is not a docview; --force replaces it\n");
  EXPECT_EQ(Read("notes.txt"), "precious notes\n");
  ASSERT_EQ(Run({"--force", Path("doc.txt"), "-o", Path("notes.txt")}), 0) << err_;
  // FakeReader already holds the document x with default settings, so stamping x into it gives the
  // same bytes again.
  EXPECT_EQ(Read("notes.txt"), FakeReader());
  // A docview is replaced as a matter of course: stamping again is the usual way.
  Write("doc.txt", "y\n");
  ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("notes.txt")}), 0) << err_;
  EXPECT_EQ(StampedDocument("notes.txt"), "y\r");
  // --extract never replaces a text without --force: it may be the author's edited source.
  EXPECT_EQ(Run({"--extract", Path("notes.txt"), "-o", Path("doc.txt")}), 1);
  EXPECT_EQ(err_, "mkdocview: " + Path("doc.txt") + ": exists; --force replaces it\n");
  EXPECT_EQ(Read("doc.txt"), "y\n");
  ASSERT_EQ(Run({"--extract", "--force", Path("notes.txt"), "-o", Path("doc.txt")}), 0) << err_;
  EXPECT_EQ(Read("doc.txt"), "y\n");
  // --emit-source replaces the image source it wrote before (the build does so), nothing else.
  ASSERT_EQ(Run({"--emit-source", Path("doc.txt"), "-o", Path("image.cpp")}), 0) << err_;
  ASSERT_EQ(Run({"--emit-source", Path("doc.txt"), "-o", Path("image.cpp")}), 0) << err_;
  // notes.txt is a docview by now, but what may be replaced depends on what is being written:
  // without --force, an image source replaces only an image source.
  EXPECT_EQ(Run({"--emit-source", Path("doc.txt"), "-o", Path("notes.txt")}), 1);
  EXPECT_NE(err_.find("exists and is not an image source made by mkdocview; --force replaces it"),
            std::string::npos)
      << err_;
}

TEST_F(Mkdocview, VersionNamesTheProgram) {
  EXPECT_EQ(Run({"--version", "ignored.txt"}), 0);
  EXPECT_EQ(out_, std::string("mkdocview ") + DOCVIEW_VERSION + "\n");
  EXPECT_EQ(err_, "");
}

// The shipped manual passes every check, and each of its links leads to a section heading: the
// menu's n-th entry to section n.
TEST(ShippedDocument, HasNoFaultsAndEveryLinkLeadsToAHeading) {
  const std::string path = std::string(DOCVIEW_SOURCE_DIR) + "/image/sample_document.txt";
  std::ostringstream out, err;
  // An empty folder name is enough because --check needs no reader.
  ASSERT_EQ(RunMkdocview({"--check", path}, "", out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("9 menu entries"), std::string::npos) << out.str();

  std::ifstream in(path, std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  const ConvertedDocument converted = ConvertDocument(file.str(), SourceMode::Text);
  const std::string doc = Bytes(converted.bytes);
  ASSERT_TRUE(doc[0] == 'f');
  // Every link of the manual names its target; none is written as a number.
  EXPECT_EQ(static_cast<std::size_t>(std::count(doc.begin(), doc.end(), '\x0F')), converted.links.size());
  std::vector<std::string> lines;  // lines[n] is body line n
  // The split starts at 0, not behind the header, so the header line is lines[0] and body lines
  // keep their own numbers.
  std::size_t start = 0;
  for (std::size_t p; (p = doc.find('\r', start)) != std::string::npos; start = p + 1)
    lines.push_back(doc.substr(start, p - start));
  EXPECT_GT(lines.size(), 101u);
  int menu = 0;
  int links = 0;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    for (std::size_t p = 0; (p = lines[n].find('\x0F', p)) != std::string::npos; ++p) {
      const std::size_t target = std::stoul(lines[n].substr(p + 1));
      ASSERT_LT(target, lines.size());
      EXPECT_EQ(lines[target].substr(0, 2), "\t\x06") << "link in line " << n;
      ++links;
      if (n <= 99 && menu < 9) {
        ++menu;
        // The text after the tab and the bold code must start with the entry's number, such as 3.
        // for the third.
        EXPECT_EQ(lines[target].substr(2, 3), std::to_string(menu) + ". ") << "menu entry " << menu;
      }
    }
  }
  EXPECT_EQ(menu, 9);
  EXPECT_GT(links, 9);
}

// A text of `lines` numbered lines, with a link from line 1 to the last.
std::string NumberedLines(int lines) {
  std::string text = "fLong\n\\1[end] to the end\n";
  for (int n = 2; n < lines; ++n) text += "line " + std::to_string(n) + "\n";
  return text + "\\#[end]the end\n";
}

TEST_F(Mkdocview, ALargerDocumentIsStoredAfterTheProgramAndExtractedByteForByte) {
  Write("docview", FakeReader());
  struct StoredCase {
    const char* name;
    std::string text;
    std::string used;  // the summary's end
  };
  // A document moves out of the block when either limit is passed: the second has only 7003 bytes
  // but 7000 body lines.
  const std::vector<StoredCase> cases = {
      {"more than 9999 bytes", NumberedLines(1500), "13910 of 16777216 bytes used (stored after the program)"},
      {"more than 6998 lines", "fT\n" + std::string(7000, '\n'), "7003 of 16777216 bytes used (stored after the program)"},
      {"2 MiB", NumberedLines(180000), "2048912 of 16777216 bytes used (stored after the program)"},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("doc.txt", c.text);
    ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 0) << err_;
    EXPECT_EQ(out_.substr(out_.size() - c.used.size() - 1), c.used + "\n");
    const std::string reader = FakeReader();
    const std::string out = Read("out");
    // The program's bytes are the reader's but for the block, which says where the document is.
    EXPECT_EQ(out.substr(0, 1000), reader.substr(0, 1000));
    EXPECT_EQ(out.substr(1000 + kImageSize, reader.size() - 1000 - kImageSize),
              reader.substr(1000 + kImageSize));
    const DocumentImageView block{reinterpret_cast<const std::uint8_t*>(out.data()) + 1000};
    EXPECT_TRUE(block.SaysExtended());
    const ConvertedDocument doc = ConvertDocument(c.text, SourceMode::Text);
    EXPECT_EQ(out.substr(reader.size(), doc.bytes.size()), Bytes(doc.bytes));
    // The stored layout is the reader, the document, then a trailer of fixed size.
    EXPECT_EQ(out.size(), reader.size() + doc.bytes.size() + kTrailerSize);
    // The source written back stamps the same program again.
    fs::remove(Path("back.txt"));
    // back.txt had to go first, since --extract does not replace an existing file without --force;
    // out and again are docviews and may be replaced.
    ASSERT_EQ(Run({"--extract", Path("out"), "-o", Path("back.txt")}), 0) << err_;
    ASSERT_EQ(Run({Path("back.txt"), "-o", Path("again")}), 0) << err_;
    EXPECT_EQ(Read("again"), out);
    // Only the document without a backslash comes back word for word; in the others the anchor
    // gets a name made from its heading.
    if (c.text.find('\\') == std::string::npos) {
      EXPECT_EQ(Read("back.txt"), c.text);
    }
    // Restamped with a document that fits the block, the reader is exactly as before.
    Write("small.txt", "fMy title\nHello \\x06world\\x05\n");
    // Here the reader itself carries a stored document. Both it and its trailer have to be
    // dropped, or the result would differ from one stamped from the plain reader.
    ASSERT_EQ(Run({Path("small.txt"), "--reader", Path("out"), "-o", Path("small-from-large")}), 0) << err_;
    ASSERT_EQ(Run({Path("small.txt"), "-o", Path("small")}), 0) << err_;
    EXPECT_EQ(Read("small-from-large"), Read("small"));
  }
  // The build's image source holds only the block.
  Write("doc.txt", NumberedLines(1500));
  EXPECT_EQ(Run({"--emit-source", Path("doc.txt"), "-o", Path("image.cpp")}), 1);
  EXPECT_NE(err_.find("cannot be built into docview"), std::string::npos) << err_;
}

TEST_F(Mkdocview, OnlyARegularFileOfAReadersSizeIsReadAsADocview) {
  Write("docview", FakeReader());
  Write("doc.txt", "x\n");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // /dev/zero has no end and opening a FIFO can wait for a writer, so the kind of file must be
  // checked before any reading.
  for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/null"), Path("fifo")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Run({"--extract", path}), 1);  // at once: nothing is read, no writer awaited
    EXPECT_EQ(err_, "mkdocview: " + path + " is not a docview (not a regular file)\n");
    EXPECT_EQ(Run({Path("doc.txt"), "--reader", path, "-o", Path("out")}), 1);
    EXPECT_EQ(err_, "mkdocview: " + path + " is not a docview (not a regular file)\n");
  }
  { std::ofstream(Path("huge")); }
  fs::resize_file(Path("huge"), std::uint64_t{81} << 20);
  EXPECT_EQ(Run({"--extract", Path("huge")}), 1);
  EXPECT_EQ(err_, "mkdocview: " + Path("huge") + " is not a docview (84934656 bytes; a docview has at most 83886120)\n");
  EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(Mkdocview, AReaderWithADamagedStoredDocumentIsRefused) {
  Write("docview", FakeReader());
  Write("doc.txt", NumberedLines(1500));
  ASSERT_EQ(Run({Path("doc.txt"), "-o", Path("out")}), 0) << err_;
  const std::string out = Read("out");
  const std::string reader = FakeReader();
  std::string changed = out;
  // One bit flipped inside the 13910 bytes of the document; the length and the trailer stay right,
  // so only the checksum can tell.
  changed[reader.size() + 5000] ^= 1;
  // The first case cuts into the trailer and the last removes everything stored, leaving a block
  // that still points behind the program.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {out.substr(0, out.size() - 10), "holds a damaged extended image: its block says the document is "
                                        "stored after the program, but the file does not end with it"},
      {changed, "holds a damaged extended image: the document after the program is damaged: its "
                "checksum does not match its bytes"},
      {out.substr(0, reader.size()), "holds a damaged extended image: its block says the document is "
                                      "stored after the program, but the file does not end with it"},
  };
  for (const auto& [bytes, problem] : cases) {
    Write("damaged", bytes);
    EXPECT_EQ(Run({"--extract", Path("damaged")}), 1);
    EXPECT_EQ(err_, "mkdocview: " + Path("damaged") + " " + problem + "\n");
    EXPECT_EQ(Run({Path("doc.txt"), "--reader", Path("damaged"), "-o", Path("again")}), 1);
    EXPECT_FALSE(fs::exists(Path("again")));
  }
}

}  // namespace
}  // namespace dv::test
