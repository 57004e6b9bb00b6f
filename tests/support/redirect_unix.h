// Runs a program with standard output on a chosen file, or closed, or with
// its output read by a reader that stops early, for the tests of how the
// command line takes output that does not arrive. POSIX only: included by
// *_unix_test.cpp files.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fixtures {

// In a forked child: becomes `program` with `args`, or exits with 127.
[[noreturn]] inline void exec_program(const std::string& program,
                                      const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Waits for `child`: its exit status, or 128 + the signal that ended it; -1
// when it cannot be waited for.
inline int wait_status(pid_t child) {
  int status = 0;
  if (child <= 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `program` with `args`, standard output opened on `stdout_path` for
// writing, or closed when it is empty; standard error is collected in `err`.
// `status` is the exit status, or 128 + the signal that ended the child.
inline ProcessResult run_with_stdout(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& stdout_path) {
  const TempFolder capture("redirect");
  const std::string err_path = (capture / "err").string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0) ::_exit(127);
    ::dup2(err, 2);
    ::close(err);
    if (stdout_path.empty()) {
      ::close(1);
    } else {
      const int out = ::open(stdout_path.c_str(), O_WRONLY);
      if (out < 0) ::_exit(127);
      ::dup2(out, 1);
      ::close(out);
    }
    exec_program(program, args);
  }
  ProcessResult result;
  result.status = wait_status(child);
  result.err = read_file(err_path);
  return result;
}

// Runs `program` with `args` writing into a pipe whose reader reads
// `read_bytes` and closes it; SIGPIPE ignored in the child when
// `ignore_sigpipe` (as a parent that ignores it passes on). `status` as in
// run_with_stdout.
inline ProcessResult run_into_short_reader(const std::string& program,
                                           const std::vector<std::string>& args,
                                           std::size_t read_bytes, bool ignore_sigpipe) {
  const TempFolder capture("redirect");
  const std::string err_path = (capture / "err").string();
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    if (ignore_sigpipe) std::signal(SIGPIPE, SIG_IGN);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0) ::_exit(127);
    ::dup2(err, 2);
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    exec_program(program, args);
  }
  ::close(pipe_ends[1]);
  ProcessResult result;
  std::string buffer(read_bytes, '\0');
  std::size_t got = 0;
  while (got < read_bytes) {
    const ssize_t n = ::read(pipe_ends[0], buffer.data() + got, read_bytes - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  result.out = buffer.substr(0, got);
  ::close(pipe_ends[0]);
  result.status = wait_status(child);
  result.err = read_file(err_path);
  return result;
}

// A child process started by start_process.
struct StartedProcess {
  pid_t pid = -1;
  std::string out_path;
  std::string err_path;
};

// Starts `program` with `args`, its outputs into files below `capture`,
// standard input empty; does not wait.
inline StartedProcess start_process(const std::string& program,
                                    const std::vector<std::string>& args,
                                    const std::filesystem::path& capture) {
  StartedProcess started{-1, (capture / "out").string(), (capture / "err").string()};
  started.pid = ::fork();
  if (started.pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(started.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(started.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    exec_program(program, args);
  }
  return started;
}

// Waits for the child and collects its outputs; `status` as in run_with_stdout.
inline ProcessResult wait_process(const StartedProcess& started) {
  ProcessResult result;
  result.status = wait_status(started.pid);
  result.out = read_file(started.out_path);
  result.err = read_file(started.err_path);
  return result;
}

}  // namespace fixtures
