// Runs a program on a pseudo-terminal, for the tests of what the command line
// shows on a terminal only. POSIX only: included by *_unix_test.cpp files.
#pragma once

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/process.h"

namespace fixtures {

// Runs `program` with `args` on a new pseudo-terminal as standard input,
// output and error; `out` holds everything the terminal received (both
// outputs, in order), `err` stays empty. The terminal is `columns` wide (0:
// it tells no width); each entry of `environment` sets ("NAME=VALUE") or
// removes ("NAME") a variable of the child's environment.
inline ProcessResult run_on_terminal(const std::string& program,
                                     const std::vector<std::string>& args,
                                     unsigned short columns = 0,
                                     const std::vector<std::string>& environment = {}) {
  int terminal = -1;
  struct winsize size {};
  size.ws_col = columns;
  size.ws_row = columns == 0 ? 0 : 24;
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child == 0) {
    for (const std::string& variable : environment) {
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos) {
        ::unsetenv(variable.c_str());
      } else {
        ::setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProcessResult result;
  if (child < 0) return result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child has closed its side
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace fixtures
