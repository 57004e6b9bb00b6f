// The end of the process without exit handlers: _Exit.
#include <cstdio>
#include <cstdlib>

#include "app/platform/program_end.h"

namespace app_logic::platform {

void end_program_now(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace app_logic::platform
