// pelmora-scan clean: not available in this build yet.
#include <cstdio>

#include "commands.h"

namespace pelmora_cli {

int run_clean(std::span<const std::string_view>) {
  std::fputs("pelmora-scan: clean is not available yet\n", stderr);
  return EXIT_USAGE;
}

}  // namespace pelmora_cli
