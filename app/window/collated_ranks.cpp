// Column ranks with QCollator.
#include "app/window/collated_ranks.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/split_work.h"
#include "app/logic/table_columns.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"

namespace app_window {
namespace {

QCollator collator_for(std::string_view language) {
  QCollator collator{QLocale(qstring(language))};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  return collator;
}

// The sort key of every text. Many texts are split over the cores, each part
// with a collator of its own: a collator is not to be shared between threads.
std::vector<std::optional<QCollatorSortKey>> sort_keys(const std::vector<std::string>& texts,
                                                       std::string_view language) {
  std::vector<std::optional<QCollatorSortKey>> keys(texts.size());
  constexpr std::size_t PER_THREAD_MIN = 4096;
  split_over_cores(texts.size(), PER_THREAD_MIN, [&](std::size_t begin, std::size_t end) {
    const QCollator collator = collator_for(language);
    for (std::size_t i = begin; i < end; ++i) keys[i].emplace(collator.sortKey(qstring(texts[i])));
  });
  return keys;
}

}  // namespace

Ranks collated_ranks(const List& records, std::size_t column, std::string_view language) {
  const ColumnSort sort = TABLE_COLUMNS[column].sort;
  if (sort == ColumnSort::number) return number_ranks(records, column);
  // The texts to collate, and the one of each record (NO_RANK for none). A
  // column of shared texts holds a handful over all records, each collated
  // once; the texts of any other column differ from record to record anyway.
  const bool few_texts = sort == ColumnSort::shared_text;
  std::vector<std::string> texts;
  std::unordered_map<std::string, std::uint32_t> index_of;
  std::vector<std::uint32_t> text_of(records.size(), NO_RANK);
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::optional<std::string> text = sort_text(records[i], column, language);
    if (!text) continue;
    if (few_texts) {
      const auto [at, added] = index_of.try_emplace(*text, std::uint32_t(texts.size()));
      if (added) texts.push_back(std::move(*text));
      text_of[i] = at->second;
    } else {
      text_of[i] = std::uint32_t(texts.size());
      texts.push_back(std::move(*text));
    }
  }
  const std::vector<std::optional<QCollatorSortKey>> keys = sort_keys(texts, language);
  std::vector<std::uint32_t> order(texts.size());
  for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return keys[a]->compare(*keys[b]) < 0; });
  // Equal texts share a rank.
  std::vector<std::uint32_t> text_rank(texts.size(), 0);
  std::uint32_t rank = 0;
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (keys[order[k - 1]]->compare(*keys[order[k]]) < 0) ++rank;
    text_rank[order[k]] = rank;
  }
  Ranks ranks(records.size(), NO_RANK);
  for (std::size_t i = 0; i < records.size(); ++i)
    if (text_of[i] != NO_RANK) ranks[i] = text_rank[text_of[i]];
  return ranks;
}

}  // namespace app_window
