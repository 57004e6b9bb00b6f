// The results table's model: cell texts, alignments and row-tag colours.
#include "app/window/results_model.h"

#include <QBrush>
#include <QColor>

#include "app/logic/app_constants.h"

namespace scanner_app {

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {
  for (int column = 0; column < COLUMN_COUNT; ++column) {
    const std::string_view key = COLUMNS[std::size_t(column)].key;
    headings_[std::size_t(column)] = QString::fromUtf8(key.data(), qsizetype(key.size()));
  }
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLUMN_COUNT;
}

const char* ResultsModel::tag_colour(std::string_view tag) {
  if (tag == "bad") return RED;
  if (tag == "complete") return GREEN;
  if (tag == "duplicate") return DUPLICATE;
  return WHITE;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= COLUMN_COUNT) {
    return {};
  }
  const ResultRow& row = rows_[std::size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      const std::string& cell = row.cells[std::size_t(index.column())];
      return QString::fromUtf8(cell.data(), qsizetype(cell.size()));
    }
    case Qt::ForegroundRole:
      return QBrush(QColor(tag_colour(row.tag)));
    case Qt::TextAlignmentRole:
      return int(COLUMNS[std::size_t(index.column())].alignment);
    default:
      return {};
  }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return headings_[std::size_t(section)];
  if (role == Qt::TextAlignmentRole) return int(COLUMNS[std::size_t(section)].alignment);
  return {};
}

void ResultsModel::set_rows(std::vector<ResultRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void ResultsModel::clear() { set_rows({}); }

void ResultsModel::append(ResultRow row) {
  const int at = int(rows_.size());
  beginInsertRows(QModelIndex(), at, at);
  rows_.push_back(std::move(row));
  endInsertRows();
}

std::string ResultsModel::iid(int row) const {
  if (row < 0 || row >= int(rows_.size())) return {};
  return rows_[std::size_t(row)].iid;
}

void ResultsModel::set_headings(const std::array<QString, COLUMN_COUNT>& headings) {
  headings_ = headings;
  emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

}  // namespace scanner_app
