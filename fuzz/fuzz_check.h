// The fuzz targets' one check: a property that does not hold names itself on
// standard error and aborts, so that the fuzzer keeps the input and its log
// says which property the input broke.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void require(bool condition, const char* property) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", property);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
