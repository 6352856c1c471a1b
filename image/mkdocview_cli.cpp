// mkdocview: options, document checks and their messages, and the files it reads and writes.
#include "image/mkdocview_cli.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <variant>

#include "docview_version.h"
#include "image/document_report.h"
#include "image/document_source.h"
#include "image/extract.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "image/reader_program.h"
#include "image/tool_files.h"
#include "screen/console.h"

namespace dv {

namespace {

namespace fs = std::filesystem;

// A document file larger than this cannot become an image of 9999 bytes in any honest way; it
// is refused before it is read.
constexpr std::size_t kDocumentFileLimit = 1 << 20;
constexpr std::size_t kProgramFileLimit = std::size_t{1} << 30;

enum class Action { Stamp, Check, EmitSource, Extract, View };

struct Options {
  Action action = Action::Stamp;
  SourceMode mode = SourceMode::Text;
  ConvertOptions convert;
  ImageSettings settings;
  std::string document;  // the reader to extract from with --extract
  std::string output;
  std::string reader;
  bool links = false;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

// A number in the console's own conversion; `hex` for hexadecimal. Digits only, at most
// maxDigits of them.
std::optional<int> ParseNumber(const std::string& s, std::size_t maxDigits, bool hex, int maximum) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  for (const char c : s) {
    const bool digit = (c >= '0' && c <= '9') ||
                       (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return std::nullopt;
  }
  int position = 0;
  const std::int32_t value = TextToNumber(hex ? "$" + s : s, position);
  if (position != 0 || value > maximum) return std::nullopt;
  return value;
}

std::optional<ImageSettings> ParseColours(const std::string& text, ImageSettings s) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == ',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.size() != 3) return std::nullopt;
  const auto normal = ParseNumber(parts[0], 2, true, 255);
  const auto highlight = ParseNumber(parts[1], 2, true, 255);
  const auto bar = ParseNumber(parts[2], 2, true, 255);
  if (!normal || !highlight || !bar) return std::nullopt;
  s.normalAttr = static_cast<std::uint8_t>(*normal);
  s.highlightAttr = static_cast<std::uint8_t>(*highlight);
  s.barAttr = static_cast<std::uint8_t>(*bar);
  return s;
}

struct Flag {
  std::string_view name;
  void (*set)(Options&);
};

// The options that take no value.
constexpr Flag kFlags[] = {
    {"-h", [](Options& o) { o.help = true; }},
    {"--help", [](Options& o) { o.help = true; }},
    {"--version", [](Options& o) { o.version = true; }},
    {"--check", [](Options& o) { o.action = Action::Check; }},
    {"--emit-source", [](Options& o) { o.action = Action::EmitSource; }},
    {"--extract", [](Options& o) { o.action = Action::Extract; }},
    {"--view", [](Options& o) { o.action = Action::View; }},
    {"--links", [](Options& o) { o.links = true; }},
    {"--raw", [](Options& o) { o.mode = SourceMode::Raw; }},
    {"--transliterate", [](Options& o) { o.convert.transliterate = true; }},
};

// Parses the arguments; a UsageError names what is wrong.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> documents;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    const auto value = [&](std::string& into) -> bool {
      if (inlineValue) {
        into = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string v;
    bool isFlag = false;
    for (const Flag& f : kFlags) {
      if (arg == f.name && !inlineValue) {
        f.set(o);
        isFlag = true;
      }
    }
    if (isFlag) continue;
    if (arg == "-o" || arg == "--output") {
      if (!value(o.output)) return UsageError{arg + " needs a file name"};
    } else if (arg == "--reader") {
      if (!value(o.reader)) return UsageError{"--reader needs the path of a docview"};
    } else if (arg == "--margin") {
      const std::optional<int> m = value(v) ? ParseNumber(v, 2, false, kMaxLineColumns) : std::nullopt;
      if (!m) return UsageError{"--margin takes a number of blanks from 0 to 80"};
      o.settings.leftMargin = static_cast<std::uint8_t>(*m);
    } else if (arg == "--colours" || arg == "--colors") {
      const std::optional<ImageSettings> s = value(v) ? ParseColours(v, o.settings) : std::nullopt;
      if (!s) return UsageError{"--colours takes three hexadecimal attributes, e.g. 1F,1E,70"};
      o.settings = *s;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError{"unknown option " + arg};
    } else {
      documents.push_back(arg);
    }
  }
  if (o.help || o.version) return o;
  const bool extract = o.action == Action::Extract;
  if (documents.size() != 1) {
    const std::string what = extract ? "reader" : "document";
    return UsageError{documents.empty() ? "no " + what + " named" : "more than one " + what + " named"};
  }
  o.document = documents[0];
  if (o.action == Action::Stamp && o.output.empty() && o.links) o.action = Action::Check;
  const bool needsOutput = o.action == Action::Stamp || o.action == Action::EmitSource;
  if (needsOutput && o.output.empty()) return UsageError{"no output named (-o OUTPUT)"};
  return o;
}

// Reads a file that must exist, reporting why it cannot be read.
std::optional<std::string> ReadNamed(const std::string& what, const std::string& path,
                                     std::size_t limit, std::ostream& err) {
  std::string error;
  std::size_t tooLarge = 0;
  std::optional<std::string> data = ReadFileLimited(path, limit, error, tooLarge);
  if (tooLarge != 0) {
    err << "mkdocview: " << path
        << (tooLarge == kSizeUnknown ? " holds more than " + std::to_string(limit)
                                     : " has " + std::to_string(tooLarge))
        << " bytes, far more than a document image holds (" << kMaxDocumentBytes
        << "); a file of more than " << limit << " bytes is not read\n";
  } else if (!data) {
    err << "mkdocview: cannot read " << what << path << ": " << error << '\n';
  }
  return data;
}

// Prints the conversion's and the check's messages; true when there are no errors.
bool Report(const Options& o, const ConvertedDocument& doc,
            const std::vector<ImageDiagnostic>& diagnostics, std::ostream& err) {
  for (const SourceError& e : doc.errors)
    err << o.document << ':' << e.line << ':' << e.column << ": " << e.message << '\n';
  for (const SourceError& e : doc.warnings)
    err << o.document << ':' << e.line << ':' << e.column << ": warning: " << e.message << '\n';
  for (const ImageDiagnostic& d : diagnostics) {
    // A message about the whole document (an empty one has no line at all) names no line.
    err << o.document << ':';
    if (d.position != 0) err << SourceLineOf(doc, d.position) << ':';
    err << ' ' << (d.warning ? "warning: " : "") << d.message << '\n';
  }
  return doc.errors.empty() && !HasErrors(diagnostics);
}

// The reader program to copy, checked; nothing when it is none.
std::optional<std::string> LoadReader(const std::string& path, std::size_t& blockOffset,
                                      std::ostream& err) {
  std::optional<std::string> program = ReadNamed("the reader ", path, kProgramFileLimit, err);
  if (!program) return std::nullopt;
  const ReaderProgram checked = CheckReaderProgram(
      std::span(reinterpret_cast<const std::uint8_t*>(program->data()), program->size()));
  if (!checked.ok) {
    err << "mkdocview: " << path << ' ' << checked.problem << '\n';
    return std::nullopt;
  }
  blockOffset = checked.blockOffset;
  return program;
}

std::string ReaderPath(const Options& o, const std::string& toolDir) {
  return o.reader.empty() ? (fs::path(toolDir) / "docview").string() : o.reader;
}

bool Write(const std::string& path, std::string_view bytes, unsigned mode, std::ostream& err) {
  std::string error;
  if (WriteFileAtomically(path, bytes, mode, error)) return true;
  err << "mkdocview: cannot write " << path << ": " << error << '\n';
  return false;
}

int Extract(const Options& o, std::ostream& out, std::ostream& err) {
  std::size_t offset = 0;
  const std::optional<std::string> program = LoadReader(o.document, offset, err);
  if (!program) return 1;
  const ExtractedSource source = ExtractSource(
      std::span(reinterpret_cast<const std::uint8_t*>(program->data()) + offset, kImageSize));
  for (const std::string& w : source.warnings) err << "mkdocview: warning: " << w << '\n';
  if (o.output.empty()) {
    out << source.text;
  } else if (!Write(o.output, source.text, 0666, err)) {
    return 1;
  }
  err << "mkdocview: stamp it again with: mkdocview " << source.options << ' '
      << (o.output.empty() ? "FILE" : o.output) << " -o OUTPUT\n";
  return 0;
}

}  // namespace

std::string MkdocviewHelp() {
  return R"(Usage: mkdocview [options] DOCUMENT -o OUTPUT   write OUTPUT, a docview showing DOCUMENT
       mkdocview --check [options] DOCUMENT     check DOCUMENT, write nothing
       mkdocview --links [options] DOCUMENT     check it and list every link with its target
       mkdocview --view [options] DOCUMENT      show DOCUMENT in a docview at once
       mkdocview --extract READER [-o FILE]     write the document of a docview as a source
       mkdocview --emit-source [options] DOCUMENT -o FILE.cpp   the image as C++ (for the build)
Options:
  -o OUTPUT          the program to write (a copy of the reader, made executable)
  --reader PATH      the docview to copy (default: the docview beside mkdocview)
  --margin N         blanks before every line on the screen, 0 to 80 (default 0)
  --colours N,H,B    normal, highlight and bar attributes in hexadecimal (default 1F,1E,70)
  --transliterate    write typographic quotes, apostrophes, dashes, the ellipsis and
                     non-breaking spaces as their nearest ASCII
  --raw              take the file's bytes unchanged: CR line ends, no escapes, nothing added
  --version          print the version
The document: an optional header line ("#" no printing, "p" printer only, "f" printer or
file, followed by the title), then at most 6998 lines of at most 80 columns; 9999 bytes in all.
A text file has LF or CR LF line ends and is UTF-8 (turned into code page 437) or, when it is
not valid UTF-8, code page 437 bytes (with a warning). A missing last line end is added.
Escapes in text files:
  \t tab (8 columns)   \b \B bold on, off   \u \U underline on, off   \i \I italic on, off
  \xHH the byte HH     \\ one backslash
  \#[name]             names the line it stands in (letters, digits, - _ . ; at most 32)
  \1[name] .. \9[name] a link: the digit, shown highlighted; key 1..9 goes to the named line
  \>[name]             a link marker alone (write the label before it yourself)
Example:
  \2[find] Find and Repeat          in the menu: shows "2 Find and Repeat", 2 is the link
  \#[find]\t\bFind and Repeat\B      the heading it leads to
Lines are counted from the line after the header line; a named link gets the number for you.
A link may still be written \x0F and the body line number. The first nine link markers in
lines 1..99 are the menu (Alt-1..Alt-9).
Errors are reported as FILE:LINE: message (FILE:LINE:COLUMN: for the notation), exit code 1,
and nothing is written. Warnings name links that lead nowhere and styles left on at the end of
a paragraph. On success a summary tells what the document became.
)";
}

int RunMkdocview(const std::vector<std::string>& args, const std::string& toolDir,
                 std::ostream& out, std::ostream& err) {
  const auto parsed = ParseOptions(args);
  if (const UsageError* u = std::get_if<UsageError>(&parsed)) {
    err << "mkdocview: " << u->message << "\nTry mkdocview --help.\n";
    return 2;
  }
  const Options& o = std::get<Options>(parsed);
  if (o.help) {
    out << MkdocviewHelp();
    return 0;
  }
  if (o.version) {
    out << "mkdocview " << DOCVIEW_VERSION << '\n';
    return 0;
  }
  if (o.action == Action::Extract) return Extract(o, out, err);
  const std::optional<std::string> file = ReadNamed("", o.document, kDocumentFileLimit, err);
  if (!file) return 1;
  const ConvertedDocument doc = ConvertDocument(*file, o.mode, o.convert);
  const DocumentAnalysis analysis = AnalyseDocument(doc.bytes, o.settings.leftMargin);
  if (!Report(o, doc, analysis.diagnostics, err)) return 1;
  if (o.links) {
    for (const LinkReportLine& l : LinkReport(doc.bytes, analysis.facts))
      out << o.document << ':' << SourceLineOf(doc, l.position) << ": " << l.text << '\n';
  }
  const ImageBlock block = MakeImageBlock(doc.bytes, o.settings);
  if (o.action == Action::EmitSource) {
    const std::string source = ImageSourceText(block, fs::path(o.document).filename().string());
    return Write(o.output, source, 0666, err) ? 0 : 1;
  }
  if (o.action == Action::Check) {
    out << o.document << ": " << DocumentSummary(analysis.facts) << '\n';
    return 0;
  }
  const std::string readerPath = ReaderPath(o, toolDir);
  std::size_t offset = 0;
  std::optional<std::string> program = LoadReader(readerPath, offset, err);
  if (!program) return 1;
  program->replace(offset, block.size(), reinterpret_cast<const char*>(block.data()), block.size());
  if (o.action == Action::View) {
    std::string error;
    const int code = RunPrivateCopy(*program, error);
    if (code < 0) err << "mkdocview: cannot run the reader: " << error << '\n';
    return code < 0 ? 1 : code;
  }
  if (!Write(o.output, *program, 0755, err)) return 1;
  out << o.document << ": " << DocumentSummary(analysis.facts) << '\n';
  return 0;
}

}  // namespace dv
