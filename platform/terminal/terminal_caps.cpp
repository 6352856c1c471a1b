// The terminfo loader and the expansion of parameterised strings.
#include "platform/terminal/terminal_caps.h"

#include <term.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/terminal/builtin_terminfo.h"
#include "platform/terminal/cell_look.h"

namespace dv {

namespace {

// Each string's name in terminfo, in the order of Cap, as tmux keeps its table of terminal
// codes; nullptr for the strings the loader works out itself.
struct CapName {
  Cap cap;
  const char* terminfo;
};
constexpr CapName kCapNames[] = {
    {Cap::Cup, "cup"},         {Cap::Hpa, "hpa"},        {Cap::Vpa, "vpa"},
    {Cap::Cuf, "cuf"},         {Cap::Cuf1, "cuf1"},      {Cap::Cub1, "cub1"},
    {Cap::Cuu, "cuu"},         {Cap::Cuu1, "cuu1"},      {Cap::Cud1, "cud1"},
    {Cap::Cr, "cr"},           {Cap::Csr, "csr"},        {Cap::Ind, "ind"},
    {Cap::Indn, "indn"},       {Cap::Ri, "ri"},          {Cap::Rin, "rin"},
    {Cap::Dl, "dl"},           {Cap::Dl1, "dl1"},        {Cap::Il, "il"},
    {Cap::Il1, "il1"},         {Cap::El, "el"},          {Cap::Ech, "ech"},
    {Cap::Clear, "clear"},     {Cap::Smcup, "smcup"},    {Cap::Rmcup, "rmcup"},
    {Cap::Civis, "civis"},     {Cap::Cnorm, "cnorm"},    {Cap::Sgr0, "sgr0"},
    {Cap::Bold, "bold"},       {Cap::Smul, "smul"},      {Cap::Rev, "rev"},
    {Cap::Blink, "blink"},     {Cap::Setaf, "setaf"},    {Cap::Setab, "setab"},
    {Cap::Bel, "bel"},         {Cap::Ss, "Ss"},          {Cap::Se, "Se"},
    {Cap::Tsl, "tsl"},         {Cap::Fsl, "fsl"},        {Cap::Acsc, "acsc"},
    {Cap::Smacs, "smacs"},     {Cap::Rmacs, "rmacs"},    {Cap::Enacs, "enacs"},
    {Cap::TitlePush, nullptr}, {Cap::TitlePop, nullptr},
};
static_assert(std::size(kCapNames) == kCapCount, "every string has its entry");

constexpr bool InCapOrder() {
  for (std::size_t i = 0; i < kCapCount; ++i)
    if (static_cast<std::size_t>(kCapNames[i].cap) != i) return false;
  return true;
}
static_assert(InCapOrder(), "the entries follow Cap");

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

std::string EcmaColour(int base, int n) { return "\x1b[" + EcmaColourParams(base, n) + "m"; }

}  // namespace

std::string ExpandCap(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  std::string copy = cap;
  const char* out = ::tparm(copy.data(), p1, p2, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out == nullptr ? std::string() : std::string(out);
}

void DetectEcmaSgr(TerminalCaps& caps) {
  caps.ecmaSgr = false;
  if (caps.colours > 0 && (caps[Cap::Setaf].empty() || caps[Cap::Setab].empty())) return;
  std::array<int, 7> samples = {0, 7, 8, 15, 16, 231, 255};
  for (int n : samples) {
    // A direct-colour entry's numbers from 8 up are RGB values, not palette entries.
    if (n >= caps.colours || (caps.directColour && n >= 8)) break;
    if (ExpandCap(caps[Cap::Setaf], n) != EcmaColour(30, n)) return;
    if (ExpandCap(caps[Cap::Setab], n) != EcmaColour(40, n)) return;
  }
  const std::pair<const std::string*, const char*> attrs[] = {{&caps[Cap::Bold], "\x1b[1m"},
                                                              {&caps[Cap::Smul], "\x1b[4m"},
                                                              {&caps[Cap::Rev], "\x1b[7m"},
                                                              {&caps[Cap::Blink], "\x1b[5m"}};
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
  const bool paletteForm = ExpandCap(caps[Cap::Setaf], 0xAA).find("5;170") != std::string::npos;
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
  c[Cap::Cup] = "\x1b[%i%p1%d;%p2%dH";
  c[Cap::Hpa] = "\x1b[%i%p1%dG";
  c[Cap::Vpa] = "\x1b[%i%p1%dd";
  c[Cap::Cuf] = "\x1b[%p1%dC";
  c[Cap::Cuf1] = "\x1b[C";
  c[Cap::Cub1] = "\b";
  c[Cap::Cuu] = "\x1b[%p1%dA";
  c[Cap::Cuu1] = "\x1b[A";
  c[Cap::Cud1] = "\n";
  c[Cap::Cr] = "\r";
  c[Cap::Csr] = "\x1b[%i%p1%d;%p2%dr";
  c[Cap::Ind] = "\n";
  c[Cap::Indn] = "\x1b[%p1%dS";
  c[Cap::Ri] = "\x1bM";
  c[Cap::Rin] = "\x1b[%p1%dT";
  c[Cap::Dl] = "\x1b[%p1%dM";
  c[Cap::Dl1] = "\x1b[M";
  c[Cap::Il] = "\x1b[%p1%dL";
  c[Cap::Il1] = "\x1b[L";
  c[Cap::El] = "\x1b[K";
  c[Cap::Ech] = "\x1b[%p1%dX";
  c[Cap::Clear] = "\x1b[H\x1b[2J";
  c[Cap::Smcup] = "\x1b[?1049h";
  c[Cap::Rmcup] = "\x1b[?1049l";
  c[Cap::Civis] = "\x1b[?25l";
  c[Cap::Cnorm] = "\x1b[?25h";
  c[Cap::Sgr0] = "\x1b[m";
  c[Cap::Bold] = "\x1b[1m";
  c[Cap::Smul] = "\x1b[4m";
  c[Cap::Rev] = "\x1b[7m";
  c[Cap::Blink] = "\x1b[5m";
  c[Cap::Bel] = "\a";
  c[Cap::Ss] = "\x1b[%p1%d q";
  c[Cap::Se] = "\x1b[2 q";
  c.bce = true;
  c.autoMargin = true;
  c.lateWrap = true;
  c.colours = colours;
  if (colours > 0) {
    c[Cap::Setaf] = colours >= 16
                        ? "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"
                        : "\x1b[3%p1%dm";
    c[Cap::Setab] = colours >= 16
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
  for (const CapName& c : kCapNames)
    if (c.terminfo != nullptr) caps[c.cap] = str(c.terminfo);
  // Terminals of the xterm kind (XT) take the window title by OSC 2 and keep a title stack,
  // even where their description has no status line for it; tmux and rxvt keep the stack too
  // but their descriptions lack the flag.
  const bool xtermKind = flag("XT") > 0 || NamedLikeXterm(term);
  if (xtermKind && caps[Cap::Tsl].empty()) {
    caps[Cap::Tsl] = "\x1b]2;";
    caps[Cap::Fsl] = "\a";
  }
  if (xtermKind || KeepsTitleStack(term)) {
    caps[Cap::TitlePush] = "\x1b[22;2t";
    caps[Cap::TitlePop] = "\x1b[23;2t";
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
  if (caps[Cap::Setaf].empty() || caps[Cap::Setab].empty()) caps.colours = 0;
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
