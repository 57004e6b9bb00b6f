// The live progress line.
#include "progress_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/logic/catalogue.h"
#include "local_style_library/text.h"
#include "platform/output.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

// Builds a bar with a text, cut to the terminal's width, and redraws it in place on standard
// error. draw_count fills in the catalogue texts and passes them to draw, which drops calls that
// come too soon, measures the terminal and has progress_text lay out the line. finish wipes it and
// resets `drawn_`, so a later draw shows at once.
constexpr int FALLBACK_COLUMNS = 80;

bool progress_allowed = true;

// A terminal that says it is dumb cannot erase a line.
bool terminal_is_dumb() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `text` cut to at most `width` columns, the last of them "…" when cut.
std::string cut(std::string_view text, std::int64_t width) {
  if (text_width(text) <= width) return std::string(text);
  if (width <= 0) return {};
  // The longest start of whole characters that leaves a column for the "…".
  std::size_t end = 0;
  for (std::int64_t kept = 0; end < text.size();) {
    std::size_t next = end + 1;
    while (next < text.size() && is_continuation(text[next])) ++next;
    kept += text_width(text.substr(end, next - end));
    if (kept > width - 1) break;
    end = next;
  }
  return std::string(text.substr(0, end)) + "\u2026";
}

// The terminal's width: asked of it, else COLUMNS, else 80.
int terminal_width() {
  if (const int asked = platform::terminal_columns(); asked > 0) return asked;
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long value = std::strtol(columns, &end, 10);
    // COLUMNS counts only when the whole value is a number from 1 to 99999; "80x" falls through to
    // the default.
    if (end != columns && *end == '\0' && value > 0 && value < 100000)
      return static_cast<int>(value);
  }
  return FALLBACK_COLUMNS;
}

}  // namespace

std::int64_t text_width(std::string_view text) { return local_style_library::display_width(text); }

std::string padded(std::string_view text, std::int64_t width) {
  std::string out(text);
  out.append(static_cast<std::size_t>(std::max<std::int64_t>(width - text_width(text), 0)), ' ');
  return out;
}

std::string progress_text(std::int64_t done, std::int64_t total, std::string_view text, int columns,
                          std::string_view widest) {
  const std::int64_t room = std::max(columns, 1) - 1;
  // "[", the bar, "] " and at least the first letters of the text.
  if (room < ProgressLine::MIN_BAR_WIDTH + 3 + 8) return cut(text, room);
  const std::int64_t text_room = std::max(text_width(text), text_width(widest));
  // With 80 columns `room` is 79: a text of 60 leaves a bar of 16, one of 20 gets the full 30, and
  // one of 75 gets the least, 10, and is cut to 66.
  const std::int64_t bar =
      std::clamp(room - 3 - text_room, ProgressLine::MIN_BAR_WIDTH, ProgressLine::BAR_WIDTH);
  // The clamp keeps `bar - filled` from going below zero, which would become a huge length in the
  // append. Division rounds down, so the bar is full only once `done` reaches `total`.
  const std::int64_t filled =
      total > 0 ? std::clamp(done, std::int64_t{0}, total) * bar / total : 0;
  std::string line = "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(bar - filled), '-');
  line += "] ";
  line += cut(text, room - 3 - bar);
  return line;
}

void set_progress_allowed(bool allowed) { progress_allowed = allowed; }

ProgressLine::ProgressLine()
    : live_(progress_allowed && !quiet() && !terminal_is_dumb() &&
            platform::standard_error_is_terminal()) {}

void ProgressLine::draw(std::int64_t done, std::int64_t total, std::string_view text, bool urgent,
                        std::string_view widest) {
  if (!live_) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && !urgent && now - last_draw_ < REDRAW_INTERVAL) return;
  const std::string line = "\r\033[K" + progress_text(done, total, text, terminal_width(), widest);
  write_text(stderr, line);
  flush_text(stderr);
  drawn_ = true;
  last_draw_ = now;
}

void ProgressLine::draw_count(std::int64_t done, std::int64_t total, std::string_view language,
                              std::string_view text_key, bool urgent) {
  // Two catalogue look-ups per count: not made for a line that draws nothing.
  if (!live_) return;
  using app_logic::catalogue::tr;
  draw(done, total, tr(language, text_key, {{"done", done}, {"total", total}}), urgent,
       tr(language, text_key, {{"done", total}, {"total", total}}));
}

void ProgressLine::finish() {
  if (!live_ || !drawn_) return;
  write_text(stderr, "\r\033[K");
  flush_text(stderr);
  drawn_ = false;
}

}  // namespace pelmora_cli
