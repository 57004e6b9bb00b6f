// On POSIX, standard output passes bytes unchanged already.
#include <unistd.h>

#include "output.h"

namespace pelmora_cli::platform {

void use_binary_output() {}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace pelmora_cli::platform
