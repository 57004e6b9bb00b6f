// Runs a piece of a test in a forked child with a deadline, so that code that
// must never block fails its test instead of hanging the suite. The body
// reports through the text it returns. POSIX only.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <thread>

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
    std::string text;
    try {
      text = body();
    } catch (const std::exception& failure) {
      text = std::string("child failed: ") + failure.what();
    } catch (...) {
      text = "child failed: unknown exception";
    }
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(channel[1], text.data() + written, text.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::_exit(0);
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
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  if (!WIFEXITED(status)) return "child failed: died";
  return text;
}

}  // namespace fixtures
