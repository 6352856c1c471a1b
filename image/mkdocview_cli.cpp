// mkdocview: options, document checks and their messages, and the files it reads and writes.
#include "image/mkdocview_cli.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <variant>

#include "docview_version.h"
#include "image/document_report.h"
#include "image/document_source.h"
#include "image/extended_image.h"
#include "image/extract.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "image/reader_program.h"
#include "image/tool_files.h"
#include "screen/numbers.h"

namespace dv {

namespace {

namespace fs = std::filesystem;

// A document file larger than this cannot become a document of 16 MiB in any honest way (UTF-8
// text shrinks at most to half in code page 437, bar box drawing); it is refused before it is
// read.
constexpr std::size_t kDocumentFileLimit = std::size_t{32} << 20;
// The most a docview can have: its program and a document stored after it.
constexpr std::size_t kProgramPartLimit = std::size_t{64} << 20;
constexpr std::size_t kProgramFileLimit = kProgramPartLimit + kMaxExtendedBytes + kTrailerSize;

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
  bool force = false;         // replace an existing output whatever it is
  bool markdown = false;      // --markdown
  bool markdownOnly = false;  // an option given that only a Markdown document takes
  bool wrap = false;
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

std::optional<SourceEncoding> EncodingNamed(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name == "utf-8" || name == "utf8") return SourceEncoding::Detect;
  if (name == "latin1" || name == "latin-1" || name == "iso-8859-1" || name == "iso8859-1")
    return SourceEncoding::Latin1;
  if (name == "cp437" || name == "ibm437") return SourceEncoding::Cp437;
  return std::nullopt;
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
    {"--no-header", [](Options& o) { o.convert.noHeader = true; }},
    {"--force", [](Options& o) { o.force = true; }},
    {"--markdown", [](Options& o) { o.markdown = true; }},
    {"--wrap", [](Options& o) { o.wrap = true; }},
};

std::optional<std::uint8_t> PrintingFlag(const std::string& kind) {
  if (kind == "none") return '#';
  if (kind == "printer") return 'p';
  if (kind == "file") return 'f';
  return std::nullopt;
}

bool HasMarkdownName(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == ".md" || ext == ".markdown";
}

// A file named *.md or *.markdown is Markdown unless --raw says otherwise; --raw and Markdown
// together are refused, and so are the Markdown options for any other document.
std::optional<UsageError> SettleMarkdown(Options& o) {
  if (o.action == Action::Extract) return std::nullopt;
  const bool markdown = o.markdown || HasMarkdownName(o.document);
  if (o.mode == SourceMode::Raw && markdown)
    return UsageError{"--raw takes the bytes as they are, but Markdown is laid out for the "
                      "screen; the two do not go together"};
  if (markdown) o.mode = SourceMode::Markdown;
  if (o.mode != SourceMode::Markdown && o.markdownOnly)
    return UsageError{"--title, --printing and --menu are for Markdown documents (*.md, or --markdown)"};
  if (o.mode == SourceMode::Raw && o.wrap) return UsageError{"--raw and --wrap do not go together"};
  return std::nullopt;
}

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
    } else if (arg == "--encoding") {
      const std::optional<SourceEncoding> e = value(v) ? EncodingNamed(v) : std::nullopt;
      if (!e) return UsageError{"--encoding takes utf-8, latin1 or cp437"};
      o.convert.encoding = *e;
    } else if (arg == "--title") {
      if (!value(v)) return UsageError{"--title needs the title"};
      o.convert.markdown.title = v;
      o.markdownOnly = true;
    } else if (arg == "--printing") {
      const std::optional<std::uint8_t> flag = value(v) ? PrintingFlag(v) : std::nullopt;
      if (!flag) return UsageError{"--printing takes none, printer or file"};
      o.convert.markdown.headerFlag = *flag;
      o.markdownOnly = true;
    } else if (arg == "--menu") {
      if (!value(v) || (v != "none" && v != "contents"))
        return UsageError{"--menu takes none or contents"};
      o.convert.markdown.menu = v == "contents";
      o.markdownOnly = true;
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
  if (const std::optional<UsageError> e = SettleMarkdown(o)) return *e;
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
        << " bytes, far more than a document image holds (" << kMaxStoredDocumentBytes
        << "); a file of more than " << limit << " bytes is not read\n";
  } else if (!data) {
    err << "mkdocview: cannot read " << what << path << ": " << error << '\n';
  }
  return data;
}

// One message as it is printed, with the place it is sorted by (column 0: the whole line).
struct Message {
  std::uint32_t line;
  std::uint32_t column;
  std::string text;
};

// Past this many messages the rest are only counted: a file of faults gives a screenful, not
// a flood.
constexpr std::size_t kMaxMessages = 100;

// Prints the conversion's and the check's messages in the order of the file; true when there
// are no errors. A check's warning about the marker of a link that is already an error is left
// out: it would only repeat the error; so is one about a hidden menu entry, which is made so.
bool Report(const Options& o, const ConvertedDocument& doc,
            const std::vector<ImageDiagnostic>& diagnostics, std::ostream& err) {
  std::vector<Message> messages;
  const auto place = [&](std::uint32_t line, std::uint32_t column) {
    if (line == 0) return o.document + ": ";
    std::string text = o.document + ':' + std::to_string(line) + ':';
    if (column != 0) text += std::to_string(column) + ':';
    return text + ' ';
  };
  for (const SourceError& e : doc.errors)
    messages.push_back({e.line, e.column, place(e.line, e.column) + e.message});
  for (const SourceError& e : doc.warnings)
    messages.push_back({e.line, e.column, place(e.line, e.column) + "warning: " + e.message});
  for (const ImageDiagnostic& d : diagnostics) {
    const bool repeat = d.warning && std::find(doc.faultyMarkers.begin(), doc.faultyMarkers.end(),
                                               d.position) != doc.faultyMarkers.end();
    const bool hidden = d.warning && std::find(doc.hiddenMenuMarkers.begin(), doc.hiddenMenuMarkers.end(),
                                               d.position) != doc.hiddenMenuMarkers.end();
    if (repeat || hidden) continue;
    // A message about the whole document (an empty one has no line at all) names no line.
    const std::uint32_t line = d.position != 0 ? SourceLineOf(doc, d.position) : 0;
    messages.push_back({line, 0, place(line, 0) + (d.warning ? "warning: " : "") + d.message});
  }
  std::stable_sort(messages.begin(), messages.end(), [](const Message& a, const Message& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  for (std::size_t i = 0; i < messages.size() && i < kMaxMessages; ++i) err << messages[i].text << '\n';
  const std::size_t total = messages.size() + doc.unlistedErrors;
  if (total > kMaxMessages) err << o.document << ": ... and " << total - kMaxMessages << " more\n";
  return doc.errors.empty() && !HasErrors(diagnostics);
}

// The reader program to copy or extract from, checked; nothing when it is none. Only a regular
// file of at most the size a docview can have is read: a device, a FIFO or anything larger is
// no docview.
std::optional<std::string> LoadReader(const std::string& path, ReaderProgram& checked,
                                      std::ostream& err) {
  std::string error;
  std::size_t tooLarge = 0;
  bool notRegular = false;
  std::optional<std::string> program =
      ReadRegularFileLimited(path, kProgramFileLimit, error, tooLarge, notRegular);
  if (notRegular) {
    err << "mkdocview: " << path << " is not a docview (not a regular file)\n";
    return std::nullopt;
  }
  if (tooLarge != 0) {
    err << "mkdocview: " << path << " is not a docview (" << tooLarge
        << " bytes; a docview has at most " << kProgramFileLimit << ")\n";
    return std::nullopt;
  }
  if (!program) {
    err << "mkdocview: cannot read the reader " << path << ": " << error << '\n';
    return std::nullopt;
  }
  checked = CheckReaderProgram(
      std::span(reinterpret_cast<const std::uint8_t*>(program->data()), program->size()));
  if (!checked.ok) {
    err << "mkdocview: " << path << ' ' << checked.problem << '\n';
    return std::nullopt;
  }
  return program;
}

std::string ReaderPath(const Options& o, const std::string& toolDir) {
  return o.reader.empty() ? (fs::path(toolDir) / "docview").string() : o.reader;
}

// What an output is, for the check of the file it would replace.
enum class OutputKind {
  Reader,          // a stamped docview
  ImageSource,     // --emit-source's C++ file
  DocumentSource,  // --extract's text
};

// Whether the file at path is what an output of this kind replaces without --force: a docview,
// an image source mkdocview wrote; a document source never (it may hold the author's edits).
bool IsReplaceable(const std::string& path, OutputKind kind) {
  if (kind == OutputKind::DocumentSource) return false;
  std::string error;
  std::size_t tooLarge = 0;
  const std::size_t limit = kind == OutputKind::Reader ? kProgramFileLimit : kDocumentFileLimit;
  const std::optional<std::string> data = ReadFileLimited(path, limit, error, tooLarge);
  if (!data) return false;
  if (kind == OutputKind::ImageSource) return data->rfind(kImageSourceStart, 0) == 0;
  return CheckReaderProgram(std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size())).ok;
}

// Refuses an output that is no regular file (a device, a FIFO, a socket, a folder), one that is
// one of the run's inputs (by device and inode, so also through links), and, without --force,
// an existing file that is not what this output would be.
bool MayWriteOutput(const Options& o, OutputKind kind, const std::vector<std::string>& inputs,
                    std::ostream& err) {
  const FileIdentity target = IdentifyFile(o.output);
  if (!target.exists) return true;
  if (!target.regular) {
    err << "mkdocview: " << o.output << ": not a regular file\n";
    return false;
  }
  for (const std::string& input : inputs) {
    if (target.SameFileAs(IdentifyFile(input))) {
      err << "mkdocview: " << o.output << ": is the same file as " << input
          << ", which this run reads; name another output\n";
      return false;
    }
  }
  if (o.force || IsReplaceable(o.output, kind)) return true;
  const std::string_view what = kind == OutputKind::Reader        ? "exists and is not a docview"
                                : kind == OutputKind::ImageSource ? "exists and is not an image source made by mkdocview"
                                                                  : "exists";
  err << "mkdocview: " << o.output << ": " << what << "; --force replaces it\n";
  return false;
}

bool Write(const std::string& path, std::string_view bytes, unsigned mode, std::ostream& err) {
  std::string error;
  if (WriteFileAtomically(path, bytes, mode, error)) return true;
  err << "mkdocview: cannot write " << path << ": " << error << '\n';
  return false;
}

int Extract(const Options& o, std::ostream& out, std::ostream& err) {
  ReaderProgram reader;
  const std::optional<std::string> program = LoadReader(o.document, reader, err);
  if (!program) return 1;
  const ExtractedSource source = ExtractSource(
      std::span(reinterpret_cast<const std::uint8_t*>(program->data()) + reader.blockOffset, kImageSize),
      reader.storedDocument);
  for (const std::string& w : source.warnings) err << "mkdocview: warning: " << w << '\n';
  if (o.output.empty()) {
    out << source.text;
  } else if (!MayWriteOutput(o, OutputKind::DocumentSource, {o.document}, err) ||
             !Write(o.output, source.text, 0666, err)) {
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
  --encoding E       utf-8 (default; a file that is not UTF-8 is read as code page 437),
                     latin1 (Latin-1, into code page 437) or cp437 (the bytes as they are)
  --no-header        take every line as body, also a first line that starts with f, p or #
  --force            replace an existing OUTPUT that is not a docview (never a device, a FIFO
                     or an input of this run)
  --wrap             reflow the paragraphs that hold a line wider than the screen
  --markdown         read DOCUMENT as Markdown (the default for *.md and *.markdown)
  --title TEXT       Markdown: the title (default: the first level-1 heading)
  --printing KIND    Markdown: what the reader may print to: none, printer or file (default)
  --menu none        Markdown: no menu, even from a table of contents
  --version          print the version
The document: an optional header line ("#" no printing, "p" printer only, "f" printer or
file, followed by the title), then lines of at most 80 columns; up to 16 MiB in all (a line
costs its characters and one line end). A document of more than 9999 bytes or 6998 lines is
stored after the program, a smaller one in its image block. A flag followed directly by a
lower-case letter ("pasta") gives a warning: --no-header or a blank first line keeps it text.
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
Errors are reported as FILE:LINE: message (FILE:LINE:COLUMN: for the notation), in the order
of the file, at most 100 of them ("... and N more"), exit code 1, and nothing is written.
Warnings name links that lead nowhere and styles left on at the end of a paragraph. On
success a summary tells what the document became. An existing OUTPUT must be a regular file,
none of the inputs, and a docview (or --force).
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
  ConvertOptions convert = o.convert;
  const int width = kMaxLineColumns - o.settings.leftMargin;
  convert.markdown.width = width;
  convert.markdown.fallbackTitle = fs::path(o.document).filename().string();
  if (o.wrap) convert.wrapWidth = width;
  const ConvertedDocument doc = ConvertDocument(*file, o.mode, convert);
  // A document that fits the image block goes there; a larger one after the program.
  const ImageKind kind = ImageKindFor(doc.bytes);
  const DocumentAnalysis analysis = AnalyseDocument(doc.bytes, o.settings.leftMargin, kind);
  if (!Report(o, doc, analysis.diagnostics, err)) return 1;
  const DocumentFacts facts = WithoutHiddenEntries(analysis.facts, doc.hiddenMenuMarkers);
  if (o.links) {
    for (const LinkReportLine& l : LinkReport(doc.bytes, facts))
      out << o.document << ':' << SourceLineOf(doc, l.position) << ": " << l.text << '\n';
  }
  const ImageBlock block =
      kind == ImageKind::Block ? MakeImageBlock(doc.bytes, o.settings) : MakeExtendedBlock(o.settings);
  if (o.action == Action::EmitSource && kind == ImageKind::Extended) {
    err << "mkdocview: " << o.document << " has more than " << kMaxDocumentBytes << " bytes or "
        << kMaxBodyLines << " body lines: it cannot be built into docview; stamp it into a "
                            "built reader with -o instead\n";
    return 1;
  }
  if (o.action == Action::EmitSource) {
    const std::string source = ImageSourceText(block, fs::path(o.document).filename().string());
    if (!MayWriteOutput(o, OutputKind::ImageSource, {o.document}, err)) return 1;
    return Write(o.output, source, 0666, err) ? 0 : 1;
  }
  if (o.action == Action::Check) {
    out << o.document << ": " << DocumentSummary(facts) << '\n';
    return 0;
  }
  const std::string readerPath = ReaderPath(o, toolDir);
  ReaderProgram reader;
  std::optional<std::string> program = LoadReader(readerPath, reader, err);
  if (!program) return 1;
  // The reader's own document, when it was stored after the program, goes; a larger new one
  // takes its place, followed by its trailer.
  program->resize(reader.programSize);
  program->replace(reader.blockOffset, block.size(), reinterpret_cast<const char*>(block.data()),
                   block.size());
  if (kind == ImageKind::Extended) {
    const std::array<std::uint8_t, kTrailerSize> trailer = MakeTrailer(doc.bytes);
    program->append(reinterpret_cast<const char*>(doc.bytes.data()), doc.bytes.size());
    program->append(reinterpret_cast<const char*>(trailer.data()), trailer.size());
  }
  if (o.action == Action::View) {
    std::string error;
    std::string note;
    const int code = RunPrivateCopy(*program, error, note);
    if (!note.empty()) err << "mkdocview: " << note << '\n';
    if (code < 0) err << "mkdocview: " << error << '\n';
    return code < 0 ? 1 : code;
  }
  if (!MayWriteOutput(o, OutputKind::Reader, {o.document, readerPath}, err) ||
      !Write(o.output, *program, 0755, err))
    return 1;
  out << o.document << ": " << DocumentSummary(facts) << '\n';
  return 0;
}

}  // namespace dv
