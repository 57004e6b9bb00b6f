// The rules that say what a record is: error records, exact copies, primaries
// and variants by their counts, quality statuses, and the status of a record
// of the style index.
#include "local_style_library/record_rules.h"

#include <gtest/gtest.h>

#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"

namespace local_style_library {
namespace {

TEST(RecordKind, ReadsEachRuleFromItsKey) {
  struct Case {
    const char* name;
    const char* record;  // JSON text
    bool error_record, exact_copy, has_copies, variant;
    Quality quality;
    bool damaged;
  };
  const Case cases[] = {
      {"no keys", "{}", false, false, false, false, Quality::none, false},
      {"not a record", "[]", false, false, false, false, Quality::none, false},
      {"an error record", R"({"record_type": "error", "quality_status": "beschadigd/onbruikbaar"})",
       true, false, false, false, Quality::damaged, true},
      {"an error record whatever its status", R"({"record_type": "error"})", true, false, false,
       false, Quality::none, true},
      {"another record_type", R"({"record_type": "Error"})", false, false, false, false,
       Quality::none, false},
      {"an exact copy", R"({"duplicate_kind": "exact"})", false, true, false, false, Quality::none,
       false},
      {"another duplicate_kind", R"({"duplicate_kind": "Exact"})", false, false, false, false,
       Quality::none, false},
      {"a primary", R"({"duplicate_count": 2})", false, false, true, false, Quality::none, false},
      {"a variant", R"({"variant_count": 1})", false, false, false, true, Quality::none, false},
      {"counts of 0, below 0, empty or a text", R"({"duplicate_count": -1, "variant_count": "2"})",
       false, false, false, false, Quality::none, false},
      {"a count as a float cut towards zero", R"({"duplicate_count": 0.9, "variant_count": 1.0})",
       false, false, false, true, Quality::none, false},
      {"a count true", R"({"duplicate_count": true, "variant_count": false})", false, false, true,
       false, Quality::none, false},
      {"complete", R"({"quality_status": "volledig"})", false, false, false, false,
       Quality::complete, false},
      {"limited", R"({"quality_status": "beperkt"})", false, false, false, false, Quality::limited,
       false},
      {"damaged", R"({"quality_status": "beschadigd/onbruikbaar"})", false, false, false, false,
       Quality::damaged, true},
      {"a status in capitals is another", R"({"quality_status": "Volledig"})", false, false, false,
       false, Quality::other, false},
      {"a status that is no text", R"({"quality_status": 1})", false, false, false, false,
       Quality::none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value record = parse_json(c.record);
    const RecordKind kind = record_kind(record);
    EXPECT_EQ(kind.error_record, c.error_record);
    EXPECT_EQ(kind.exact_copy, c.exact_copy);
    EXPECT_EQ(kind.has_copies, c.has_copies);
    EXPECT_EQ(kind.variant, c.variant);
    EXPECT_EQ(kind.quality, c.quality);
    EXPECT_EQ(kind.damaged(), c.damaged);
    if (record.is_object()) {
      EXPECT_EQ(is_error_record(record), c.error_record);
      EXPECT_EQ(is_exact_copy(record), c.exact_copy);
    }
  }
}

TEST(StoredQualityStatus, IsComputedAgainFromStructureCasmAndNotes) {
  const char* every_section =
      R"("structure": {"intro": [1, 1, 1], "main": [1, 1, 1, 1], "ending": [1, 1, 1]})";
  struct Case {
    const char* name;
    std::string record;
    std::string_view status;
  };
  const Case cases[] = {
      {"every section, CASM and notes",
       std::string("{") + every_section + R"(, "has_casm": true, "note_count": 3})",
       status::COMPLETE},
      {"a stored status that no longer holds",
       std::string("{") + every_section +
           R"(, "has_casm": false, "note_count": 3, "quality_status": "volledig"})",
       status::DAMAGED},
      {"one intro",
       R"({"structure": {"intro": [1], "main": [1, 1, 1, 1], "ending": [1, 1, 1]},)"
       R"( "has_casm": true, "note_count": 3})",
       status::LIMITED},
      {"an older record without has_casm, of format SFF1",
       std::string("{") + every_section + R"(, "format": "SFF1", "note_count": 3})",
       status::COMPLETE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stored_quality_status(parse_json(c.record)), c.status);
  }
}

}  // namespace
}  // namespace local_style_library
