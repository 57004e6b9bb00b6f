// The command line's one live progress line on standard error: a bar and a
// text, redrawn in place while standard error is a terminal, and nothing at
// all otherwise: not where TERM is "dumb", nor after --no-progress or
// --quiet. The scan, the clean library's copy job, verify and sections draw it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora_cli {

// Whether a progress line may be drawn at all (--no-progress: not); on until
// a command says otherwise.
void set_progress_allowed(bool allowed);

class ProgressLine {
 public:
  // Live when standard error is a terminal that can redraw a line, the
  // progress is allowed and the command is not quiet.
  ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Replaces the line by progress_text for the terminal's width (asked of the
  // terminal at each draw; COLUMNS when it does not say; 80 when neither
  // does). A draw less than REDRAW_INTERVAL after the last one is left out
  // unless `urgent` (a new phase, which must not wait for the next draw).
  // `widest`, when given, is the longest text of this phase (its count at the
  // total), so that the bar keeps its width while the count grows.
  void draw(std::int64_t done, std::int64_t total, std::string_view text, bool urgent = false,
            std::string_view widest = {});
  // draw of a job's count: the catalogue text `text_key` in `language` with
  // {done} and {total} filled, the same text at the total as `widest`.
  void draw_count(std::int64_t done, std::int64_t total, std::string_view language,
                  std::string_view text_key, bool urgent = false);
  // Wipes the line, when one was drawn, so that what follows starts clean.
  void finish();

  static constexpr std::int64_t BAR_WIDTH = 30;
  static constexpr std::int64_t MIN_BAR_WIDTH = 10;
  static constexpr std::chrono::milliseconds REDRAW_INTERVAL{100};

 private:
  bool live_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_draw_;
};

// The line for a terminal `columns` wide, at most columns - 1 columns
// (display_width), so that it never wraps: "[", a bar of "#" for the part `done`
// of `total` (none while `total` is 0) and "-" for the rest, "] " and `text`.
// The bar is BAR_WIDTH wide where that fits, narrower down to MIN_BAR_WIDTH
// where not, as wide as for `widest` when that is longer than `text`; then
// `text` is cut, ending in "…", and on a terminal too narrow for any bar the
// line is the cut text alone.
std::string progress_text(std::int64_t done, std::int64_t total, std::string_view text, int columns,
                          std::string_view widest = {});

// The columns that the UTF-8 text `text` takes on a terminal
// (local_style_library::display_width: East Asian wide characters and emoji
// two), as the progress line and the command line's tables count them.
std::int64_t text_width(std::string_view text);

// `text` followed by the spaces that make it `width` columns wide (none when
// it is that wide already): a cell of the command line's tables.
std::string padded(std::string_view text, std::int64_t width);

}  // namespace pelmora_cli
