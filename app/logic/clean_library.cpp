// Clean-library planning and the copy worker.
#include "app/logic/clean_library.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "app/logic/fat_names.h"
#include "app/logic/file_output.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "app/platform/file_times.h"
#include "app/platform/final_path.h"
#include "local_style_library/json_text.h"
#include "local_style_library/long_paths.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/regular_file.h"

namespace app_logic {

namespace fs = std::filesystem;
using local_style_library::is_same_or_inside;
using local_style_library::Object;
using local_style_library::path_from_text;
using local_style_library::path_text;
using local_style_library::relative_inside;
using local_style_library::Value;

namespace {

const CleanModeRule* find_rule(std::string_view mode) {
  for (const CleanModeRule& rule : CLEAN_MODE_RULES)
    if (rule.mode == mode) return &rule;
  return nullptr;
}

const CleanModeRule& rule_of(std::string_view mode) {
  const CleanModeRule* rule = find_rule(mode);
  return rule != nullptr ? *rule : *find_rule(clean_mode::DEFAULT);
}

bool is_candidate(const Record& record, std::span<const std::string_view> statuses) {
  if (local_style_library::is_error_record(record) || local_style_library::is_exact_copy(record))
    return false;
  const Value* quality = record.find(key::QUALITY_STATUS);
  return quality != nullptr && quality->is_string() &&
         std::find(statuses.begin(), statuses.end(), quality->as_string()) != statuses.end();
}

// Thrown out of a copy that the stop flag ends midway; not a copy failure.
struct CopyStopped {};

bool stop_requested(const StopFlag* stop) { return stop != nullptr && stop->requested(); }

// How many of `records` come before the candidate number `handled` (counted
// from 0) by their decisions: the records that a copy stopped after `handled`
// candidates has dealt with.
std::size_t records_handled(const std::vector<CleanDecision>& decisions, std::int64_t handled) {
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    if (decisions[i].copied && seen++ == handled) return i;
  }
  return decisions.size();
}

bool is_damaged(const Record& record) { return local_style_library::record_kind(record).damaged(); }

// A member of an exact group: a copy, or the primary of copies.
bool in_exact_group(const Record& record) {
  const local_style_library::RecordKind kind = local_style_library::record_kind(record);
  return kind.exact_copy || kind.has_copies;
}

// The mode's rule for a record that is neither damaged nor an exact copy.
std::optional<std::string_view> mode_reason(const Record& record, std::string_view mode) {
  using local_style_library::Quality;
  const Quality quality = local_style_library::record_kind(record).quality;
  if (quality == Quality::limited && mode == clean_mode::COMPLETE)
    return exclusion::LIMITED_NOT_CHOSEN;
  if (quality == Quality::complete && mode == clean_mode::LIMITED)
    return exclusion::COMPLETE_NOT_CHOSEN;
  return std::nullopt;
}

// The path for the file system's own calls: on Windows the extended-length
// form, so that the names Win32 would rewrite (a trailing dot or space, CON,
// aux, COM1) are copied as they are.
fs::path call(const fs::path& path) { return local_style_library::platform_call_path(path); }

// `folder` with every missing folder above it, as fs::create_directories
// makes them, through call().
void create_folders(const fs::path& folder) {
  std::vector<fs::path> missing;
  for (fs::path at = folder; !at.empty() && !fs::is_directory(call(at)); at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    std::error_code error;
    if (!fs::create_directory(call(*it), error) && error && !fs::is_directory(call(*it)))
      throw fs::filesystem_error("cannot create folder", *it, error);
  }
}

// True when an entry of that name exists, a dangling link included.
bool entry_exists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(call(path), ec);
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

// Where a candidate's copy goes and how its source is opened: its place
// below the source root, opened without following any link below the root;
// or, for a style outside the root, its file name alone, opened without
// following a link at its end.
struct CopySource {
  fs::path source;
  std::optional<fs::path> relative;  // below the source root; none outside it
  fs::path place;                    // in the clean library
};

CopySource copy_source(const Record& record, const fs::path& source_root, PathRule rule) {
  const std::string_view text = record.text_or(key::PATH);
  const fs::path source = path_from_text(text);
  // The record's path is resolved already: a link that took a folder's place
  // since the scan is not followed, but refused when the copy opens it.
  const std::optional<std::string> inside = relative_inside(text, path_text(source_root), rule);
  if (inside && !inside->empty()) {
    const fs::path relative = path_from_text(*inside);
    return {source, relative, relative};
  }
  return {source, std::nullopt, source.filename()};
}

// The content of the candidate into the new file `target`, in pieces, hashed
// on the way: a size or SHA-256 other than the record's is COPY_MISMATCH.
// The open never waits and takes a regular file only (a FIFO that took its
// place is refused with "geen gewoon bestand"). Unlike
// std::filesystem::copy_file, whose failed sendfile reports a full disk as an
// input/output error, a failure names the platform's reason and the file.
// A requested stop ends it between two pieces (CopyStopped).
void copy_content(const CopySource& from, const Record& record, const fs::path& target,
                  const fs::path& source_root, const StopFlag* stop) {
  local_style_library::RegularFile in =
      from.relative ? local_style_library::RegularFile(source_root, *from.relative)
                    : local_style_library::RegularFile(
                          from.source, local_style_library::RegularFile::LastNameNoLink{});
  errno = 0;
  std::ofstream out(call(target), std::ios::binary | std::ios::trunc);
  if (!out) throw_file_error(target);
  std::uintmax_t size = 0;
  const std::string sha256 =
      local_style_library::read_with_sha256(in, [&](const std::uint8_t* data, std::size_t got) {
        if (stop_requested(stop)) throw CopyStopped();
        errno = 0;
        if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(got)))
          throw_file_error(target);
        size += got;
      });
  if (stop_requested(stop)) throw CopyStopped();
  errno = 0;
  out.close();
  if (!out) throw_file_error(target);
  const Value* expected_size = record.find(key::SIZE);
  const bool size_differs = expected_size != nullptr && expected_size->is_int() &&
                            static_cast<std::uintmax_t>(expected_size->as_int()) != size;
  const std::string_view expected_sha256 = record.text_or(key::SHA256);
  if (size_differs || (!expected_sha256.empty() && expected_sha256 != sha256))
    throw std::runtime_error(std::string(COPY_MISMATCH));
}

// Access and modification times, then permission bits without the
// set-user-ID, set-group-ID and sticky bits, where the target's file system
// keeps them: FAT, FUSE mounts and MTP refuse some or all, and the copy is
// whole without them. The times go first: a read-only file (Windows'
// read-only attribute) takes no new times.
void carry_attributes(const fs::path& source, const fs::path& target) {
  try {
    platform::copy_file_times(source, target);
  } catch (const fs::filesystem_error&) {
    // Kept where the file system can.
  }
  // A copy that any user may run must never run with its owner's or group's rights.
  const fs::perms special = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit;
  std::error_code ignored;
  const fs::file_status status = fs::symlink_status(call(source), ignored);
  if (!ignored)
    fs::permissions(call(target), status.permissions() & ~special, fs::perm_options::replace,
                    ignored);
}

// The candidate's copy into a temporary file beside `target`, which is then
// renamed into place.
void copy_style(const CopySource& from, const Record& record, const fs::path& target,
                const fs::path& source_root, const StopFlag* stop) {
  const fs::path temporary = free_temporary(target.parent_path());
  try {
    copy_content(from, record, temporary, source_root, stop);
    carry_attributes(from.source, temporary);
    fs::rename(call(temporary), call(target));
  } catch (...) {
    std::error_code ignored;
    fs::remove(call(temporary), ignored);
    throw;
  }
}

// What the copy of the candidates gave: the manifest's lists and counts.
struct CopyOutcome {
  std::int64_t copied = 0;
  List failures;
  List copied_styles;
  std::vector<std::string> places;  // of each copy, relative to the library
  std::int64_t handled = 0;         // candidates handled
  bool stopped = false;
};

// Copies every candidate, in order, until the last or a requested stop;
// posts copy_progress after every tenth and the last.
CopyOutcome copy_candidates(const fs::path& source_root, const fs::path& destination,
                            const List& candidates, const PostMessage& post, PathRule rule,
                            const StopFlag* stop) {
  CopyOutcome outcome;
  const auto total = static_cast<std::int64_t>(candidates.size());
  for (const Record& record : candidates) {
    if (stop_requested(stop)) {
      outcome.stopped = true;
      break;
    }
    try {
      const CopySource from = copy_source(record, source_root, rule);
      fs::path target = destination / from.place;
      create_folders(target.parent_path());
      target = free_target(target);
      copy_style(from, record, target, source_root, stop);
      ++outcome.copied;
      outcome.places.push_back(
          relative_inside(path_text(target), path_text(destination), rule).value_or(""));
      outcome.copied_styles.push_back(Value(Object{
          {key::SOURCE, record.value_or(key::PATH, "")},
          {key::COPIED_TO, path_text(target)},
          {key::QUALITY_STATUS, record.value_or(key::QUALITY_STATUS, "")},
          {key::SHA256, record.value_or(key::SHA256, "")},
      }));
    } catch (const std::exception& e) {
      outcome.failures.push_back(Value(Object{
          {key::SOURCE, record.value_or(key::PATH, "")},
          {key::ERROR_MESSAGE, e.what()},
      }));
    } catch (const CopyStopped&) {
      // The candidate under way is not handled; its partial copy is gone.
      outcome.stopped = true;
      break;
    }
    ++outcome.handled;
    if (outcome.handled % 10 == 0 || outcome.handled == total)
      post(CopyProgressMessage{outcome.handled, total});
  }
  return outcome;
}

// The manifest's lists over `records` by their decisions: the excluded
// records and the styles copied only because the player keeps them. A
// stopped copy lists only the records it dealt with: those before the first
// candidate it did not handle.
struct DecidedLists {
  List excluded;
  List kept_by_user;
};

DecidedLists decided_lists(const List& records, const std::vector<CleanDecision>& decisions,
                           const CopyOutcome& outcome) {
  const std::size_t dealt_with =
      outcome.stopped ? records_handled(decisions, outcome.handled) : records.size();
  DecidedLists lists;
  for (std::size_t i = 0; i < dealt_with; ++i) {
    const Record& record = records[i];
    if (decisions[i].reason)
      lists.excluded.push_back(Value(Object{
          {key::SOURCE, record.value_or(key::PATH, "")},
          {key::REASON, *decisions[i].reason},
      }));
    if (decisions[i].kept_by_user)
      lists.kept_by_user.push_back(Value(Object{{key::SOURCE, record.value_or(key::PATH, "")}}));
  }
  return lists;
}

// The manifest of the copy; `kept_by_user` after `musical_variants_kept` where
// the player made choices, and "stopped": true last for a stopped copy.
Value manifest_of(const fs::path& source_root, const fs::path& destination, std::string_view mode,
                  CopyOutcome& outcome, DecidedLists lists, bool with_choices, const Clock& clock) {
  Value manifest(Object{
      {key::PROGRAM, APP_NAME},
      {key::VERSION, APP_VERSION},
      {key::CREATED_AT, utc_iso_time(clock())},
      {key::SOURCE_ROOT, path_text(source_root)},
      {key::DESTINATION, path_text(destination)},
      {key::SOURCE_UNCHANGED, true},
      {key::SELECTION_MODE, mode},
      {key::INCLUDE_LIMITED,
       mode == clean_mode::LIMITED || mode == clean_mode::COMPLETE_AND_LIMITED},
      {key::COPIED, outcome.copied},
      {key::COPY_FAILURES, Value(std::move(outcome.failures))},
      {key::COPIED_STYLES, Value(std::move(outcome.copied_styles))},
      {key::EXCLUDED, Value(std::move(lists.excluded))},
      {key::MUSICAL_VARIANTS_KEPT, true},
  });
  if (with_choices) manifest.set(key::KEPT_BY_USER, Value(std::move(lists.kept_by_user)));
  if (outcome.stopped) manifest.set(key::STOPPED, true);
  return manifest;
}

}  // namespace

bool is_clean_mode(std::string_view mode) { return find_rule(mode) != nullptr; }

std::span<const std::string_view> clean_mode_statuses(std::string_view mode) {
  return rule_of(mode).statuses;
}

std::string_view clean_mode_prefix(std::string_view mode) { return rule_of(mode).prefix; }

std::vector<CleanDecision> clean_decisions(const List& records, std::string_view mode,
                                           const Choices& choices) {
  const std::span<const std::string_view> statuses = clean_mode_statuses(mode);
  // The member of each exact group (by its shared SHA-256) that the player
  // keeps, the first kept where several are.
  std::map<std::string_view, std::size_t> kept_in_group;
  for (const auto& [position, choice] : choices) {
    if (choice != Choice::keep || position >= records.size()) continue;
    const Record& record = records[position];
    const std::string_view sha256 = record.text_or(key::SHA256);
    if (in_exact_group(record) && !sha256.empty()) kept_in_group.emplace(sha256, position);
  }
  std::vector<CleanDecision> decisions(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& record = records[i];
    CleanDecision& decision = decisions[i];
    const auto chosen = choices.find(i);
    const bool chose_leave_out = chosen != choices.end() && chosen->second == Choice::leave_out;
    const bool chose_keep = chosen != choices.end() && chosen->second == Choice::keep;
    bool exact_copy = local_style_library::is_exact_copy(record);
    if (!kept_in_group.empty() && in_exact_group(record)) {
      const auto kept = kept_in_group.find(record.text_or(key::SHA256));
      if (kept != kept_in_group.end()) exact_copy = kept->second != i;
    }
    if (is_damaged(record)) {
      decision.reason = exclusion::DAMAGED;
    } else if (chose_leave_out) {
      decision.reason = exclusion::LEFT_OUT_BY_USER;
    } else if (exact_copy) {
      decision.reason = exclusion::EXACT_DUPLICATE;
    } else if (chose_keep) {
      decision.copied = true;
      decision.kept_by_user = !is_candidate(record, statuses);
    } else {
      decision.reason = mode_reason(record, mode);
      decision.copied = is_candidate(record, statuses);
    }
  }
  return decisions;
}

bool choosable(const Record& record) { return !is_damaged(record); }

void toggle_choice(Choices& choices, const List& records,
                   const std::vector<CleanDecision>& decisions, std::size_t position) {
  if (position >= records.size() || position >= decisions.size()) return;
  if (choices.erase(position) > 0 || !choosable(records[position])) return;
  if (decisions[position].copied) {
    choices[position] = Choice::leave_out;
    return;
  }
  // One member of an exact group takes its place: a keep on another goes.
  const Record& record = records[position];
  const std::string_view sha256 = record.text_or(key::SHA256);
  if (in_exact_group(record) && !sha256.empty()) {
    for (auto it = choices.begin(); it != choices.end();) {
      const bool same_group = it->first < records.size() && it->second == Choice::keep &&
                              in_exact_group(records[it->first]) &&
                              records[it->first].text_or(key::SHA256) == sha256;
      it = same_group ? choices.erase(it) : std::next(it);
    }
  }
  choices[position] = Choice::keep;
}

List clean_library_candidates(const List& records, std::string_view mode, const Choices& choices) {
  List candidates;
  if (choices.empty()) {
    const std::span<const std::string_view> statuses = clean_mode_statuses(mode);
    for (const Record& record : records)
      if (is_candidate(record, statuses)) candidates.push_back(record);
    return candidates;
  }
  const std::vector<CleanDecision> decisions = clean_decisions(records, mode, choices);
  for (std::size_t i = 0; i < records.size(); ++i)
    if (decisions[i].copied) candidates.push_back(records[i]);
  return candidates;
}

std::optional<std::string_view> exclusion_reason(const Record& record, std::string_view mode) {
  if (is_damaged(record)) return exclusion::DAMAGED;
  if (local_style_library::is_exact_copy(record)) return exclusion::EXACT_DUPLICATE;
  return mode_reason(record, mode);
}

CleanLibraryPlan plan_clean_library(const fs::path& scanned_root,
                                    const fs::path& destination_parent, std::string_view mode,
                                    std::string_view time_stamp, PathRule rule) {
  CleanLibraryPlan plan;
  plan.source_root = fs::weakly_canonical(fs::absolute(scanned_root));
  const fs::path parent = fs::weakly_canonical(fs::absolute(destination_parent));
  // The check takes both in the file system's own form, so that no other
  // spelling of the scanned folder (a prefix, a short name) gets past it.
  if (is_same_or_inside(path_text(platform::final_path(destination_parent)),
                        path_text(platform::final_path(scanned_root)), rule))
    throw DestinationInsideSource();
  const std::string base = std::string(clean_mode_prefix(mode)) + "_" + std::string(time_stamp);
  plan.destination = parent / path_from_text(base);
  for (int n = 2; entry_exists(plan.destination); ++n)
    plan.destination = parent / path_from_text(base + "_" + std::to_string(n));
  return plan;
}

CleanLibraryJob prepare_clean_library(const List& records, const Record& summary,
                                      const fs::path& destination_parent, std::string_view mode,
                                      std::string_view time_stamp, PathRule rule,
                                      const Choices& choices) {
  const CleanLibraryPlan plan = plan_clean_library(path_from_text(summary.text_or(key::ROOT)),
                                                   destination_parent, mode, time_stamp, rule);
  CleanLibraryJob job{plan.source_root, plan.destination, std::string(mode), choices, {}, {}};
  job.records.reserve(records.size());
  for (const Record& record : records) {
    Value slim = Value::object();
    for (std::string_view key : COPY_JOB_KEYS)
      if (const Value* value = record.find(key)) slim.set(key, *value);
    job.records.push_back(std::move(slim));
  }
  job.candidates = clean_library_candidates(job.records, mode, choices);
  return job;
}

void copy_clean_library_worker(const fs::path& source_root, const fs::path& destination,
                               const List& candidates, const List& records,
                               std::string_view selection_mode, const PostMessage& post,
                               const Clock& clock, PathRule rule, const StopFlag* stop,
                               const Choices& choices) {
  try {
    fs::create_directories(destination.parent_path());
    if (!fs::create_directory(destination))
      throw fs::filesystem_error("cannot create the clean library folder", destination,
                                 std::make_error_code(std::errc::file_exists));
    CopyOutcome outcome = copy_candidates(source_root, destination, candidates, post, rule, stop);
    DecidedLists lists =
        decided_lists(records, clean_decisions(records, selection_mode, choices), outcome);
    const auto failed = static_cast<std::int64_t>(outcome.failures.size());
    const auto excluded_count = static_cast<std::int64_t>(lists.excluded.size());
    const Value manifest = manifest_of(source_root, destination, selection_mode, outcome,
                                       std::move(lists), !choices.empty(), clock);
    write_file_bytes(destination / std::string(MANIFEST_NAME),
                     local_style_library::to_json_text(
                         manifest, {local_style_library::platform_line_end(), true}));
    Value result(Object{
        {key::COPIED, outcome.copied},
        {key::FAILED, failed},
        {key::PATH, path_text(destination)},
        {key::EXCLUDED, excluded_count},
    });
    std::vector<std::string> fat_unsafe = fat_unsafe_paths(outcome.places);
    if (outcome.stopped) {
      post(CopyStoppedMessage{std::move(result), std::move(fat_unsafe)});
    } else {
      post(CopyDoneMessage{std::move(result), std::move(fat_unsafe)});
    }
  } catch (const std::exception& e) {
    post(CopyFatalMessage{e.what()});
  }
}

void copy_clean_library_worker(const CleanLibraryJob& job, const PostMessage& post,
                               const Clock& clock, PathRule rule, const StopFlag* stop) {
  copy_clean_library_worker(job.source_root, job.destination, job.candidates, job.records, job.mode,
                            post, clock, rule, stop, job.choices);
}

Record clean_result_record(const Record& result, bool stopped) {
  return Value(Object{
      {key::LIBRARY, result.value_or(key::PATH, "")},
      {key::COPIED, result.int_or(key::COPIED, 0)},
      {key::COPY_FAILURES, result.int_or(key::FAILED, 0)},
      {key::EXCLUDED, result.int_or(key::EXCLUDED, 0)},
      {key::STOPPED, stopped},
  });
}

std::string copy_result_text(std::string_view language, std::string_view text_key,
                             const Record& result) {
  return catalogue::tr(language, text_key,
                       {{"copied", result.int_or(key::COPIED, 0)},
                        {"failed", result.int_or(key::FAILED, 0)},
                        {"path", result.text_or(key::PATH)}});
}

}  // namespace app_logic
