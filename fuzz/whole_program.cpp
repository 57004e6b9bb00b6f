// The whole program fuzzed: builds random trees of mutated styles, odd names,
// links, FIFOs, sockets, devices and files that change while they are
// scanned, runs `pelmora-scan scan --json --csv`, `index scan`, `clean`,
// `compare` (with a second tree and with a crafted index as OTHER), `verify`
// (of the library and of crafted manifests) and `index scan --reuse` after
// the tree was edited (names swapped, files rewritten with their size and
// time stamp kept, removed, added) on each (meant for the AddressSanitizer and
// UndefinedBehaviorSanitizer build) and checks that no run crashes, hangs or
// reports a sanitizer error, that every JSON text it writes is valid UTF-8
// JSON, that the reused index holds the records a full scan gives, and that
// the scanned tree is left exactly as the run left it. POSIX only.
//
//   whole-program-fuzz --binary PELMORA_SCAN [--seconds S] [--runs N]
//                      [--seed FIRST] [--parallel P] [--timeout S] [--work DIR]
//
// Run `seed` builds the same tree for the same seed (the changing files aside).
// Each finding keeps its run folder (the tree, the outputs, the standard error
// of the command) under WORK/findings/seed-N. Prints runs, time and findings;
// exit status 1 when anything was found.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/logic/catalogue.h"
#include "fixtures/collection.h"
#include "fixtures/style_builder.h"
#include "fixtures/valid_utf8.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using Clock = std::chrono::steady_clock;
using Random = std::mt19937_64;

// ---- random bytes and names ----

std::size_t below(Random& random, std::size_t n) { return n == 0 ? 0 : random() % n; }
// The remainder runs from 0 to 99, so 0 percent is never true and 100 always. One number is drawn
// whatever the result, which keeps later draws in step.
bool chance(Random& random, int percent) { return static_cast<int>(random() % 100) < percent; }

// The draw runs from 0 to 6, so `default` stands for the single value 6, the plain text that is no
// style.
Bytes base_style(Random& random) {
  switch (below(random, 7)) {
    case 0:
      return fixtures::complete_style();
    case 1:
      return fixtures::limited_style();
    case 2: {
      fixtures::StyleOptions options;
      // Counts of 0 are possible for all three, so styles lacking whole groups of sections turn up
      // as well.
      options.intros = static_cast<int>(below(random, 4));
      options.mains = static_cast<int>(below(random, 5));
      options.endings = static_cast<int>(below(random, 4));
      options.casm = chance(random, 70);
      options.notes = chance(random, 80);
      options.note_seed = static_cast<int>(below(random, 4));
      options.sff2 = chance(random, 30);
      return fixtures::make_style(options);
    }
    case 3: {
      fixtures::CollectionStyle style;
      // Only the seeds 1 to 5 occur, so the same music seed returns in files that differ in size
      // or in the other options.
      style.music_seed = below(random, 5) + 1;
      // Gives 2048 to 32047 bytes.
      style.target_bytes = 2048 + below(random, 30000);
      style.casm = chance(random, 80);
      style.sff2 = chance(random, 30);
      return fixtures::make_collection_style(style);
    }
    case 4:  // the smallest file that is read: header only, no tracks
      // A Standard MIDI File header: the chunk length 6 in four bytes, then format 0, 0 tracks and
      // a division of 96 in two bytes each.
      return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0, 0, 96};
    case 5: {
      // 0 to 63 bytes, so an empty file is among the results.
      Bytes junk(below(random, 64));
      for (auto& b : junk) b = static_cast<std::uint8_t>(random());
      return junk;
    }
    default:
      return fixtures::text_bytes("not a style at all\n");
  }
}

// A few random edits: bit flips, bytes set, ranges cut, copied or inserted,
// the end cut off, a 32-bit length field anywhere set to a random value.
Bytes mutated(Bytes bytes, Random& random) {
  // 0 to 5 edits: about one call in six gives the bytes back unchanged.
  const std::size_t edits = below(random, 6);
  for (std::size_t e = 0; e < edits; ++e) {
    // `at` may equal the size. That is a valid place to insert or cut, but not a byte, which is
    // why the cases that change a byte test it again. For empty input it is 0.
    const std::size_t at = below(random, bytes.size() + 1);
    switch (below(random, 7)) {
      case 0:
        if (at < bytes.size()) bytes[at] ^= static_cast<std::uint8_t>(1u << below(random, 8));
        break;
      case 1:
        if (at < bytes.size()) bytes[at] = static_cast<std::uint8_t>(random());
        break;
      case 2:
        // The end is held to the size: with 100 bytes, `at` 90 and a drawn length of 30, the last
        // 10 bytes go.
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(
                                        std::min(bytes.size(), at + below(random, 64))));
        break;
      case 3: {
        const std::size_t length = std::min(bytes.size() - at, below(random, 256));
        // Copied out first, because a vector may not insert a range of its own elements into
        // itself.
        const Bytes copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(random, bytes.size() + 1)),
                     copy.begin(), copy.end());
        break;
      }
      case 4: {
        Bytes more(below(random, 32));
        for (auto& b : more) b = static_cast<std::uint8_t>(random());
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
        break;
      }
      case 5:
        bytes.resize(at);
        break;
      default:
        // Skipped when fewer than four bytes follow. The shifts 24, 16, 8 and 0 write the value
        // big-endian, the order of MIDI chunk lengths: 0x01020304 becomes 01 02 03 04.
        if (at + 4 <= bytes.size()) {
          const std::uint32_t value = static_cast<std::uint32_t>(random());
          for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        }
    }
  }
  return bytes;
}

// Makes one path component: no part, start or extension holds a slash or a NUL byte, so the entry
// stays directly inside its parent folder. The lone \xFF and \xC3 can make a name that is not
// valid UTF-8, which puts the UTF-8 checks on the outputs to work.
std::string odd_name(Random& random, bool folder) {
  static const char* const PARTS[] = {"Pop",
                                      "Ballad",
                                      " ",
                                      "Bossa Nova",
                                      "\xC3\xA9t\xC3\xA9",
                                      "\xE6\x97\xA5\xE6\x9C\xAC",
                                      "\xF0\x9F\x8E\xB9",
                                      "\xFF",
                                      "\xC3",
                                      "a;b",
                                      "\"q\"",
                                      "-",
                                      "=",
                                      "+",
                                      "@",
                                      "\t",
                                      "\n",
                                      "\r",
                                      "..",
                                      ".",
                                      "%s",
                                      "\\",
                                      "'",
                                      "#",
                                      "~",
                                      "$HOME",
                                      "*",
                                      "?",
                                      "0"};
  std::string name;
  if (chance(random, 20)) {
    static const char* const STARTS[] = {"=", "+", "-", "@", "\t", "\r", " ", "."};
    name += STARTS[below(random, std::size(STARTS))];
  }
  const std::size_t parts = 1 + below(random, 4);
  for (std::size_t i = 0; i < parts; ++i) name += PARTS[below(random, std::size(PARTS))];
  // Adds 150 to 239 characters, for names close to the usual limit.
  if (chance(random, 3)) name += std::string(150 + below(random, 90), 'x');
  // A file name always gets a draw from the extensions, one of which is empty; a folder gets one
  // in about a tenth of the cases, so a folder can be called "Pop.sty".
  if (!folder || chance(random, 10)) {
    static const char* const EXTENSIONS[] = {".sty",     ".prs", ".sst", ".bcs", ".STY", ".Sty",
                                             ".sty.bak", ".txt", "",     ".",    ".sty."};
    name += EXTENSIONS[below(random, std::size(EXTENSIONS))];
  }
  // The part "." with the extension "." gives "..", which would name the parent folder instead of
  // a new entry.
  if (name == "." || name == "..") name += "x";
  // Keeps the name below the 255 bytes that Linux file systems commonly allow. The cut may fall
  // inside a UTF-8 sequence or take the extension off.
  if (name.size() > 250) name.resize(250);
  return name;
}

// ---- the tree ----

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// bind creates the entry in the file system and closing the descriptor leaves it there, so a scan
// meets a socket that nobody listens on.
void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // sun_path is a short fixed array. The strict comparison leaves room for the closing NUL; for a
  // longer path no socket is made.
  if (text.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    (void)::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ::close(fd);
}

// Fills `folder` with entries of every kind; `depth` limits the sub-folders.
void fill_folder(const fs::path& folder, const fs::path& root, int depth, Random& random,
                 std::vector<fs::path>& files) {
  // 4 to 23 entries while sub-folders are still planned, 4 to 13 at depth 0.
  const std::size_t entries = 4 + below(random, depth > 0 ? 20 : 10);
  for (std::size_t e = 0; e < entries; ++e) {
    const fs::path path = folder / odd_name(random, false);
    std::error_code ignored;
    // Looks at the link itself, so a dangling link counts as taken too. Writing to a name that is
    // already a link would go through it to the target, which may lie outside the tree.
    if (fs::exists(fs::symlink_status(path, ignored))) continue;
    // One draw picks the kind by ranges: below 55 a style, below 62 a copy, below 66 a hard link,
    // below 74 a symbolic link, and so on. While `files` is empty, the draws for a copy or hard
    // link fall through to the symbolic link.
    const std::size_t kind = below(random, 100);
    if (kind < 55) {
      write_bytes(path,
                  chance(random, 80) ? mutated(base_style(random), random) : base_style(random));
      // The list is shared by the whole recursion, so copies and links also reach files in other
      // folders.
      files.push_back(path);
      if (chance(random, 5)) ::chmod(path.c_str(), 0);
      // Adds the set-user-ID and set-group-ID bits to full permissions. It is drawn apart from the
      // line above and overrides a mode of 0.
      if (chance(random, 5)) ::chmod(path.c_str(), 06777);
    } else if (kind < 62 && !files.empty()) {
      fs::copy_file(files[below(random, files.size())], path, ignored);  // an exact copy
    } else if (kind < 66 && !files.empty()) {
      fs::create_hard_link(files[below(random, files.size())], path, ignored);
    } else if (kind < 74) {
      // The empty target stands for a file made earlier, or for the root while there is none. "."
      // and ".." resolve from the link's own folder and form loops for a walk that follows links.
      static const char* const TARGETS[] = {"", "..", "/dev/zero", "/nowhere/at/all.sty", "."};
      std::string target = TARGETS[below(random, std::size(TARGETS))];
      if (target.empty() && !files.empty()) target = files[below(random, files.size())].string();
      if (target.empty()) target = root.string();
      fs::create_symlink(target, path, ignored);
    } else if (kind < 81) {
      ::mkfifo(path.c_str(), 0644);
    } else if (kind < 84) {
      make_socket(path);
    } else if (kind < 88) {
      // Devices that never end or never answer: a scan must refuse them.
      ::mknod(path.c_str(), S_IFCHR | 0644, chance(random, 50) ? makedev(1, 5) : makedev(1, 3));
    } else if (depth > 0 || kind >= 95) {
      // At depth 0 five draws in a hundred still make a folder, filled at depth 0 again, so
      // `depth` is no hard limit. With 8.5 entries on average that is about 0.4 further folders
      // per folder, so the recursion dies out.
      const fs::path sub = folder / odd_name(random, true);
      if (fs::create_directory(sub, ignored)) {
        fill_folder(sub, root, std::max(depth - 1, 0), random, files);
        // Closed only after it is filled: without permissions an ordinary user could create
        // nothing in it.
        if (chance(random, 5)) ::chmod(sub.c_str(), 0);
      }
    }
  }
}

// ---- what must stay unchanged ----

// One line per entry below `root` (never following links), except below
// `skip`: type, permission bits, size, modification time and content of
// files, link targets, and the names in each folder.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip) {
  std::map<std::string, std::string> entries;
  // An explicit stack replaces recursion. Links do not get onto it, since lstat reports them as
  // links and not as folders.
  std::vector<fs::path> pending = {root};
  while (!pending.empty()) {
    const fs::path folder = pending.back();
    pending.pop_back();
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const fs::path path = it->path();
      names.push_back(path.filename().string());
      // The skipped folder's name still counts in its parent's listing, but not its state or
      // content, which keep_changing alters during the runs.
      if (path == skip) continue;
      struct stat status {};
      if (::lstat(path.c_str(), &status) != 0) {
        entries[path.string()] = "gone";
        continue;
      }
      // The link count is recorded as well, so an added hard link shows. The access time is left
      // out because merely reading a file may change it.
      std::string line = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
                         " " + std::to_string(status.st_mtim.tv_sec) + "." +
                         std::to_string(status.st_mtim.tv_nsec) + " " +
                         std::to_string(status.st_nlink);
      if (S_ISREG(status.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        const std::string content{std::istreambuf_iterator<char>(in), {}};
        // A file that cannot be opened hashes as empty content, the same in both snapshots; its
        // mode, size and time still count.
        line += " " + std::to_string(std::hash<std::string>()(content));
      } else if (S_ISLNK(status.st_mode)) {
        line += " -> " + fs::read_symlink(path, error).string();
      } else if (S_ISDIR(status.st_mode)) {
        pending.push_back(path);
      }
      entries[path.string()] = line;
    }
    // The order of a directory iterator is unspecified, so unsorted names could differ between two
    // snapshots of the same folder.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += name + "/";
    // A folder that cannot be listed gets a fixed text, so a closed folder compares equal before
    // and after.
    entries[folder.string() + " (names)"] = error ? "unlistable" : listing;
  }
  return entries;
}

// Returns the first difference in path order, or an empty text for equal snapshots. The first pass
// finds what is gone or changed; the second is needed for new entries.
std::string difference(const std::map<std::string, std::string>& before,
                       const std::map<std::string, std::string>& after) {
  for (const auto& [path, line] : before) {
    auto it = after.find(path);
    if (it == after.end()) return "gone: " + path;
    if (it->second != line) return "changed: " + path + ": " + line + " -> " + it->second;
  }
  for (const auto& [path, line] : after) {
    if (!before.contains(path)) return "new: " + path;
  }
  return {};
}

// ---- the changing files ----

// Rewrites, truncates, swaps for FIFOs or folders, removes and renames the
// entries of `folder` until `stop`: what a scan meets when another program
// writes in the collection meanwhile.
void keep_changing(const fs::path& folder, std::uint64_t seed, const std::atomic<bool>& stop) {
  Random random(seed);
  // Four fixed names, so that the steps keep hitting entries that earlier steps left as a file, a
  // FIFO, a folder or nothing.
  const fs::path names[] = {folder / "Moving.sty", folder / "Growing.prs", folder / "Swapped.sty",
                            folder / "Other.sst"};
  // Looked at once per step, so the join in run_once waits for no more than the current step and
  // its sleep.
  while (!stop) {
    const fs::path& path = names[below(random, std::size(names))];
    std::error_code ignored;
    switch (below(random, 7)) {
      case 0:
      case 1:
        // Removed first because opening a leftover FIFO for writing would wait for a reader, and
        // this thread could then not be joined.
        fs::remove_all(path, ignored);
        write_bytes(path, mutated(base_style(random), random));
        break;
      case 2:
        // Cuts the file or extends it with zero bytes, to at most 4095. On a FIFO, a folder or a
        // missing entry the call fails and the error is ignored.
        fs::resize_file(path, below(random, 4096), ignored);
        break;
      case 3:
        fs::remove_all(path, ignored);
        ::mkfifo(path.c_str(), 0644);
        break;
      case 4:
        fs::remove_all(path, ignored);
        fs::create_directory(path, ignored);
        break;
      case 5:
        fs::rename(path, names[below(random, std::size(names))], ignored);
        break;
      default:
        fs::remove_all(path, ignored);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(below(random, 2000)));
  }
}

// ---- edits between runs and crafted inputs ----

// Edits the tree as a player's copying tools do between two index scans:
// two files of one size swap names, a file is rewritten with its size and
// time stamp kept, one is removed, one added. Files under `changing` are left
// to keep_changing.
void edit_between_scans(std::vector<fs::path>& files, const fs::path& changing, Random& random) {
  std::error_code ignored;
  std::vector<fs::path> regular;
  for (const fs::path& file : files)
    if (fs::is_regular_file(fs::symlink_status(file, ignored)) &&
        !file.string().starts_with(changing.string()))
      regular.push_back(file);
  if (regular.size() < 2) return;
  const fs::path a = regular[below(random, regular.size())];
  const fs::path b = regular[below(random, regular.size())];
  if (a != b) {
    const fs::path swap = a.parent_path() / ".swap";
    fs::rename(a, swap, ignored);
    fs::rename(b, a, ignored);
    fs::rename(swap, b, ignored);
  }
  const fs::path rewritten = regular[below(random, regular.size())];
  struct stat status {};
  if (::stat(rewritten.c_str(), &status) == 0) {
    Bytes bytes = mutated(base_style(random), random);
    bytes.resize(static_cast<std::size_t>(status.st_size), 0x5a);
    write_bytes(rewritten, bytes);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(AT_FDCWD, rewritten.c_str(), times, 0);
  }
  fs::remove(regular[below(random, regular.size())], ignored);
  const fs::path added =
      regular.front().parent_path() / ("added " + std::to_string(random()) + ".sty");
  write_bytes(added, base_style(random));
  files.push_back(added);
}

// `text` with random edits, and now and then with paths that leave a library
// (empty, "..", a root, a drive letter, a NUL) spliced in after a quotation
// mark: a crafted manifest or index.
std::string crafted(const std::string& text, Random& random) {
  Bytes bytes(text.begin(), text.end());
  if (chance(random, 50)) bytes = mutated(bytes, random);
  std::string out(bytes.begin(), bytes.end());
  static const char* const SPLICES[] = {"..\\..\\x.sty", "/etc/passwd", "Z:\\x.sty", "\\u0000", "",
                                        "a/../../b.sty", "\\u001b[2J",  "\\ud800"};
  for (int n = static_cast<int>(below(random, 4)); n > 0 && !out.empty(); --n) {
    const std::size_t at = out.find('"', below(random, out.size()));
    if (at == std::string::npos) break;
    out.insert(at + 1, SPLICES[below(random, std::size(SPLICES))]);
  }
  return out;
}

// The SHA-256 of each stored record by path, outside `changing`: what a
// reused index must hold as a full scan's does.
std::map<std::string, std::string> records_by_path(const std::string& index_text,
                                                   const fs::path& changing) {
  std::map<std::string, std::string> records;
  try {
    const local_style_library::Value index = local_style_library::parse_json(index_text);
    for (const local_style_library::Value& style :
         index.find(local_style_library::key::STYLES)->as_list()) {
      const std::string path(style.text_or(local_style_library::key::PATH));
      if (!path.starts_with(changing.string()))
        records[path] = std::string(style.text_or("sha256"));
    }
  } catch (const std::exception&) {
    records.clear();
  }
  return records;
}

// ---- running the program ----

struct Outcome {
  int status = -1;  // exit status, or -1
  int signal = 0;   // the signal that ended it, or 0
  bool timed_out = false;
  std::string out, err;
};

// A missing file reads as an empty text, so run_once needs no separate test for a report that was
// not written; json_problem judges the empty text.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Starts args[0] and polls until it ends or `limit` has passed. `capture` is a path without
// extension: for out/scan the output goes to out/scan.out and out/scan.err. Files are used because
// a full pipe would block the child while the parent only polls.
Outcome run_program(const std::vector<std::string>& args, const fs::path& capture,
                    std::chrono::seconds limit) {
  const fs::path out_path = capture.string() + ".out";
  const fs::path err_path = capture.string() + ".err";
  // Everything the child needs is made before the fork: a child of this
  // many-threaded process may not allocate (another thread may have held the
  // allocator's lock at the fork), only open, dup2 and exec.
  std::vector<char*> argv;
  // The pointers refer into `args`, which outlives the call. execv leaves the text alone, though
  // its type asks for non-const.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string out_text = out_path.string();
  const std::string err_text = err_path.string();
  // The child moves into a process group of its own, so that a kill of the group also reaches
  // processes it has started.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves without the exit handlers and stream buffers copied from the parent. 126 here
    // and 127 after a failed execv reach judge as ordinary exit statuses and become findings.
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome outcome;
  const auto deadline = Clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG returns at once while the child runs, which lets the same loop watch the deadline.
    if (::waitpid(child, &status, WNOHANG) == child) break;
    if (Clock::now() > deadline) {
      // After the trace the group is killed, then the child by itself in case it had not reached
      // setpgid yet. The blocking waitpid collects it, so that no zombie stays and `status` is
      // set.
      outcome.timed_out = true;
      // Where it hangs, for the finding's record, where gdb is at hand.
      const std::string trace = "gdb -p " + std::to_string(child) +
                                " -batch -ex 'thread apply all bt' >" + capture.string() +
                                ".hang.txt 2>&1";
      // Has to run before the kill, since an ended process has no stacks left to print.
      if (::access("/usr/bin/gdb", X_OK) == 0) (void)std::system(trace.c_str());
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.out = read_all(out_path);
  outcome.err = read_all(err_path);
  return outcome;
}

// Empty when `text` is valid UTF-8 JSON, else why not.
std::string json_problem(const std::string& text) {
  if (!fixtures::valid_utf8(text)) return "not valid UTF-8";
  try {
    // The parsed value is dropped; what matters is whether the parser throws.
    local_style_library::parse_json(text);
  } catch (const std::exception& e) {
    return std::string("not JSON: ") + e.what();
  }
  return {};
}

// What went wrong with one command, or empty. `names_exact`: its standard
// output holds names as they are, which need not be UTF-8.
std::string judge(const Outcome& outcome, bool may_fail, bool names_exact = false) {
  if (outcome.timed_out) return "hang: no end within the time limit";
  if (outcome.signal != 0) return "crash: signal " + std::to_string(outcome.signal);
  for (const char* report :
       {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"}) {
    if (outcome.err.find(report) != std::string::npos) return std::string("sanitizer: ") + report;
  }
  if (outcome.status != 0 && !(may_fail && outcome.status == 1)) {
    return "exit status " + std::to_string(outcome.status);
  }
  if (!names_exact && !fixtures::valid_utf8(outcome.out))
    return "standard output is not valid UTF-8";
  return {};
}

// One object, shared by the worker threads through a const reference and not changed once they
// run.
struct Settings {
  std::string binary;
  fs::path work;
  // Holds for one command, not for a run: with three commands a run may wait up to 360 seconds by
  // default.
  std::chrono::seconds limit{120};
};

// A command of a run, with what may end it with status 1.
struct Command {
  const char* name;
  std::vector<std::string> args;
  bool may_fail;             // exit status 1 is fine (clean: a style changed since the scan)
  bool names_exact = false;  // its standard output holds names as they are
};

// Runs `command` while keep_changing works on `changing`; what went wrong, or empty.
std::string run_checked(const Command& command, const fs::path& changing, std::uint64_t seed,
                        const fs::path& capture, const Settings& settings,
                        Outcome* kept = nullptr) {
  std::atomic<bool> stop{false};
  std::thread changer(keep_changing, changing, seed * 31 + command.args.size(), std::cref(stop));
  const Outcome outcome = run_program(command.args, capture / command.name, settings.limit);
  stop = true;
  changer.join();
  if (kept != nullptr) *kept = outcome;
  const std::string finding = judge(outcome, command.may_fail, command.names_exact);
  return finding.empty() ? finding : std::string(command.name) + ": " + finding;
}

// compare with another tree and with a crafted index, verify of every library
// and of a crafted manifest, then index scan --reuse after the tree was
// edited, against a full scan. Empty when all is well.
std::string compare_verify_and_reuse(const fs::path& tree, const fs::path& other,
                                     const fs::path& out, std::vector<fs::path>& files,
                                     std::uint64_t seed, Random& random, const Settings& settings,
                                     std::map<std::string, std::string>& before) {
  const fs::path changing = tree / "Changing";
  const std::string& binary = settings.binary;
  Outcome outcome;
  std::string finding = run_checked({"compare",
                                     {binary, "compare", tree.string(), "--with", other.string(),
                                      "--json", (out / "compare.json").string(), "--jobs", "2"},
                                     true,
                                     true},
                                    changing, seed, out, settings, &outcome);
  if (finding.empty() && outcome.status == 0) {
    if (const std::string problem = json_problem(read_all(out / "compare.json")); !problem.empty())
      finding = "compare.json: " + problem;
  }
  if (!finding.empty()) return finding;
  write_bytes(out / "crafted.json", [&] {
    const std::string text = crafted(read_all(out / "index" / "styles.json"), random);
    return Bytes(text.begin(), text.end());
  }());
  finding =
      run_checked({"compare-index",
                   {binary, "compare", tree.string(), "--with", (out / "crafted.json").string()},
                   true,
                   true},
                  changing, seed, out, settings);
  if (!finding.empty()) return finding;
  std::error_code ignored;
  for (const fs::directory_entry& library : fs::directory_iterator(out / "clean", ignored)) {
    finding = run_checked({"verify", {binary, "verify", library.path().string()}, true, true},
                          changing, seed, out, settings);
    if (!finding.empty()) return finding;
    const fs::path manifest = library.path() / "Pelmora_Clean_Library_Manifest.json";
    const std::string text = crafted(read_all(manifest), random);
    write_bytes(manifest, Bytes(text.begin(), text.end()));
    finding =
        run_checked({"verify-crafted", {binary, "verify", library.path().string()}, true, true},
                    changing, seed, out, settings);
    if (!finding.empty()) return finding;
  }
  edit_between_scans(files, changing, random);
  before = snapshot(tree, changing);
  finding = run_checked({"reuse",
                         {binary, "index", "scan", "--reuse", tree.string(), "--index",
                          (out / "index" / "styles.json").string()},
                         false},
                        changing, seed, out, settings);
  if (finding.empty()) {
    finding = run_checked({"full",
                           {binary, "index", "scan", tree.string(), "--index",
                            (out / "full" / "styles.json").string()},
                           false},
                          changing, seed, out, settings);
  }
  if (finding.empty() && records_by_path(read_all(out / "index" / "styles.json"), changing) !=
                             records_by_path(read_all(out / "full" / "styles.json"), changing)) {
    finding = "reuse: the reused index holds other records than a full scan's";
  }
  return finding;
}

// One run: a tree, the commands on it, the checks. Empty when all is well.
std::string run_once(std::uint64_t seed, const Settings& settings) {
  Random random(seed);
  const fs::path run = settings.work / ("seed-" + std::to_string(seed));
  std::error_code ignored;
  fs::remove_all(run, ignored);
  const fs::path tree = run / "tree";
  const fs::path out = run / "out";
  fs::create_directories(tree);
  fs::create_directories(out / "clean");
  std::vector<fs::path> files;
  fill_folder(tree, tree, 3, random, files);
  // The other collection of compare, left out of the checks on the tree.
  const fs::path other = run / "other";
  fs::create_directories(other);
  std::vector<fs::path> other_files;
  fill_folder(other, other, 1, random, other_files);
  const fs::path changing = tree / "Changing";
  fs::create_directory(changing);
  auto before = snapshot(tree, changing);

  const auto any_language = [&random] {
    const auto& languages = app_logic::catalogue::LANGUAGE_NAMES;
    return std::string(languages[below(random, languages.size())].code);
  };
  const char* const JOBS[] = {"1", "2", "4"};
  const char* const MODES[] = {"complete", "complete_limited", "limited"};
  const std::vector<Command> commands = {
      {"scan",
       {settings.binary, "scan", tree.string(), "--json", (out / "report.json").string(), "--csv",
        (out / "report.csv").string(), "--language", any_language(), "--jobs",
        JOBS[below(random, 3)]},
       false},
      {"index",
       {settings.binary, "index", "scan", tree.string(), "--index",
        (out / "index" / "styles.json").string()},
       false},
      {"clean",
       {settings.binary, "clean", tree.string(), (out / "clean").string(), "--mode",
        MODES[below(random, 3)], "--language", any_language()},
       true},
  };
  std::string finding;
  for (const Command& command : commands) {
    std::atomic<bool> stop{false};
    std::thread changer(keep_changing, changing, seed * 31 + command.args.size(), std::cref(stop));
    const Outcome outcome = run_program(command.args, out / command.name, settings.limit);
    stop = true;
    changer.join();
    finding = judge(outcome, command.may_fail);
    if (finding.empty() && std::string_view(command.name) == "scan") {
      for (const char* report : {"report.json", "report.csv"}) {
        const std::string text = read_all(out / report);
        const std::string problem = std::string_view(report).ends_with(".json")
                                        ? json_problem(text)
                                        : (fixtures::valid_utf8(text) ? "" : "not valid UTF-8");
        if (!problem.empty()) finding = std::string(report) + ": " + problem;
      }
    }
    if (finding.empty() && std::string_view(command.name) == "index") {
      if (const std::string problem = json_problem(outcome.out); !problem.empty()) {
        finding = "index scan output: " + problem;
      } else if (const std::string stored = json_problem(read_all(out / "index" / "styles.json"));
                 !stored.empty()) {
        finding = "index file: " + stored;
      }
    }
    if (finding.empty() && std::string_view(command.name) == "clean" && outcome.status == 0) {
      for (const fs::directory_entry& library : fs::directory_iterator(out / "clean")) {
        const fs::path manifest = library.path() / "Pelmora_Clean_Library_Manifest.json";
        if (const std::string problem = json_problem(read_all(manifest)); !problem.empty()) {
          finding = "manifest: " + problem;
        }
      }
    }
    if (!finding.empty()) {
      finding = std::string(command.name) + ": " + finding;
      break;
    }
  }
  if (finding.empty())
    finding = compare_verify_and_reuse(tree, other, out, files, seed, random, settings, before);
  if (finding.empty()) {
    if (const std::string changed = difference(before, snapshot(tree, changing));
        !changed.empty()) {
      finding = "the scanned tree changed: " + changed;
    }
  }
  if (finding.empty()) {
    // Closed folders would keep the removal out.
    for (auto it = fs::recursive_directory_iterator(
             run, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(run, ignored);
  } else {
    std::ofstream(run / "finding.txt") << finding << "\n";
    fs::create_directories(settings.work / "findings", ignored);
    fs::rename(run, settings.work / "findings" / run.filename(), ignored);
  }
  return finding;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  double seconds = 60;
  std::uint64_t runs = 0;  // 0: as many as the time allows
  std::uint64_t first_seed = 1;
  unsigned parallel = 4;
  settings.work = fs::temp_directory_path() / "pelmora-whole-program-fuzz";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--binary")
      settings.binary = value;
    else if (option == "--seconds")
      seconds = std::atof(value);
    else if (option == "--runs")
      runs = std::strtoull(value, nullptr, 10);
    else if (option == "--seed")
      first_seed = std::strtoull(value, nullptr, 10);
    else if (option == "--parallel")
      parallel = static_cast<unsigned>(std::max(1, std::atoi(value)));
    else if (option == "--timeout")
      settings.limit = std::chrono::seconds(std::atoi(value));
    else if (option == "--work")
      settings.work = value;
    else {
      std::fprintf(stderr, "whole-program-fuzz: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (settings.binary.empty()) {
    std::fputs(
        "usage: whole-program-fuzz --binary PELMORA_SCAN [--seconds S] [--runs N] "
        "[--seed FIRST] [--parallel P] [--timeout S] [--work DIR]\n",
        stderr);
    return 2;
  }
  fs::create_directories(settings.work);
  // A finding kills its child's process group; the harness itself stays.
  ::signal(SIGPIPE, SIG_IGN);

  const auto start = Clock::now();
  const auto until =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::atomic<std::uint64_t> next{first_seed};
  std::atomic<std::uint64_t> done{0};
  std::mutex mutex;
  std::vector<std::string> findings;
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < parallel; ++w) {
    workers.emplace_back([&] {
      for (;;) {
        if (runs != 0 ? next.load() >= first_seed + runs : Clock::now() >= until) return;
        const std::uint64_t seed = next++;
        if (runs != 0 && seed >= first_seed + runs) return;
        const std::string finding = run_once(seed, settings);
        ++done;
        if (!finding.empty()) {
          std::lock_guard lock(mutex);
          findings.push_back("seed " + std::to_string(seed) + ": " + finding);
          std::fprintf(stderr, "finding, seed %llu: %s\n", static_cast<unsigned long long>(seed),
                       finding.c_str());
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("runs:     %llu (seeds %llu to %llu, 10 commands each)\n",
              static_cast<unsigned long long>(done.load()),
              static_cast<unsigned long long>(first_seed),
              static_cast<unsigned long long>(first_seed + done.load() - 1));
  std::printf("time:     %.0f s\n", elapsed);
  std::printf(
      "findings: %zu%s\n", findings.size(),
      findings.empty() ? "" : (" (kept in " + (settings.work / "findings").string() + ")").c_str());
  for (const std::string& finding : findings) std::printf("  %s\n", finding.c_str());
  return findings.empty() ? 0 : 1;
}
