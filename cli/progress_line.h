// The command line's one live progress line on standard error: a bar and a
// text, redrawn in place while standard error is a terminal, and nothing at
// all otherwise. The scan and the clean library's copy job both draw it.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelmora_cli {

class ProgressLine {
 public:
  // Live when standard error is a terminal that can redraw a line.
  ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Replaces the line by "[", a bar of BAR_WIDTH characters, "#" for the part
  // `done` of `total` (none while `total` is 0) and "-" for the rest, "] " and
  // `text`.
  void draw(std::int64_t done, std::int64_t total, std::string_view text);
  // Wipes the line, when one was drawn, so that what follows starts clean.
  void finish();

  static constexpr std::int64_t BAR_WIDTH = 30;

 private:
  bool live_;
  bool drawn_ = false;
};

}  // namespace pelmora_cli
