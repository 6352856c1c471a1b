// Descriptions of the commonest terminal types built into the program, taken at build time
// from the build machine's terminfo files: where no terminfo folder on the system running the
// program has the terminal (a static reader on a bare system), these stand in.
#pragma once

#include <span>
#include <string_view>

namespace dv {

struct BuiltinNumber {
  const char* name;
  int value;
};

struct BuiltinString {
  const char* name;
  const char* value;  // in terminfo's notation, padding included
};

struct BuiltinTerminfo {
  const char* name;
  std::span<const char* const> flags;  // the flags that are set
  std::span<const BuiltinNumber> numbers;
  std::span<const BuiltinString> strings;

  // The answers of tigetflag, tigetnum and tigetstr for a terminal that lacks the
  // capability: 0, -1 and null.
  int Flag(std::string_view cap) const;
  int Number(std::string_view cap) const;
  const char* String(std::string_view cap) const;
};

// Every built-in description (xterm-256color, xterm, screen, tmux-256color, linux, vt100).
std::span<const BuiltinTerminfo> BuiltinTerminfoEntries();

// The built-in description of a terminal type; null when there is none.
const BuiltinTerminfo* FindBuiltinTerminfo(std::string_view term);

}  // namespace dv
