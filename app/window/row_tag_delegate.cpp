// The results table's cell painter.
#include "app/window/row_tag_delegate.h"

#include <QBrush>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QVariant>

#include "app/window/core_names.h"

namespace app_window {

void RowTagDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The style draws a selected cell's text in HighlightedText.
  const QVariant foreground = index.data(Qt::ForegroundRole);
  if (foreground.canConvert<QBrush>())
    option->palette.setBrush(QPalette::HighlightedText, foreground.value<QBrush>());
}

}  // namespace app_window
