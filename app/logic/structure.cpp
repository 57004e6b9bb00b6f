// Section counts and missing-section labels of a style record.
#include "app/logic/structure.h"

#include "app/logic/fixed_texts.h"

namespace app_logic {
namespace {

using local_style_library::Value;

// Null stands for three cases alike: no structure, a structure that is not an object, and an
// absent key. Both functions below therefore need one null test.
const Value* structure_member(const Record& style, std::string_view key) {
  const Value* structure = style.find(key::STRUCTURE);
  if (structure == nullptr || !structure->is_object()) return nullptr;
  return structure->find(key);
}

struct SectionGroup {
  std::string_view key;
  std::vector<std::string_view> labels;
};

// The order of groups and labels is the order of the result, and a label's position is the index
// of its flag in the record's list.
const SectionGroup SECTION_GROUPS[] = {
    {key::INTRO, {"Intro 1", "Intro 2", "Intro 3"}},
    {key::MAIN, {"Main A", "Main B", "Main C", "Main D"}},
    {key::ENDING, {"Ending 1", "Ending 2", "Ending 3"}},
};

}  // namespace

std::int64_t count_structure(const Record& style, std::string_view key) {
  const Value* value = structure_member(style, key);
  if (value == nullptr) return 0;
  // A value that is not a list counts as a single entry.
  if (!value->is_list()) return value->is_set() ? 1 : 0;
  std::int64_t count = 0;
  for (const Value& entry : value->as_list()) count += entry.is_set() ? 1 : 0;
  return count;
}

std::vector<std::string> missing_sections(const Record& style) {
  std::vector<std::string> missing;
  for (const SectionGroup& group : SECTION_GROUPS) {
    const Value* flags = structure_member(style, group.key);
    const List* list = flags != nullptr && flags->is_list() ? &flags->as_list() : nullptr;
    for (std::size_t i = 0; i < group.labels.size(); ++i) {
      // A list shorter than its labels counts as unset at the end: a main list of two set flags
      // yields "Main C" and "Main D".
      if (list == nullptr || i >= list->size() || !(*list)[i].is_set()) {
        missing.emplace_back(group.labels[i]);
      }
    }
  }
  return missing;
}

}  // namespace app_logic
