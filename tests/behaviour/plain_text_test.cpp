// docview's output when it is not a terminal: the body as UTF-8 text by the page view's rules,
// damaged images, and write failures.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/plain_text.h"
#include "platform/text_output.h"
#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

// Builds document images in memory, turns them into plain text with PlainTextOf and compares the
// whole result with the expected UTF-8. One Plain overload makes the image from text, the other
// takes an image already made, so a test can first spoil its length with SetDocLength or rewrite
// its text field. The last test passes the same text on to WriteAllOrReport and checks the return
// code and the message on stderr for two failing streams, then the bytes that reach a real file.
std::string Plain(std::string_view text, ImageOptions options = {}) {
  const std::vector<std::uint8_t> image = MakeImage(text, options);
  return PlainTextOf(DocumentImageView{image.data()});
}

std::string Plain(const std::vector<std::uint8_t>& image) {
  return PlainTextOf(DocumentImageView{image.data()});
}

// Stores the length low byte first, so 10001 (0x2711) becomes 0x11, 0x27. The text field stays as
// it is, which lets length and text disagree.
void SetDocLength(std::vector<std::uint8_t>& image, std::uint16_t length) {
  image[kOffsetDocLength] = static_cast<std::uint8_t>(length & 0xFF);
  image[kOffsetDocLength + 1] = static_cast<std::uint8_t>(length >> 8);
}

struct PlainCase {
  const char* name;
  std::string doc;
  std::string text;
};

TEST(PlainText, FollowsThePageViewsRules) {
  // Literals are split after some hex escapes because a following "b" or digit would be read as
  // part of the escape. The glyph case gives its length, 7, since its zero byte would otherwise
  // end the string. In the last case 76 letters leave room for 4 of the tab's 8 blanks, and the z
  // is lost.
  const std::vector<PlainCase> cases = {
      {"header line left out", "fTitle\rone\rtwo\r", "one\ntwo\n"},
      {"capital F is no header", "Fone\r", "Fone\n"},
      {"header of the flag alone", "#\rbody\r", "body\n"},
      {"tab is 8 blanks anywhere", "a\tb\r\tc\r", "a        b\n        c\n"},
      {"style codes left out", "\x03u\x04\x06" "b\x05\x10i\x11.\r", "ubi.\n"},
      {"marker with digits left out", "see 1\x0F" "120 and 2\x06\x0F" "7x\r", "see 1 and 2x\n"},
      {"marker without digits", "a\x0F" "b\r", "ab\n"},
      {"glyphs as UTF-8", std::string("\x01\x0A\xB0\x7F\xE1\x00\r", 7), "\u263A\u25D9\u2591\u2302\u00DF \n"},
      {"empty lines", "\r\r", "\n\n"},
      {"last line without a line end", "a\rbc", "a\nbc\n"},
      {"only a header", "pTitle\r", ""},
      {"cut at column 80", std::string(85, 'x') + "\r", std::string(80, 'x') + "\n"},
      {"tab cut at column 80", std::string(76, 'x') + "\tz\r", std::string(80, 'x').replace(76, 4, "    ") + "\n"},
  };
  for (const PlainCase& c : cases) EXPECT_EQ(Plain(c.doc), c.text) << c.name;
}

TEST(PlainText, LeftMarginBeforeLinesWithText) {
  ImageOptions options;
  options.leftMargin = 3;
  // The empty line gets no margin; the tabbed one starts with 3 + 8 = 11 blanks.
  EXPECT_EQ(Plain("a\r\r\tb\r", options), "   a\n\n           b\n");
  // The margin counts towards the 80 columns, so only 77 letters remain.
  EXPECT_EQ(Plain(std::string(80, 'x') + "\r", options), "   " + std::string(77, 'x') + "\n");
}

// A damaged image is read as start-up reads it: docLength clamped to the block, a header
// without a line end takes the whole document, at most 6998 lines.
TEST(PlainText, DamagedImagesStayInsideTheBlock) {
  {
    std::vector<std::uint8_t> image = MakeImage("abc\r");
    // The stored length is one more than the number of text bytes, so 1 means no text; 0 must give
    // the same result and not wrap round.
    for (std::uint16_t length : {0, 1}) {
      SetDocLength(image, length);
      EXPECT_EQ(Plain(image), "") << length;
    }
  }
  {
    std::string doc;
    for (int i = 0; i < 1250; ++i) doc += "1234567\r";  // 10000 bytes, 1250 lines
    std::vector<std::uint8_t> image = MakeImage(doc);
    for (std::size_t i = 0; i < kDocTextSize; ++i) image[kOffsetDocText + i] = static_cast<std::uint8_t>(doc[i]);
    for (std::uint16_t length : {10000, 10001, 0xFFFF}) {
      SetDocLength(image, length);
      const std::string text = Plain(image);
      // 9999 bytes: 1249 whole lines and "1234567" without its line end.
      EXPECT_EQ(text.size(), 1250u * 8) << length;
      // The cut line still gets a line end: 1249 * 8 + 7 + 1 = 10000 characters.
      EXPECT_EQ(text.substr(text.size() - 8), "1234567\n") << length;
    }
  }
  EXPECT_EQ(Plain("fA header line without its line end"), "");
  EXPECT_EQ(Plain(std::string(9999, '\r')), std::string(6998, '\n'));
  // The digits run to the very end of the document, so skipping them must stop there.
  EXPECT_EQ(Plain("1\x0F" + std::string(9997, '9')), "1\n");
  EXPECT_EQ(Plain(std::string(9999, '\t')), std::string(80, ' ') + "\n");
}

// What docview does when its output is not a terminal.
int WritePlain(const std::vector<std::uint8_t>& image, std::FILE* out) {
  return WriteAllOrReport(out, PlainTextOf(DocumentImageView{image.data()}),
                          "docview: cannot write the document");
}

TEST(PlainText, WriteFailureIsReportedWithCodeOne) {
  const std::vector<std::uint8_t> image = MakeImage(Document().Lines(500).Text());
  {
    SCOPED_TRACE("/dev/full");
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePlain(image, full), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("docview: cannot write the document: No space left on device"), std::string::npos) << err;
    std::fclose(full);
  }
  {
    SCOPED_TRACE("closed pipe");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // The read end is already closed, so the write meets a broken pipe; its signal must not end
    // the process if the return code is to be seen. The stream now owns the descriptor, and fclose
    // releases it.
    std::FILE* out = ::fdopen(fds[1], "w");
    ASSERT_NE(out, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePlain(image, out), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Broken pipe"), std::string::npos) << err;
    std::fclose(out);
  }
  {
    SCOPED_TRACE("a file");
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(WritePlain(image, out), 0);
    std::rewind(out);
    std::string back(8000, '\0');
    // Shrinks the buffer to the bytes really read, so the comparison sees no zero padding.
    back.resize(std::fread(back.data(), 1, back.size(), out));
    EXPECT_EQ(back, Plain(image));
    std::fclose(out);
  }
}

}  // namespace
}  // namespace dv::test
