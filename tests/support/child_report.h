// The two ends of a test body that runs in a forked child and reports through
// the text it returns, sent to the parent over a pipe: what deadline.h and
// unprivileged.h share. POSIX only.
#pragma once

#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace fixtures {

// In the child: writes the text that `body` returns to `channel`, or "child
// failed: " and what it threw, and ends the child.
[[noreturn]] inline void report_and_exit(int channel, const std::function<std::string()>& body) {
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
    const ssize_t n = ::write(channel, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

// In the parent: everything the child wrote to `channel` until its end was
// closed; then closes `channel`.
inline std::string read_report(int channel) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(channel, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel);
  return text;
}

}  // namespace fixtures
