// The ranks of the results in a column's order, as a heading click sorts
// them: numbers as numbers, texts by the collation of the chosen language.
#pragma once

#include <cstddef>
#include <string_view>

#include "app/logic/row_order.h"
#include "app/window/core_names.h"

namespace app_window {

// The ranks of `records` in TABLE_COLUMNS[column] (table_columns.h), for
// `language`: number columns by value (row_order.h), text columns by their
// cells under QCollator for the language's locale, without regard to case and
// with digit runs compared as numbers ("Pop 2" before "Pop 10"). Window thread.
Ranks collated_ranks(const List& records, std::size_t column, std::string_view language);

}  // namespace app_window
