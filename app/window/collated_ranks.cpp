// Column ranks with QCollator.
#include "app/window/collated_ranks.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <optional>
#include <string>
#include <vector>

#include "app/window/qt_text.h"

namespace scanner_app {

Ranks collated_ranks(const List& records, std::size_t column, std::string_view language) {
  if (column_sorts_as_number(column)) return number_ranks(records, column);
  QCollator collator{QLocale(q(language))};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  // A sort key per record makes each comparison a plain one: the sort
  // compares far more often than there are records.
  std::vector<std::optional<QCollatorSortKey>> keys(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (const std::optional<std::string> text = sort_text(records[i], column, language))
      keys[i].emplace(collator.sortKey(q(*text)));
  }
  return ranks_by(
      records.size(), [&](std::size_t i) { return keys[i].has_value(); },
      [&](std::size_t a, std::size_t b) { return keys[a]->compare(*keys[b]) < 0; });
}

}  // namespace scanner_app
