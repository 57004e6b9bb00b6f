// The live progress line.
#include "progress_line.h"

#include <cstdio>
#include <string>

#include "platform/output.h"

namespace pelmora_cli {

ProgressLine::ProgressLine() : live_(platform::standard_error_is_terminal()) {}

void ProgressLine::draw(std::int64_t done, std::int64_t total, std::string_view text) {
  if (!live_) return;
  const std::int64_t filled = total > 0 ? done * BAR_WIDTH / total : 0;
  std::string line = "\r\033[K[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(BAR_WIDTH - filled), '-');
  line += "] ";
  line += text;
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressLine::finish() {
  if (!live_ || !drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace pelmora_cli
