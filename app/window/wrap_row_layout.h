// Rows of widgets that wrap onto further lines when they are too narrow for
// them. The widgets form segments that stay together on one line; left
// segments run from the left edge, right segments end at the right edge, and
// the free width of a line lies between the two. On one line the row acts as
// a horizontal box: each widget gets its preferred width when there is room,
// else shrinks towards its minimum width; a segment that does not fit even
// at the minimum widths starts a new line. A segment may begin a row of its
// own (a second row of buttons); a right segment that does not fit on its row
// then joins the next row's right end where that row has room for it, rather
// than taking a line of its own.
#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>
#include <vector>

#include "app/window/core_names.h"

namespace app_window {

class WrapRowLayout : public QLayout {
 public:
  // `line_spacing`: the space between two lines.
  WrapRowLayout(QWidget* parent, int line_spacing);
  ~WrapRowLayout() override;

  // Starts a segment: the widgets added from now on stay on one line. A left
  // segment keeps `space_before` to the segment before it on its line; a
  // right segment keeps it to whatever stands left of it. With `new_row` the
  // segment begins a new row.
  void begin_segment(Qt::AlignmentFlag side, int space_before, bool new_row = false);
  // Adds `widget` to the current segment, `space_before` after the widget
  // before it in the segment. A widget that `fills` takes the free width of
  // its line (a label of data of any length), and asks for no more than its
  // least width.
  void add_widget(QWidget* widget, int space_before = 0, bool fills = false);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    int space_before;  // to the entry before it in its segment
    int segment;
    bool fills = false;
  };
  static int minimum_width(const Entry& entry);
  static int preferred_width(const Entry& entry);
  struct Segment {
    bool right;
    int space_before;
    bool new_row;
  };
  bool shown(int segment) const;
  // The least width of `segments` on one line, with the spaces between them.
  int line_width(const std::vector<int>& segments) const;
  // The segments of each line for `width`, in order.
  std::vector<std::vector<int>> lines(int width) const;
  int segment_width(int segment, bool preferred) const;
  int line_height(const std::vector<int>& segments) const;
  // A shown entry of a line, with the space before it.
  struct Placed {
    const Entry* entry;
    int gap;
    bool starts_right;
    int minimum;
    int preferred;
  };
  // The shown entries of the line of `segments`, in order.
  std::vector<Placed> placed_entries(const std::vector<int>& segments) const;
  // Gives the entries of one line their places in a row `height` high at `y`.
  static void place_line(const std::vector<Placed>& placed, const QRect& rect, int y, int height);
  // Lays out the lines in `rect` (when `apply`); returns the height they take.
  int arrange(const QRect& rect, bool apply) const;

  std::vector<Entry> entries_;
  std::vector<Segment> segments_;
  int line_spacing_;
};

}  // namespace app_window
