// What the index tests on every platform and on POSIX share: styles that
// differ by a seed, and a value as the text the tests compare.
#pragma once

#include <string>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/value.h"

namespace local_style_library::style_index_fixture {

// A style whose notes and CASM chunk follow `seed`.
inline fixtures::Bytes style_variant(int seed) {
  fixtures::StyleOptions options;
  options.note_seed = seed;
  options.casm_seed = seed;
  return fixtures::make_style(options);
}

inline std::string text_of(const Value& value) { return to_json_text(value); }

}  // namespace local_style_library::style_index_fixture
