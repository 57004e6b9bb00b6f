// Composition root of the window program: one StyleScannerApp, then its event
// loop. No command-line arguments are read.
#include "app/platform/program_end.h"
#include "app/window/style_scanner_app.h"

int main() {
  // Never destroyed: when the window closes the program ends at once, without
  // waiting for a worker thread that may still run or tearing down anything
  // such a worker might still touch.
  auto* app = new app_window::StyleScannerApp();
  app_logic::platform::end_program_now(app->run());
}
