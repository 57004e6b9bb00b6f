// The reasons of a record that is not complete.
#include "app/logic/reasons.h"

#include <algorithm>
#include <cstdint>

#include "app/logic/catalogue.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "app/logic/structure.h"
#include "local_style_library/errors.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/style_analysis.h"

namespace app_logic {
namespace {

namespace library_msg = local_style_library::msg;
using local_style_library::COMPLETE_ENDINGS;
using local_style_library::COMPLETE_INTROS;
using local_style_library::COMPLETE_MAINS;
using local_style_library::Value;

// A fixed message of the library and the key of its explanation.
struct MessageReason {
  // The text is compared whole, byte for byte, so a message with anything added to it does not
  // match its entry.
  std::string_view message;
  // Catalogue key that failure_reason_key hands back. It views a string literal, so it stays valid
  // after the message it was found for is gone.
  std::string_view key;
};

// Messages that stand alone.
constexpr MessageReason WHOLE_MESSAGES[] = {
    {library_msg::NOT_A_STYLE_FILE, "reason_not_a_style_file"},
    {library_msg::INVALID_HEADER, "reason_invalid_header"},
    {library_msg::UNSUPPORTED_DIVISION, "reason_unsupported_division"},
    {library_msg::TOO_MANY_EVENTS, "reason_too_many_events"},
    {library_msg::UNEXPECTED_END_OF_DATA, "reason_unexpected_end_of_data"},
    {library_msg::INVALID_LENGTH, "reason_invalid_length"},
    {library_msg::INCOMPLETE_EVENT, "reason_incomplete_event"},
    {library_msg::INVALID_RUNNING_STATUS, "reason_invalid_running_status"},
    {library_msg::INCOMPLETE_META_EVENT, "reason_incomplete_meta_event"},
    {library_msg::INCOMPLETE_META_DATA, "reason_incomplete_meta_data"},
    {library_msg::INCOMPLETE_SYSEX_DATA, "reason_incomplete_sysex_data"},
    {library_msg::INCOMPLETE_CHANNEL_EVENT, "reason_incomplete_channel_event"},
    {library_msg::TICK_TOO_LARGE, "reason_tick_too_large"},
    {library_msg::FILE_TOO_SMALL, "reason_file_too_small"},
    {library_msg::FILE_TOO_LARGE, "reason_file_too_large"},
    {library_msg::NOT_A_REGULAR_FILE, "reason_not_a_regular_file"},
    {library_msg::FOLDER_MISSING, "reason_folder_missing"},
    {library_msg::INDEX_UNREADABLE, "reason_index_unreadable"},
};

// The empty check is needed because std::all_of accepts an empty range: without it, a prefix with
// nothing behind it would pass as a message with a number.
bool all_of_chars(std::string_view text, bool (*allowed)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Lower-case digits are refused: a tail "F4" passes, "f4" does not.
bool is_upper_hex(char c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }

// `message` is `prefix` followed by a tail that `tail_ok` accepts.
bool has_tail(std::string_view message, std::string_view prefix, bool (*tail_ok)(char),
              std::size_t tail_size = 0) {
  // This test must come first: it guarantees that the message is at least as long as the prefix,
  // so the substr below cannot throw.
  if (!message.starts_with(prefix)) return false;
  const std::string_view tail = message.substr(prefix.size());
  // A `tail_size` of 0 means any length, though all_of_chars still demands at least one character.
  if (tail_size != 0 && tail.size() != tail_size) return false;
  return all_of_chars(tail, tail_ok);
}

// How many sections are short of `complete`, never negative. With `complete` 3, a `have` of 1
// gives 2 and a `have` of 5 gives 0. A negative `have` counts as 0 and gives 3. The cast to int
// loses nothing, because only values below `complete` reach it.
int missing(std::int64_t have, int complete) {
  return have >= complete ? 0 : complete - static_cast<int>(std::max<std::int64_t>(have, 0));
}

}  // namespace

// Goes from the strictest match to the loosest: whole messages, then a known prefix with a numeric
// tail, then the general key. Every text therefore yields some key, the empty one included.
std::string_view failure_reason_key(std::string_view message) {
  for (const MessageReason& entry : WHOLE_MESSAGES)
    if (message == entry.message) return entry.key;
  if (has_tail(message, library_msg::MISSING_TRACK, is_digit)) return "reason_missing_track";
  if (has_tail(message, library_msg::INCOMPLETE_TRACK, is_digit)) return "reason_incomplete_track";
  // Exactly two hexadecimal digits, the width of one byte. A longer or shorter tail falls through
  // to the general key.
  if (has_tail(message, library_msg::UNSUPPORTED_STATUS, is_upper_hex, 2))
    return "reason_unsupported_status";
  return "reason_unreadable";
}

std::vector<Reason> reasons(const Record& record) {
  const local_style_library::RecordKind kind = local_style_library::record_kind(record);
  if (kind.error_record) return {Reason{failure_reason_key(record.text_or(key::ERROR_MESSAGE))}};
  if (kind.quality == local_style_library::Quality::complete) return {};

  std::vector<Reason> found;
  const Value* casm = record.find(key::HAS_CASM);
  const std::int64_t mains = count_structure(record, key::MAIN);
  // A record without a note count (none the analysis makes) is not said to
  // have no notes.
  const Value* notes = record.find(key::NOTE_COUNT);
  if (notes != nullptr && notes->is_number() && notes->as_float() <= 0)
    found.push_back(Reason{"reason_no_notes"});
  if (casm == nullptr || !casm->is_set()) found.push_back(Reason{"reason_no_casm"});
  if (mains == 0) found.push_back(Reason{"reason_no_main"});
  if (int n = missing(count_structure(record, key::INTRO), COMPLETE_INTROS))
    found.push_back(Reason{"reason_intros_missing", n});
  if (int n = missing(mains, COMPLETE_MAINS); n != 0 && mains > 0)
    found.push_back(Reason{"reason_mains_missing", n});
  if (int n = missing(count_structure(record, key::ENDING), COMPLETE_ENDINGS))
    found.push_back(Reason{"reason_endings_missing", n});
  return found;
}

// Each text gets a `count` argument, which is 0 for reasons that count nothing.
std::vector<std::string> reason_texts(const Record& record, std::string_view language) {
  std::vector<std::string> texts;
  for (const Reason& reason : reasons(record))
    texts.push_back(catalogue::tr(language, reason.key, {{"count", reason.count}}));
  return texts;
}

std::string reasons_line(const Record& record, std::string_view language) {
  std::string line;
  for (const std::string& text : reason_texts(record, language)) {
    // The separator goes in front of a text once the line holds something, so none leads or
    // trails: "a" and "b" give "a; b".
    if (!line.empty()) line += "; ";
    line += text;
  }
  return line;
}

// An empty line is returned as it is, so a complete style gets no caption with nothing behind it.
std::string why_line(const Record& record, std::string_view language) {
  const std::string line = reasons_line(record, language);
  return line.empty() ? line : catalogue::tr(language, "why", {{"reasons", line}});
}

}  // namespace app_logic
