// The style file walk: sorted pre-order over the folders below a root, with an
// explicit stack of open folders, so that any depth is walked without recursion.
#include <algorithm>
#include <string>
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

}  // namespace

struct StyleFileWalk::State {
  fs::path root;
  bool started = false;
  std::vector<fs::path> files;  // the qualifying files of the folder last listed
  std::size_t next_file = 0;
  std::vector<PendingFolder> stack;

  // Lists `folder`: its qualifying files become the ones to produce next, and
  // it goes on the stack when it has sub-folders. A folder that cannot be
  // listed whole adds nothing.
  void enter(platform::OpenFolder folder) {
    files.clear();
    next_file = 0;
    platform::FolderEntries entries;
    if (!platform::list_folder(folder, entries)) return;
    // std::string compares bytes as unsigned values, and the byte order of
    // UTF-8 texts is the order of their code points.
    std::sort(entries.files.begin(), entries.files.end());
    for (const std::string& name : entries.files) {
      if (has_style_extension(name)) files.emplace_back(platform::join_name(folder.path, name));
    }
    if (entries.folders.empty()) return;
    std::sort(entries.folders.begin(), entries.folders.end());
    stack.push_back({std::move(folder), std::move(entries.folders), 0});
  }

  std::optional<fs::path> next() {
    if (!started) {
      started = true;
      if (std::optional<platform::OpenFolder> folder = platform::open_root_folder(root)) {
        enter(std::move(*folder));
      }
    }
    for (;;) {
      if (next_file < files.size()) return std::move(files[next_file++]);
      if (stack.empty()) return std::nullopt;
      PendingFolder& top = stack.back();
      const std::string& name = top.sub_folders[top.next++];
      std::optional<platform::OpenFolder> sub_folder =
          platform::open_sub_folder(top.folder, name, platform::join_name(top.folder.path, name));
      // A folder leaves the stack as soon as its last sub-folder is taken, so
      // a deep chain of single folders holds one open folder at a time.
      if (top.next == top.sub_folders.size()) stack.pop_back();
      files.clear();
      next_file = 0;
      if (sub_folder) enter(std::move(*sub_folder));
    }
  }
};

StyleFileWalk::StyleFileWalk(fs::path root) : state_(std::make_unique<State>()) {
  state_->root = std::move(root);
}
StyleFileWalk::~StyleFileWalk() = default;
StyleFileWalk::StyleFileWalk(StyleFileWalk&&) noexcept = default;
StyleFileWalk& StyleFileWalk::operator=(StyleFileWalk&&) noexcept = default;

std::optional<fs::path> StyleFileWalk::next() {
  if (!state_) return std::nullopt;
  return state_->next();
}

StyleFileWalk _iter_style_files(const fs::path& root) { return StyleFileWalk(root); }

}  // namespace local_style_library
