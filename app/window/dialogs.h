// The seam between the window and its modal dialogs: native folder and
// save-file dialogs and the information and error boxes. The window talks only
// to `Dialogs`; the program uses `NativeDialogs`, window tests use
// `RecordingDialogs`, which answers with given paths and never blocks.
// All texts are UTF-8; every call runs on the window thread.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/window/core_names.h"

class QWidget;

namespace app_window {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A folder dialog accepting existing folders only, starting in `start`.
  // Returns the chosen folder's path text, or "" when the user cancels.
  virtual std::string choose_folder(QWidget* parent, const std::string& title,
                                    const std::string& start) = 0;

  // A save-file dialog with one file-type entry (`filter_name`, e.g. "CSV",
  // with `pattern`, e.g. "*.csv"), proposing `initial_name`; `default_ext`
  // (e.g. ".csv") is added to a name typed without one. Returns the chosen
  // path text, or "" when the user cancels.
  virtual std::string save_file(QWidget* parent, const std::string& title,
                                const std::string& default_ext, const std::string& initial_name,
                                const std::string& filter_name, const std::string& pattern) = 0;

  // Modal information and error boxes; they return when the user closes them.
  virtual void information(QWidget* parent, const std::string& title, const std::string& text) = 0;
  // An information box with a button `action` beside OK; true when the user
  // pressed `action`.
  virtual bool information_with_action(QWidget* parent, const std::string& title,
                                       const std::string& text, const std::string& action) = 0;
  virtual void error(QWidget* parent, const std::string& title, const std::string& text) = 0;
};

// Qt's native dialogs and message boxes.
class NativeDialogs : public Dialogs {
 public:
  std::string choose_folder(QWidget* parent, const std::string& title,
                            const std::string& start) override;
  std::string save_file(QWidget* parent, const std::string& title, const std::string& default_ext,
                        const std::string& initial_name, const std::string& filter_name,
                        const std::string& pattern) override;
  void information(QWidget* parent, const std::string& title, const std::string& text) override;
  bool information_with_action(QWidget* parent, const std::string& title, const std::string& text,
                               const std::string& action) override;
  void error(QWidget* parent, const std::string& title, const std::string& text) override;
};

// For tests: answers folder and save dialogs from queues of given paths (""
// when a queue is empty, that is a cancel), the boxes with an action from a
// queue of answers (OK when it is empty), and records every call.
class RecordingDialogs : public Dialogs {
 public:
  struct Call {
    std::string kind;  // "folder", "save", "information" or "error"
    std::string title;
    std::string text;    // the box text; the start folder of a folder dialog;
                         // the initial name of a save dialog
    std::string detail;  // save dialogs: default_ext, filter_name and pattern, space-separated;
                         // an information box's action
  };

  std::deque<std::string> folder_answers;
  std::deque<std::string> save_answers;
  std::deque<bool> action_answers;  // true: the box's action was pressed
  std::vector<Call> calls;

  std::string choose_folder(QWidget*, const std::string& title, const std::string& start) override {
    calls.push_back({"folder", title, start, {}});
    return next(folder_answers);
  }
  std::string save_file(QWidget*, const std::string& title, const std::string& default_ext,
                        const std::string& initial_name, const std::string& filter_name,
                        const std::string& pattern) override {
    calls.push_back({"save", title, initial_name, default_ext + " " + filter_name + " " + pattern});
    return next(save_answers);
  }
  void information(QWidget*, const std::string& title, const std::string& text) override {
    calls.push_back({"information", title, text, {}});
  }
  bool information_with_action(QWidget*, const std::string& title, const std::string& text,
                               const std::string& action) override {
    calls.push_back({"information", title, text, action});
    if (action_answers.empty()) return false;
    const bool pressed = action_answers.front();
    action_answers.pop_front();
    return pressed;
  }
  void error(QWidget*, const std::string& title, const std::string& text) override {
    calls.push_back({"error", title, text, {}});
  }

 private:
  static std::string next(std::deque<std::string>& answers) {
    if (answers.empty()) return {};
    std::string answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace app_window
