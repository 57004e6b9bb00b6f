// The groups of the duplicates and variants filters.
#include "app/logic/row_groups.h"

#include <map>
#include <string_view>

#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "local_style_library/record_rules.h"

namespace app_logic {

bool filter_has_groups(std::string_view filter_key) {
  return filter_key == "duplicates" || filter_key == "variants";
}

GroupOrder group_order(const List& records, std::string_view filter_key,
                       const std::vector<bool>& copied) {
  GroupOrder groups;
  groups.order.reserve(records.size());
  groups.starts_group.assign(records.size(), false);
  const bool exact = filter_key == "duplicates";
  // The text that a record's group shares; empty for a record in no group.
  const auto group_of = [&](const Record& record) -> std::string_view {
    const local_style_library::RecordKind kind = local_style_library::record_kind(record);
    if (exact) {
      const bool member = kind.exact_copy || kind.has_copies;
      return member ? record.text_or(key::SHA256) : std::string_view();
    }
    return kind.variant ? record.text_or(key::MUSICAL_SHA256) : std::string_view();
  };
  // The members of each group in record order, the groups in the order of
  // their first members.
  std::vector<std::vector<std::size_t>> members;
  std::vector<std::size_t> alone;
  if (filter_has_groups(filter_key)) {
    std::map<std::string_view, std::size_t> group_index;
    for (std::size_t i = 0; i < records.size(); ++i) {
      const std::string_view group = group_of(records[i]);
      if (group.empty()) {
        alone.push_back(i);
        continue;
      }
      const auto [at, added] = group_index.emplace(group, members.size());
      if (added) members.emplace_back();
      members[at->second].push_back(i);
    }
  } else {
    for (std::size_t i = 0; i < records.size(); ++i) alone.push_back(i);
  }
  const auto copies = [&](std::size_t i) { return i < copied.size() && copied[i]; };
  for (const std::vector<std::size_t>& group : members) {
    const std::size_t first_row = groups.order.size();
    for (const bool kept : {true, false})
      for (std::size_t i : group)
        if (copies(i) == kept) groups.order.push_back(i);
    if (first_row > 0) groups.starts_group[groups.order[first_row]] = true;
  }
  groups.order.insert(groups.order.end(), alone.begin(), alone.end());
  return groups;
}

}  // namespace app_logic
