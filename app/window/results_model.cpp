// The results table's model: cell texts, alignments and row-tag colours.
#include "app/window/results_model.h"

#include <QBrush>
#include <QColor>
#include <QIcon>

#include "app/logic/app_constants.h"
#include "app/logic/reasons.h"
#include "app/logic/row_view.h"
#include "app/window/core_names.h"
#include "app/window/theme.h"

namespace app_window {

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    const std::string_view key = TABLE_COLUMNS[column].key;
    headings_[std::size_t(column)] = QString::fromUtf8(key.data(), qsizetype(key.size()));
  }
}

// A valid parent is a cell, and cells of a flat table have no children.
int ResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.row_count());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

// The returned pointer is one of the colour constants, so the caller has nothing to free.
const char* ResultsModel::tag_colour(std::string_view tag) {
  if (tag == row_tag::BAD) return RED;
  if (tag == row_tag::COMPLETE) return GREEN;
  if (tag == row_tag::DUPLICATE) return DUPLICATE;
  return WHITE;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= COLUMN_COUNT) return {};
  const Record* record = rows_.record_at_row(std::size_t(index.row()));
  if (record == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const std::string cell = row_cell(*record, std::size_t(index.column()), language_);
      return QString::fromUtf8(cell.data(), qsizetype(cell.size()));
    }
    case Qt::DecorationRole:
      if (TABLE_COLUMNS[index.column()].content != CellContent::file_name) return {};
      return mark_icon(mark_of(index.row()));
    case GROUP_START_ROLE: {
      const std::size_t position = rows_.positions()[std::size_t(index.row())];
      return position < starts_group_.size() && starts_group_[position];
    }
    case Qt::ToolTipRole: {
      std::string tip = row_cell(*record, std::size_t(index.column()), language_);
      // The mark before the name says what it means.
      if (TABLE_COLUMNS[index.column()].content == CellContent::file_name) {
        const std::string_view key = mark_tip_key(mark_of(index.row()));
        if (!key.empty()) tip += "\n" + catalogue::tr(language_, key);
      }
      // The assessment says why a style is not complete.
      if (TABLE_COLUMNS[index.column()].content == CellContent::status) {
        const std::string why = why_line(*record, language_);
        if (!why.empty()) tip += "\n" + why;
      }
      return QString::fromUtf8(tip.data(), qsizetype(tip.size()));
    }
    case Qt::ForegroundRole:
      return QBrush(QColor(tag_colour(status_and_advice(*record, language_).tag)));
    case Qt::TextAlignmentRole:
      return int(qt_alignment(TABLE_COLUMNS[index.column()].alignment));
    default:
      return {};
  }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return headings_[std::size_t(section)];
  if (role == Qt::ToolTipRole && !heading_tips_[std::size_t(section)].isEmpty())
    return heading_tips_[std::size_t(section)];
  if (role == Qt::TextAlignmentRole) return int(qt_alignment(TABLE_COLUMNS[section].alignment));
  return {};
}

RowMark ResultsModel::mark_of(int row) const {
  const std::size_t position = rows_.positions()[std::size_t(row)];
  return position < marks_.size() ? marks_[position] : RowMark::none;
}

void ResultsModel::set_marks(std::vector<RowMark> marks, std::vector<bool> starts_group) {
  marks_ = std::move(marks);
  starts_group_ = std::move(starts_group);
}

std::string_view ResultsModel::mark_tip_key(RowMark mark) {
  switch (mark) {
    case RowMark::kept:
      return "tip_kept_copy";
    case RowMark::you_keep:
      return "tip_you_keep";
    case RowMark::you_leave_out:
      return "tip_you_leave_out";
    case RowMark::none:
      break;
  }
  return {};
}

QVariant ResultsModel::mark_icon(RowMark mark) {
  // Kept: a gold check; left out by the player: a muted cross.
  static const QIcon check = glyph_icon(QChar(0x2714), QColor(GOLD));
  static const QIcon cross = glyph_icon(QChar(0x2716), QColor(MUTED));
  switch (mark) {
    case RowMark::kept:
    case RowMark::you_keep:
      return check;
    case RowMark::you_leave_out:
      return cross;
    case RowMark::none:
      break;
  }
  return {};
}

void ResultsModel::show_records(const List& records) {
  beginResetModel();
  rows_.set_records(records);
  endResetModel();
}

// The language changes inside the reset together with the rows, so the view never asks for cells
// between the two changes.
void ResultsModel::refresh(std::string_view filter_key, std::string_view search,
                           std::string_view language) {
  beginResetModel();
  language_ = std::string(language);
  rows_.refresh(filter_key, search);
  endResetModel();
}

void ResultsModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// A row number counts shown rows, while the identifier is made from the record's position; it
// therefore still names the same record after a filter or sort moves its row.
std::string ResultsModel::iid(int row) const {
  if (row < 0 || std::size_t(row) >= rows_.row_count()) return {};
  return ResultRows::iid(rows_.positions()[std::size_t(row)]);
}

// Goes from identifier to record position to shown row; -1 covers both an identifier that yields
// no position and a record that is not shown.
int ResultsModel::row_of(std::string_view iid) const {
  const std::optional<std::size_t> position = ResultRows::position_of(iid);
  if (!position) return -1;
  const std::optional<std::size_t> row = rows_.row_of(*position);
  return row ? int(*row) : -1;
}

std::string ResultsModel::tag(int row) const {
  // A negative row is caught before the cast, which would turn it into a huge index.
  const Record* record = row < 0 ? nullptr : rows_.record_at_row(std::size_t(row));
  return record == nullptr ? std::string() : status_and_advice(*record, language_).tag;
}

void ResultsModel::set_headings(const std::array<QString, COLUMN_COUNT>& headings,
                                const std::array<QString, COLUMN_COUNT>& tips) {
  headings_ = headings;
  heading_tips_ = tips;
  emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

}  // namespace app_window
