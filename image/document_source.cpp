// Document file to document bytes. A text file is read as UTF-8 when all of it is valid UTF-8,
// and as code page 437 bytes otherwise (with a warning); its line ends become CR, its escapes
// become bytes and its named links line numbers.
#include "image/document_source.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "image/anchors.h"
#include "image/document_image.h"
#include "image/link_label.h"
#include "image/markdown_document.h"
#include "image/markup_notation.h"
#include "image/text_wrap.h"
#include "image/transliteration.h"
#include "image/utf8_text.h"
#include "screen/cp437.h"

namespace dv {

namespace {

// Bytes that are markup in the body. Their glyphs cannot be typed as characters there: the
// reader would take them as codes.
constexpr std::uint8_t kMarkupBytes[] = {kCodeLineEnd, kCodeTab, kCodeLinkMarker, 3, 4, 5, 6, 16, 17};

bool IsMarkupByte(std::uint8_t b) {
  return std::find(std::begin(kMarkupBytes), std::end(kMarkupBytes), b) != std::end(kMarkupBytes);
}

std::string EscapeOf(std::uint8_t b) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%02X", b);
  return buffer;
}

class TextConverter {
 public:
  TextConverter(std::string_view file, const ConvertOptions& options, ConvertedDocument& out)
      : s_(file), options_(options), out_(out) {}

  void Run() {
    const bool cp437 = options_.encoding == SourceEncoding::Cp437;
    const std::size_t invalid = cp437 ? 0 : FirstInvalidUtf8(s_);
    out_.readAsUtf8 = !cp437 && invalid == s_.size();
    if (!out_.readAsUtf8 && !cp437) NotUtf8(invalid);
    std::size_t i = 0;
    if (out_.readAsUtf8 && s_.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte order mark
    if (options_.noHeader && i < s_.size() && IsHeaderFlag(static_cast<std::uint8_t>(s_[i])))
      Emit(kCodeBoldOff);
    while (i < s_.size()) i = Step(i);
    const bool anchorAtEnd = !out_.anchors.empty() && out_.anchors.back().at == out_.bytes.size();
    if ((!out_.bytes.empty() && out_.bytes.back() != kCodeLineEnd) || anchorAtEnd) Emit(kCodeLineEnd);
    for (const Counted& c : transliterated_) {
      out_.warnings.push_back({c.first.line, c.first.column,
                               "--transliterate wrote " + std::to_string(c.count) + " " +
                                   std::string(c.count == 1 ? c.kind.kind : c.kind.kinds) +
                                   " as ASCII; the first is here"});
    }
  }

 private:
  struct Counted {
    Transliteration kind;
    std::size_t count;
    SourceError first;
  };

  void NotUtf8(std::size_t invalid) {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    for (std::size_t i = 0; i < invalid;) {
      const char c = s_[i];
      if (c == '\r' || c == '\n') {
        ++line;
        column = 1;
        i += (c == '\r' && i + 1 < invalid && s_[i + 1] == '\n') ? 2 : 1;
        continue;
      }
      ++column;
      i += DecodeUtf8(s_, i).length;
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, "%02X", static_cast<std::uint8_t>(s_[invalid]));
    out_.warnings.push_back({line, column, std::string("the file is not valid UTF-8 (byte ") + byte +
                                               " here), so all of it is read as code page 437; if "
                                               "it is Latin-1, give --encoding latin1 (or convert "
                                               "it: iconv -f latin1 -t utf-8)"});
  }

  // Converts the character at i; returns the index of the next one.
  std::size_t Step(std::size_t i) {
    const char c = s_[i];
    if (c == '\r' || c == '\n') {
      Emit(kCodeLineEnd);
      ++line_;
      column_ = 1;
      return (c == '\r' && i + 1 < s_.size() && s_[i + 1] == '\n') ? i + 2 : i + 1;
    }
    if (c == '\\') return Backslash(i);
    if (!out_.readAsUtf8) {
      Emit(static_cast<std::uint8_t>(c));
      ++column_;
      return i + 1;
    }
    const Decoded d = DecodeUtf8(s_, i);
    Character(d.cp);
    ++column_;
    return i + d.length;
  }

  std::size_t Backslash(std::size_t i) {
    const Escape e = ReadEscape(s_, i);
    switch (e.kind) {
      case EscapeKind::Byte:
        Emit(e.byte);
        break;
      case EscapeKind::Anchor:
        out_.anchors.push_back({e.name, out_.bytes.size(), line_, column_});
        break;
      case EscapeKind::Link:
        if (e.label != 0) {
          for (const char c : styles_.Label(e.label)) Emit(static_cast<std::uint8_t>(c));
        }
        Emit(kCodeLinkMarker);
        out_.links.push_back({e.name, out_.bytes.size(), line_, column_});
        break;
      case EscapeKind::Error:
        Error(e.message);
        ++column_;
        return i + 1;
    }
    column_ += static_cast<std::uint32_t>(e.length);
    return i + e.length;
  }

  // A character of a UTF-8 file: ASCII and the control characters as themselves, everything
  // else as the code page 437 byte whose glyph it is.
  void Character(char32_t cp) {
    if (cp < 0x80) {
      Emit(static_cast<std::uint8_t>(cp));
      return;
    }
    const std::optional<Transliteration> ascii = TransliterationOf(cp);
    if (ascii && options_.transliterate && (ascii->evenWithGlyph || !UnicodeToCp437(cp))) {
      for (const char a : ascii->ascii) Emit(static_cast<std::uint8_t>(a));
      Count(*ascii);
      return;
    }
    const std::optional<std::uint8_t> b = UnicodeToCp437(cp);
    if (!b) {
      Error(CodePointName(cp) + " has no code page 437 form" +
            (ascii ? "; --transliterate writes it as " + std::string(ascii->ascii) : std::string()));
      return;
    }
    // The title shows style codes and link markers as glyphs; nowhere else can they be shown.
    const bool shownInTitle = *b != kCodeLineEnd && *b != kCodeTab;
    if (IsMarkupByte(*b) && !(InTitle() && shownInTitle)) {
      Error(CodePointName(cp) + " is the glyph of the markup byte " + EscapeOf(*b) +
            ", which the reader takes as a code; write " + EscapeOf(*b) + " if the code is meant");
      return;
    }
    Emit(*b);
  }

  // The title shows style codes as glyphs, so they count only in the body.
  void FollowStyles(std::uint8_t b) {
    if (!InTitle()) styles_.Follow(b);
  }

  bool InTitle() const { return lineEnds_ == 0 && !out_.bytes.empty() && IsHeaderFlag(out_.bytes[0]); }

  void Count(const Transliteration& kind) {
    for (Counted& c : transliterated_) {
      if (c.kind.kind == kind.kind) {
        ++c.count;
        return;
      }
    }
    transliterated_.push_back({kind, 1, {line_, column_, {}}});
  }

  void Emit(std::uint8_t b) {
    FollowStyles(b);
    out_.bytes.push_back(b);
    out_.sourceLine.push_back(line_);
    if (b == kCodeLineEnd) ++lineEnds_;
  }

  void Error(std::string message) {
    if (out_.errors.size() >= kListedConversionErrors) {
      ++out_.unlistedErrors;
      return;
    }
    out_.errors.push_back({line_, column_, std::move(message)});
  }

  std::string_view s_;
  const ConvertOptions& options_;
  ConvertedDocument& out_;
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
  std::uint32_t lineEnds_ = 0;
  BodyStyles styles_;
  std::vector<Counted> transliterated_;
};

void SortByPlace(std::vector<SourceError>& v) {
  std::stable_sort(v.begin(), v.end(), [](const SourceError& a, const SourceError& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

// A Latin-1 file as UTF-8: every byte is the code point of its value.
std::string Latin1AsUtf8(std::string_view file) {
  std::string out;
  out.reserve(file.size() + file.size() / 8);
  for (const char c : file) AppendUtf8(out, static_cast<std::uint8_t>(c));
  return out;
}

// A first line taken as a header line where the flag runs on into a lower-case letter, as in
// "pasta recipes", was most likely meant as text; a title after the flag ("fMy notes") starts
// with a capital or a blank.
void WarnOfAHeaderThatLooksLikeText(ConvertedDocument& doc) {
  const std::vector<std::uint8_t>& b = doc.bytes;
  if (b.size() < 2 || !IsHeaderFlag(b[0]) || b[1] < 'a' || b[1] > 'z') return;
  std::string line;
  for (std::size_t i = 0; i < b.size() && b[i] != kCodeLineEnd; ++i) AppendUtf8(line, Cp437ToUnicode(b[i]));
  doc.warnings.push_back({1, 1, "the first line is taken as a header line: its \"" + line.substr(0, 1) +
                                    "\" is the header flag and the title is \"" + line.substr(1) +
                                    "\"; if the line is text, give --no-header or begin the file "
                                    "with a blank line; if it is a header line, put a blank "
                                    "after the flag"});
}

}  // namespace

ConvertedDocument ConvertDocument(std::string_view file, SourceMode mode,
                                  const ConvertOptions& options) {
  ConvertedDocument out;
  const bool latin1 = options.encoding == SourceEncoding::Latin1 && mode != SourceMode::Raw;
  const std::string recoded = latin1 ? Latin1AsUtf8(file) : std::string();
  const std::string_view text = latin1 ? std::string_view(recoded) : file;
  if (mode == SourceMode::Markdown) {
    out = ConvertMarkdown(text, options.markdown);
    SortByPlace(out.errors);
    SortByPlace(out.warnings);
    return out;
  }
  // A document has at most one byte for each byte of its file, and the line end added.
  out.bytes.reserve(file.size() + 1);
  out.sourceLine.reserve(file.size() + 1);
  if (mode == SourceMode::Text) {
    TextConverter(text, options, out).Run();
    if (options.wrapWidth > 0) WrapParagraphs(out, options.wrapWidth);
    ResolveAnchors(out);
    WarnOfAHeaderThatLooksLikeText(out);
    SortByPlace(out.errors);
    SortByPlace(out.warnings);
    return out;
  }
  if (options.noHeader && !file.empty() && IsHeaderFlag(static_cast<std::uint8_t>(file[0]))) {
    out.bytes.push_back(kCodeBoldOff);
    out.sourceLine.push_back(1);
  }
  std::uint32_t line = 1;
  for (const char c : file) {
    out.bytes.push_back(static_cast<std::uint8_t>(c));
    out.sourceLine.push_back(line);
    if (static_cast<std::uint8_t>(c) == kCodeLineEnd) ++line;
  }
  WarnOfAHeaderThatLooksLikeText(out);
  return out;
}

std::uint32_t SourceLineOf(const ConvertedDocument& doc, std::uint32_t position) {
  if (position == 0 || doc.sourceLine.empty()) return 1;
  return doc.sourceLine[std::min<std::size_t>(position, doc.sourceLine.size()) - 1];
}

}  // namespace dv
