// Fuzz target: any bytes into the section audit, beside the parser. The audit
// must reject exactly what the parser rejects, with the same message, and
// otherwise find the parser's markers and notes again in spans that follow
// each other on the timeline; anything else aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "local_style_library/errors.h"
#include "local_style_library/section_audit.h"
#include "parser.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace local_style_library;
  const std::span<const std::uint8_t> bytes(data, size);
  std::optional<Record> parsed;
  std::string rejection;
  try {
    parsed = _parse_style(bytes, "Fuzz Rock.sty");
  } catch (const StyleScanError& e) {
    rejection = e.what();
  }
  std::optional<SectionAudit> audit;
  try {
    audit = audit_sections(bytes);
  } catch (const StyleScanError& e) {
    require(e.what() == rejection);
  }
  require(audit.has_value() == parsed.has_value());
  if (!audit) return 0;

  // The parser's markers, in file order, are the spans' texts on the timeline.
  std::vector<std::string> markers;
  for (const Value& marker : parsed->find("markers")->as_list())
    markers.emplace_back(marker.as_string());
  std::vector<std::string> sections;
  std::int64_t notes = audit->notes_before_first;
  std::int64_t tick = 0;
  for (const SectionSpan& span : audit->sections) {
    sections.push_back(span.section);
    require(span.start_tick >= tick && span.end_tick >= span.start_tick && span.bars >= 0.0);
    tick = span.end_tick;
    notes += span.notes;
    require((span.notes == 0) == (span.channels == 0));
  }
  require(audit->sections.empty() || tick == audit->total_ticks);
  std::sort(markers.begin(), markers.end());
  std::sort(sections.begin(), sections.end());
  require(markers == sections);
  require(audit->sections.empty() || notes == parsed->int_or("note_count", -1));
  for (const SectionProblem& problem : audit->problems) {
    require(!problem.section || *problem.section < audit->sections.size());
  }
  require(audit->ticks_per_quarter == parsed->int_or("ticks_per_quarter", -1));
  return 0;
}
