// Sorting the results table by a column: what a record sorts by in each
// column (as TABLE_COLUMNS says, table_columns.h), and the ranks of the
// records in a column's order. Numbers sort as numbers here; texts are ranked
// by a comparison that the caller gives (the window's collation of the chosen
// language). No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::List;
using local_style_library::Record;

// One rank per record of a list: records of equal rank are equal in the
// column's order, a smaller rank comes first in ascending order. NO_RANK marks
// a record without a value in the column ("—"); it sorts after all others in
// both directions.
using Ranks = std::vector<std::uint32_t>;
inline constexpr std::uint32_t NO_RANK = UINT32_MAX;

// The number a record sorts by in a column of ColumnSort::number; nullopt
// where its cell shows "—" (an absent tempo), and in any other column.
std::optional<double> sort_number(const Record& record, std::size_t column);

// The text a record sorts by in a column that sorts by text: its cell in
// `language`; nullopt where the cell shows "—" (an absent format or meter).
std::optional<std::string> sort_text(const Record& record, std::size_t column,
                                     std::string_view language);

// The ranks of `count` items of which `present(i)` tells which have a value,
// ordered by `less` over those. Equal items (neither less than the other)
// share a rank; ranks are dense from 0.
Ranks ranks_by(std::size_t count, const std::function<bool(std::size_t)>& present,
               const std::function<bool(std::size_t, std::size_t)>& less);

// The ranks of `records` in a column of ColumnSort::number.
Ranks number_ranks(const List& records, std::size_t column);

// The record positions 0 .. ranks.size() - 1 in the order of `ranks`,
// ascending or descending; records of equal rank keep their order, and those
// of NO_RANK come last, in their order.
std::vector<std::size_t> ordered_positions(const Ranks& ranks, bool descending);

}  // namespace app_logic
