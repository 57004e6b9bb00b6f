// On Windows, standard output in text mode would turn every CR LF that the
// program writes into CR CR LF.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "output.h"

namespace pelmora_cli::platform {

void use_binary_output() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace pelmora_cli::platform
