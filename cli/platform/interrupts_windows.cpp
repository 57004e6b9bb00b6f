// Interrupts on Windows: a console control handler, which runs on a thread of
// its own and only stores.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

#include "interrupts.h"

namespace pelmora_cli::platform {
namespace {

std::atomic<app_logic::StopFlag*> catching{nullptr};
std::atomic<int> caught{0};

BOOL WINAPI on_control(DWORD event) {
  // Ctrl+C as SIGINT (2), every other ending as SIGTERM (15).
  caught.store(event == CTRL_C_EVENT ? 2 : 15);
  if (app_logic::StopFlag* stop = catching.load()) stop->request();
  return TRUE;
}

}  // namespace

InterruptCatch::InterruptCatch(app_logic::StopFlag& stop) {
  catching.store(&stop);
  ::SetConsoleCtrlHandler(on_control, TRUE);
}

InterruptCatch::~InterruptCatch() {
  ::SetConsoleCtrlHandler(on_control, FALSE);
  catching.store(nullptr);
}

int interrupt_status() {
  const int signal = caught.load();
  return signal == 0 ? 0 : 128 + signal;
}

}  // namespace pelmora_cli::platform
