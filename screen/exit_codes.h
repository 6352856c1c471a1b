// The exit code of a program that ends on a failure with an errno-style status.
#pragma once

namespace dv {

// The status itself where it fits an exit code (1 .. 255), otherwise 1: a failure never reads
// as success, and 256 would read as 0.
constexpr int ExitCodeForStatus(int status) { return status >= 1 && status <= 255 ? status : 1; }

}  // namespace dv
