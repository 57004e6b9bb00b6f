// Closing the window in the middle of a scan ends the program at once and
// cleanly. The test starts this same program as a child that opens the window
// the way the program's main does, starts a scan of a few thousand files and
// closes the window right away; the child must exit with status 0.
#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/platform/program_end.h"
#include "app/window/dialogs.h"
#include "app/window/style_scanner_app.h"
#include "app/window/window_probe.h"
#include "fixtures/style_builder.h"
#include "support/temp_folder.h"

namespace {

constexpr const char* CHILD_ROOT = "PELMORA_CLOSE_TEST_ROOT";
constexpr int FILES = 3000;

// The child: as the program's main, with the folder dialog answered.
[[noreturn]] void run_child(const std::string& root) {
  int code = 0;
  {
    auto dialogs = std::make_unique<app_window::RecordingDialogs>();
    dialogs->folder_answers.push_back(root);
    app_window::StyleScannerApp app(std::move(dialogs));
    app_window::WindowProbe probe(app);
    probe.choose_folder();
    QTimer::singleShot(0, probe.main_window(), [&probe] {
      probe.start_scan();
      std::printf("scanning=%d\n", probe.state().scanning ? 1 : 0);
      // Closed as soon as the event loop runs again: the walk has barely begun.
      QTimer::singleShot(0, probe.main_window(), [&probe] {
        std::printf("records=%zu\n", probe.state().records.size());
        probe.main_window()->close();
      });
    });
    code = app.run();
  }
  app_logic::platform::end_program_now(code);
}

}  // namespace

class CloseDuringScanTest : public QObject {
  Q_OBJECT

 private slots:
  void closingMidScanEndsTheProgramCleanly() {
    const fixtures::TempFolder tree("close_during_scan");
    for (int i = 0; i < FILES; ++i) {
      fixtures::StyleOptions options;
      options.note_seed = i;
      options.bars_per_section = 4;
      fixtures::write_file(
          tree / ("set" + std::to_string(i % 30)) / ("style" + std::to_string(i) + ".sty"),
          fixtures::make_style(options));
    }
    for (int run = 0; run < 3; ++run) {
      QProcess child;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert(CHILD_ROOT, QString::fromStdString(tree.path().string()));
      environment.insert("QT_QPA_PLATFORM", "offscreen");
      child.setProcessEnvironment(environment);
      // Text mode: the child's lines end in "\n" on every platform.
      child.start(QCoreApplication::applicationFilePath(), {},
                  QIODevice::ReadWrite | QIODevice::Text);
      QVERIFY(child.waitForStarted(10000));
      // A bound for a hung child, not a timing assertion: the child needs well
      // under a second.
      QVERIFY2(child.waitForFinished(60000), "the program did not end after its window closed");
      const QString out = QString::fromUtf8(child.readAllStandardOutput());
      QCOMPARE(child.exitStatus(), QProcess::NormalExit);
      QCOMPARE(child.exitCode(), 0);
      QVERIFY2(out.contains("scanning=1\n"), qPrintable(out));
      QVERIFY2(out.contains("records=0\n"), qPrintable(out));
      QCOMPARE(QString::fromUtf8(child.readAllStandardError()).contains("QThread"), false);
    }
  }
};

int main(int argc, char** argv) {
  if (const char* root = std::getenv(CHILD_ROOT)) run_child(root);
  QApplication application(argc, argv);
  CloseDuringScanTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "close_during_scan_test.moc"
