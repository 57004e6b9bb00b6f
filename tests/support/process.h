// Runs a program as a child process and collects what it wrote to standard
// output and standard error and its exit status, for the command-line tests.
// The per-OS parts live in support/platform/process_*.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the child did not exit normally
};

// Runs `program` with `args` (UTF-8), standard input empty, in
// `working_folder` when one is given. Both outputs go through files, so a
// child that writes much to both never blocks.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& working_folder = {});

}  // namespace fixtures
