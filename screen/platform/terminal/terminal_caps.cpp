// The terminfo loader and the expansion of parameterised strings.
#include "screen/platform/terminal/terminal_caps.h"

#include <term.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "screen/platform/terminal/builtin_terminfo.h"

namespace dv {

namespace {

// Padding ("$<5>") is for terminals that need delays; ours are never that slow.
std::string WithoutPadding(const char* s) {
  std::string out;
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string Sgr(const std::string& body) { return "\x1b[" + body + "m"; }

std::string EcmaColour(int base, int n) {
  if (n < 8) return Sgr(std::to_string(base + n));
  if (n < 16) return Sgr(std::to_string(base + 60 + n - 8));
  return Sgr(std::to_string(base + 8) + ";5;" + std::to_string(n));
}

}  // namespace

std::string ExpandCap(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  std::string copy = cap;
  const char* out = ::tparm(copy.data(), p1, p2, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string() : std::string(out);
}

void DetectEcmaSgr(TerminalCaps& caps) {
  caps.ecmaSgr = false;
  if (caps.colours > 0 && (caps.setaf.empty() || caps.setab.empty())) return;
  std::array<int, 7> samples = {0, 7, 8, 15, 16, 231, 255};
  for (int n : samples) {
    // A direct-colour entry's numbers from 8 up are RGB values, not palette entries.
    if (n >= caps.colours || (caps.directColour && n >= 8)) break;
    if (ExpandCap(caps.setaf, n) != EcmaColour(30, n)) return;
    if (ExpandCap(caps.setab, n) != EcmaColour(40, n)) return;
  }
  const std::pair<const std::string*, const char*> attrs[] = {
      {&caps.bold, "\x1b[1m"}, {&caps.smul, "\x1b[4m"}, {&caps.rev, "\x1b[7m"},
      {&caps.blink, "\x1b[5m"}};
  for (const auto& [cap, ecma] : attrs)
    if (!cap->empty() && *cap != ecma) return;
  caps.ecmaSgr = true;
}

void ChooseColourForm(TerminalCaps& caps, bool rgbFlag, bool tcFlag) {
  caps.directColour = false;
  caps.trueColour = false;
  if (caps.colours <= 0) return;
  // An RGB entry whose setaf still names palette entries (38;5;170 for 0xAA) says only that the
  // terminal takes RGB as well: the ECMA-48 form then.
  const bool paletteForm = ExpandCap(caps.setaf, 0xAA).find("5;170") != std::string::npos;
  caps.directColour = caps.colours >= (1 << 24) || (rgbFlag && !paletteForm);
  caps.trueColour = !caps.directColour && caps.colours >= 256 && (tcFlag || rgbFlag);
}

void UseColourTermSetting(TerminalCaps& caps, const char* colourTerm) {
  if (colourTerm == nullptr || caps.directColour || caps.colours < 256) return;
  if (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0)
    caps.trueColour = true;
}

TerminalCaps EcmaCaps(int colours) {
  TerminalCaps c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC";
  c.cuf1 = "\x1b[C";
  c.cub1 = "\b";
  c.cuu = "\x1b[%p1%dA";
  c.cuu1 = "\x1b[A";
  c.cud1 = "\n";
  c.cr = "\r";
  c.csr = "\x1b[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.indn = "\x1b[%p1%dS";
  c.ri = "\x1bM";
  c.rin = "\x1b[%p1%dT";
  c.dl = "\x1b[%p1%dM";
  c.dl1 = "\x1b[M";
  c.il = "\x1b[%p1%dL";
  c.il1 = "\x1b[L";
  c.el = "\x1b[K";
  c.ech = "\x1b[%p1%dX";
  c.clear = "\x1b[H\x1b[2J";
  c.smcup = "\x1b[?1049h";
  c.rmcup = "\x1b[?1049l";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?25h";
  c.sgr0 = "\x1b[m";
  c.bold = "\x1b[1m";
  c.smul = "\x1b[4m";
  c.rev = "\x1b[7m";
  c.blink = "\x1b[5m";
  c.bel = "\a";
  c.ss = "\x1b[%p1%d q";
  c.se = "\x1b[2 q";
  c.bce = true;
  c.autoMargin = true;
  c.lateWrap = true;
  c.colours = colours;
  if (colours > 0) {
    c.setaf = colours >= 16 ? "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"
                            : "\x1b[3%p1%dm";
    c.setab = colours >= 16
                  ? "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"
                  : "\x1b[4%p1%dm";
  }
  DetectEcmaSgr(c);
  return c;
}

namespace {

// The family of a terminal type: its name up to the first '-' or '.'.
bool InFamily(const char* term, const char* family) {
  const std::size_t n = std::strlen(family);
  return term != nullptr && std::strncmp(term, family, n) == 0 &&
         (term[n] == '\0' || term[n] == '-' || term[n] == '.');
}

}  // namespace

bool NamedLikeXterm(const char* term) { return InFamily(term, "xterm"); }

bool KeepsTitleStack(const char* term) {
  return NamedLikeXterm(term) || InFamily(term, "tmux") || InFamily(term, "rxvt");
}

bool LoadTerminalCaps(const char* term, int fd, TerminalCaps& caps, std::string& error) {
  if (term == nullptr || term[0] == '\0') {
    error = "the terminal type is not known (TERM is not set)";
    return false;
  }
  // Where no terminfo folder has the terminal, a built-in description stands in.
  int status = 0;
  const BuiltinTerminfo* builtin = nullptr;
  if (::setupterm(term, fd, &status) != 0 || status != 1) {
    builtin = FindBuiltinTerminfo(term);
    if (builtin == nullptr) {
      error = std::string("cannot use the terminal type \"") + term + "\"";
      return false;
    }
  }
  auto str = [builtin](const char* name) {
    return WithoutPadding(builtin ? builtin->String(name) : ::tigetstr(name));
  };
  auto flag = [builtin](const char* name) {
    return builtin ? builtin->Flag(name) : ::tigetflag(name);
  };
  auto num = [builtin](const char* name) {
    return builtin ? builtin->Number(name) : ::tigetnum(name);
  };
  caps = TerminalCaps{};
  caps.cup = str("cup");
  caps.hpa = str("hpa");
  caps.vpa = str("vpa");
  caps.cuf = str("cuf");
  caps.cuf1 = str("cuf1");
  caps.cub1 = str("cub1");
  caps.cuu = str("cuu");
  caps.cuu1 = str("cuu1");
  caps.cud1 = str("cud1");
  caps.cr = str("cr");
  caps.csr = str("csr");
  caps.ind = str("ind");
  caps.indn = str("indn");
  caps.ri = str("ri");
  caps.rin = str("rin");
  caps.dl = str("dl");
  caps.dl1 = str("dl1");
  caps.il = str("il");
  caps.il1 = str("il1");
  caps.el = str("el");
  caps.ech = str("ech");
  caps.clear = str("clear");
  caps.smcup = str("smcup");
  caps.rmcup = str("rmcup");
  caps.civis = str("civis");
  caps.cnorm = str("cnorm");
  caps.sgr0 = str("sgr0");
  caps.bold = str("bold");
  caps.smul = str("smul");
  caps.rev = str("rev");
  caps.blink = str("blink");
  caps.setaf = str("setaf");
  caps.setab = str("setab");
  caps.bel = str("bel");
  caps.ss = str("Ss");
  caps.se = str("Se");
  caps.acsc = str("acsc");
  caps.smacs = str("smacs");
  caps.rmacs = str("rmacs");
  caps.enacs = str("enacs");
  caps.tsl = str("tsl");
  caps.fsl = str("fsl");
  // Terminals of the xterm kind (XT) take the window title by OSC 2 and keep a title stack,
  // even where their description has no status line for it; tmux and rxvt keep the stack too
  // but their descriptions lack the flag.
  const bool xtermKind = flag("XT") > 0 || NamedLikeXterm(term);
  if (xtermKind && caps.tsl.empty()) {
    caps.tsl = "\x1b]2;";
    caps.fsl = "\a";
  }
  if (xtermKind || KeepsTitleStack(term)) {
    caps.titlePush = "\x1b[22;2t";
    caps.titlePop = "\x1b[23;2t";
  }
  caps.xtermModes = xtermKind;
  for (int i = 0; strnames[i] != nullptr; ++i) {
    if (strnames[i][0] != 'k') continue;
    std::string bytes = str(strnames[i]);
    if (!bytes.empty()) caps.keyStrings.emplace_back(strnames[i], std::move(bytes));
  }
  caps.bce = flag("bce") > 0;
  caps.autoMargin = flag("am") > 0;
  caps.lateWrap = flag("xenl") > 0;
  caps.hasStatusLine = flag("hs") > 0;
  const int colours = num("colors");
  caps.colours = colours > 0 ? colours : 0;
  if (caps.setaf.empty() || caps.setab.empty()) caps.colours = 0;
  // ncurses has RGB as a flag, a number or a string, depending on the entry.
  const bool rgbFlag = flag("RGB") > 0 || num("RGB") > 0 || !str("RGB").empty();
  ChooseColourForm(caps, rgbFlag, flag("Tc") > 0);
  UseColourTermSetting(caps, std::getenv("COLORTERM"));
  // Everything is copied out: the description itself is not kept.
  if (builtin == nullptr) ::del_curterm(cur_term);
  DetectEcmaSgr(caps);
  if (!caps.CanAddress()) {
    error = std::string("cannot use the terminal type \"") + term +
            "\": it cannot place the cursor";
    return false;
  }
  return true;
}

}  // namespace dv
