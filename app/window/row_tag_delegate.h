// The cell painter of the results table: a selected row keeps its row tag's
// text colour on the selection background, so a damaged file stays red when
// it is selected.
#pragma once

#include <QStyledItemDelegate>

#include "app/window/core_names.h"

namespace app_window {

class RowTagDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace app_window
