// Style index store: the persistent JSON index of scanned styles that a host
// program keeps, one or more scan roots in one file.
// Any thread or process may call in. The writers of one index file take turns:
// scan_folder and save_index hold an exclusive lock on the file NAME.lock
// beside the index (created when missing, with the index's permission bits
// and group, and left in place), taken only through a descriptor open for
// writing, from reading the index to the rename of the new one, and wait for
// it at most LockWait's limit (60 s by default). Readers take no lock and
// always see a whole index.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "local_style_library/paths.h"
#include "local_style_library/value.h"

namespace local_style_library {

// The format version that every write puts into the file; reading never compares it.
inline constexpr std::int64_t INDEX_VERSION = 2;

// The index object read from `index_path`: the file's own object, all its keys
// kept, when it is JSON whose top level is an object with a `styles` list.
// Otherwise, and on every failure (missing, unreadable, not UTF-8, not JSON, a
// leading byte-order mark), the empty index {version, roots: [], styles: []}.
// Never throws; reads the file only.
Record load_index(const std::filesystem::path& index_path);

// The index object as load_index gives it, or nullopt when a file exists at
// `index_path` that load_index would read as the empty index (unreadable, a
// FIFO or a folder, not UTF-8, not JSON, no `styles` list): for a caller that
// must not show such a file as an empty index. A missing file gives the empty
// index. Never throws; reads the file only.
std::optional<Record> read_index_file(const std::filesystem::path& index_path);

// True when every entry of the index's `styles` list is a record with a text
// `path` and a text `sha256`, as every record of an analysis has: a file
// whose `styles` hold other things (a comparison, a report) is no index to
// read or carry along, although load_index takes it. An empty list holds
// only style records.
bool holds_only_style_records(const Record& index);

// How long a writer waits for the writers' lock of an index, and what it is
// told while it waits: after `limit` it fails with
// std::filesystem::filesystem_error naming the lock file, so that a writer
// that never lets go (or anyone who may read the lock file and holds it)
// stops no host for ever.
struct LockWait {
  std::chrono::milliseconds limit{60000};
  // Called once, on the waiting thread, when another writer still holds the
  // lock after `notice_after`.
  std::function<void()> notice = {};
  std::chrono::milliseconds notice_after{1000};
};

// Writes `payload` as the index file at `index_path` (2-space JSON, platform
// line end, no final line feed). Creates the missing folders above it, takes
// the writers' lock, writes and syncs a temporary file of its own beside it
// (NAME.tmp- and random letters, created exclusively and never through a
// link; leftovers of writers stopped part way are removed), gives it the old
// index's permission bits and, where the process may, its owner and group,
// renames it over the index in one atomic step and syncs the folder, so the
// old index stays whole until the new one is durable. File-system errors pass
// as std::filesystem::filesystem_error; the earlier index file then stays intact.
// The writers' lock is waited for as `wait` says.
void save_index(const std::filesystem::path& index_path, const Record& payload,
                const LockWait& wait = {});

// Scans the folder `root` into the index at `index_path`: the records of
// earlier scans of the same folder (same root_key under `rule`) are replaced,
// those of other folders kept, duplicates are marked over all stored records,
// and the whole index is written as save_index writes it, the writers' lock
// held from before the index is read until the new one is in place, so
// concurrent scans of different roots all end up in it. Returns the index scan result:
// the keys of `last_scan`, then `total_indexed` and `roots`. A style file
// that fails becomes a failure entry and the scan goes on.
// Throws StyleScanError "de gekozen map bestaat niet" when `root` is not an
// existing folder, std::filesystem::filesystem_error when it is one that
// cannot be listed, and StyleScanError msg::INDEX_UNREADABLE when an index file
// exists but cannot be read as an index (it is then left untouched); in these
// cases nothing is written. Memory or file descriptors running out, while the
// index is read or a style analysed, end the scan with that error, and nothing
// is written. Errors writing the index pass to the caller.
Record scan_folder(const std::filesystem::path& root, const std::filesystem::path& index_path,
                   PathRule rule = platform_path_rule());

// How scan_folder comes by the records of the files it finds.
struct ScanFolderOptions {
  // Takes over a stored record instead of analysing its file when the index
  // read is of the current INDEX_VERSION and the record is one of this root
  // (its `scan_root` the resolved root's text), holds the keys of an analysis
  // and the marks of duplicate marking only, and has the `path`, `size` and
  // `mtime_ns` of the regular file found, whose content is then not read, and
  // when that file is the very one the record was read from: its identity
  // (device, inode and change time; on Windows volume, file index and change
  // time) is the one in NAME.identity beside the index, which every
  // scan_folder writes with the SHA-256 of the index it belongs to and which
  // is trusted only while the index is that one. A record whose `mtime_ns` is
  // less than 2 s older than the index file's own modification time, or
  // beyond what 64 bits of nanoseconds hold, is analysed again all the same,
  // as FAT keeps time stamps in 2-second steps. The marks are dropped and made
  // anew. After no change the index is byte for byte the one a full scan
  // writes.
  bool reuse_unchanged = false;
  // Refuses, as an index that cannot be read (StyleScanError
  // msg::INDEX_UNREADABLE, nothing written), an index file whose `styles`
  // entries are not all style records (holds_only_style_records), so that a
  // comparison or a report written over an index is never carried along.
  bool refuse_foreign_entries = false;
  // How long the writers' lock is waited for.
  LockWait lock_wait = {};
  // How many style files are analysed at once: 0 for one per core. The
  // records and the index are the same whatever the number.
  unsigned jobs = 0;
};

// scan_folder with `options`; the same result, file and errors.
Record scan_folder(const std::filesystem::path& root, const std::filesystem::path& index_path,
                   const ScanFolderOptions& options, PathRule rule = platform_path_rule());

// The upgraded copy of a stored record: `has_casm`, `quality_status`,
// `structure_score` and `ai_profile` recomputed with the current quality rule
// and musical profile keys; all other keys as stored. `style` is not changed.
Record _upgrade_style_record(const Record& style);

}  // namespace local_style_library
