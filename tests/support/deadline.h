// Runs a piece of a test in a forked child with a deadline, so that code that
// must never block fails its test instead of hanging the suite. The body
// reports through the text it returns. POSIX only.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/child_report.h"

namespace fixtures {

// The text that `body` returned in the child, or "timed out" when it had not
// ended after `limit` (it is then killed), or a text starting with "child
// failed" when it died or threw.
inline std::string run_with_deadline(std::chrono::milliseconds limit,
                                     const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "child failed: no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "child failed: no fork";
  if (child == 0) {
    ::close(channel[0]);
    report_and_exit(channel[1], body);
  }
  ::close(channel[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    ended = ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ::close(channel[0]);
    return "timed out";
  }
  const std::string text = read_report(channel[0]);
  if (!WIFEXITED(status)) return "child failed: died";
  return text;
}

}  // namespace fixtures
