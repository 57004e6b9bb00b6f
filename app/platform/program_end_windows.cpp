// The end of the process on Windows: TerminateProcess. The C library's _Exit
// ends in ExitProcess, which stops the other threads and then runs every DLL's
// unload code (Qt's static destructors among it); a thread stopped while it
// held a lock that such code takes leaves the process hanging there.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/platform/program_end.h"

namespace app_logic::platform {

void end_program_now(int code) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  std::_Exit(code);  // not reached: TerminateProcess does not return for its own process
}

}  // namespace app_logic::platform
