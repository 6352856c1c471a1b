// The fuzz targets' check: a failed property names itself and its line, then aborts, so that
// libFuzzer keeps the input and the log says which property it broke.
#pragma once

#include <cstdio>
#include <cstdlib>

#define Require(condition)                                                                  \
  ((condition) ? (void)0                                                                    \
               : (std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, \
                               #condition),                                                 \
                  std::abort()))
