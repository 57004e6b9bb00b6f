// pelmora-scan scan: not available in this build yet.
#include <cstdio>

#include "commands.h"

namespace pelmora_cli {

int run_scan(std::span<const std::string_view>) {
  std::fputs("pelmora-scan: scan is not available yet\n", stderr);
  return EXIT_USAGE;
}

}  // namespace pelmora_cli
