// On POSIX, standard output passes bytes unchanged already, and terminals
// take the UTF-8 text as it is.
#include <unistd.h>

#include "output.h"

namespace pelmora_cli::platform {

void prepare_output() {}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace pelmora_cli::platform
