// The native dialogs and message boxes behind the dialog seam.
#include "app/window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "app/window/core_names.h"
#include "app/window/qt_text.h"

namespace app_window {
namespace {

// Texts are shown as plain text: a path or a failure message holding "<" must
// not be taken for markup.
void show_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
              const std::string& text) {
  QMessageBox box(icon, qstring(title), qstring(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

std::string NativeDialogs::choose_folder(QWidget* parent, const std::string& title,
                                         const std::string& start) {
  return utf8(QFileDialog::getExistingDirectory(parent, qstring(title), qstring(start),
                                                QFileDialog::ShowDirsOnly));
}

std::string NativeDialogs::save_file(QWidget* parent, const std::string& title,
                                     const std::string& default_ext,
                                     const std::string& initial_name,
                                     const std::string& filter_name, const std::string& pattern) {
  QFileDialog dialog(parent, qstring(title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(qstring(filter_name + " (" + pattern + ")"));
  QString suffix = qstring(default_ext);
  if (suffix.startsWith('.')) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  dialog.selectFile(qstring(initial_name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return utf8(dialog.selectedFiles().front());
}

void NativeDialogs::information(QWidget* parent, const std::string& title,
                                const std::string& text) {
  show_box(parent, QMessageBox::Information, title, text);
}

bool NativeDialogs::information_with_action(QWidget* parent, const std::string& title,
                                            const std::string& text, const std::string& action) {
  QMessageBox box(QMessageBox::Information, qstring(title), qstring(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  QPushButton* pressed_action = box.addButton(qstring(action), QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == pressed_action;
}

void NativeDialogs::error(QWidget* parent, const std::string& title, const std::string& text) {
  show_box(parent, QMessageBox::Critical, title, text);
}

}  // namespace app_window
