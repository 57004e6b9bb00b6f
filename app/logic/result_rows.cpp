// Shown positions of the results table.
#include "app/logic/result_rows.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <thread>
#include <vector>

namespace scanner_app {
namespace {

// The filter keys that leave records out; any other key shows every record.
constexpr std::string_view FILTERING_KEYS[] = {"complete",   "limited",  "bad",
                                               "duplicates", "variants", "usable"};

// `make(record)` of every record, in order. Large lists are split over the
// cores: taking in 100,000 new results must not stall the window.
template <class T, class Make>
std::vector<T> for_every_record(const List& records, Make make) {
  std::vector<T> out(records.size());
  constexpr std::size_t PER_THREAD_MIN = 8192;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(cores, records.size() / PER_THREAD_MIN + 1);
  const std::size_t chunk = (records.size() + threads - 1) / threads;
  auto fill = [&](std::size_t begin) {
    const std::size_t end = std::min(records.size(), begin + chunk);
    for (std::size_t i = begin; i < end; ++i) out[i] = make(records[i]);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(fill, t * chunk);
  fill(0);
  return out;
}

}  // namespace

void ResultRows::set_records(const List& records) {
  records_ = &records;
  facts_.clear();
  search_texts_.clear();
  positions_.clear();
}

void ResultRows::refresh(std::string_view filter_key, std::string_view search) {
  positions_.clear();
  if (records_ == nullptr) return;
  const List& records = *records_;
  // What a filter or a search looks at is taken from every record the first
  // time it is needed, and kept until set_records names the records anew.
  const bool filtered = std::find(std::begin(FILTERING_KEYS), std::end(FILTERING_KEYS),
                                  filter_key) != std::end(FILTERING_KEYS);
  if (filtered && facts_.size() != records.size()) {
    facts_ = for_every_record<RowFacts>(records, row_facts);
  }
  if (!search.empty() && search_texts_.size() != records.size()) {
    search_texts_ = for_every_record<std::string>(records, record_search_text);
  }
  positions_.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!search.empty() && search_texts_[i].find(search) == std::string::npos) continue;
    if (filtered && !facts_match_filter(facts_[i], filter_key)) continue;
    positions_.push_back(i);
  }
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
  if (!std::binary_search(positions_.begin(), positions_.end(), *position)) return nullptr;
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
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return position;
}

}  // namespace scanner_app
