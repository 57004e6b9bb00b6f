// Interrupts on POSIX: sigaction handlers that only store, both of which are
// safe in a signal handler (a lock-free atomic store).
#include <signal.h>

#include <atomic>

#include "interrupts.h"

namespace pelmora_cli::platform {
namespace {

std::atomic<app_logic::StopFlag*> catching{nullptr};
volatile sig_atomic_t caught = 0;
struct sigaction previous_int {
}, previous_term{};

void on_interrupt(int signal) {
  caught = signal;
  if (app_logic::StopFlag* stop = catching.load()) stop->request();
}

}  // namespace

InterruptCatch::InterruptCatch(app_logic::StopFlag& stop) {
  catching.store(&stop);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

InterruptCatch::~InterruptCatch() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
  catching.store(nullptr);
}

int interrupt_status() { return caught == 0 ? 0 : 128 + caught; }

}  // namespace pelmora_cli::platform
