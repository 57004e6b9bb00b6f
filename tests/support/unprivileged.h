// Runs a piece of a test as an unprivileged user, so that permission checks
// hold also when the suite runs as root (as it does in CI). Under root the
// body runs in a forked child that has dropped to the user "nobody" (65534);
// otherwise it runs in place. The body reports through the text it returns.
// POSIX only.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/child_report.h"

namespace fixtures {

inline constexpr uid_t UNPRIVILEGED_ID = 65534;

// Drops the rights of root to the user nobody, groups included; true when done.
inline bool drop_to_unprivileged() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(UNPRIVILEGED_ID) == 0 &&
         ::setuid(UNPRIVILEGED_ID) == 0;
}

// Opens the tree at `root` to every user (folders 0755, files 0644), whatever
// the umask under which it was made, so that the unprivileged user reads
// what a test means it to read.
inline void make_readable_to_all(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const fs::perms folder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
  const fs::perms file = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::others_read;
  fs::permissions(root, folder);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink()) continue;
    fs::permissions(entry.path(), entry.is_directory() ? folder : file);
  }
}

// Why a body cannot run as the unprivileged user on this machine: empty when
// it can. Without root the body runs in place, so nothing stands in the way;
// under root a child must drop to the user nobody, which some machines refuse
// (a user namespace that maps no other user, a container without the right to
// change users). Asked once, of a child, and remembered. A test that needs the
// user skips with this text as its reason.
inline const std::string& unprivileged_user_refusal() {
  static const std::string reason = []() -> std::string {
    if (::geteuid() != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) return "no child process can be started to drop privileges";
    if (child == 0) {
      ::_exit(drop_to_unprivileged() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return "this machine lets no process of root become the user nobody (65534)";
    }
    return {};
  }();
  return reason;
}

// The text that `body` returns, or a text starting with "child failed" when
// the child could not drop its privileges or died (see unprivileged_user_refusal).
inline std::string run_unprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int channel[2];
  if (::pipe(channel) != 0) return "child failed: no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "child failed: no fork";
  if (child == 0) {
    ::close(channel[0]);
    report_and_exit(channel[1], [&body]() -> std::string {
      if (!drop_to_unprivileged()) return "child failed: cannot drop privileges";
      return body();
    });
  }
  ::close(channel[1]);
  const std::string text = read_report(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child failed: died";
  return text;
}

}  // namespace fixtures
