// Column orders of the results table.
#include "app/logic/row_order.h"

#include <algorithm>
#include <numeric>

#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "app/logic/structure.h"
#include "app/logic/table_columns.h"

namespace app_logic {
namespace {
using local_style_library::Value;
}  // namespace

std::optional<double> sort_number(const Record& record, std::size_t column) {
  if (column >= std::size(TABLE_COLUMNS)) return std::nullopt;
  const TableColumn& table_column = TABLE_COLUMNS[column];
  switch (table_column.content) {
    case CellContent::float_or_dash: {
      // A value that is no number (the analysis never makes one) sorts with
      // the absent ones.
      const Value* value = record.find(table_column.record_key);
      if (value == nullptr || !value->is_number()) return std::nullopt;
      return value->as_float();
    }
    case CellContent::section_count:
      return static_cast<double>(count_structure(record, table_column.record_key));
    default:
      return std::nullopt;
  }
}

std::optional<std::string> sort_text(const Record& record, std::size_t column,
                                     std::string_view language) {
  if (column >= std::size(TABLE_COLUMNS)) return std::nullopt;
  const TableColumn& table_column = TABLE_COLUMNS[column];
  if (table_column.content == CellContent::text_or_dash &&
      record.find(table_column.record_key) == nullptr) {
    return std::nullopt;
  }
  return row_cell(record, column, language);
}

// Sorts the indexes of the present items, then walks them and raises the rank at each step up. The
// values 120, 90, 120 sort to the indexes 1, 0, 2 (or 1, 2, 0) and give the ranks 1, 0, 1. `less`
// must be a strict weak ordering and is called only with indexes that `present` accepted.
Ranks ranks_by(std::size_t count, const std::function<bool(std::size_t)>& present,
               const std::function<bool(std::size_t, std::size_t)>& less) {
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (present(i)) order.push_back(i);
  // The sort need not be stable, because equal items end up with the same rank in whichever order
  // they land.
  std::sort(order.begin(), order.end(), less);
  Ranks ranks(count, NO_RANK);
  std::uint32_t rank = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // In sorted order the earlier neighbour is never the greater one, so one call tells a step up
    // from a tie.
    if (k > 0 && less(order[k - 1], order[k])) ++rank;
    ranks[order[k]] = rank;
  }
  return ranks;
}

Ranks number_ranks(const List& records, std::size_t column) {
  // Each number is read once up front, so the comparisons of the sort do no lookups in the
  // records.
  std::vector<std::optional<double>> numbers(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) numbers[i] = sort_number(records[i], column);
  return ranks_by(
      records.size(), [&](std::size_t i) { return numbers[i].has_value(); },
      [&](std::size_t a, std::size_t b) { return *numbers[a] < *numbers[b]; });
}

std::vector<std::size_t> ordered_positions(const Ranks& ranks, bool descending) {
  // Ranks are dense, so a counting sort keeps the order of equals in one pass.
  std::uint32_t top = 0;
  std::size_t unranked = 0;
  for (std::uint32_t rank : ranks) {
    if (rank == NO_RANK) {
      ++unranked;
    } else {
      // One past the highest rank, hence 0 when no record has one. NO_RANK is excluded above, so
      // rank + 1 cannot wrap.
      top = std::max(top, rank + 1);
    }
  }
  std::vector<std::size_t> positions(ranks.size());
  // Bounds the size of `starts` by the number of records: two records with the ranks 0 and 1000
  // give a top of 1001, above the limit of 24, and are sorted by comparison.
  if (top > 4 * ranks.size() + 16) {  // not dense: sort instead
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
      if (ranks[a] == NO_RANK || ranks[b] == NO_RANK)
        return ranks[b] == NO_RANK && ranks[a] != NO_RANK;
      return descending ? ranks[a] > ranks[b] : ranks[a] < ranks[b];
    });
    return positions;
  }
  // starts[r]: where the first record of rank r goes.
  std::vector<std::size_t> starts(std::size_t(top) + 1, 0);
  for (std::uint32_t rank : ranks)
    if (rank != NO_RANK) ++starts[descending ? top - 1 - rank : rank];
  // Turns the counts into start positions. For the ranks 1, 0, 1, NO_RANK ascending, the counts 1,
  // 2, 0 become the starts 0, 1, 3.
  std::size_t next = 0;
  for (std::size_t& start : starts) {
    const std::size_t size = start;
    start = next;
    next += size;
  }
  std::size_t last = ranks.size() - unranked;
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    const std::uint32_t rank = ranks[i];
    if (rank == NO_RANK) {
      positions[last++] = i;
    } else {
      // Each start moves on by one as it is used, so records of equal rank land in list order,
      // also when descending mirrors the ranks. The example above gives the positions 1, 0, 2, 3
      // ascending and 0, 2, 1, 3 descending.
      positions[starts[descending ? top - 1 - rank : rank]++] = i;
    }
  }
  return positions;
}

}  // namespace app_logic
