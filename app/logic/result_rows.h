// The rows of the results table: which record positions pass the filter and
// the search. A refresh tests bits and cached lower-case texts only, so it
// stays quick over 100,000 records; the cells are made when a row is shown.
// No Qt; the window's table model wraps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/row_order.h"
#include "app/logic/row_view.h"
#include "local_style_library/value.h"

namespace app_logic {

using local_style_library::List;

// The owner of the record list tells the rows whenever the list is replaced
// or changed, by calling set_records again; nothing is inferred from where the
// list lies or how long it is.
class ResultRows {
 public:
  // The records whose rows are shown from now on. The list stays the caller's,
  // must outlive its use here, and must not change until the next call of
  // set_records, which the caller makes after every replacement or change.
  // Drops what was taken from the earlier list; shows no row until the next
  // refresh.
  void set_records(const List& records);

  // Recomputes the shown positions: those that record_matches passes with
  // `filter_key` and `search` (trimmed and lower-cased already), in record
  // order or in the order set by sort_by.
  void refresh(std::string_view filter_key, std::string_view search);
  // Shows no row.
  void clear();

  // From the next refresh on, the rows follow `ranks` (one per record of the
  // list given last, see row_order.h), ascending or descending; set_records
  // and unsort return to record order.
  void sort_by(const Ranks& ranks, bool descending);
  // From the next refresh on, the rows follow `order`, every position of the
  // list once (a group order, row_groups.h); any other list means record order.
  void order_by(std::vector<std::size_t> order);
  void unsort() { order_.clear(); }
  bool sorted() const { return !order_.empty(); }

  std::size_t row_count() const { return positions_.size(); }
  const std::vector<std::size_t>& positions() const { return positions_; }
  // The record of shown row `row`; nullptr outside the rows, and from a
  // set_records call until the next refresh.
  const Record* record_at_row(std::size_t row) const;
  // The record of a shown row by its identifier ("r" + position); nullptr when
  // no shown row has it.
  const Record* find(std::string_view iid) const;
  // The row that shows the record at `position`; nullopt when none does.
  std::optional<std::size_t> row_of(std::size_t position) const;

  // The identifier of the record at `position`: "r" + position in decimal.
  static std::string iid(std::size_t position);
  // The position that `iid` names; nullopt for any other text.
  static std::optional<std::size_t> position_of(std::string_view iid);

 private:
  const List* records_ = nullptr;
  // Taken from every record when a refresh first needs them, dropped by set_records.
  std::vector<RowFacts> facts_;
  std::vector<std::string> search_texts_;  // record_search_text of each record
  std::vector<std::size_t> positions_;
  // The row of each record position, NOT_SHOWN for those not shown.
  static constexpr std::uint32_t NOT_SHOWN = UINT32_MAX;
  std::vector<std::uint32_t> rows_of_;
  std::vector<std::size_t> order_;  // every position in sorted order; empty: record order
};

}  // namespace app_logic
