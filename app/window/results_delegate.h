// The results table's cell painter: in the group view, a line above the first
// row of each group but the first, so a player sees where one group ends and
// the next begins.
#pragma once

#include <QStyledItemDelegate>

#include "app/window/core_names.h"

namespace app_window {

class ResultsDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace app_window
