// Printing and export of a damaged image whose document ends inside a link marker: the bytes
// stored after the document's last byte (style codes, digits, text) never reach the output.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/behaviour/print_support.h"

namespace dv::test {
namespace {

// The docText field holds the text; docLength says the document is shorter.
std::vector<std::uint8_t> ImageEndingEarly(const std::string& text, std::uint16_t docLength) {
  std::vector<std::uint8_t> image = MakeImage(text);
  image[kOffsetDocLength] = static_cast<std::uint8_t>(docLength & 0xFF);
  image[kOffsetDocLength + 1] = static_cast<std::uint8_t>(docLength >> 8);
  return image;
}

struct TailCase {
  const char* name;
  std::string text;  // the whole field; the document is its first docLength - 1 bytes
  std::uint16_t docLength;
  std::string keys;
  bool printer;
  std::string expected;  // the body as the target gets it
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class PastTheLastByte : public ::testing::TestWithParam<TailCase> {};

TEST_P(PastTheLastByte, IsNeverSent) {
  const TailCase& c = GetParam();
  ScratchFolder f;
  HeadlessReader r(ImageEndingEarly(c.text, c.docLength), PrintOptions(f));
  ASSERT_EQ(r.View().state.docEnd, c.docLength - 1);
  r.Keys(c.keys);
  ASSERT_FALSE(r.Ended());
  if (c.printer) {
    EXPECT_EQ(ReadFile(f.Path("printer.out")),
              PageLengthCommand(66) + PageHeader(1) + c.expected + LineEnds(60));
  } else {
    EXPECT_EQ(ReadFile(f.Path("out.txt")), c.expected);
  }
}

// "fT\r" is the header; the body "ab" and a marker end the document at position 6.
const std::string kStylesAfter = "fT\rab\x0f\x06\x03\x10" "12cd\r";
const std::string kDigitsAfter = "fT\rab\x0f" "123\x06" "cd\r";
const std::string kMarkersAfter = "fT\rab\x0f\x0f\x06\x0f\x03" "9\r";
const std::string kStyleThenEnd = "fT\rab\x0f\x06\x03\x04" "7\r";

INSTANTIATE_TEST_SUITE_P(
    Print, PastTheLastByte,
    ::testing::Values(
        TailCase{"StyleCodesAfterAFinalMarkerInAFile", kStylesAfter, 7, "pfwyout.txt\r", false,
                 "ab"},
        TailCase{"StyleCodesAfterAFinalMarkerOnThePrinter", kStylesAfter, 7, "ppw\rny", true,
                 "ab"},
        TailCase{"DigitsAfterAFinalMarkerInAFile", kDigitsAfter, 7, "pfwyout.txt\r", false, "ab"},
        TailCase{"MarkersAfterAFinalMarkerOnThePrinter", kMarkersAfter, 7, "ppw\rny", true,
                 "ab"},
        // The marker's own style code is part of the document; the one after it is not.
        TailCase{"OnlyTheStyleCodesInsideTheDocument", kStyleThenEnd, 8, "pfwyout.txt\r", false,
                 "ab\x06"},
        TailCase{"ScreenOnlyOfAFinalMarkerOnThePrinter", kStylesAfter, 7, "ppsy", true, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dv::test
