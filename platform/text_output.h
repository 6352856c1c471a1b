// Writing a whole text to an output stream, with a failure reported on standard error.
#pragma once

#include <cstdio>
#include <string_view>

namespace dv {

// Writes and flushes the bytes; a closed pipe is a write failure (EPIPE), not the end of the
// program. On failure writes "<failurePrefix>: <reason>" to standard error. Returns the exit
// code: 0, or 1 after a failure.
int WriteAllOrReport(std::FILE* out, std::string_view bytes, std::string_view failurePrefix);

}  // namespace dv
