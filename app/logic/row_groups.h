// The results table's groups: with the duplicates or the variants filter, each
// group's rows together, the rows that the clean library copies first, so a
// player sees which files belong together and which the library keeps. No Qt.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::List;

// Whether `filter_key` has groups to show: "duplicates" (exact groups) or
// "variants" (groups of musical variants).
bool filter_has_groups(std::string_view filter_key);

struct GroupOrder {
  // Every position of the records once: the groups, each in the place of its
  // first member, then every record in no group, in record order.
  std::vector<std::size_t> order;
  // By position: true for the first row of each group but the first group.
  std::vector<bool> starts_group;
};

// The groups of `filter_key` (filter_has_groups) in `records`: for
// "duplicates" the members of exact groups (exact copies and their primaries)
// that share a `sha256`, for "variants" the musical variants (`variant_count`
// above 0) that share a `musical_sha256`. Within a group, the members that
// `copied` says the clean library copies come first, then the others, each
// part in record order. For any other key, record order and no group.
GroupOrder group_order(const List& records, std::string_view filter_key,
                       const std::vector<bool>& copied);

}  // namespace app_logic
