// The built-in terminal descriptions say what the installed terminfo files say, capability by
// capability, and the terminal platform's loader reads them as it reads a terminfo file; the
// character set comes from the locale variables alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal/builtin_terminfo.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_settings.h"

// Last: term.h defines a macro for every capability name.
#include <term.h>

namespace dv {
namespace {

// The extended capabilities the terminal platform reads, and xterm's modified-key names.
std::vector<std::string> ExtendedNames() {
  std::vector<std::string> names = {"XT", "RGB", "Tc", "Ss", "Se", "E3", "AX", "kDC5"};
  for (const char* key : {"UP", "DN", "LFT", "RIT", "HOM", "END", "IC", "NXT", "PRV"})
    for (const char* modifier : {"", "3", "5", "7"}) names.push_back(std::string("k") + key + modifier);
  return names;
}

std::string StringAnswer(const char* value) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "(none)";
  return value;
}

TEST(BuiltinTerminfo, EveryEntryHoldsWhatTheInstalledFileHolds) {
  ASSERT_EQ(BuiltinTerminfoEntries().size(), 6u);
  for (const BuiltinTerminfo& entry : BuiltinTerminfoEntries()) {
    SCOPED_TRACE(entry.name);
    int status = 0;
    ASSERT_EQ(setupterm(entry.name, STDOUT_FILENO, &status), 0) << "not installed here";
    int strings = 0;
    for (int i = 0; boolnames[i] != nullptr; ++i)
      EXPECT_EQ(entry.Flag(boolnames[i]), tigetflag(boolnames[i]) > 0 ? 1 : 0) << boolnames[i];
    for (int i = 0; numnames[i] != nullptr; ++i) {
      // ncurses makes up the size (80x24) for an entry without one; the files say nothing.
      const std::string name = numnames[i];
      if ((name == "cols" || name == "lines") && entry.Number(name) < 0) continue;
      EXPECT_EQ(entry.Number(numnames[i]), tigetnum(numnames[i]) >= 0 ? tigetnum(numnames[i]) : -1)
          << numnames[i];
    }
    for (int i = 0; strnames[i] != nullptr; ++i) {
      EXPECT_EQ(StringAnswer(entry.String(strnames[i])), StringAnswer(tigetstr(strnames[i])))
          << strnames[i];
      strings += entry.String(strnames[i]) != nullptr;
    }
    for (const std::string& name : ExtendedNames()) {
      EXPECT_EQ(entry.Flag(name), tigetflag(name.c_str()) > 0 ? 1 : 0) << name;
      EXPECT_EQ(StringAnswer(entry.String(name)), StringAnswer(tigetstr(name.c_str()))) << name;
    }
    del_curterm(cur_term);
    EXPECT_GT(strings, 10);  // a description, not an empty table that agrees by accident
  }
}

TEST(BuiltinTerminfo, KnowsExactlyTheCommonTerminalTypes) {
  for (const char* name : {"xterm-256color", "xterm", "screen", "tmux-256color", "linux", "vt100"})
    EXPECT_NE(FindBuiltinTerminfo(name), nullptr) << name;
  for (const char* name : {"", "xterm-25", "xterm-256colour", "dumb", "VT100"})
    EXPECT_EQ(FindBuiltinTerminfo(name), nullptr) << name;
  const BuiltinTerminfo& xterm = *FindBuiltinTerminfo("xterm-256color");
  EXPECT_STREQ(xterm.String("cup"), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(xterm.Number("colors"), 256);
  EXPECT_EQ(xterm.Flag("am"), 1);
  EXPECT_EQ(xterm.Flag("hs"), 0);
  EXPECT_EQ(xterm.Number("nlab"), -1);
  EXPECT_EQ(xterm.String("tsl"), nullptr);
}

TEST(CharacterSet, ComesFromTheFirstLocaleVariableThatIsSet) {
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},           // the C locale
      {nullptr, nullptr, "en_GB.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "sr_RS.UTF-8@latin", true},
      {nullptr, nullptr, "en_US", false},           // no character set: the language's own
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, "C", "en_GB.UTF-8", false},          // LC_CTYPE before LANG
      {nullptr, "", "en_GB.UTF-8", true},            // empty counts as unset
      {"C", "en_GB.UTF-8", "en_GB.UTF-8", false},    // LC_ALL before both
      {"fr_FR.UTF8", "C", nullptr, true},
      {nullptr, nullptr, "en_GB.UTF-16", false},
      {nullptr, nullptr, "xx.utf8x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharacterSetIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace dv
