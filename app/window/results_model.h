// The results table's model: the shown rows of the results (ResultRows) with
// a text cell per column of TABLE_COLUMNS, made when the view asks for them,
// and one row tag per row, which colours the row's text. A refresh only
// recomputes which record positions are shown, so 100,000 records stay quick.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/result_rows.h"
#include "app/logic/table_columns.h"
#include "app/window/core_names.h"

namespace app_window {

// The alignment of a column's heading and cells, vertically centred.
inline Qt::Alignment qt_alignment(CellAlignment alignment) {
  return alignment == CellAlignment::centre ? Qt::Alignment(Qt::AlignCenter)
                                            : (Qt::AlignLeft | Qt::AlignVCenter);
}

// The mark before a row's file name: what the clean library does with the
// style because the player chose, and, in the group view, the files that it
// keeps.
enum class RowMark : std::uint8_t { none, kept, you_keep, you_leave_out };

class ResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The data role that tells whether a row begins a group (bool).
  static constexpr int GROUP_START_ROLE = Qt::UserRole + 1;

  explicit ResultsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // The records whose rows the table shows from now on: the window's
  // `records`, which the window hands in anew every time it replaces them and
  // does not change in between (see ResultRows::set_records); no row is shown
  // until the next refresh.
  void show_records(const List& records);
  // Shows the records that pass `filter_key` and `search` (trimmed and
  // lower-cased), with texts in `language`. No row stays selected.
  void refresh(std::string_view filter_key, std::string_view search, std::string_view language);
  // Removes every row.
  void clear();
  // From the next refresh on, the rows follow `ranks` (see ResultRows::sort_by),
  // or record order again.
  void sort_by(const Ranks& ranks, bool descending) { rows_.sort_by(ranks, descending); }
  // From the next refresh on, the rows follow `order` (ResultRows::order_by).
  void order_by(std::vector<std::size_t> order) { rows_.order_by(std::move(order)); }
  void unsort() { rows_.unsort(); }
  // The mark of each record's name cell and where a group begins, by record
  // position (empty lists for none); shown from the next refresh on.
  void set_marks(std::vector<RowMark> marks, std::vector<bool> starts_group);

  // The shown rows and the record behind each row identifier.
  const ResultRows& rows() const { return rows_; }
  // The row identifier of `row`; "" outside the rows.
  std::string iid(int row) const;
  // The row that shows the record with identifier `iid`; -1 when none does.
  int row_of(std::string_view iid) const;
  // The row tag of `row`; "" outside the rows.
  std::string tag(int row) const;

  // The heading texts and their tooltips ("" for none), in column order.
  void set_headings(const std::array<QString, COLUMN_COUNT>& headings,
                    const std::array<QString, COLUMN_COUNT>& tips);
  const std::array<QString, COLUMN_COUNT>& headings() const { return headings_; }

  // The text colour of a row tag ("#rrggbb"); WHITE for an unknown tag.
  static const char* tag_colour(std::string_view tag);

 private:
  RowMark mark_of(int row) const;
  // The catalogue key of a mark's tooltip ("" for none), and its icon.
  static std::string_view mark_tip_key(RowMark mark);
  static QVariant mark_icon(RowMark mark);

  ResultRows rows_;
  std::string language_ = std::string(catalogue::START_LANGUAGE);
  std::array<QString, COLUMN_COUNT> headings_;
  std::array<QString, COLUMN_COUNT> heading_tips_;
  std::vector<RowMark> marks_;
  std::vector<bool> starts_group_;
};

}  // namespace app_window
