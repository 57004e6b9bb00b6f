// The selected style's section strip: its audit, on the window thread or on a
// thread of its own, and its labels.
#include <QLabel>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/row_view.h"
#include "app/logic/section_strip.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"
#include "app/window/style_scanner_app.h"
#include "app/window/theme.h"
#include "app/window/window_widgets.h"
#include "local_style_library/vocabulary.h"

namespace app_window {

namespace key = local_style_library::key;

void StyleScannerApp::show_sections(const Record& record) {
  const std::uint64_t request = ++strip_request_;
  const std::string path(record.text_or(key::PATH));
  if (path == strip_path_ && strip_audit_) {
    show_strip();
    return;
  }
  strip_path_ = path;
  strip_audit_.reset();
  if (path.empty() || is_error_record(record)) {
    show_strip();
    return;
  }
  const std::int64_t size = record.int_or(key::SIZE, 0);
  if (size >= 0 && std::uintmax_t(size) <= STRIP_ON_WINDOW_THREAD_BYTES) {
    strip_audit_ = audit_for_strip(path);
    show_strip();
    return;
  }
  show_strip();
  start_worker(
      [path, request](const PostMessage& post) {
        post(SectionsMessage{request, audit_for_strip(path)});
      },
      [request](std::string) {
        return WorkerMessage(SectionsMessage{request, nullptr});
      });
}

void StyleScannerApp::take_sections(SectionsMessage& message) {
  // Another row was selected since: its strip is shown or on its way.
  if (message.request != strip_request_) return;
  strip_audit_ = std::move(message.audit);
  show_strip();
}

void StyleScannerApp::show_strip() {
  WindowWidgets& ui = *ui_;
  ui.section_strip->setVisible(strip_audit_ != nullptr);
  schedule_fit();
  if (!strip_audit_) return;
  ui.strip_title->setText(qstring(tr("strip_title")));
  ui.strip_title->setToolTip(qstring(tr("tip_strip")));
  const std::vector<StripGroup> groups = section_strip(*strip_audit_, state_.language);
  std::size_t next_slot = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    ui.strip_groups[g]->setText(qstring(groups[g].name));
    ui.strip_groups[g]->setToolTip(qstring(tr("tip_strip")));
    for (const StripSlot& slot : groups[g].cells) {
      QLabel* label = ui.strip_slots[next_slot++];
      label->setText(qstring(slot.text));
      label->setToolTip(qstring(slot.tip));
      const char* kind = slot.kind == StripSlot::Kind::bars    ? "bars"
                         : slot.kind == StripSlot::Kind::empty ? "empty"
                                                               : "missing";
      if (label->property("kind").toString() != kind) {
        label->setProperty("kind", kind);
        repolish(label);
      }
    }
  }
}

QString StyleScannerApp::strip_text() const {
  const WindowWidgets& ui = *ui_;
  QString text = ui.strip_title->text();
  std::size_t next_slot = 0;
  for (std::size_t g = 0; g < ui.strip_groups.size(); ++g) {
    text += "   " + ui.strip_groups[g]->text();
    for (int i = 0; i < STRIP_GROUP_SIZES[g]; ++i) {
      text += (i == 0 ? " " : " \u00b7 ") + ui.strip_slots[next_slot++]->text();
    }
  }
  return text;
}

}  // namespace app_window
