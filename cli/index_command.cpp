// pelmora-scan index: not available in this build yet.
#include <cstdio>

#include "commands.h"

namespace pelmora_cli {

int run_index(std::span<const std::string_view>) {
  std::fputs("pelmora-scan: index is not available yet\n", stderr);
  return EXIT_USAGE;
}

}  // namespace pelmora_cli
