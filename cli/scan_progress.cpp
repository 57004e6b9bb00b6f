// Live scan progress on a terminal, and the summary lines.
#include "scan_progress.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/logic/scan_job.h"
#include "platform/output.h"

namespace pelmora_cli {
namespace {

using scanner_app::catalogue::tr;

constexpr int BAR_WIDTH = 30;

// One status line on standard error, redrawn in place.
class ProgressLine {
 public:
  explicit ProgressLine(std::string_view language)
      : language_(language), live_(platform::standard_error_is_terminal()) {}

  void counting() { draw(0, 0, tr(language_, "counting")); }
  void count(std::int64_t total) {
    total_ = total;
    draw(0, total, total == 0 ? tr(language_, "nothing") : tr(language_, "counting"));
  }
  void progress(std::int64_t done, std::int64_t total) {
    done_ = done;
    draw(done, total, tr(language_, "scanning", {{"done", done}, {"total", total}}));
  }
  void phase(const std::string& key) { draw(done_, total_, tr(language_, key)); }
  void finish() {
    if (!live_ || !drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  void draw(std::int64_t done, std::int64_t total, const std::string& text) {
    if (!live_) return;
    const int filled = total > 0 ? static_cast<int>(done * BAR_WIDTH / total) : 0;
    std::string line = "\r\033[K[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(BAR_WIDTH - filled), '-');
    line += "] " + std::to_string(done) + "/" + std::to_string(total) + "  " + text;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
  }

  std::string_view language_;
  bool live_;
  bool drawn_ = false;
  std::int64_t done_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace

ScanResult scan_with_progress(const std::filesystem::path& root, unsigned jobs,
                              std::string_view language) {
  ScanResult result;
  ProgressLine line(language);
  line.counting();
  // The scan posts on this thread, so the line is drawn as the messages come.
  scanner_app::run_scan(
      root,
      [&](scanner_app::WorkerMessage message) {
        if (auto* count = std::get_if<scanner_app::CountMessage>(&message)) {
          line.count(count->total);
        } else if (auto* progress = std::get_if<scanner_app::ProgressMessage>(&message)) {
          line.progress(progress->done, progress->total);
        } else if (auto* phase = std::get_if<scanner_app::PhaseMessage>(&message)) {
          line.phase(phase->key);
        } else if (auto* done = std::get_if<scanner_app::DoneMessage>(&message)) {
          result.done = std::move(*done);
        } else if (auto* fatal = std::get_if<scanner_app::FatalMessage>(&message)) {
          result.fatal = fatal->message;
        }
      },
      jobs);
  line.finish();
  return result;
}

std::string summary_text(const local_style_library::Record& summary, std::string_view language) {
  std::string text;
  for (std::string_view key : scanner_app::SUMMARY_CARD_KEYS) {
    text += tr(language, key) + ": " + scanner_app::summary_card_text(summary, key) + "\n";
  }
  return text;
}

bool is_language_code(std::string_view code) {
  for (const auto& language : scanner_app::catalogue::LANGUAGE_NAMES) {
    if (language.code == code) return true;
  }
  return false;
}

}  // namespace pelmora_cli
