// Documents stored after the program (an extended image), of 200 KB and 2 MiB: the reader on
// them as on a small one (first page, End, Find at the end, a link past line 65535, Back and
// Forward, export, plain text), the line table, and the trailer's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/extended_image.h"
#include "reader/plain_text.h"
#include "tests/behaviour/print_support.h"
#include "tests/support/reader_harness.h"
#include "tests/support/scratch_folder.h"
#include "viewer/line_table.h"

namespace dv::test {
namespace {

constexpr std::uint32_t kLinkTarget = 70000;  // past every 16-bit line number

// Body line n as the page shows it. Most lines are one letter, so that 200 KB holds more than
// 65535 lines; every thousandth line and the first ones carry their number.
std::string ShownLine(std::uint32_t n, std::uint32_t last) {
  if (n == 1) return "Go 1 there";
  if (n == last) return "the last zebra";
  if (n <= 40 || n % 1000 == 0) return "line " + std::to_string(n);
  return std::string(1, static_cast<char>('a' + n % 26));
}

struct LargeText {
  std::string doc;    // the document bytes, CR line ends, a header line
  std::string plain;  // the body as docview writes it as plain text
  std::string file;   // the whole body as an export file has it (CR LF, no markers)
  std::uint32_t lines = 0;
};

LargeText MakeLargeText(std::size_t bytes) {
  LargeText t;
  t.doc = "fLarge document\r";
  std::uint32_t n = 0;
  // The line count first, so that the last line is known while the lines are written.
  std::size_t size = t.doc.size();
  while (size < bytes) {
    ++n;
    size += ShownLine(n, 0).size() + 1 + (n == 1 ? 6 : 0);
  }
  t.lines = n + 1;
  for (std::uint32_t k = 1; k <= t.lines; ++k) {
    const std::string shown = ShownLine(k, t.lines);
    t.doc += k == 1 ? "Go 1\x0F" + std::to_string(kLinkTarget) + " there" : shown;
    t.doc += '\r';
    t.plain += shown + "\n";
    t.file += shown + "\r\n";
  }
  return t;
}

std::string NumberField(std::uint32_t n, std::size_t width) {
  const std::string digits = std::to_string(n);
  return std::string(width - digits.size(), ' ') + digits;
}

struct LargeCase {
  const char* name;
  std::size_t bytes;
};

class LargeDocument : public ::testing::TestWithParam<LargeCase> {
 protected:
  static const LargeText& Text() {
    static const LargeText small = MakeLargeText(200 * 1024);
    static const LargeText large = MakeLargeText(2 * 1024 * 1024);
    return GetParam().bytes < 1024 * 1024 ? small : large;
  }
  static RunOptions Stored(RunOptions o = {}) {
    o.storedAfterProgram = true;
    return o;
  }
  // Columns of the position indicator's number: as many as the last page's bottom line needs.
  static std::size_t Width() { return std::to_string(Text().lines + 22).size(); }
  static std::string Position(const HeadlessReader& r) {
    return r.RowText(25, static_cast<int>(80 - Width()), 79);
  }
};

TEST_P(LargeDocument, FirstPageTitleAndIndicator) {
  const LargeText& t = Text();
  ASSERT_GT(t.lines, kLinkTarget);
  HeadlessReader r(t.doc, Stored());
  r.Keys("");  // the key loop shows the position indicator before it waits
  EXPECT_EQ(r.View().state.lineCount, t.lines);
  EXPECT_EQ(r.RowTrimmed(1), "Large document");
  for (int row = 2; row <= 24; ++row)
    EXPECT_EQ(r.RowTrimmed(row), ShownLine(static_cast<std::uint32_t>(row - 1), t.lines)) << row;
  EXPECT_EQ(r.RowText(25, 1, 7), " More..");
  EXPECT_EQ(Position(r), NumberField(23, Width()));
  // The key summary gives up a blank for each column the number needs beyond four, and keeps
  // one blank before it.
  const int w = static_cast<int>(Width());
  EXPECT_EQ(r.RowText(25, 71 - w, 79 - w), "Esc:quit ") << r.RowText(25);
  EXPECT_EQ(r.RowText(25).find("F1:Help") != std::string::npos, w >= 6) << r.RowText(25);
  EXPECT_EQ(r.View().globals.positionWidth, Width());
}

TEST_P(LargeDocument, EndAndTheMovesAroundIt) {
  const LargeText& t = Text();
  HeadlessReader r(t.doc, Stored());
  r.Keys(kEnd);
  EXPECT_EQ(r.RowTrimmed(24), "the last zebra");
  EXPECT_EQ(r.RowTrimmed(2), ShownLine(t.lines - 22, t.lines));
  EXPECT_EQ(r.RowText(25, 1, 7), " End   ");
  EXPECT_EQ(Position(r), std::to_string(t.lines));
  r.Keys(kUp);
  EXPECT_EQ(r.RowTrimmed(2), ShownLine(t.lines - 23, t.lines));
  r.Keys(kPgUp);
  EXPECT_EQ(r.View().state.bottomLine, t.lines - 23);
  EXPECT_EQ(r.RowTrimmed(24), ShownLine(t.lines - 23, t.lines));
  r.Keys(kPgDn + kDown + kDown);
  EXPECT_EQ(r.View().state.bottomLine, t.lines);
  r.Keys(kHome);
  EXPECT_EQ(r.RowTrimmed(2), "Go 1 there");
}

TEST_P(LargeDocument, FindAndRepeatReachTheLastLine) {
  const LargeText& t = Text();
  HeadlessReader r(t.doc, Stored());
  r.Keys("fzebra" + kEnter);
  EXPECT_EQ(r.View().state.foundLine, t.lines);
  EXPECT_EQ(r.RowTrimmed(12), "the last zebra");
  EXPECT_EQ(r.RowText(12, 10, 14), "zebra");
  EXPECT_EQ(r.AttrAt(10, 12), 0x1A);
  EXPECT_EQ(r.AttrAt(9, 12), 0x1F);
  r.Keys("r");  // no second zebra: the page stays
  EXPECT_EQ(r.View().state.foundLine, t.lines);
  // A word that a style code would split elsewhere, found from the start: "line 999000" only
  // in the 2 MiB text, "line 90000" in both.
  r.Keys("fline 90000" + kEnter);
  EXPECT_EQ(r.View().state.foundLine, 90000u);
  EXPECT_EQ(r.RowTrimmed(12), "line 90000");
}

TEST_P(LargeDocument, LinkPastLine65535AndBackAndForward) {
  const LargeText& t = Text();
  HeadlessReader r(t.doc, Stored());
  r.Keys("1");
  EXPECT_EQ(r.RowTrimmed(2), "line 70000");
  EXPECT_EQ(r.View().state.bottomLine, kLinkTarget + 22);
  EXPECT_EQ(r.View().globals.searchText, "70000");
  EXPECT_EQ(r.View().globals.menuCount, 1);
  r.Keys(kEnd + std::string("\x08") + "\x08");
  EXPECT_EQ(r.RowTrimmed(2), "Go 1 there");
  r.Keys(Ext(pc_key::kAltRight));
  EXPECT_EQ(r.RowTrimmed(2), "line 70000");
  r.Keys(Ext(pc_key::kAlt1));
  EXPECT_EQ(r.RowTrimmed(2), "line 70000");
}

TEST_P(LargeDocument, ExportOfTheWholeDocumentAndOfTheScreen) {
  const LargeText& t = Text();
  ScratchFolder f;
  HeadlessReader r(t.doc, Stored(PrintOptions(f)));
  r.Keys("pfwn" "whole.txt\r");
  EXPECT_EQ(ReadFile(f.Path("whole.txt")), t.file);
  r.Keys(kEnd + "pfsn" "screen.txt\r");
  std::string screen;
  for (std::uint32_t n = t.lines - 22; n <= t.lines; ++n) screen += ShownLine(n, t.lines) + "\r\n";
  EXPECT_EQ(ReadFile(f.Path("screen.txt")), screen);
}

TEST_P(LargeDocument, PlainTextIsTheSourceLines) {
  const LargeText& t = Text();
  EXPECT_EQ(PlainTextOf(std::span(reinterpret_cast<const std::uint8_t*>(t.doc.data()), t.doc.size()), 0),
            t.plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeDocument,
                         ::testing::Values(LargeCase{"Of200KB", 200 * 1024},
                                           LargeCase{"Of2MiB", 2 * 1024 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line table keeps one mark a span and walks from it: every line's start and every
// position's line agree with a table of every line, across span edges, long lines and the cap,
// whether it counts the line ends itself or takes those the document's check noted.
TEST(LineTable, AgreesWithAFullTableOfEveryLine) {
  struct TableCase {
    const char* name;
    std::string text;
    std::uint32_t bodyStart;
    std::uint32_t maxLines;
  };
  std::string mixed;
  for (int i = 0; i < 3000; ++i) mixed += std::string(static_cast<std::size_t>(i % 7 == 0 ? 5000 : i % 13), 'x') + "\r";
  const std::string longHeader = "f" + std::string(9000, 'T') + "\r";
  std::string spanSized;
  while (spanSized.size() < 2 * LineTable::kMarkSpan) spanSized += std::string(spanSized.size() % 11, 'y') + "\r";
  spanSized.resize(2 * LineTable::kMarkSpan - 1);
  spanSized += "\r";
  const std::vector<TableCase> cases = {
      {"short and long lines across spans", mixed, 1, 0xFFFFFFF0u},
      {"a header line first", "fT\r" + mixed, 4, 0xFFFFFFF0u},
      {"a header line longer than two spans", longHeader + mixed, 9003, 0xFFFFFFF0u},
      {"an unterminated last line", mixed + "tail", 1, 0xFFFFFFF0u},
      {"capped at 1000 lines", mixed + "tail", 1, 1000},
      {"only line ends", std::string(9000, '\r'), 1, 6998},
      {"two whole spans", spanSized, 1, 0xFFFFFFF0u},
      {"line ends past the last 32 bytes", spanSized + "ab\rcd\r\r", 1, 0xFFFFFFF0u},
      {"shorter than 32 bytes", "a\rbc\r\rd\r", 1, 0xFFFFFFF0u},
      {"no body", "fT\r", 4, 6998},
  };
  for (const TableCase& c : cases) {
    const auto* text = reinterpret_cast<const std::uint8_t*>(c.text.data());
    LineEndSpans noted;
    ChecksumOf(std::span(text, c.text.size()), noted);
    for (const bool fromSpans : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromSpans ? ", from the noted line ends" : ""));
      std::uint32_t docEnd = static_cast<std::uint32_t>(c.text.size());
      LineTable table;
      table.Build(text, c.bodyStart, docEnd, c.maxLines, 0xFFF0, fromSpans ? noted : LineEndSpans{});
      // The table the start-up scan of the block's layout builds, one entry a line.
      std::vector<std::uint32_t> full = {0, c.bodyStart};
      std::uint32_t end = static_cast<std::uint32_t>(c.text.size());
      for (std::uint32_t p = c.bodyStart; p <= end; ++p) {
        if (text[p - 1] != 13) continue;
        full.push_back(p + 1);
        if (full.size() - 2 == c.maxLines) {
          end = p;
          break;
        }
      }
      if (end >= c.bodyStart && text[end - 1] != 13) full.push_back(end + 1);
      const std::uint32_t count = static_cast<std::uint32_t>(full.size() - 2);
      ASSERT_EQ(docEnd, end);
      ASSERT_EQ(table.Count(), count);
      for (std::uint32_t n = 1; n <= count + 1; ++n) ASSERT_EQ(table[n], full[n]) << n;
      EXPECT_EQ(table[count + 2], 0xFFF0u);
      for (std::uint32_t p = c.bodyStart; p <= end; p += 37) {
        const auto after = std::upper_bound(full.begin() + 1, full.begin() + count + 1, p);
        const std::uint32_t want = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(after - full.begin() - 1));
        ASSERT_EQ(table.LineOf(p), want) << p;
      }
    }
  }
}

// The checksum the trailer stores is the plain one: the words (little-endian, the last padded
// with zeros) added up, and the running sum added up after each word; the line ends it notes on
// the way are those of each span. Every length up to a few groups, and around the span edges.
TEST(ExtendedImage, ChecksumAndNotedLineEndsAreThoseOfEveryByte) {
  std::vector<std::uint8_t> bytes(3 * kLineEndSpanBytes + 100);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = (seed >> 16) % 5 == 0 ? 13 : static_cast<std::uint8_t>(seed >> 24);
  }
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 130; ++n) lengths.push_back(n);
  for (std::size_t edge : {kLineEndSpanBytes, 2 * kLineEndSpanBytes, 3 * kLineEndSpanBytes})
    for (std::size_t n = edge - 33; n <= edge + 33; ++n) lengths.push_back(n);
  lengths.push_back(bytes.size());
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::span<const std::uint8_t> doc(bytes.data(), length);
    ExtendedChecksum want;
    for (std::size_t i = 0; i < length; i += 8) {
      std::uint64_t word = 0;
      for (std::size_t k = 0; k < 8 && i + k < length; ++k) word |= std::uint64_t{doc[i + k]} << (8 * k);
      want.sum += word;
      want.sumOfSums += want.sum;
    }
    LineEndSpans spans;
    ASSERT_EQ(ChecksumOf(doc), want);
    ASSERT_EQ(ChecksumOf(doc, spans), want);
    ASSERT_EQ(spans.size(), (length + kLineEndSpanBytes - 1) / kLineEndSpanBytes);
    for (std::size_t k = 0; k < spans.size(); ++k) {
      std::uint16_t count = 0, last = 0;
      for (std::size_t i = k * kLineEndSpanBytes; i < std::min(length, (k + 1) * kLineEndSpanBytes); ++i) {
        if (doc[i] != 13) continue;
        ++count;
        last = static_cast<std::uint16_t>(i - k * kLineEndSpanBytes);
      }
      ASSERT_EQ(spans[k].count, count) << k;
      ASSERT_EQ(spans[k].last, last) << k;
    }
  }
}

// A program file of the stand-in program's bytes, then the document and its trailer.
std::vector<std::uint8_t> StoredImage(const std::string& doc) {
  std::vector<std::uint8_t> file(12000, 0x90);
  file.insert(file.end(), doc.begin(), doc.end());
  const auto trailer = MakeTrailer(std::span(file).subspan(12000));
  file.insert(file.end(), trailer.begin(), trailer.end());
  return file;
}

void SetLength(std::vector<std::uint8_t>& file, std::uint64_t length) {
  for (int i = 0; i < 8; ++i)
    file[file.size() - kTrailerSize + 16 + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

TEST(ExtendedImage, DamagedOrCutShortIsRefusedWithTheReason) {
  const std::string doc = MakeLargeText(200 * 1024).doc;
  {
    std::vector<std::uint8_t> file = StoredImage(doc);
    ProgramBytes bytes(file);
    const ExtendedDocument d = LoadExtendedDocument(bytes);
    EXPECT_EQ(d.problem, "");
    EXPECT_EQ(std::string(d.text.begin(), d.text.end()), doc);
    EXPECT_EQ(d.offset, 12000u);
    EXPECT_EQ(d.lineEnds.size(), (doc.size() + kLineEndSpanBytes - 1) / kLineEndSpanBytes);
  }
  struct DamageCase {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
    std::string problem;
  };
  const std::vector<DamageCase> cases = {
      {"cut short", [](std::vector<std::uint8_t>& f) { f.resize(f.size() - 100); },
       "is missing: the program's file does not end with its trailer (cut short?)"},
      {"trailer cut short", [](std::vector<std::uint8_t>& f) { f.resize(f.size() - 1); },
       "is missing: the program's file does not end with its trailer (cut short?)"},
      {"a byte changed", [](std::vector<std::uint8_t>& f) { f[12000 + 150000] ^= 0x20; },
       "is damaged: its checksum does not match its bytes"},
      {"two words swapped",
       [](std::vector<std::uint8_t>& f) {
         for (int i = 0; i < 8; ++i) std::swap(f[12000 + 800 + i], f[12000 + 1600 + i]);
       },
       "is damaged: its checksum does not match its bytes"},
      {"length past the file", [](std::vector<std::uint8_t>& f) { SetLength(f, f.size()); },
       "has a damaged length (" + std::to_string(doc.size() + 12000 + kTrailerSize) +
           " bytes, more than the program's file holds)"},
      {"length 0", [](std::vector<std::uint8_t>& f) { SetLength(f, 0); }, "has a damaged length (0 bytes; at most 16777216)"},
      {"length past the limit", [](std::vector<std::uint8_t>& f) { SetLength(f, (16u << 20) + 1); },
       "has a damaged length (16777217 bytes; at most 16777216)"},
      {"unknown version", [](std::vector<std::uint8_t>& f) { f[f.size() - kTrailerSize + 8] = 2; },
       "has a trailer of an unknown version (2)"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> file = StoredImage(doc);
    c.damage(file);
    ProgramBytes bytes(file);
    const ExtendedDocument d = LoadExtendedDocument(bytes);
    EXPECT_TRUE(d.text.empty());
    EXPECT_TRUE(d.lineEnds.empty());
    EXPECT_EQ(d.problem, c.problem);
  }
  // No line end at the end, with a checksum that matches.
  std::vector<std::uint8_t> unended = StoredImage(doc.substr(0, doc.size() - 1));
  ProgramBytes bytes(unended);
  EXPECT_EQ(LoadExtendedDocument(bytes).problem, "is damaged: its last line has no line end");
}

}  // namespace
}  // namespace dv::test
