// Shown positions of the results table.
#include "app/logic/result_rows.h"

#include <charconv>
#include <vector>

#include "app/logic/split_work.h"

namespace app_logic {
namespace {

// `make(record)` of every record, in order; a large list split over the cores.
template <class T, class Make>
std::vector<T> for_every_record(const List& records, Make make) {
  // Sized before the split, so each thread writes only its own elements and no lock is needed. T
  // must be default-constructible, and must not be bool, whose packed vector elements share bytes
  // between threads.
  std::vector<T> out(records.size());
  constexpr std::size_t PER_THREAD_MIN = 8192;
  split_over_cores(records.size(), PER_THREAD_MIN, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) out[i] = make(records[i]);
  });
  return out;
}

}  // namespace

// The caches and the sort order belong to the earlier list and go with it, even if the new list
// has the same length: refresh compares only sizes and would otherwise reuse stale entries.
void ResultRows::set_records(const List& records) {
  records_ = &records;
  facts_.clear();
  search_texts_.clear();
  order_.clear();
  clear();
}

// Keeps the cached facts, search texts and sort order, so the next refresh need not make them
// again.
void ResultRows::clear() {
  positions_.clear();
  rows_of_.clear();
}

void ResultRows::sort_by(const Ranks& ranks, bool descending) {
  // Ranks that do not fit the current list are not applied; the rows fall back to record order.
  if (records_ == nullptr || ranks.size() != records_->size()) {
    order_.clear();
    return;
  }
  order_ = ordered_positions(ranks, descending);
}

void ResultRows::order_by(std::vector<std::size_t> order) {
  if (records_ == nullptr || order.size() != records_->size()) {
    order_.clear();
    return;
  }
  order_ = std::move(order);
}

void ResultRows::refresh(std::string_view filter_key, std::string_view search) {
  clear();
  if (records_ == nullptr) return;
  const List& records = *records_;
  // What a filter or a search looks at is taken from every record the first
  // time it is needed, and kept until set_records names the records anew.
  const FilterTest shows = filter_test(filter_key);
  // The size serves as the "already taken" mark: an emptied cache differs from any list that has
  // records. A null `shows` lets every record pass and needs no facts.
  if (shows != nullptr && facts_.size() != records.size()) {
    facts_ = for_every_record<RowFacts>(records, row_facts);
  }
  if (!search.empty() && search_texts_.size() != records.size()) {
    search_texts_ = for_every_record<std::string>(records, record_search_text);
  }
  positions_.reserve(records.size());
  rows_of_.assign(records.size(), NOT_SHOWN);
  // An empty order means record order; only a full one may be indexed by `k`.
  const bool sorted = order_.size() == records.size();
  for (std::size_t k = 0; k < records.size(); ++k) {
    // `k` runs over the display order, `i` is the position in the record list. The caches and
    // rows_of_ are indexed by `i`.
    const std::size_t i = sorted ? order_[k] : k;
    if (!search.empty() && search_texts_[i].find(search) == std::string::npos) continue;
    if (shows != nullptr && !shows(facts_[i])) continue;
    // Taken before the push, so it equals the index the position is about to get. If positions 4
    // and 7 pass in record order, positions_ is {4, 7}, rows_of_[4] is 0 and rows_of_[7] is 1.
    rows_of_[i] = static_cast<std::uint32_t>(positions_.size());
    positions_.push_back(i);
  }
}

std::optional<std::size_t> ResultRows::row_of(std::size_t position) const {
  // The bounds check also covers the time after clear, when rows_of_ is empty.
  if (position >= rows_of_.size() || rows_of_[position] == NOT_SHOWN) return std::nullopt;
  return rows_of_[position];
}

const Record* ResultRows::record_at_row(std::size_t row) const {
  if (records_ == nullptr || row >= positions_.size() || positions_[row] >= records_->size()) {
    return nullptr;
  }
  return &(*records_)[positions_[row]];
}

const Record* ResultRows::find(std::string_view iid) const {
  const std::optional<std::size_t> position = position_of(iid);
  if (!position || records_ == nullptr || *position >= records_->size()) return nullptr;
  // A valid identifier is not enough: a record hidden by the filter or search is not found.
  if (!row_of(*position)) return nullptr;
  return &(*records_)[*position];
}

std::string ResultRows::iid(std::size_t position) { return "r" + std::to_string(position); }

std::optional<std::size_t> ResultRows::position_of(std::string_view iid) {
  if (iid.size() < 2 || iid[0] != 'r') return std::nullopt;
  const std::string_view digits = iid.substr(1);
  // "r01" names no row: identifiers carry no leading zeros.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  std::size_t position = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  // Demands that all digits were used, so "r12x" is refused, as is a number too large for size_t.
  // "r0" is valid and gives 0.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return position;
}

}  // namespace app_logic
