// Fuzz target: any bytes into the style file parser. A rejection is a
// StyleScanError; every other exception, a crash or a broken result aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "parser.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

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
  try {
    const Record result = _parse_style(std::span<const std::uint8_t>(data, size), "Fuzz Rock.sty");
    require(result.is_object() && result.as_object().size() == 20);
    require(is_digest_text(result.find("musical_sha256")));
    require(is_digest_text(result.find("behavior_sha256")));
    const std::int64_t score = result.int_or("structure_score", -1);
    require(score >= 0 && score <= 100);
    const Value* profile = result.find("ai_profile");
    require(profile != nullptr && profile->as_object().size() == 20);
    require(!to_json_text(result).empty());
  } catch (const StyleScanError&) {
    // A rejected file is an expected outcome.
  }
  return 0;
}
