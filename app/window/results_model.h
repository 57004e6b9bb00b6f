// The rows of the results table: twelve text cells, a row identifier ("r" and
// the record's position) and one row tag per row, which colours the row's
// text. The table view shows this model; the results view fills it.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace scanner_app {

struct ColumnSpec {
  std::string_view key;  // also the catalogue key of its heading
  int width;
  Qt::Alignment alignment;
};

inline constexpr int COLUMN_COUNT = 12;
inline constexpr int COLUMN_MIN_WIDTH = 45;

inline constexpr std::array<ColumnSpec, COLUMN_COUNT> COLUMNS{{
    {"status", 160, Qt::AlignLeft | Qt::AlignVCenter},
    {"name", 250, Qt::AlignLeft | Qt::AlignVCenter},
    {"format", 65, Qt::AlignCenter},
    {"tempo", 60, Qt::AlignCenter},
    {"meter", 60, Qt::AlignCenter},
    {"intros", 60, Qt::AlignCenter},
    {"mains", 75, Qt::AlignCenter},
    {"fills", 55, Qt::AlignCenter},
    {"endings", 65, Qt::AlignCenter},
    {"casm", 55, Qt::AlignCenter},
    {"advice", 120, Qt::AlignLeft | Qt::AlignVCenter},
    {"path", 480, Qt::AlignLeft | Qt::AlignVCenter},
}};

struct ResultRow {
  std::string iid;                              // "r0", "r1", ...
  std::array<std::string, COLUMN_COUNT> cells;  // UTF-8, in column order
  std::string tag;                              // "bad", "duplicate", "complete" or "limited"
};

class ResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Replaces every row at once (no row stays selected afterwards).
  void set_rows(std::vector<ResultRow> rows);
  // Removes every row.
  void clear();
  void append(ResultRow row);
  const std::vector<ResultRow>& rows() const { return rows_; }
  // The row identifier of `row`; "" outside the rows.
  std::string iid(int row) const;

  // The heading texts, in column order.
  void set_headings(const std::array<QString, COLUMN_COUNT>& headings);
  const std::array<QString, COLUMN_COUNT>& headings() const { return headings_; }

  // The text colour of a row tag ("#rrggbb"); WHITE for an unknown tag.
  static const char* tag_colour(std::string_view tag);

 private:
  std::vector<ResultRow> rows_;
  std::array<QString, COLUMN_COUNT> headings_;
};

}  // namespace scanner_app
