// Ending the program at once, while worker threads may still run. Qt-free.
#pragma once

namespace app_logic::platform {

// Flushes the standard streams and ends the process with exit status `code`,
// running nothing else: no static destructor, no exit handler and no
// library's unload code, any of which could wait for a lock that a worker
// thread held when it was stopped. The window's program ends so when its
// window closes, also in the middle of a scan or a copy.
[[noreturn]] void end_program_now(int code);

}  // namespace app_logic::platform
