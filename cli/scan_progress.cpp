// Live scan progress on a terminal, and the summary lines.
#include "scan_progress.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

#include "app/logic/catalogue.h"
#include "app/logic/row_view.h"
#include "app/logic/scan_job.h"
#include "progress_line.h"

namespace pelmora_cli {
namespace {

using app_logic::catalogue::tr;

// The scan on the progress line: the bar and the scan's status text, which
// holds the count where there is one. A new phase is drawn at once.
class ScanLine {
 public:
  explicit ScanLine(std::string_view language) : language_(language) {}

  void counting() { line_.draw(0, 0, tr(language_, "counting"), true); }
  void count(std::int64_t total) {
    total_ = total;
    line_.draw(0, total, total == 0 ? tr(language_, "nothing") : tr(language_, "counting"), true);
  }
  void progress(std::int64_t done, std::int64_t total) {
    done_ = done;
    line_.draw_count(done, total, language_, "scanning", done == total);
  }
  void phase(const std::string& key) { line_.draw(done_, total_, tr(language_, key), true); }
  void finish() { line_.finish(); }

 private:
  std::string_view language_;
  ProgressLine line_;
  std::int64_t done_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace

ScanResult scan_with_progress(const std::filesystem::path& root, unsigned jobs,
                              std::string_view language, const app_logic::ScanSteps& steps) {
  ScanResult result;
  ScanLine line(language);
  line.counting();
  // The scan posts on this thread, so the line is drawn as the messages come.
  app_logic::run_scan(
      root,
      [&](app_logic::WorkerMessage message) {
        if (auto* count = std::get_if<app_logic::CountMessage>(&message)) {
          line.count(count->total);
        } else if (auto* progress = std::get_if<app_logic::ProgressMessage>(&message)) {
          line.progress(progress->done, progress->total);
        } else if (auto* phase = std::get_if<app_logic::PhaseMessage>(&message)) {
          line.phase(phase->key);
        } else if (auto* done = std::get_if<app_logic::DoneMessage>(&message)) {
          result.done = std::move(*done);
        } else if (auto* fatal = std::get_if<app_logic::FatalMessage>(&message)) {
          result.fatal = fatal->message;
        }
      },
      jobs, steps);
  line.finish();
  return result;
}

std::string summary_text(const local_style_library::Record& summary, std::string_view language) {
  std::string text;
  for (std::string_view key : app_logic::SUMMARY_CARD_KEYS) {
    text += tr(language, key) + ": " + app_logic::summary_card_text(summary, key) + "\n";
  }
  return text;
}

}  // namespace pelmora_cli
