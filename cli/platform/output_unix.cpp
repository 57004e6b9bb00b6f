// On POSIX, standard output passes bytes unchanged already, and terminals
// take the UTF-8 text as it is.
#include <sys/ioctl.h>
#include <unistd.h>

#include "output.h"

namespace pelmora_cli::platform {

void prepare_output() {}

bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

int terminal_columns() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace pelmora_cli::platform
