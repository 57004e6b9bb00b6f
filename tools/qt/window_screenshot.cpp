// Renders the scanner window offscreen at 1500 x 900 to PNG files, one per
// language and state, for reviewing its look:
//   window-screenshot OUTPUT_DIR [LANGUAGES] [STATES]
// LANGUAGES is a comma-separated list of codes (default: all seven), STATES of
// "start", "busy" and "minimum" (the start state at the minimum size of
// 1120 x 700; default: start and busy). Files are named window_LANG_STATE.png.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "app/logic/catalogue.h"
#include "app/window/style_scanner_app.h"

namespace {

using scanner_app::StyleScannerApp;

void choose_language(StyleScannerApp& app, const QString& code) {
  for (int i = 0; i < int(scanner_app::catalogue::LANGUAGE_NAMES.size()); ++i) {
    if (code == scanner_app::q(scanner_app::catalogue::LANGUAGE_NAMES[std::size_t(i)].code)) {
      app.language_combo->setCurrentIndex(i);
      app.change_language();
      return;
    }
  }
}

// The busy state as a scan shows it while its worker walks the folder.
void enter_busy(StyleScannerApp& app) {
  app.scan_root = "/media/usb/Styles";
  app.folder_var.set(app.scan_root);
  app.status_var.set(app.tr("scanning", {{"done", 40}, {"total", 125}}));
  app.set_scanning(true);
  app.show_determinate_progress(125, 40);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: window-screenshot OUTPUT_DIR [LANGUAGES] [STATES]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out_dir = QString::fromLocal8Bit(argv[1]);
  QStringList languages;
  if (argc > 2) {
    languages = QString::fromLocal8Bit(argv[2]).split(',', Qt::SkipEmptyParts);
  } else {
    for (const auto& entry : scanner_app::catalogue::LANGUAGE_NAMES) {
      languages << scanner_app::q(entry.code);
    }
  }
  const QStringList states = argc > 3
                                 ? QString::fromLocal8Bit(argv[3]).split(',', Qt::SkipEmptyParts)
                                 : QStringList{"start", "busy"};
  QDir().mkpath(out_dir);
  int failures = 0;
  for (const QString& language : languages) {
    for (const QString& state : states) {
      auto app =
          std::make_unique<StyleScannerApp>(std::make_unique<scanner_app::RecordingDialogs>());
      app->root->setWindowState(Qt::WindowNoState);
      // "minimum" is the start state at the window's minimum size.
      app->root->resize(state == "minimum" ? QSize(1120, 700) : QSize(1500, 900));
      choose_language(*app, language);
      if (state == "busy") {
        enter_busy(*app);
      } else if (state != "start" && state != "minimum") {
        std::fprintf(stderr, "unknown state: %s\n", qPrintable(state));
        ++failures;
        continue;
      }
      app->root->show();
      QApplication::processEvents();
      const QString file = QDir(out_dir).filePath(QString("window_%1_%2.png").arg(language, state));
      if (!app->root->grab().save(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        ++failures;
      } else {
        std::printf("%s\n", qPrintable(file));
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
