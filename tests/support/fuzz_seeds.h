// Seed inputs for the fuzz targets, made with the fixture builders: valid
// styles of every kind and small files that stop at each rejection.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/style_builder.h"

namespace fixtures {

struct Seed {
  std::string name;  // a file name for the seed
  Bytes bytes;
};

// The seeds of the fuzz target `target` (for instance "parse_style_fuzz");
// empty for a target without seeds here.
std::vector<Seed> fuzz_seeds(std::string_view target);

}  // namespace fixtures
