// Input beyond the buttons: stopping a job, the keyboard shortcuts, a folder
// dropped on the window, a click on a summary card (its filter), and the
// actions on a table row (Enter or a double click shows its file in the file
// manager; the row menu copies its path; Space and the row menu make the
// player's choice for the clean library).
#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/logic/app_constants.h"
#include "app/logic/clean_library.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "app/window/core_names.h"
#include "app/window/qt_text.h"
#include "app/window/results_model.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_widgets.h"
#include "local_style_library/paths.h"

namespace app_window {

namespace fs = std::filesystem;

namespace {

// The local folder that a drag carries as its first URL; "" for anything
// else (a file, several items, a web address).
std::string dropped_folder(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  const QString path = QDir::toNativeSeparators(urls.front().toLocalFile());
  std::error_code error;
  if (!fs::is_directory(local_style_library::path_from_text(utf8(path)), error)) return {};
  return utf8(path);
}

}  // namespace

void StyleScannerApp::stop_job() {
  if (!state_.scanning || stop_ == nullptr) return;
  stop_->request();
  // Until the job's last message arrives.
  ui_->stop_button->setEnabled(false);
}

void StyleScannerApp::install_shortcuts() {
  const auto add = [this](const QKeySequence& keys, std::function<void()> action) {
    auto* shortcut = new QShortcut(keys, main_window_);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [action] { action(); });
  };
  // Choosing and scanning are refused while a job runs, as their buttons are.
  add(QKeySequence::Open, [this] {
    if (!state_.scanning) choose_folder();
  });
  add(QKeySequence(Qt::Key_F5), [this] { start_scan(); });
  add(QKeySequence::Find, [this] {
    ui_->search_entry->setFocus(Qt::ShortcutFocusReason);
    ui_->search_entry->selectAll();
  });
  add(QKeySequence(Qt::Key_Escape), [this] { stop_job(); });
}

bool StyleScannerApp::input_event(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (const auto& [key, card] : ui_->summary_labels) {
      if (watched != card.card) continue;
      choose_filter(card_filter(key));
      return true;
    }
  }
  if (watched == main_window_) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const bool takes = !state_.scanning && !dropped_folder(drag->mimeData()).empty();
      if (takes) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      // The window shows that it takes the folder.
      show_drop_notice(takes);
      return true;
    }
    if (event->type() == QEvent::DragLeave) {
      show_drop_notice(false);
      return false;
    }
    if (event->type() == QEvent::Drop) {
      show_drop_notice(false);
      auto* drop = static_cast<QDropEvent*>(event);
      const std::string folder = dropped_folder(drop->mimeData());
      if (state_.scanning || folder.empty()) {
        drop->ignore();
      } else {
        drop->acceptProposedAction();
        scan_dropped_folder(folder);
      }
      return true;
    }
    return false;
  }
  if (watched == ui_->tree && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      show_selected_file();
      return true;
    }
    if (key == Qt::Key_Space) {
      toggle_selected_choice();
      return true;
    }
  }
  return false;
}

void StyleScannerApp::show_drop_notice(bool shown) {
  QLabel* notice = ui_->drop_notice;
  if (shown) {
    notice->setGeometry(notice->parentWidget()->rect().adjusted(20, 12, -20, -10));
    notice->raise();
  }
  notice->setVisible(shown);
}

void StyleScannerApp::scan_dropped_folder(const std::string& folder) {
  state_.scan_root = folder;
  ui_->folder_label->setText(qstring(folder));
  start_scan();
}

void StyleScannerApp::show_selected_file() {
  const Record* record = ui_->results_model->rows().find(selected_iid());
  if (record == nullptr || !record->is_object()) return;
  const std::string path(record->text_or(key::PATH));
  std::error_code error;
  // A file gone since the scan: its folder, as SHOW IN EXPLORER does.
  if (path.empty() || !fs::exists(local_style_library::path_from_text(path), error)) {
    open_selected_folder();
    return;
  }
  show_file_(
      platform::show_file_launches(platform::current_platform(), path),
      [this](const std::string& failure) { dialogs_->error(main_window_, APP_NAME, failure); });
}

void StyleScannerApp::show_row_menu(const QPoint& at) {
  const QModelIndex index = ui_->tree->indexAt(at);
  if (!index.isValid()) return;
  ui_->tree->selectRow(index.row());
  const Record* record = ui_->results_model->rows().find(selected_iid());
  if (record == nullptr || !record->is_object()) return;
  const QString path = qstring(record->text_or(key::PATH));
  auto* menu = new QMenu(ui_->tree);
  menu->setObjectName("row_menu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(qstring(tr("copy_path")));
  copy->setObjectName("copy_path_action");
  connect(copy, &QAction::triggered, this, [path] { QGuiApplication::clipboard()->setText(path); });
  // The player's choice for the clean library, as Space makes it.
  const std::optional<std::size_t> position = selected_position();
  if (position && *position < state_.records.size() && choosable(*record)) {
    std::string_view choice_key;
    if (state_.choices.count(*position) > 0) {
      choice_key = "choice_undo";
    } else if (decisions_[*position].copied) {
      choice_key = "choice_leave_out";
    } else {
      choice_key = local_style_library::is_exact_copy(*record) ||
                           decisions_[*position].reason == exclusion::EXACT_DUPLICATE
                       ? "choice_keep_copy"
                       : "choice_keep";
    }
    menu->addSeparator();
    QAction* choose = menu->addAction(qstring(tr(choice_key)));
    choose->setObjectName("choice_action");
    choose->setShortcut(QKeySequence(Qt::Key_Space));  // shown beside it; Space works on the table
    connect(choose, &QAction::triggered, this, [this] { toggle_selected_choice(); });
  }
  menu->popup(ui_->tree->viewport()->mapToGlobal(at));
}

// The default ShowFile: each launch but the last is watched, and the next
// starts when it cannot start or ends in a failure; the last is started and
// not watched. Nothing blocks the window.
void run_launches(std::vector<platform::Launch> launches,
                  std::function<void(const std::string& failure)> failed) {
  if (launches.empty()) return;
  const platform::Launch first = launches.front();
  QStringList arguments;
  for (const std::string& argument : first.arguments) arguments << qstring(argument);
  if (launches.size() == 1) {
    QProcess process;
    process.setProgram(qstring(first.program));
    process.setArguments(arguments);
    if (!process.startDetached()) failed(utf8(process.errorString()));
    return;
  }
  std::vector<platform::Launch> rest(launches.begin() + 1, launches.end());
  auto* process = new QProcess();
  auto next = std::make_shared<bool>(false);  // the rest is started once
  const auto go_on = [process, rest, failed, next](bool succeeded) {
    process->deleteLater();
    if (succeeded || *next) return;
    *next = true;
    run_launches(rest, failed);
  };
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [go_on](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart) go_on(false);
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [go_on](int code, QProcess::ExitStatus status) {
                     go_on(status == QProcess::NormalExit && code == 0);
                   });
  process->start(qstring(first.program), arguments);
}

}  // namespace app_window
