// On POSIX, standard output passes bytes unchanged already.
#include "output.h"

namespace pelmora_cli::platform {

void use_binary_output() {}

}  // namespace pelmora_cli::platform
