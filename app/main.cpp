// Composition root of the window program: one StyleScannerApp, then its event
// loop. No command-line arguments are read.
#include <QGuiApplication>

#include "app/platform/program_end.h"
#include "app/window/style_scanner_app.h"

// The arguments are not read; main takes them all the same, since Qt's headers
// make it the qMain(int, char**) that Qt's Windows entry point calls.
int main(int /*argc*/, char** /*argv*/) {
  // The name of the desktop entry, by which a Wayland desktop gives the window
  // the entry's name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(PELMORA_APP_ID));
  // Never destroyed: when the window closes the program ends at once, without
  // waiting for a worker thread that may still run or tearing down anything
  // such a worker might still touch.
  auto* app = new app_window::StyleScannerApp();
  app_logic::platform::end_program_now(app->run());
}
