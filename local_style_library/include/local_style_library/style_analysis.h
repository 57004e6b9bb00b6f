// Style analysis of files: one style file into a style record, and the walk
// that finds the style files below a folder. Any thread may call in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "local_style_library/errors.h"
#include "local_style_library/value.h"

namespace local_style_library {

// Extensions (lower case, dot included) that make a file a style file.
inline constexpr std::string_view STYLE_EXTENSIONS[] = {".bcs", ".prs", ".sst", ".sty"};
// The largest file, in bytes, that is read (64 MiB).
inline constexpr std::uintmax_t MAX_STYLE_BYTES = 67108864;
// The smallest file that is read; the parser's own minimum.
inline constexpr std::uintmax_t MIN_STYLE_BYTES = 14;

// The sections that a style with notes, a CASM chunk and a main variation
// needs to be rated "volledig": at least this many intros, main variations
// and endings; with fewer it is "beperkt".
inline constexpr int COMPLETE_INTROS = 3;
inline constexpr int COMPLETE_MAINS = 4;
inline constexpr int COMPLETE_ENDINGS = 3;

// The style record of the file at `path`: its file facts, then the parse
// result, keys in the order of STYLE_RECORD_KEYS (vocabulary.h). `scan_root` (absent or empty: the
// file's own folder) is stored made absolute and resolved. The file is opened without waiting and
// read through that one open (see RegularFile). Throws StyleScanError "geen
// gewoon bestand" for anything but a regular file (a FIFO, a device, a folder),
// for a file below 14 or above MAX_STYLE_BYTES bytes (its content is not read)
// and for every rejection of its content; file-system errors pass as
// std::filesystem::filesystem_error with the platform's message.
Record analyze_style_file(const std::filesystem::path& path,
                          const std::optional<std::filesystem::path>& scan_root = std::nullopt);

// A scan root resolved once, for a scan that analyses the files its walk
// produces: the root as the walk was given it, the root as resolved_path
// names it (the start of each file's `path`), and the text of the root as a
// style record's `scan_root` holds it.
struct ResolvedScanRoot {
  std::filesystem::path walked;
  std::filesystem::path resolved;
  std::string text;
};

// `scan_root` made absolute and resolved as analyze_style_file resolves it
// and the paths below it. Throws std::filesystem::filesystem_error.
ResolvedScanRoot resolve_scan_root(const std::filesystem::path& scan_root);

// analyze_style_file for a file that the walk of `scan_root.walked` produced
// (_iter_style_files), with the root resolved before: the same record and the
// same errors, without resolving anything for each file. The walk follows no
// link below its root and yields none, so the file's `path` is the resolved
// root joined with the names below it (a folder swapped for a link since the
// walk listed it is not seen). A path not below the walk's root is resolved
// as analyze_style_file resolves it.
Record analyze_style_file(const std::filesystem::path& path, const ResolvedScanRoot& scan_root);

// The style files below `root`, produced one at a time in walk order: each
// folder's qualifying files sorted by code points, then its sub-folders in the
// same order, depth first. Links below the root are never followed; folders
// that cannot be listed are skipped silently; only file descriptors or memory
// running out end the walk, next() then throwing
// std::filesystem::filesystem_error. Paths are `root` joined with the
// names on the way. Needs no recursion, so any depth is fine; each folder is
// opened relative to its parent, so folders whose full path is longer than
// the system takes at once are listed too (their files may then fail to open
// by path in the analysis). Folders are listed on `threads` threads (0: one
// per core, at most 8): where the root has two or more sub-folders, the trees
// of a few of them ahead of the one being produced are listed at once, a few
// thousand files of each held at most; the order and every rule stay those of
// a walk on one thread, and a helper thread that runs out of file
// descriptors leaves its tree to the calling thread.
class StyleFileWalk {
 public:
  explicit StyleFileWalk(std::filesystem::path root, unsigned threads = 0);
  ~StyleFileWalk();
  StyleFileWalk(StyleFileWalk&&) noexcept;
  StyleFileWalk& operator=(StyleFileWalk&&) noexcept;

  // The next style file, or nullopt when the walk is over.
  std::optional<std::filesystem::path> next();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The walk of `root` (see StyleFileWalk).
StyleFileWalk _iter_style_files(const std::filesystem::path& root);

// The file name without its extension: a record's `name`. The extension starts
// at the last dot, unless that dot is the first or the last character of the
// name (".sty" and "Pop." have none).
std::string_view name_without_extension(std::string_view filename);

// True when the name's extension (as name_without_extension leaves it),
// lower-cased, is one of STYLE_EXTENSIONS.
bool has_style_extension(std::string_view filename);

}  // namespace local_style_library
