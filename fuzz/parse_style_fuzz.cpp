// Fuzz target: any bytes into the style file parser. A rejection is a
// StyleScanError; every other exception, a crash or a broken result aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "parser.h"

namespace {

using fuzz::require;

// The keys of a record, in their order.
std::vector<std::string_view> keys_of(const local_style_library::Value* record) {
  if (record == nullptr || !record->is_object()) return {};
  return record->as_object().keys();
}

// "MThd", length 6, format 0, no tracks, 96 ticks per quarter note.
constexpr std::uint8_t SMALLEST_STYLE[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96};

bool is_digest_text(const local_style_library::Value* value) {
  if (value == nullptr || !value->is_string() || value->as_string().size() != 64) return false;
  for (char c : value->as_string()) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace local_style_library;
  // The profile of the smallest style there is: a header without tracks.
  static const std::vector<std::string_view> profile_keys = [] {
    static const Record smallest = _parse_style(
        std::span<const std::uint8_t>(SMALLEST_STYLE, sizeof SMALLEST_STYLE), "Fuzz Rock.sty");
    return keys_of(smallest.find(key::AI_PROFILE));
  }();
  try {
    const Record result = _parse_style(std::span<const std::uint8_t>(data, size), "Fuzz Rock.sty");
    const std::vector<std::string_view> keys = keys_of(&result);
    require(std::equal(keys.begin(), keys.end(), std::begin(PARSE_RESULT_KEYS),
                       std::end(PARSE_RESULT_KEYS)),
            "the parse result holds the keys of PARSE_RESULT_KEYS, in their order");
    require(is_digest_text(result.find(key::MUSICAL_SHA256)),
            "musical_sha256 is 64 lower-case hexadecimal digits");
    require(is_digest_text(result.find(key::BEHAVIOR_SHA256)),
            "behavior_sha256 is 64 lower-case hexadecimal digits");
    const std::int64_t score = result.int_or(key::STRUCTURE_SCORE, -1);
    require(score >= 0 && score <= 100, "structure_score is a whole number from 0 to 100");
    require(keys_of(result.find(key::AI_PROFILE)) == profile_keys,
            "ai_profile holds the keys of every profile, in their order");
    require(!to_json_text(result).empty(), "the parse result has a JSON text");
  } catch (const StyleScanError&) {
    // A rejected file is an expected outcome.
  }
  return 0;
}
