// The text-mode notation of the document tool: short escapes, named anchors and links resolved
// to body line numbers, transliteration, the encoding warning, styles left on, long link
// numbers, and extracting a source back from an image block.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/document_source.h"
#include "image/extract.h"
#include "image/image_block.h"
#include "image/image_check.h"

namespace dv::test {
namespace {

// Built from the range, not from a pointer, so zero bytes and markup codes survive and can be
// compared with string literals.
std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

ConvertedDocument Convert(const std::string& file, bool transliterate = false) {
  ConvertOptions options;
  options.transliterate = transliterate;
  return ConvertDocument(file, SourceMode::Text, options);
}

// file is the source an author writes, doc the bytes it must become, with CR for each line end.
struct NotationCase {
  const char* name;
  std::string file;
  std::string doc;
};

TEST(DocumentNotation, ShortEscapesAnchorsAndLinksBecomeMarkupBytes) {
  const std::vector<NotationCase> cases = {
      {"tab and styles", "\\tx\\by\\B\\uz\\U\\iw\\I\\\\\n", "\tx\x06y\x05\x03z\x04\x10w\x11\\\r"},
      {"an anchor makes no bytes", "a\\#[here]b\n", "ab\r"},
      {"a link counts from the line after the header", "fT\n\\1[b]\n\\#[b]x\n",
       "fT\r\x06" "1\x05\x0F" "2\rx\r"},
      {"without a header the first line is line 1", "\\>[a] go\n\\#[a]x\n", "\x0F" "2 go\rx\r"},
      {"a link before its anchor and after it", "\\#[top]t\n\\9[end]\n\\>[top]\n\\#[end]e\n",
       "t\r\x06" "9\x05\x0F" "4\r\x0F" "1\re\r"},
      {"escaped line ends count as lines", "a\\x0Db\\#[b]\n\\>[b]\n", "a\rb\r\x0F" "2\r"},
      {"an anchor on the unended last line names it", "\\>[z]\n\\#[z]", "\x0F" "2\r\r"},
      {"names of letters, digits, - _ .", "\\#[A-b_c.9]x\\>[A-b_c.9]\n", "x\x0F" "1\r"},
      {"a numeric link stays as written", "1\\x0F" "12 and 2\x0F" "3\n", "1\x0F" "12 and 2\x0F" "3\r"},
      // A label in highlighted text is the digit alone, so the author's style runs on past it.
      {"a link inside bold keeps the bold", "\\bsee \\1[t] now\\B\n\\#[t]x\n",
       "\x06see 1\x0F" "2 now\x05\rx\r"},
      {"a link inside italic keeps the italic", "\\isee \\2[t]\\I\n\\#[t]x\n", "\x10see 2\x0F" "2\x11\rx\r"},
      // On screen normal but bold still on in print: the label takes a style that is off.
      {"bold on under an ended underline", "\\b\\u\\Ua \\3[t] b\\B\n\\#[t]x\n",
       "\x06\x03\x04" "a \x03" "3\x04\x0F" "2 b\x05\rx\r"},
      {"bold and underline on under an ended italic", "\\b\\u\\i\\I\\4[t]\\U\\B\n\\#[t]x\n",
       "\x06\x03\x10\x11\x10" "4\x11\x0F" "2\x04\x05\rx\r"},
      {"after the style ends the label is bold again", "\\bb\\B \\5[t]\n\\#[t]x\n",
       "\x06" "b\x05 \x06" "5\x05\x0F" "2\rx\r"},
      {"style codes in the title do not count", "f \u2665\n\\6[t]\n\\#[t]x\n",
       "f \x03\r\x06" "6\x05\x0F" "2\rx\r"},
  };
  for (const NotationCase& c : cases) {
    const ConvertedDocument d = Convert(c.file);
    EXPECT_TRUE(d.errors.empty()) << c.name << ": " << (d.errors.empty() ? "" : d.errors[0].message);
    EXPECT_EQ(Bytes(d.bytes), c.doc) << c.name;
    // sourceLine holds one entry per byte of the document, so the sizes must agree even where an
    // anchor makes no bytes or a label makes several.
    EXPECT_EQ(d.bytes.size(), d.sourceLine.size()) << c.name;
  }
}

// line and column count from 1 and name the backslash that starts the faulty escape, or the link
// before an offending digit.
struct NotationErrorCase {
  const char* name;
  std::string file;
  std::uint32_t line, column;
  std::string message;  // start of the message
};

TEST(DocumentNotation, NotationErrorsNameLineAndColumn) {
  // A digit right after a link would run into its line number: link 1 followed by 5 would read as
  // 15, also when the digit comes from \x35. In the case of three near names, abc and abcd are one
  // change from abc1, ab and xbc two; at most three are named, so xbc and zzzz drop out.
  const std::vector<NotationErrorCase> cases = {
      {"unknown name", "x\nsee \\3[nowhere]\n", 2, 5, "no line is named 'nowhere'; name one with \\#[nowhere]"},
      {"name given twice", "\\#[a]x\n\\#[b]y\n  \\#[a]z\n", 3, 3, "the name 'a' is given twice; first at 1:1"},
      {"anchor in the header line", "fTitle \\#[t]\nbody\n", 1, 8, "the anchor 't' stands in the header line"},
      {"link in the header line", "pTitle \\>[b]\n\\#[b]body\n", 1, 8, "a link cannot stand in the header line"},
      {"digit after a link", "\\#[a]x\\>[a]5\n", 1, 7, "a digit right after the link to 'a'"},
      {"digit escape after a link", "\\#[a]x\\1[a]\\x35\n", 1, 7, "a digit right after the link to 'a'"},
      {"empty name", "\\#[]\n", 1, 1, "a name is 1 to 32 letters"},
      {"no brackets", "\\>name\n", 1, 1, "a name is 1 to 32 letters"},
      {"unclosed name", "\\4[abc\n", 1, 1, "a name is 1 to 32 letters"},
      {"a bad name is told in the form written", "\\7[a b]\n", 1, 1,
       "a name is 1 to 32 letters, digits, '-', '_' or '.' in brackets, as in \\7[name]"},
      {"a bad anchor name likewise", "\\#[a b]\n", 1, 1, "a name is 1 to 32 letters, digits, '-', '_' or '.' in brackets, as in \\#[name]"},
      {"a bad bare link name likewise", "\\>[a b]\n", 1, 1, "a name is 1 to 32 letters, digits, '-', '_' or '.' in brackets, as in \\>[name]"},
      {"a near name is suggested", "\\#[help]x \\1[hlep]\n", 1, 11,
       "no line is named 'hlep'; did you mean 'help'? Or name one with \\#[hlep]"},
      {"three near names at most, nearest first", "\\#[ab]\\#[abc]\\#[abcd]\\#[xbc]\\#[zzzz]\\>[abc1]\n",
       1, 37, "no line is named 'abc1'; did you mean 'abc', 'abcd' or 'ab'?"},
      {"blank in a name", "\\#[a b]\n", 1, 1, "a name is 1 to 32 letters"},
      {"name too long", "\\#[" + std::string(33, 'n') + "]\n", 1, 1, "a name is 1 to 32 letters"},
      {"zero is no label", "\\0[a]\n", 1, 1, "a backslash starts an escape"},
      {"unknown letter", "ok \\q\n", 1, 4, "a backslash starts an escape"},
  };
  for (const NotationErrorCase& c : cases) {
    const ConvertedDocument d = Convert(c.file);
    // One fault must give one error: a malformed name, for instance, is not reported again as an
    // unknown one. The assertion also guards the reads of errors[0].
    ASSERT_EQ(d.errors.size(), 1u) << c.name;
    EXPECT_EQ(d.errors[0].line, c.line) << c.name;
    EXPECT_EQ(d.errors[0].column, c.column) << c.name;
    EXPECT_EQ(d.errors[0].message.substr(0, c.message.size()), c.message) << c.name << ": " << d.errors[0].message;
  }
}

// The body line (0 for none) that a link marker at byte index i leads to, read as the reader does.
std::vector<std::string> BodyLines(const std::string& doc) {
  std::vector<std::string> lines = {""};  // lines[n] is body line n
  std::size_t start = doc.find('\r') + 1;  // past the header line
  for (std::size_t p; (p = doc.find('\r', start)) != std::string::npos; start = p + 1)
    lines.push_back(doc.substr(start, p - start));
  return lines;
}

TEST(DocumentNotation, InsertedLinesMoveNoLinkOffItsHeading) {
  const std::string menu = "fManual\n\\1[one] One\n\\2[two] Two\n";
  const std::string body = "\n\\#[one]Heading one\ntext, see \\>[two]\n\n\\#[two]Heading two\n";
  for (const std::string& inserted : std::vector<std::string>{"", "\n", "new\nlines\nhere\n", std::string(50, '\n')}) {
    const ConvertedDocument d = Convert(menu + inserted + body);
    // Google Test evaluates the streamed part only on failure, so errors[0] is not read from an
    // empty list.
    ASSERT_TRUE(d.errors.empty()) << d.errors[0].message;
    const std::string doc = Bytes(d.bytes);
    const std::vector<std::string> lines = BodyLines(doc);
    int links = 0;
    for (std::size_t p = 0; (p = doc.find('\x0F', p)) != std::string::npos; ++p, ++links) {
      const std::size_t target = std::stoul(doc.substr(p + 1));
      ASSERT_LT(target, lines.size());
      EXPECT_EQ(lines[target].substr(0, 8), "Heading ") << "inserted " << inserted.size();
    }
    // Without this count the test would pass on a document that held no link at all.
    EXPECT_EQ(links, 3);
  }
}

// kind is the plural the warning uses for this group of characters.
struct TransliterationCase {
  std::string character;
  std::string ascii;
  std::string kind;
};

TEST(DocumentNotation, TransliterationWritesTypographicCharactersAsAscii) {
  const std::vector<TransliterationCase> cases = {
      {"\u201C", "\"", "quotation marks"}, {"\u201D", "\"", "quotation marks"},
      {"\u2018", "'", "apostrophes"},      {"\u2019", "'", "apostrophes"},
      {"\u2013", "-", "dashes"},           {"\u2014", "-", "dashes"},
      {"\u2026", "...", "ellipses"},       {"\u00A0", " ", "non-breaking spaces"},
  };
  // Each character stands twice in its line, so one warning must cover both: it gives the count 2
  // and the column of the first, 2, just after the a.
  for (const TransliterationCase& c : cases) {
    const ConvertedDocument on = Convert("a" + c.character + "b" + c.character + "\n", true);
    EXPECT_TRUE(on.errors.empty()) << c.kind;
    EXPECT_EQ(Bytes(on.bytes), "a" + c.ascii + "b" + c.ascii + "\r") << c.kind;
    ASSERT_EQ(on.warnings.size(), 1u) << c.kind;
    EXPECT_EQ(on.warnings[0].column, 2u);
    EXPECT_NE(on.warnings[0].message.find("wrote 2 " + c.kind), std::string::npos) << on.warnings[0].message;
  }
  // Without the option they are errors that name it; the no-break space keeps its own glyph.
  const ConvertedDocument off = Convert("\u201Cq\u2026\n");
  ASSERT_EQ(off.errors.size(), 2u);
  EXPECT_NE(off.errors[0].message.find("--transliterate writes it as \""), std::string::npos);
  // FF is its code page 437 byte; the literal is split because b would otherwise count as a hex
  // digit.
  EXPECT_EQ(Bytes(Convert("a\u00A0b\n").bytes), "a\xFF" "b\r");
  // Each kind is counted once, at its first place.
  const ConvertedDocument mixed = Convert("\u2014\n\u201C\u201D \u2013\n", true);
  ASSERT_EQ(mixed.warnings.size(), 2u);
  EXPECT_EQ(mixed.warnings[0].message, "--transliterate wrote 2 dashes as ASCII; the first is here");
  EXPECT_EQ(mixed.warnings[1].line, 2u);
}

TEST(DocumentNotation, FileThatIsNotUtf8IsReadAsCodePage437WithAWarning) {
  const ConvertedDocument d = Convert("ok \u00FC\ncaf\xE9 au lait\n");
  EXPECT_FALSE(d.readAsUtf8);
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_EQ(d.warnings[0].line, 2u);
  EXPECT_EQ(d.warnings[0].column, 4u);
  EXPECT_EQ(d.warnings[0].message, "the file is not valid UTF-8 (byte E9 here), so all of it is read as "
                                   "code page 437; if it is Latin-1, give --encoding latin1 (or "
                                   "convert it: iconv -f latin1 -t utf-8)");
  EXPECT_TRUE(Convert("Plain \u00FC\n").warnings.empty());
}

TEST(DocumentNotation, EncodingOptionReadsLatin1OrCodePage437AsTold) {
  ConvertOptions latin1;
  latin1.encoding = SourceEncoding::Latin1;
  // Latin-1 letters become their code page 437 bytes: é is 82h there, ü 81h, ½ ABh.
  const ConvertedDocument cafe = ConvertDocument("Caf\xE9 \xFC \xBD\n", SourceMode::Text, latin1);
  EXPECT_TRUE(cafe.warnings.empty());
  EXPECT_TRUE(cafe.errors.empty());
  EXPECT_EQ(Bytes(cafe.bytes), "Caf\x82 \x81 \xAB\r");
  // A Latin-1 character without a code page 437 form is an error at its own column.
  const ConvertedDocument copyright = ConvertDocument("ok\nab \xA9\n", SourceMode::Text, latin1);
  ASSERT_EQ(copyright.errors.size(), 1u);
  EXPECT_EQ(copyright.errors[0].line, 2u);
  EXPECT_EQ(copyright.errors[0].column, 4u);
  EXPECT_EQ(copyright.errors[0].message,
            "U+00A9 '\u00A9' has no code page 437 form; --transliterate writes it as (c)");
  // Code page 437 told: the bytes as they are, no warning, even where they would be UTF-8.
  ConvertOptions cp437;
  cp437.encoding = SourceEncoding::Cp437;
  const ConvertedDocument box = ConvertDocument("\xC3\xBC \xDB\n", SourceMode::Text, cp437);
  // Read by the default rules this file would bring the encoding warning, since DB before a line
  // end is not valid UTF-8.
  EXPECT_TRUE(box.warnings.empty());
  EXPECT_EQ(Bytes(box.bytes), "\xC3\xBC \xDB\r");
}

TEST(DocumentNotation, FirstLineTakenAsAHeaderLineBeforeALowerCaseLetterIsAWarning) {
  const ConvertedDocument pasta = Convert("pasta recipes\nboil water\n");
  // f, p and # at the very start mark a header line. A lower-case letter right behind f or p
  // suggests an ordinary word, hence the warning; a capital, as in fMy notes, does not.
  ASSERT_EQ(pasta.warnings.size(), 1u);
  EXPECT_EQ(pasta.warnings[0].line, 1u);
  EXPECT_EQ(pasta.warnings[0].message,
            "the first line is taken as a header line: its \"p\" is the header flag and the title "
            "is \"asta recipes\"; if the line is text, give --no-header or begin the file with a "
            "blank line; if it is a header line, put a blank after the flag");
  // A flag before anything but a letter is a header line as meant; no flag, no header line.
  for (const char* quiet : {"f My title\nx\n", "#\tTitle\nx\n", "p\nx\n", "Pasta\nx\n", "f2026\n"})
    EXPECT_TRUE(Convert(quiet).warnings.empty()) << quiet;
  EXPECT_TRUE(Convert("fMy notes\n").warnings.empty());
  EXPECT_EQ(Convert("fish\n").warnings.size(), 1u);
  // --no-header: the first line is body text, a bold-off code (no width) before its flag.
  ConvertOptions noHeader;
  noHeader.noHeader = true;
  const ConvertedDocument body = ConvertDocument("pasta recipes\nboil\n", SourceMode::Text, noHeader);
  EXPECT_TRUE(body.warnings.empty());
  // The added 05 keeps p from being the first byte, where it would be taken as the flag. It turns
  // off bold that is not on, so nothing shows.
  EXPECT_EQ(Bytes(body.bytes), "\x05pasta recipes\rboil\r");
  EXPECT_EQ(Bytes(ConvertDocument("pasta\r", SourceMode::Raw, noHeader).bytes), "\x05pasta\r");
  // A capital P is no flag, so no byte is added.
  EXPECT_EQ(Bytes(ConvertDocument("Pasta\n", SourceMode::Text, noHeader).bytes), "Pasta\r");
}

struct CheckWarningCase {
  const char* name;
  std::string doc;
  std::vector<std::string> warnings;  // starts of the warnings, in order
};

TEST(DocumentCheck, WarnsAboutStylesLeftOnAndNumbersTooLongToRead) {
  const std::string zeros28 = std::string(27, '0') + "1";
  // A style may run over a line end but must be switched off before the next blank line or the end
  // of the document, and only by its own off code.
  const std::vector<CheckWarningCase> cases = {
      {"closed on its line", "a\x06" "b\x05\r", {}},
      {"closed in the next line of its paragraph", "a\x06" "b\rc\x05\r\r", {}},
      {"left on at a blank line", "a\x06" "b\r\rc\r", {"bold is switched on here"}},
      {"left on at the end", "x\x10" "y\r", {"italic is switched on here"}},
      {"another style's off code does not close it", "\x03" "a\x05\r", {"underline is switched on here"}},
      {"each style left on", "\x06\x03" "a\r", {"bold is", "underline is"}},
      {"28 digits are read", "\x0F" + zeros28 + "\r", {}},
      {"29 digits are not", "\x0F" "0" + zeros28 + "\r",
       {"menu entry 1 (Alt-1) has a line number of 29 digits; the reader reads only the first 28",
        "menu entry 1 (Alt-1) points to line 0"}},
  };
  for (const CheckWarningCase& c : cases) {
    const std::vector<std::uint8_t> doc(c.doc.begin(), c.doc.end());
    const std::vector<ImageDiagnostic> d = CheckDocument(doc, 0);
    ASSERT_EQ(d.size(), c.warnings.size()) << c.name << (d.empty() ? "" : ": " + d[0].message);
    for (std::size_t i = 0; i < d.size(); ++i) {
      EXPECT_TRUE(d[i].warning) << c.name;
      EXPECT_EQ(d[i].message.substr(0, c.warnings[i].size()), c.warnings[i]) << c.name;
    }
  }
}

ImageBlock BlockOf(const std::string& doc, const ImageSettings& settings) {
  const std::vector<std::uint8_t> bytes(doc.begin(), doc.end());
  return MakeImageBlock(bytes, settings);
}

// Extracts the block's document and converts the source again.
ImageBlock RoundTrip(const ImageBlock& block, ExtractedSource& source) {
  // source is set before the conversion and stays with the caller, who compares its text, options
  // and warnings after the call.
  source = ExtractSource(block);
  const ConvertedDocument again = ConvertDocument(source.text, SourceMode::Text);
  EXPECT_TRUE(again.errors.empty()) << again.errors[0].message << "\n" << source.text;
  // The settings come from the extracted source, not from the test, so a lost margin or colour
  // makes the blocks differ.
  return MakeImageBlock(again.bytes, source.settings);
}

TEST(DocumentExtract, ExtractedSourceMakesTheSameImage) {
  std::string everyByte = "#\x01\x06\x0F\t title\r";
  // All byte values, 32 to a line; 13 is left out since it would end its line early, and the CR
  // after each group supplies it.
  for (int b = 0; b < 256; ++b) {
    if (b != 13) everyByte += static_cast<char>(b);
    if (b % 32 == 31) everyByte += '\r';
  }
  everyByte += "\r";
  const std::vector<std::pair<const char*, std::string>> docs = {
      {"links of every form", "fT\r\x06" "1\x05\x0F" "3 one\r2\x0F" "3\rhead\r\x0F" "003 \x0F" "99 \x0F\r"},
      {"a link inside bold", "\x06" "a 1\x05\x0F" "2\rb\x05\r"},
      {"a bold label inside underline", "\x03" "a \x06" "1\x05\x0F" "2\rb\x04\r"},
      {"labels in the notation's own forms", "\x06" "a 1\x0F" "2\x03\x04 \x03" "2\x04\x0F" "1\x05\r\r"},
      {"every byte", everyByte},
      {"no header, backslashes and UTF-8", "\\x41 \\\\ \x81\xE1\xB0\r\r"},
  };
  for (const auto& [name, doc] : docs) {
    const ImageBlock block = BlockOf(doc, {7, 0x2A, 0x2B, 0x3C});
    ExtractedSource source;
    EXPECT_EQ(RoundTrip(block, source), block) << name << "\n" << source.text;
    EXPECT_EQ(source.options, "--margin 7 --colours 2A,2B,3C") << name;
    EXPECT_TRUE(source.warnings.empty()) << name;
  }
  // Named links replace the numbers; the anchors stand at their lines.
  ExtractedSource source;
  RoundTrip(BlockOf("fT\r\x06" "1\x05\x0F" "3 go\rx\r\tFind and Repeat\r", {}), source);
  EXPECT_EQ(source.text, "fT\n\\1[find-and-repeat] go\nx\n\\#[find-and-repeat]\\tFind and Repeat\n");
  // A label inside a style comes back as \N[name] where the notation writes that label there.
  RoundTrip(BlockOf("\x06see 1\x0F" "2 now\x05\rend\r", {}), source);
  // The 1 has no style codes of its own here because bold is already on; \1[end] inside bold
  // writes the same bytes, so it can be used.
  EXPECT_EQ(source.text, "\\bsee \\1[end] now\\B\n\\#[end]end\n");
}

TEST(DocumentExtract, ShippedManualComesBackAsTheSameImage) {
  std::ifstream in(std::string(DOCVIEW_SOURCE_DIR) + "/image/sample_document.txt", std::ios::binary);
  std::ostringstream file;
  file << in.rdbuf();
  const ConvertedDocument d = ConvertDocument(file.str(), SourceMode::Text);
  ASSERT_TRUE(d.errors.empty());
  const ImageBlock block = MakeImageBlock(d.bytes, {3, 0x07, 0x0F, 0x70});
  ExtractedSource source;
  EXPECT_EQ(RoundTrip(block, source), block);
  // links lists the named links, so equal counts mean that no marker came back as a bare number.
  const std::size_t markers = static_cast<std::size_t>(std::count(d.bytes.begin(), d.bytes.end(), 0x0F));
  EXPECT_EQ(ConvertDocument(source.text, SourceMode::Text).links.size(), markers)
      << "every link of the manual is named";
}

TEST(DocumentExtract, WhatATextSourceCannotGiveBackIsAWarning) {
  // Text conversion ends an unended last line itself, so a source cannot say that b had no CR.
  const ExtractedSource unended = ExtractSource(BlockOf("a\rb", {}));
  ASSERT_EQ(unended.warnings.size(), 1u);
  EXPECT_NE(unended.warnings[0].find("does not end with a line end"), std::string::npos);
  ImageBlock block = BlockOf("a\r", {});
  // The document takes 2 bytes; this one lies far behind it in the text area, where a source has
  // no way to keep it.
  block[kOffsetDocText + 500] = 'X';
  const ExtractedSource trailing = ExtractSource(block);
  ASSERT_EQ(trailing.warnings.size(), 1u);
  EXPECT_NE(trailing.warnings[0].find("after its document"), std::string::npos);
}

}  // namespace
}  // namespace dv::test
