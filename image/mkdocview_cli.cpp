// mkdocview: options, document checks and their messages, and the files it writes.
#include "image/mkdocview_cli.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <variant>

#include "image/document_source.h"
#include "image/image_block.h"
#include "image/image_check.h"
#include "screen/console.h"

namespace dv {

namespace {

namespace fs = std::filesystem;

enum class Action { Stamp, Check, EmitSource };

struct Options {
  Action action = Action::Stamp;
  SourceMode mode = SourceMode::Text;
  ImageSettings settings;
  std::string document;
  std::string output;
  std::string reader;
  bool help = false;
};

struct UsageError {
  std::string message;
};

// One or two hexadecimal digits, nothing else.
std::optional<int> ParseHexByte(const std::string& s) {
  if (s.empty() || s.size() > 2) return std::nullopt;
  int position = 0;
  const std::int32_t value = TextToNumber("$" + s, position);
  if (position != 0) return std::nullopt;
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
  const auto normal = ParseHexByte(parts[0]);
  const auto highlight = ParseHexByte(parts[1]);
  const auto bar = ParseHexByte(parts[2]);
  if (!normal || !highlight || !bar) return std::nullopt;
  s.normalAttr = static_cast<std::uint8_t>(*normal);
  s.highlightAttr = static_cast<std::uint8_t>(*highlight);
  s.barAttr = static_cast<std::uint8_t>(*bar);
  return s;
}

std::optional<std::uint8_t> ParseMargin(const std::string& text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxLineColumns) return std::nullopt;
  return static_cast<std::uint8_t>(v);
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
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--check") {
      o.action = Action::Check;
    } else if (arg == "--emit-source") {
      o.action = Action::EmitSource;
    } else if (arg == "--raw") {
      o.mode = SourceMode::Raw;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(o.output)) return UsageError{arg + " needs a file name"};
    } else if (arg == "--reader") {
      if (!value(o.reader)) return UsageError{"--reader needs the path of a docview"};
    } else if (arg == "--margin") {
      const std::optional<std::uint8_t> m = value(v) ? ParseMargin(v) : std::nullopt;
      if (!m) return UsageError{"--margin takes a number of blanks from 0 to 80"};
      o.settings.leftMargin = *m;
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
  if (o.help) return o;
  if (documents.size() != 1)
    return UsageError{documents.empty() ? "no document named" : "more than one document named"};
  o.document = documents[0];
  if (o.action != Action::Check && o.output.empty()) return UsageError{"no output named (-o OUTPUT)"};
  return o;
}

std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return std::nullopt;
  }
  return s.str();
}

// Writes the bytes to path through a temporary file beside it, so that a failure leaves
// nothing behind and an existing file is replaced whole.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, bool executable,
                         std::string& error) {
  const std::string temp = path + ".mkdocview-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = std::strerror(errno);
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      error = "write error";
      out.close();
      fs::remove(temp);
      return false;
    }
  }
  std::error_code ec;
  if (executable) {
    fs::permissions(temp, fs::perms(0755), fs::perm_options::replace, ec);
  }
  if (!ec) fs::rename(temp, path, ec);
  if (ec) {
    error = ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// Prints the conversion errors and the check's messages; true when there are no errors.
bool Report(const Options& o, const ConvertedDocument& doc,
            const std::vector<ImageDiagnostic>& diagnostics, std::ostream& err) {
  for (const SourceError& e : doc.errors)
    err << o.document << ':' << e.line << ':' << e.column << ": " << e.message << '\n';
  for (const ImageDiagnostic& d : diagnostics) {
    err << o.document << ':' << SourceLineOf(doc, d.position) << ": "
        << (d.warning ? "warning: " : "") << d.message << '\n';
  }
  return doc.errors.empty() && !HasErrors(diagnostics);
}

int Stamp(const Options& o, const ImageBlock& block, const std::string& toolDir,
          std::ostream& err) {
  const std::string readerPath = o.reader.empty() ? (fs::path(toolDir) / "docview").string() : o.reader;
  std::string error;
  std::optional<std::string> program = ReadFile(readerPath, error);
  if (!program) {
    err << "mkdocview: cannot read the reader " << readerPath << ": " << error << '\n';
    return 1;
  }
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(program->data()), program->size());
  const BlockSearch found = FindImageBlock(bytes);
  if (found.count != 1 || !found.fits) {
    err << "mkdocview: " << readerPath
        << (found.count == 0   ? " holds no document image (its marker is missing)"
            : found.count > 1 ? " holds the image marker " + std::to_string(found.count) +
                                     " times; cannot tell which block is the image"
                              : " holds a document image that is cut short")
        << '\n';
    return 1;
  }
  program->replace(found.offset, block.size(), reinterpret_cast<const char*>(block.data()), block.size());
  if (!WriteFileAtomically(o.output, *program, true, error)) {
    err << "mkdocview: cannot write " << o.output << ": " << error << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

std::string MkdocviewHelp() {
  return R"(Usage: mkdocview [options] DOCUMENT -o OUTPUT   write OUTPUT, a docview showing DOCUMENT
       mkdocview --check [options] DOCUMENT     check DOCUMENT, write nothing
       mkdocview --emit-source [options] DOCUMENT -o FILE.cpp   the image as C++ (for the build)
Options:
  -o OUTPUT          the program to write (a copy of the reader, made executable)
  --reader PATH      the docview to copy (default: the docview beside mkdocview)
  --margin N         blanks before every line on the screen, 0 to 80 (default 0)
  --colours N,H,B    normal, highlight and bar attributes in hexadecimal (default 1F,1E,70)
  --raw              take the file's bytes unchanged: CR line ends, no escapes, nothing added
The document: an optional header line ("#" no printing, "p" printer only, "f" printer or
file, followed by the title), then at most 6998 lines of at most 80 columns; 9999 bytes in all.
A text file has LF or CR LF line ends and is UTF-8 (turned into code page 437) or, when it is
not valid UTF-8, code page 437 bytes. A missing last line end is added.
Escapes in text files: \xHH is the byte HH (two hex digits), \\ is one backslash; any other
backslash is an error. Markup: \x09 tab (8 columns), \x06 bold on, \x05 bold off, \x03
underline on, \x04 underline off, \x10 italic on, \x11 italic off, \x0F link marker followed
by a line number: "see 4\x0F120" shows "see 4" and key 4 goes to body line 120. The first
nine markers in lines 1..99 are the menu (Alt-1..Alt-9).
Errors are reported as FILE:LINE: message, exit code 1, and nothing is written. Warnings
(FILE:LINE: warning: ...) name links and menu entries whose target is not a body line.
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
  std::string error;
  const std::optional<std::string> file = ReadFile(o.document, error);
  if (!file) {
    err << "mkdocview: cannot read " << o.document << ": " << error << '\n';
    return 1;
  }
  const ConvertedDocument doc = ConvertDocument(*file, o.mode);
  const std::vector<ImageDiagnostic> diagnostics = CheckDocument(doc.bytes, o.settings.leftMargin);
  if (!Report(o, doc, diagnostics, err)) return 1;
  if (o.action == Action::Check) return 0;
  const ImageBlock block = MakeImageBlock(doc.bytes, o.settings);
  if (o.action == Action::EmitSource) {
    const std::string source = ImageSourceText(block, fs::path(o.document).filename().string());
    if (!WriteFileAtomically(o.output, source, false, error)) {
      err << "mkdocview: cannot write " << o.output << ": " << error << '\n';
      return 1;
    }
    return 0;
  }
  return Stamp(o, block, toolDir, err);
}

}  // namespace dv
