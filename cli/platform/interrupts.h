// Ctrl+C and its kind for the command line: while work that must not be left
// half-done runs (a clean library's copy, a report's write), they ask that
// work to stop instead of ending the program at once.
#pragma once

#include "app/logic/worker_messages.h"

namespace pelmora_cli::platform {

// While one lives, SIGINT and SIGTERM (on Windows Ctrl+C, Ctrl+Break and the
// console's closing) request `stop` and are remembered; before and after,
// they end the program as they always do. One at a time.
class InterruptCatch {
 public:
  explicit InterruptCatch(app_logic::StopFlag& stop);
  InterruptCatch(const InterruptCatch&) = delete;
  InterruptCatch& operator=(const InterruptCatch&) = delete;
  ~InterruptCatch();
};

// The exit status of the interrupt that came while one was caught, as a
// shell gives it for a program ended by that signal: 130 for SIGINT, 143 for
// SIGTERM; 0 when none came.
int interrupt_status();

}  // namespace pelmora_cli::platform
