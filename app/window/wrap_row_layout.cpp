// The wrapping row.
#include "app/window/wrap_row_layout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

#include "app/window/core_names.h"

namespace app_window {

WrapRowLayout::WrapRowLayout(QWidget* parent, int line_spacing)
    : QLayout(parent), line_spacing_(line_spacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapRowLayout::~WrapRowLayout() {
  for (Entry& entry : entries_) delete entry.item;
}

void WrapRowLayout::begin_segment(Qt::AlignmentFlag side, int space_before) {
  segments_.push_back({side == Qt::AlignRight, space_before});
}

void WrapRowLayout::add_widget(QWidget* widget, int space_before) {
  addChildWidget(widget);
  if (segments_.empty()) begin_segment(Qt::AlignLeft, 0);
  entries_.push_back({new QWidgetItem(widget), space_before, int(segments_.size()) - 1});
  invalidate();
}

void WrapRowLayout::addItem(QLayoutItem* item) {
  if (segments_.empty()) begin_segment(Qt::AlignLeft, 0);
  entries_.push_back({item, 0, int(segments_.size()) - 1});
}

int WrapRowLayout::count() const { return int(entries_.size()); }

QLayoutItem* WrapRowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? entries_[std::size_t(index)].item : nullptr;
}

QLayoutItem* WrapRowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = entries_[std::size_t(index)].item;
  entries_.erase(entries_.begin() + index);
  return item;
}

// Hidden widgets take no room and keep no space before them.
int WrapRowLayout::segment_width(int segment, bool preferred) const {
  int width = 0;
  bool first = true;
  for (const Entry& entry : entries_) {
    if (entry.segment != segment || entry.item->isEmpty()) continue;
    if (!first) width += entry.space_before;
    width += preferred ? entry.item->sizeHint().width() : entry.item->minimumSize().width();
    first = false;
  }
  return width;
}

std::vector<std::vector<int>> WrapRowLayout::lines(int width) const {
  std::vector<std::vector<int>> result;
  std::vector<int> line;
  int used = 0;
  for (int segment = 0; segment < int(segments_.size()); ++segment) {
    const bool shown = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
      return entry.segment == segment && !entry.item->isEmpty();
    });
    if (!shown) continue;
    const int needed = segment_width(segment, false);
    const int gap = line.empty() ? 0 : segments_[std::size_t(segment)].space_before;
    if (!line.empty() && used + gap + needed > width) {
      result.push_back(std::move(line));
      line.clear();
      used = 0;
    }
    used += (line.empty() ? 0 : gap) + needed;
    line.push_back(segment);
  }
  if (!line.empty()) result.push_back(std::move(line));
  return result;
}

int WrapRowLayout::line_height(const std::vector<int>& segments) const {
  int height = 0;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) continue;
    if (std::find(segments.begin(), segments.end(), entry.segment) == segments.end()) continue;
    height = std::max(height, entry.item->sizeHint().height());
  }
  return height;
}

int WrapRowLayout::arrange(const QRect& rect, bool apply) const {
  int y = rect.top();
  bool first_line = true;
  for (const std::vector<int>& line : lines(rect.width())) {
    if (!first_line) y += line_spacing_;
    first_line = false;
    const int height = line_height(line);
    if (apply) {
      // The shown entries of the line, with the space before each.
      struct Placed {
        const Entry* entry;
        int gap;
        bool starts_right;
        int minimum;
        int preferred;
      };
      std::vector<Placed> placed;
      bool right_started = false;
      for (std::size_t s = 0; s < line.size(); ++s) {
        bool first_in_segment = true;
        for (const Entry& entry : entries_) {
          if (entry.segment != line[s] || entry.item->isEmpty()) continue;
          const bool right = segments_[std::size_t(entry.segment)].right;
          int gap = entry.space_before;
          if (first_in_segment) gap = s == 0 ? 0 : segments_[std::size_t(line[s])].space_before;
          const bool starts_right = right && !right_started;
          if (right) right_started = true;
          placed.push_back({&entry, gap, starts_right, entry.item->minimumSize().width(),
                            entry.item->sizeHint().width()});
          first_in_segment = false;
        }
      }
      int gaps = 0;
      int minimum = 0;
      int preferred = 0;
      for (const Placed& p : placed) {
        gaps += p.gap;
        minimum += p.minimum;
        preferred += std::max(p.preferred, p.minimum);
      }
      const int room = rect.width() - gaps;
      int free = std::max(0, room - preferred);
      int extra = std::clamp(room - minimum, 0, preferred - minimum);
      int share = preferred - minimum;
      int x = rect.left();
      for (const Placed& p : placed) {
        if (p.starts_right) x += free;
        x += p.gap;
        // Between the minimum and the preferred width, each widget gets its
        // share of the room in proportion to how far it can shrink.
        const int span = std::max(p.preferred, p.minimum) - p.minimum;
        const int grant = share > 0 ? int(qint64(extra) * span / share) : 0;
        extra -= grant;
        share -= span;
        const int width = p.minimum + grant;
        p.entry->item->setGeometry(QRect(x, y, width, height));
        x += width;
      }
    }
    y += height;
  }
  return y - rect.top();
}

QSize WrapRowLayout::sizeHint() const {
  int width = 0;
  bool first = true;
  std::vector<int> all;
  for (int segment = 0; segment < int(segments_.size()); ++segment) {
    const int segment_hint = segment_width(segment, true);
    if (segment_hint == 0) continue;
    width += (first ? 0 : segments_[std::size_t(segment)].space_before) + segment_hint;
    first = false;
    all.push_back(segment);
  }
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(),
               line_height(all) + margins.top() + margins.bottom());
}

QSize WrapRowLayout::minimumSize() const {
  int width = 0;
  std::vector<int> all;
  for (int segment = 0; segment < int(segments_.size()); ++segment) {
    width = std::max(width, segment_width(segment, false));
    all.push_back(segment);
  }
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(),
               line_height(all) + margins.top() + margins.bottom());
}

int WrapRowLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() +
         margins.bottom();
}

void WrapRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

}  // namespace app_window
