// Composition root of the window program: one StyleScannerApp, then its event
// loop. No command-line arguments are read.
#include <cstdio>
#include <cstdlib>

#include "app/window/style_scanner_app.h"

int main() {
  // Never destroyed: when the window closes the program ends at once, without
  // waiting for a worker thread that may still run or tearing down anything
  // such a worker might still touch.
  auto* app = new app_window::StyleScannerApp();
  const int code = app->run();
  std::fflush(nullptr);
  std::_Exit(code);
}
