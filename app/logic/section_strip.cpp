// The slots of the section strip and their texts.
#include "app/logic/section_strip.h"

#include <exception>
#include <iterator>

#include "app/logic/catalogue.h"
#include "app/logic/section_report.h"
#include "local_style_library/numbers.h"
#include "local_style_library/paths.h"
#include "local_style_library/section_audit.h"

namespace app_logic {

namespace lsl = local_style_library;

namespace {

// The slots' names as a keyboard's buttons give them, in slot order.
constexpr std::string_view SLOT_NAMES[lsl::SLOT_COUNT] = {
    "Intro 1", "Intro 2", "Intro 3", "Main A",   "Main B",   "Main C",   "Main D", "Fill A",
    "Fill B",  "Fill C",  "Fill D",  "Ending 1", "Ending 2", "Ending 3", "Break"};

// A group of the strip: the catalogue key of its name (the table's heading
// for it) and its slots.
struct StripPart {
  std::string_view name_key;
  int first;
  int size;
};
constexpr StripPart STRIP_PARTS[] = {{"intros", lsl::SLOT_INTRO_1, 3},
                                     {"mains", lsl::SLOT_MAIN_A, 4},
                                     {"fills", lsl::SLOT_FILL_A, 4},
                                     {"strip_break", lsl::SLOT_BREAK, 1},
                                     {"endings", lsl::SLOT_ENDING_1, 3}};

constexpr bool parts_match_sizes() {
  if (std::size(STRIP_PARTS) != std::size(STRIP_GROUP_SIZES)) return false;
  for (std::size_t i = 0; i < std::size(STRIP_PARTS); ++i)
    if (STRIP_PARTS[i].size != STRIP_GROUP_SIZES[i]) return false;
  return true;
}
static_assert(parts_match_sizes());

StripSlot strip_slot(const lsl::SectionAudit& audit, int slot, std::string_view language) {
  StripSlot shown;
  const std::optional<std::size_t> found = lsl::first_section_of_slot(audit, slot);
  if (!found) {
    shown.text = "\u2014";
    shown.tip = catalogue::tr(language, "strip_tip_missing", {{"slot", SLOT_NAMES[slot]}});
    return shown;
  }
  const lsl::SectionSpan& span = audit.sections[*found];
  const std::string bars = lsl::float_text(span.bars);
  const bool empty = span.notes == 0;
  shown.kind = empty ? StripSlot::Kind::empty : StripSlot::Kind::bars;
  shown.text = empty ? catalogue::tr(language, "strip_empty") : bars;
  shown.tip = catalogue::tr(language, empty ? "strip_tip_empty" : "strip_tip",
                            {{"slot", SLOT_NAMES[slot]},
                             {"marker", span.marker},
                             {"bars", bars},
                             {"time_signature", span.time_signature},
                             {"notes", span.notes},
                             {"channels", channels_text(span.channels)}});
  return shown;
}

}  // namespace

std::shared_ptr<const lsl::SectionAudit> audit_for_strip(std::string_view path) {
  try {
    return std::make_shared<const lsl::SectionAudit>(
        lsl::audit_sections(lsl::path_from_text(path)));
  } catch (const std::exception&) {
    // The details already say why such a file does not play.
    return nullptr;
  }
}

std::vector<StripGroup> section_strip(const lsl::SectionAudit& audit, std::string_view language) {
  std::vector<StripGroup> groups;
  groups.reserve(std::size(STRIP_PARTS));
  for (const StripPart& part : STRIP_PARTS) {
    StripGroup& group = groups.emplace_back();
    group.name = catalogue::tr(language, part.name_key);
    for (int slot = part.first; slot < part.first + part.size; ++slot)
      group.cells.push_back(strip_slot(audit, slot, language));
  }
  return groups;
}

}  // namespace app_logic
