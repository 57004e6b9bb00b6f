// The wrapping row.
#include "app/window/wrap_row_layout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <optional>

#include "app/window/core_names.h"

namespace app_window {

// Segments are packed greedily into lines by their minimum widths, then each line deals its spare
// width out to its widgets. begin_segment and add_widget fill two lists in which an entry refers
// to its segment by index, so segments are appended and never removed. heightForWidth and
// setGeometry both go through arrange, the first without moving anything, so the reported height
// and the applied layout come from the same line breaks. Items that report isEmpty(), such as
// hidden widgets, take no part in measuring or placing.
WrapRowLayout::WrapRowLayout(QWidget* parent, int line_spacing)
    : QLayout(parent), line_spacing_(line_spacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapRowLayout::~WrapRowLayout() {
  // The layout owns the items but not the widgets: deleting a QWidgetItem leaves its widget alive
  // with its parent.
  for (Entry& entry : entries_) delete entry.item;
}

void WrapRowLayout::begin_segment(Qt::AlignmentFlag side, int space_before, bool new_row) {
  segments_.push_back({side == Qt::AlignRight, space_before, new_row});
}

void WrapRowLayout::add_widget(QWidget* widget, int space_before, bool fills) {
  addChildWidget(widget);
  if (segments_.empty()) begin_segment(Qt::AlignLeft, 0);
  entries_.push_back({new QWidgetItem(widget), space_before, int(segments_.size()) - 1, fills});
  invalidate();
}

// A filling widget's own least width, whatever its size policy says.
int WrapRowLayout::minimum_width(const Entry& entry) {
  if (entry.fills && entry.item->widget() != nullptr) {
    const QWidget* widget = entry.item->widget();
    return std::max(widget->minimumSizeHint().width(), widget->minimumWidth());
  }
  return entry.item->minimumSize().width();
}

int WrapRowLayout::preferred_width(const Entry& entry) {
  return entry.fills ? minimum_width(entry) : entry.item->sizeHint().width();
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
  // Ownership passes to the caller. The segment stays even if this was its last entry, which keeps
  // the indices of the other entries valid; lines() skips it.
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
    width += preferred ? preferred_width(entry) : minimum_width(entry);
    first = false;
  }
  return width;
}

bool WrapRowLayout::shown(int segment) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.segment == segment && !entry.item->isEmpty();
  });
}

int WrapRowLayout::line_width(const std::vector<int>& segments) const {
  int width = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) width += segments_[std::size_t(segments[i])].space_before;
    width += segment_width(segments[i], false);
  }
  return width;
}

std::vector<std::vector<int>> WrapRowLayout::lines(int width) const {
  std::vector<std::vector<int>> result;
  std::vector<int> line;
  // A right segment that did not fit on its row, and whether the row now
  // being laid out is the next one, which it joins.
  std::optional<int> waiting;
  bool next_row = false;
  const auto finish_line = [&] {
    if (waiting && next_row) {
      // Before the line's first right segment, where the line then still
      // fits; else on a line of its own above it.
      std::vector<int> joined = line;
      joined.insert(
          std::find_if(joined.begin(), joined.end(),
                       [&](int segment) { return segments_[std::size_t(segment)].right; }),
          *waiting);
      if (line_width(joined) <= width) {
        line = std::move(joined);
      } else {
        result.push_back({*waiting});
      }
      waiting.reset();
    }
    if (!line.empty()) result.push_back(std::move(line));
    line.clear();
  };
  for (int segment = 0; segment < int(segments_.size()); ++segment) {
    if (!shown(segment)) continue;
    const Segment& kind = segments_[std::size_t(segment)];
    if (kind.new_row) {
      finish_line();
      next_row = waiting.has_value();
    }
    std::vector<int> with = line;
    with.push_back(segment);
    if (!line.empty() && line_width(with) > width) {
      const bool row_follows = std::any_of(segments_.begin() + segment + 1, segments_.end(),
                                           [](const Segment& later) { return later.new_row; });
      if (kind.right && !waiting && row_follows) {
        waiting = segment;
        continue;
      }
      finish_line();
    }
    line.push_back(segment);
  }
  finish_line();
  if (waiting) result.push_back({*waiting});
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

std::vector<WrapRowLayout::Placed> WrapRowLayout::placed_entries(
    const std::vector<int>& line) const {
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
      placed.push_back({&entry, gap, starts_right, minimum_width(entry), preferred_width(entry)});
      first_in_segment = false;
    }
  }
  return placed;
}

void WrapRowLayout::place_line(const std::vector<Placed>& placed, const QRect& rect, int y,
                               int height) {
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
  // The free width goes to a widget that fills, else between the sides.
  const bool filled =
      std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.entry->fills; });
  int x = rect.left();
  for (const Placed& p : placed) {
    if (p.starts_right && !filled) x += free;
    x += p.gap;
    // Between the minimum and the preferred width, each widget gets its
    // share of the room in proportion to how far it can shrink.
    const int span = std::max(p.preferred, p.minimum) - p.minimum;
    const int grant = share > 0 ? int(qint64(extra) * span / share) : 0;
    extra -= grant;
    share -= span;
    const int width = p.minimum + grant + (p.entry->fills ? free : 0);
    p.entry->item->setGeometry(QRect(x, y, width, height));
    x += width;
  }
}

int WrapRowLayout::arrange(const QRect& rect, bool apply) const {
  int y = rect.top();
  bool first_line = true;
  for (const std::vector<int>& line : lines(rect.width())) {
    if (!first_line) y += line_spacing_;
    first_line = false;
    const int height = line_height(line);
    if (apply) place_line(placed_entries(line), rect, y, height);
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
    // Each segment can have a line to itself, where its gap is dropped, so the widest one sets the
    // limit.
    width = std::max(width, segment_width(segment, false));
    all.push_back(segment);
  }
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(),
               line_height(all) + margins.top() + margins.bottom());
}

int WrapRowLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  // arrange works inside the margins, so they come off the width first and go back onto the
  // height.
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() +
         margins.bottom();
}

void WrapRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

}  // namespace app_window
