// The style file walk: sorted pre-order over the folders below a root, with an
// explicit stack of open folders, so that any depth is walked without recursion.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "folder_listing.h"
#include "local_style_library/style_analysis.h"

namespace local_style_library {

namespace fs = std::filesystem;

std::string_view name_without_extension(std::string_view filename) {
  const std::size_t dot = filename.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == filename.size()) return filename;
  return filename.substr(0, dot);
}

bool has_style_extension(std::string_view filename) {
  const std::string_view extension = filename.substr(name_without_extension(filename).size());
  if (extension.empty()) return false;
  // ASCII lower-casing suffices: no other character lower-cases into the
  // letters of a style extension.
  return std::any_of(std::begin(STYLE_EXTENSIONS), std::end(STYLE_EXTENSIONS),
                     [extension](std::string_view wanted) {
                       return std::equal(extension.begin(), extension.end(), wanted.begin(),
                                         wanted.end(), [](char have, char want) {
                                           const char lower =
                                               have >= 'A' && have <= 'Z'
                                                   ? static_cast<char>(have - 'A' + 'a')
                                                   : have;
                                           return lower == want;
                                         });
                     });
}

namespace {

// A listed folder whose sub-folders are still to be walked.
struct PendingFolder {
  platform::OpenFolder folder;
  std::vector<std::string> sub_folders;  // sorted
  std::size_t next = 0;
};

// The walk of one folder's tree on one thread: the folder itself (the root,
// or a sub-folder opened below its parent, never through a link), then its
// tree in walk order.
class SubtreeWalk {
 public:
  explicit SubtreeWalk(fs::path root) : root_(std::move(root)) {}
  SubtreeWalk(const platform::OpenFolder& parent, std::string name)
      : parent_(&parent), name_(std::move(name)) {}

  // Opens and lists the walk's first folder, and gives its listing's
  // sub-folders up to the caller (taken off the stack) when `split` is set
  // and it has two or more: the caller walks their trees itself.
  std::vector<std::string> start(bool split) {
    started_ = true;
    std::optional<platform::OpenFolder> folder =
        parent_ == nullptr
            ? platform::open_root_folder(root_)
            : platform::open_sub_folder(*parent_, name_, platform::join_name(parent_->path, name_));
    if (!folder) return {};
    enter(std::move(*folder));
    if (!split || stack_.empty() || stack_.back().sub_folders.size() < 2) return {};
    std::vector<std::string> sub_folders = std::move(stack_.back().sub_folders);
    split_folder_ = std::move(stack_.back().folder);
    stack_.pop_back();
    return sub_folders;
  }

  // The folder whose sub-folders start() gave up.
  const platform::OpenFolder& split_folder() const { return split_folder_; }

  // The next file's path text, made as the walk joins names; a path object
  // is made of it only where it is handed on, as its parts are split and
  // held on the heap of the thread that makes it.
  std::optional<fs::path::string_type> next() {
    if (!started_) start(false);
    for (;;) {
      if (next_file_ < files_.size()) return std::move(files_[next_file_++]);
      if (stack_.empty()) return std::nullopt;
      PendingFolder& top = stack_.back();
      const std::string& name = top.sub_folders[top.next++];
      std::optional<platform::OpenFolder> sub_folder =
          platform::open_sub_folder(top.folder, name, platform::join_name(top.folder.path, name));
      // A folder leaves the stack as soon as its last sub-folder is taken, so
      // a deep chain of single folders holds one open folder at a time.
      if (top.next == top.sub_folders.size()) stack_.pop_back();
      files_.clear();
      next_file_ = 0;
      if (sub_folder) enter(std::move(*sub_folder));
    }
  }

 private:
  // Lists `folder`: its qualifying files become the ones to produce next, and
  // it goes on the stack when it has sub-folders. A folder that cannot be
  // listed whole adds nothing.
  void enter(platform::OpenFolder folder) {
    files_.clear();
    next_file_ = 0;
    platform::FolderEntries entries;
    if (!platform::list_folder(folder, entries)) return;
    // std::string compares bytes as unsigned values, and the byte order of
    // UTF-8 texts is the order of their code points.
    std::sort(entries.files.begin(), entries.files.end());
    for (const std::string& name : entries.files) {
      if (has_style_extension(name)) files_.emplace_back(platform::join_name(folder.path, name));
    }
    if (entries.folders.empty()) return;
    std::sort(entries.folders.begin(), entries.folders.end());
    stack_.push_back({std::move(folder), std::move(entries.folders), 0});
  }

  fs::path root_;
  const platform::OpenFolder* parent_ = nullptr;
  std::string name_;
  bool started_ = false;
  std::vector<fs::path::string_type> files_;  // the qualifying files of the folder last listed
  std::size_t next_file_ = 0;
  std::vector<PendingFolder> stack_;
  platform::OpenFolder split_folder_;
};

// The files of one sub-folder's tree as a helper thread walks it, waiting to
// be taken in order. The helper hands them over in batches and the walk takes
// all that wait at once, so the two meet once per batch, not per file.
struct SubtreeFiles {
  std::vector<fs::path::string_type> files;
  bool done = false;
  std::exception_ptr failure;  // what ended the helper's walk
  std::size_t taken = 0;       // files handed on from this tree
};

}  // namespace

// The walk proper: the root's own files on the calling thread; when the root
// has two or more sub-folders, their trees are walked by helper threads, a
// few trees ahead of the one whose files are handed on, each tree's files
// buffered up to a bound. A tree whose helper ran out of
// file descriptors or memory is walked again on the calling thread, past
// the files already handed on, once the helpers have stopped.
struct StyleFileWalk::State {
  static constexpr std::size_t MAX_BUFFERED = 4096;  // files per tree
  static constexpr std::size_t BATCH = 128;          // files a helper hands over at once

  State(fs::path root, unsigned threads) : top(std::move(root)), threads(threads) {}
  ~State() { stop_helpers(); }

  std::optional<fs::path> next() {
    if (!started) begin();
    if (std::optional<fs::path::string_type> file = top.next()) return fs::path(std::move(*file));
    while (current < trees.size()) {
      if (std::optional<fs::path::string_type> file = next_of_tree()) {
        return fs::path(std::move(*file));
      }
      {
        std::lock_guard lock(mutex);
        ++current;
      }
      room.notify_all();
    }
    return std::nullopt;
  }

 private:
  void begin() {
    started = true;
    names = top.start(threads > 1);
    if (names.empty()) return;
    trees = std::vector<SubtreeFiles>(names.size());
    try {
      for (unsigned t = 0; t < std::min<std::size_t>(threads, names.size()); ++t) {
        helpers.emplace_back([this] { help(); });
      }
    } catch (...) {
      // No thread to be had: the trees are walked here.
      stop_helpers();
    }
  }

  // The next file of the current tree, or nullopt when it has no more.
  std::optional<fs::path::string_type> next_of_tree() {
    SubtreeFiles& tree = trees[current];
    if (!helpers.empty()) {
      if (taking_at < taking.size()) {
        ++tree.taken;
        return std::move(taking[taking_at++]);
      }
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return !tree.files.empty() || tree.done; });
      if (!tree.files.empty()) {
        taking.clear();
        taking.swap(tree.files);
        lock.unlock();
        room.notify_all();
        taking_at = 1;
        ++tree.taken;
        return std::move(taking[0]);
      }
      if (tree.failure == nullptr) return std::nullopt;
      lock.unlock();
      // Out of descriptors or memory: no more helpers, and this tree and
      // the rest are walked here, where a second failure ends the walk.
      stop_helpers();
    }
    if (!here) {
      here.emplace(top.split_folder(), names[current]);
      for (std::size_t skip = tree.taken; skip > 0 && here->next(); --skip) {
      }
    }
    if (std::optional<fs::path::string_type> file = here->next()) {
      ++tree.taken;
      return file;
    }
    here.reset();
    // The trees after this one are walked here from their start.
    for (std::size_t i = current + 1; i < trees.size(); ++i) trees[i].taken = 0;
    return std::nullopt;
  }

  // A helper: walks the next tree not yet claimed, while it lies within a
  // few trees of the current one.
  void help() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] {
          return stopping || next_claimed >= trees.size() || next_claimed < current + 2 * threads;
        });
        if (stopping || next_claimed >= trees.size()) return;
        index = next_claimed++;
      }
      SubtreeFiles& tree = trees[index];
      std::vector<fs::path::string_type> batch;
      // Hands the batch over once there is room; false when the walk stops.
      const auto hand_over = [&] {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stopping || tree.files.size() < MAX_BUFFERED; });
        if (stopping) return false;
        const bool was_empty = tree.files.empty();
        for (fs::path::string_type& file : batch) tree.files.push_back(std::move(file));
        batch.clear();
        lock.unlock();
        if (was_empty) ready.notify_all();
        return true;
      };
      try {
        SubtreeWalk walk(top.split_folder(), names[index]);
        while (std::optional<fs::path::string_type> file = walk.next()) {
          batch.push_back(std::move(*file));
          if (batch.size() == BATCH && !hand_over()) return;
        }
      } catch (...) {
        std::lock_guard lock(mutex);
        tree.failure = std::current_exception();
      }
      if (!batch.empty() && !hand_over()) return;
      {
        std::lock_guard lock(mutex);
        tree.done = true;
      }
      ready.notify_all();
    }
  }

  void stop_helpers() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    room.notify_all();
    for (std::thread& helper : helpers) helper.join();
    helpers.clear();
  }

  SubtreeWalk top;
  const unsigned threads;
  bool started = false;
  std::vector<std::string> names;  // the sub-folders of the split folder
  std::vector<SubtreeFiles> trees;
  std::size_t current = 0;  // the tree whose files are handed on
  std::optional<SubtreeWalk> here;
  std::vector<fs::path::string_type> taking;  // the current tree's files from its helper
  std::size_t taking_at = 0;                  // the next of them to hand on

  std::mutex mutex;
  std::condition_variable room;   // a tree may be claimed, a buffer has room, or stop
  std::condition_variable ready;  // files arrived, or a tree is done
  std::size_t next_claimed = 0;
  bool stopping = false;
  std::vector<std::thread> helpers;
};

namespace {

// The walk's helper threads: the cores, at most 8, as more buy little
// against one folder listing each.
unsigned walk_threads(unsigned threads) {
  if (threads != 0) return threads;
  return std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

StyleFileWalk::StyleFileWalk(fs::path root, unsigned threads)
    : state_(std::make_unique<State>(std::move(root), walk_threads(threads))) {}
StyleFileWalk::~StyleFileWalk() = default;
StyleFileWalk::StyleFileWalk(StyleFileWalk&&) noexcept = default;
StyleFileWalk& StyleFileWalk::operator=(StyleFileWalk&&) noexcept = default;

std::optional<fs::path> StyleFileWalk::next() {
  if (!state_) return std::nullopt;
  return state_->next();
}

StyleFileWalk _iter_style_files(const fs::path& root) { return StyleFileWalk(root); }

}  // namespace local_style_library
