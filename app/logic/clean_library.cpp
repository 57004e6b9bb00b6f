// Clean-library planning and the copy worker.
#include "app/logic/clean_library.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/logic/file_output.h"
#include "app/platform/file_times.h"
#include "local_style_library/json_text.h"
#include "local_style_library/regular_file.h"

namespace scanner_app {

namespace fs = std::filesystem;
using local_style_library::is_same_or_inside;
using local_style_library::Object;
using local_style_library::path_from_text;
using local_style_library::path_text;
using local_style_library::relative_inside;
using local_style_library::Value;

namespace {

inline constexpr std::string_view COMPLETE = "volledig";
inline constexpr std::string_view LIMITED = "beperkt";
inline constexpr std::string_view DAMAGED = "beschadigd/onbruikbaar";

bool is_error_record(const Record& record) { return record.text_or("record_type") == "error"; }

// True when an entry of that name exists, a dangling link included.
bool entry_exists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory)
    throw fs::filesystem_error("cannot check", path, ec);
  return fs::exists(status);
}

// "Name.sty", then "Name (2).sty", "Name (3).sty" ... : the first that is free.
fs::path free_target(const fs::path& target) {
  if (!entry_exists(target)) return target;
  const std::string stem = path_text(target.stem());
  const std::string extension = path_text(target.extension());
  for (int n = 2;; ++n) {
    fs::path candidate =
        target.parent_path() / path_from_text(stem + " (" + std::to_string(n) + ")" + extension);
    if (!entry_exists(candidate)) return candidate;
  }
}

// A temporary name in `folder` that no entry holds and that no walk takes for a
// style file, so an interrupted copy never looks like a style.
fs::path free_temporary(const fs::path& folder) {
  for (int n = 1;; ++n) {
    fs::path candidate = folder / (".pelmora-copy-" + std::to_string(n) + ".part");
    if (!entry_exists(candidate)) return candidate;
  }
}

// The content of `source` into the new file `target`, in pieces. The source
// is opened without waiting and must still be a regular file (a FIFO that took
// its place since the scan is refused with "geen gewoon bestand"). Unlike
// std::filesystem::copy_file, whose failed sendfile reports a full disk as an
// input/output error, a failure names the platform's reason and the file.
void copy_content(const fs::path& source, const fs::path& target) {
  const auto fail = [](const fs::path& path) {
    const int code = errno != 0 ? errno : EIO;
    throw std::system_error(code, std::generic_category(), path_text(path));
  };
  local_style_library::RegularFile in(source);
  errno = 0;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) fail(target);
  std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    const std::size_t got = in.read(buffer.data(), buffer.size());
    if (got == 0) break;
    errno = 0;
    if (!out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(got)))
      fail(target);
  }
  errno = 0;
  out.close();
  if (!out) fail(target);
}

// Content, then permission bits without the set-user-ID, set-group-ID and
// sticky bits, then access and modification times, into a
// temporary file beside `target`, which is then renamed into place.
void copy_style(const fs::path& source, const fs::path& target) {
  const fs::path temporary = free_temporary(target.parent_path());
  try {
    copy_content(source, temporary);
    // A copy that any user may run must never run with its owner's or group's rights.
    const fs::perms special = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit;
    fs::permissions(temporary, fs::status(source).permissions() & ~special,
                    fs::perm_options::replace);
    platform::copy_file_times(source, temporary);
    fs::rename(temporary, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
}

// The target of one candidate: its path below the source root, or its file
// name alone when it lies outside the root or cannot be resolved.
fs::path relative_target(const fs::path& source, const fs::path& source_root, PathRule rule) {
  try {
    const std::string resolved = path_text(fs::weakly_canonical(fs::absolute(source)));
    const std::optional<std::string> inside =
        relative_inside(resolved, path_text(source_root), rule);
    if (inside && !inside->empty()) return path_from_text(*inside);
  } catch (const std::exception&) {
    // Falls back to the file name below.
  }
  return source.filename();
}

Value record_text(const Record& record, std::string_view key) {
  const Value* value = record.find(key);
  return value ? *value : Value("");
}

}  // namespace

std::span<const std::string_view> clean_mode_statuses(std::string_view mode) {
  for (const CleanModeStatuses& entry : CLEAN_MODE_STATUSES)
    if (entry.mode == mode) return entry.statuses;
  return COMPLETE_AND_LIMITED;
}

std::string_view clean_mode_prefix(std::string_view mode) {
  for (const CleanModePrefix& entry : CLEAN_MODE_PREFIXES)
    if (entry.mode == mode) return entry.prefix;
  return CLEAN_MODE_PREFIXES[1].prefix;
}

List clean_library_candidates(const List& records, std::string_view mode) {
  const std::span<const std::string_view> statuses = clean_mode_statuses(mode);
  List candidates;
  for (const Record& record : records) {
    if (is_error_record(record)) continue;
    const Value* status = record.find("quality_status");
    if (status == nullptr || !status->is_string()) continue;
    if (std::find(statuses.begin(), statuses.end(), status->as_string()) == statuses.end())
      continue;
    if (record.text_or("duplicate_kind") == "exact") continue;
    candidates.push_back(record);
  }
  return candidates;
}

std::optional<std::string_view> exclusion_reason(const Record& record, std::string_view mode) {
  const std::string_view status = record.text_or("quality_status");
  if (is_error_record(record) || status == DAMAGED) return "beschadigd/onbruikbaar";
  if (record.text_or("duplicate_kind") == "exact") return "exact dubbel";
  if (status == LIMITED && mode == "complete") return "beperkt - gebruiker koos alleen volledig";
  if (status == COMPLETE && mode == "limited") return "volledig - gebruiker koos alleen beperkt";
  return std::nullopt;
}

CleanLibraryPlan plan_clean_library(const fs::path& scanned_root,
                                    const fs::path& destination_parent, std::string_view mode,
                                    std::string_view time_stamp, PathRule rule) {
  CleanLibraryPlan plan;
  plan.source_root = fs::weakly_canonical(fs::absolute(scanned_root));
  const fs::path parent = fs::weakly_canonical(fs::absolute(destination_parent));
  if (is_same_or_inside(path_text(parent), path_text(plan.source_root), rule))
    throw DestinationInsideSource();
  const std::string base = std::string(clean_mode_prefix(mode)) + "_" + std::string(time_stamp);
  plan.destination = parent / path_from_text(base);
  for (int n = 2; entry_exists(plan.destination); ++n)
    plan.destination = parent / path_from_text(base + "_" + std::to_string(n));
  return plan;
}

CleanLibraryJob prepare_clean_library(const List& records, const Record& summary,
                                      const fs::path& destination_parent, std::string_view mode,
                                      std::string_view time_stamp, PathRule rule) {
  const CleanLibraryPlan plan = plan_clean_library(path_from_text(summary.text_or("root")),
                                                   destination_parent, mode, time_stamp, rule);
  CleanLibraryJob job{plan.source_root, plan.destination, std::string(mode), {}, {}};
  job.records.reserve(records.size());
  for (const Record& record : records) {
    Value slim = Value::object();
    for (std::string_view key : COPY_JOB_KEYS)
      if (const Value* value = record.find(key)) slim.set(key, *value);
    job.records.push_back(std::move(slim));
  }
  job.candidates = clean_library_candidates(job.records, mode);
  return job;
}

void copy_clean_library_worker(const fs::path& source_root, const fs::path& destination,
                               const List& eligible, const List& records,
                               std::string_view selection_mode, const PostMessage& post,
                               const Clock& clock, PathRule rule) {
  try {
    fs::create_directories(destination.parent_path());
    if (!fs::create_directory(destination))
      throw fs::filesystem_error("cannot create the clean library folder", destination,
                                 std::make_error_code(std::errc::file_exists));

    const auto total = static_cast<std::int64_t>(eligible.size());
    std::int64_t copied = 0;
    List failures;
    List copied_styles;
    std::int64_t number = 0;
    for (const Record& record : eligible) {
      ++number;
      const fs::path source = path_from_text(record.text_or("path"));
      try {
        fs::path target = destination / relative_target(source, source_root, rule);
        fs::create_directories(target.parent_path());
        target = free_target(target);
        copy_style(source, target);
        ++copied;
        copied_styles.push_back(Value(Object{
            {"source", record_text(record, "path")},
            {"copied_to", path_text(target)},
            {"quality_status", record_text(record, "quality_status")},
            {"sha256", record_text(record, "sha256")},
        }));
      } catch (const std::exception& e) {
        failures.push_back(Value(Object{
            {"source", record_text(record, "path")},
            {"error", e.what()},
        }));
      }
      if (number % 10 == 0 || number == total) post(CopyProgressMessage{number, total});
    }

    List excluded;
    for (const Record& record : records) {
      if (const std::optional<std::string_view> reason = exclusion_reason(record, selection_mode))
        excluded.push_back(Value(Object{
            {"source", record_text(record, "path")},
            {"reason", *reason},
        }));
    }

    const std::int64_t failed = static_cast<std::int64_t>(failures.size());
    const Value manifest(Object{
        {"program", APP_NAME},
        {"version", APP_VERSION},
        {"created_at", utc_iso_time(clock())},
        {"source_root", path_text(source_root)},
        {"destination", path_text(destination)},
        {"source_unchanged", true},
        {"selection_mode", selection_mode},
        {"include_limited", selection_mode == "limited" || selection_mode == "complete_limited"},
        {"copied", copied},
        {"copy_failures", Value(std::move(failures))},
        {"copied_styles", Value(std::move(copied_styles))},
        {"excluded", Value(std::move(excluded))},
        {"musical_variants_kept", true},
    });
    write_file_bytes(destination / std::string(MANIFEST_NAME),
                     local_style_library::to_json_text(
                         manifest, {local_style_library::platform_line_end(), true}));
    post(CopyDoneMessage{Value(Object{
        {"copied", copied},
        {"failed", failed},
        {"path", path_text(destination)},
    })});
  } catch (const std::exception& e) {
    post(CopyFatalMessage{e.what()});
  }
}

void copy_clean_library_worker(const CleanLibraryJob& job, const PostMessage& post,
                               const Clock& clock, PathRule rule) {
  copy_clean_library_worker(job.source_root, job.destination, job.candidates, job.records, job.mode,
                            post, clock, rule);
}

}  // namespace scanner_app
