// Names for the cases of parameterised tests that are plain texts or key scripts: gtest would
// name them by their index and list their bytes; these names are short, readable and the same on
// every run.
#pragma once

#include <string>
#include <string_view>

namespace dv::test {

// Letters and digits kept; Esc, Enter and Backspace spelt out; every other run of characters one
// underscore, none at either end; "Empty" for a text with nothing left.
std::string ReadableName(std::string_view text);

}  // namespace dv::test
