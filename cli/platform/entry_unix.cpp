// POSIX hands the arguments over as bytes, which the program takes as UTF-8.
#include <string_view>
#include <vector>

#include "../commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return pelmora_cli::run_program(args);
}
