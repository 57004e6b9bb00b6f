// The results table's cell painter.
#include "app/window/results_delegate.h"

#include <QColor>
#include <QPainter>

#include "app/logic/app_constants.h"
#include "app/window/core_names.h"
#include "app/window/results_model.h"

namespace app_window {

void ResultsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!index.data(ResultsModel::GROUP_START_ROLE).toBool()) return;
  painter->save();
  painter->setPen(QColor(GOLD_DARK));
  painter->drawLine(option.rect.topLeft(), option.rect.topRight());
  painter->restore();
}

}  // namespace app_window
