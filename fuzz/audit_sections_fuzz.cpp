// Fuzz target: any bytes into the section audit, beside the parser. The audit
// must reject exactly what the parser rejects, with the same message, and
// otherwise find the parser's markers and notes again in spans that follow
// each other on the timeline; anything else names the property it broke and
// aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "local_style_library/errors.h"
#include "local_style_library/section_audit.h"
#include "local_style_library/vocabulary.h"
#include "parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace local_style_library;
  using fuzz::require;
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
    require(e.what() == rejection, "the audit rejects with the parser's message");
  }
  require(audit.has_value() == parsed.has_value(), "the audit rejects what the parser rejects");
  if (!audit) return 0;

  // The parser's markers, in file order, are the spans' texts on the timeline.
  std::vector<std::string> markers;
  for (const Value& marker : parsed->find(key::MARKERS)->as_list())
    markers.emplace_back(marker.as_string());
  std::vector<std::string> sections;
  std::int64_t notes = audit->notes_before_first;
  std::int64_t tick = 0;
  for (const SectionSpan& span : audit->sections) {
    sections.push_back(span.section);
    require(span.start_tick >= tick && span.end_tick >= span.start_tick && span.bars >= 0.0,
            "the spans follow each other on the timeline");
    tick = span.end_tick;
    notes += span.notes;
    require((span.notes == 0) == (span.channels == 0), "a span with notes has channels");
  }
  require(audit->sections.empty() || tick == audit->total_ticks,
          "the last span ends at the end of the timeline");
  std::sort(markers.begin(), markers.end());
  std::sort(sections.begin(), sections.end());
  require(markers == sections, "the spans are the parser's markers");
  require(audit->sections.empty() || notes == parsed->int_or(key::NOTE_COUNT, -1),
          "the spans hold the parser's notes");
  for (const SectionProblem& problem : audit->problems) {
    require(!problem.section || *problem.section < audit->sections.size(),
            "a problem names a span that exists");
  }
  require(audit->ticks_per_quarter == parsed->int_or(key::TICKS_PER_QUARTER, -1),
          "the audit has the parser's ticks per quarter");
  return 0;
}
