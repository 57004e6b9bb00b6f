// The clean library: which records a clean mode copies, why the others stay
// out, where the new library folder goes, and the copy worker that fills it
// and writes its manifest. Qt-free; the window and the command line share it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "app/logic/time_stamps.h"
#include "app/logic/worker_messages.h"
#include "local_style_library/paths.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace app_logic {

using local_style_library::List;
using local_style_library::PathRule;
using local_style_library::Record;

inline constexpr std::string_view MANIFEST_NAME = "Pelmora_Clean_Library_Manifest.json";

// What a clean mode copies and where: the quality statuses of the records it
// copies and the name prefix of its library folder.
struct CleanModeRule {
  std::string_view mode;
  std::span<const std::string_view> statuses;
  std::string_view prefix;
};

inline constexpr std::string_view COMPLETE_ONLY[] = {status::COMPLETE};
inline constexpr std::string_view COMPLETE_AND_LIMITED[] = {status::COMPLETE, status::LIMITED};
inline constexpr std::string_view LIMITED_ONLY[] = {status::LIMITED};

inline constexpr CleanModeRule CLEAN_MODE_RULES[] = {
    {clean_mode::COMPLETE, COMPLETE_ONLY, "Pelmora_Clean_Library_Complete"},
    {clean_mode::COMPLETE_AND_LIMITED, COMPLETE_AND_LIMITED,
     "Pelmora_Clean_Library_Complete_and_Limited"},
    {clean_mode::LIMITED, LIMITED_ONLY, "Pelmora_Limited_Styles_To_Check"},
};

// Whether `mode` names one of CLEAN_MODE_RULES.
bool is_clean_mode(std::string_view mode);

// The statuses and prefix of `mode`; a mode not in the table takes those of
// clean_mode::DEFAULT.
std::span<const std::string_view> clean_mode_statuses(std::string_view mode);
std::string_view clean_mode_prefix(std::string_view mode);

// The player's own choices for a clean library, by the position of a record in
// the scan's records (the window keeps them until the next scan): a style to
// keep whatever the rules say, which in an exact group is the copy that takes
// the group's place, or one to leave out. A damaged style is never copied,
// whatever is chosen.
enum class Choice { keep, leave_out };
using Choices = std::map<std::size_t, Choice>;

// What a clean library does with one record of the scan.
struct CleanDecision {
  bool copied = false;                     // a candidate
  std::optional<std::string_view> reason;  // why it stays out (fixed_texts.h's `exclusion`)
  bool kept_by_user = false;               // copied only because the player keeps it
};

// The decision for each record of `records`, in order, for a clean library of
// `mode` with the player's `choices`. The rules, the first that holds
// deciding: a damaged style or an error record stays out as damaged; one that
// the player leaves out stays out as left out by the player; an exact copy
// stays out as such, where in a group in which the player keeps a copy, that
// copy is no exact copy and every other member is (the primary too); one that
// the player keeps is copied; one of a status outside the mode stays out for
// it; the rest is copied. Without choices these are the rules of
// clean_library_candidates and exclusion_reason.
std::vector<CleanDecision> clean_decisions(const List& records, std::string_view mode,
                                           const Choices& choices = {});

// The choice that the player makes next for the record at `position`, as the
// window's Space key and row menu make it, given `decisions` (clean_decisions
// with `choices`): a choice made is undone; a style that the clean library
// copies is left out; one that it leaves out by the rules (an exact copy, a
// status outside the mode) is kept, which in an exact group takes the place of
// a keep on another member of that group. A damaged style or an error record
// gets no choice. `choices` changes in place.
void toggle_choice(Choices& choices, const List& records,
                   const std::vector<CleanDecision>& decisions, std::size_t position);

// Whether the player may choose for `record`: any style that is not damaged.
bool choosable(const Record& record);

// The records, in order, that a clean library of `mode` copies: no error
// records, a status of the mode, no exact copies (an exact group's primary and
// musical variants are candidates like any other); with `choices`, those that
// clean_decisions copies.
List clean_library_candidates(const List& records, std::string_view mode,
                              const Choices& choices = {});

// Why a record of the scan stays out of a clean library of `mode`, as the Dutch
// reason of the manifest (one of fixed_texts.h's `exclusion`); nullopt when no
// rule excludes it. The rules without the player's choices.
std::optional<std::string_view> exclusion_reason(const Record& record, std::string_view mode);

// Thrown when the chosen destination is the scanned folder or lies below it.
class DestinationInsideSource : public std::runtime_error {
 public:
  DestinationInsideSource() : std::runtime_error("destination inside the source folder") {}
};

// A checked clean-library request: the resolved source root and the path of
// the new library folder (not created yet).
struct CleanLibraryPlan {
  std::filesystem::path source_root;
  std::filesystem::path destination;
};

// Resolves the scanned folder and the chosen destination parent (absolute,
// links resolved), refuses a parent that is the source root or lies below it
// by `rule` (throws DestinationInsideSource), and names the library folder:
// the mode's prefix, "_" and `time_stamp`, with "_2", "_3" ... appended while
// an entry of that name exists. File-system failures propagate. Touches nothing.
CleanLibraryPlan plan_clean_library(const std::filesystem::path& scanned_root,
                                    const std::filesystem::path& destination_parent,
                                    std::string_view mode, std::string_view time_stamp,
                                    PathRule rule = local_style_library::platform_path_rule());

// A clean-library job ready for the copy worker: everything it reads, fixed
// before it starts and owned by it, so that it never reads the window's state.
struct CleanLibraryJob {
  std::filesystem::path source_root;  // resolved
  std::filesystem::path destination;  // the new library folder, not created yet
  std::string mode;
  Choices choices;  // the player's, by position in `records`
  List candidates;  // clean_library_candidates of `records` with `choices`, in order
  // Every record of the scan with only the keys that the copy worker reads
  // (COPY_JOB_KEYS), in order: what decides a candidate or an exclusion, and
  // what the manifest names.
  List records;
};

// The record keys that the copy worker and the manifest read; a job's records
// keep these and no others.
inline constexpr std::string_view COPY_JOB_KEYS[] = {local_style_library::key::RECORD_TYPE,
                                                     local_style_library::key::PATH,
                                                     local_style_library::key::QUALITY_STATUS,
                                                     local_style_library::key::DUPLICATE_KIND,
                                                     local_style_library::key::DUPLICATE_COUNT,
                                                     local_style_library::key::SHA256,
                                                     local_style_library::key::SIZE};

// The one preparation of a clean library that the window and the command line
// share: plan_clean_library for the scanned folder (the summary's `root`) and
// `destination_parent`, then the candidates and slim copies of `records`,
// with the player's `choices` (the window's; none on the command line).
// Throws as plan_clean_library does (DestinationInsideSource, file-system
// failures). Touches nothing; window thread or any caller.
CleanLibraryJob prepare_clean_library(const List& records, const Record& summary,
                                      const std::filesystem::path& destination_parent,
                                      std::string_view mode, std::string_view time_stamp,
                                      PathRule rule = local_style_library::platform_path_rule(),
                                      const Choices& choices = {});

// The copy worker's body: creates `destination` (failing when it exists),
// copies every record of `candidates` to its path relative to `source_root`
// (a style outside the source root goes directly into the folder under its
// file name), never over a file already there (a free name "Name (2).sty"
// beside it is taken instead) and never leaving a partial file under a
// style's name (each copy goes to a temporary name first). Each source is
// opened without following a link below the source root (nor at its end,
// outside it) and hashed while it is copied: a size or SHA-256 other than its
// record's is a copy failure with COPY_MISMATCH. Permission bits and times go
// along where the target file system keeps them; where it refuses them (FAT,
// FUSE, MTP) the copy counts all the same. Then writes the manifest, with the
// excluded records of `records` by clean_decisions with `choices`, and
// `created_at` from `clock`. Where there are choices, the manifest's
// `kept_by_user` after `musical_variants_kept` lists the styles copied only
// because the player keeps them, as {"source": path}. Posts copy_progress
// after every tenth candidate and the last, then copy_done, or copy_fatal for
// a failure outside the single copies. Never throws. Reads the record lists
// only, and of each record only the keys
// COPY_JOB_KEYS; may run on any thread.
//
// A requested `stop` ends the copying before the next candidate, or within the
// copy under way (whose partial file is removed; it counts as not handled).
// The manifest is then written as for the candidates handled so far, its
// `excluded` covering only the records of `records` before the first
// candidate not handled (candidates counted by the mode's rule), with
// "stopped": true as its last member (present only then); and copy_stopped
// takes the place of copy_done. A stop after the last candidate changes nothing.
// Either message names the copies that a FAT or exFAT stick cannot hold.
void copy_clean_library_worker(const std::filesystem::path& source_root,
                               const std::filesystem::path& destination, const List& candidates,
                               const List& records, std::string_view selection_mode,
                               const PostMessage& post, const Clock& clock = system_now,
                               PathRule rule = local_style_library::platform_path_rule(),
                               const StopFlag* stop = nullptr, const Choices& choices = {});

// The copy worker's body for a prepared job.
void copy_clean_library_worker(const CleanLibraryJob& job, const PostMessage& post,
                               const Clock& clock = system_now,
                               PathRule rule = local_style_library::platform_path_rule(),
                               const StopFlag* stop = nullptr);

// The result of a copy job (CopyDoneMessage, CopyStoppedMessage) for a
// script: {"library", "copied", "copy_failures", "excluded", "stopped"}, the
// library's path, three counts and whether the copy was stopped.
Record clean_result_record(const Record& result, bool stopped);

// How a copy job ended, in `language`: the catalogue text `text_key`
// ("copy_done", or "copy_stopped" for a stopped job) filled with the job's
// result {"copied", "failed", "path", "excluded"} (CopyDoneMessage,
// CopyStoppedMessage).
std::string copy_result_text(std::string_view language, std::string_view text_key,
                             const Record& result);

}  // namespace app_logic
