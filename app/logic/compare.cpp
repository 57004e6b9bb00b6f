// The comparison of two collections.
#include "app/logic/compare.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "local_style_library/record_rules.h"
#include "local_style_library/text.h"

namespace app_logic {
namespace {

using local_style_library::Value;
using Positions = std::vector<std::size_t>;

// A fingerprint that may make two styles variants.
bool is_music(std::string_view fingerprint) {
  // Both cases would tie unrelated styles together: an empty text carries no fingerprint, and the
  // empty-stream hash is shared by styles without events.
  return !fingerprint.empty() && fingerprint != EMPTY_STREAM_SHA256;
}

// The styles of `other` under each text of one kind, and the list of their
// paths, made once per text and shared by every style that matches it: one
// large group of copies costs its paths once, not once per match.
class Lookup {
 public:
  void add(std::string text, std::size_t position) {
    if (!text.empty()) groups_[std::move(text)].positions.push_back(position);
  }
  // The shared list of the paths under `text`, or nullptr when none.
  const Value* paths(const std::string& text, const List& other) {
    if (text.empty()) return nullptr;
    const auto found = groups_.find(text);
    if (found == groups_.end()) return nullptr;
    Group& group = found->second;
    if (group.paths.is_null()) {
      List paths;
      paths.reserve(group.positions.size());
      for (const std::size_t i : group.positions) paths.emplace_back(other[i].text_or(key::PATH));
      group.paths = Value::shared(Value(std::move(paths)));
    }
    return &group.paths;
  }

 private:
  struct Group {
    Positions positions;
    Value paths;  // null until first asked for
  };
  std::unordered_map<std::string, Group> groups_;
};

// The styles of the other collection by their SHA-256, their music and
// their file name in lower case.
struct OtherStyles {
  explicit OtherStyles(const List& other_styles) : styles(other_styles) {
    for (std::size_t i = 0; i < styles.size(); ++i) {
      const Value& style = styles[i];
      by_sha256.add(std::string(style.text_or(key::SHA256)), i);
      const std::string_view music = style.text_or(key::MUSICAL_SHA256);
      if (is_music(music)) by_music.add(std::string(music), i);
      by_name.add(local_style_library::lower_case(style.text_or(key::FILENAME)), i);
    }
  }
  const List& styles;
  Lookup by_sha256, by_music, by_name;
};

// The relations of the folder's records, counted.
struct RelationCounts {
  std::int64_t exact = 0, variant = 0, same_name = 0, fresh = 0, failed = 0;

  void add(std::string_view relation) {
    if (relation == relation::EXACT) {
      ++exact;
    } else if (relation == relation::VARIANT) {
      ++variant;
    } else if (relation == relation::SAME_NAME) {
      ++same_name;
    } else if (relation == relation::FAILED) {
      ++failed;
    } else {
      ++fresh;
    }
  }
  Value record(std::int64_t missing) const {
    Value counts = Value::object();
    counts.set(key::EXACT, exact);
    counts.set(key::VARIANT, variant);
    counts.set(key::SAME_NAME, same_name);
    counts.set(key::NEW, fresh);
    counts.set(key::FAILED, failed);
    counts.set(key::MISSING_FROM_FOLDER, missing);
    return counts;
  }
};

// The entry of one record of the folder: its path, the first relation that
// holds and the paths of its matches, or for an error record its error.
Value entry_of(const Value& record, OtherStyles& other) {
  Value entry = Value::object();
  entry.set(key::PATH, record.text_or(key::PATH));
  if (local_style_library::is_error_record(record)) {
    entry.set(key::RELATION, relation::FAILED);
    entry.set(key::ERROR_MESSAGE, record.text_or(key::ERROR_MESSAGE));
    return entry;
  }
  const auto related = [&entry](std::string_view kind, const Value* matches) {
    entry.set(key::RELATION, kind);
    entry.set(key::MATCHES, matches != nullptr ? *matches : Value::list());
    return std::move(entry);
  };
  const List& styles = other.styles;
  if (const Value* same = other.by_sha256.paths(std::string(record.text_or(key::SHA256)), styles))
    return related(relation::EXACT, same);
  const std::string_view music = record.text_or(key::MUSICAL_SHA256);
  const Value* same_music =
      is_music(music) ? other.by_music.paths(std::string(music), styles) : nullptr;
  if (same_music != nullptr) return related(relation::VARIANT, same_music);
  const std::string name = local_style_library::lower_case(record.text_or(key::FILENAME));
  if (const Value* same_name = other.by_name.paths(name, styles))
    return related(relation::SAME_NAME, same_name);
  return related(relation::NEW, nullptr);
}

// The paths of the other's styles whose bytes and music no style of the
// folder has.
List missing_from_folder(const List& folder_records, const List& other_styles) {
  std::unordered_set<std::string_view> folder_sha256, folder_music;
  for (const Value& record : folder_records) {
    if (local_style_library::is_error_record(record)) continue;
    const std::string_view sha256 = record.text_or(key::SHA256);
    const std::string_view music = record.text_or(key::MUSICAL_SHA256);
    if (!sha256.empty()) folder_sha256.insert(sha256);
    if (is_music(music)) folder_music.insert(music);
  }
  List missing;
  for (const Value& style : other_styles) {
    const std::string_view music = style.text_or(key::MUSICAL_SHA256);
    if (folder_sha256.contains(style.text_or(key::SHA256))) continue;
    if (is_music(music) && folder_music.contains(music)) continue;
    missing.emplace_back(style.text_or(key::PATH));
  }
  return missing;
}

}  // namespace

Record compare_collections(const List& folder_records, const List& other_styles,
                           std::string_view folder_text, std::string_view other_text) {
  OtherStyles other(other_styles);
  RelationCounts counts;
  List styles;
  styles.reserve(folder_records.size());
  for (const Value& record : folder_records) {
    styles.push_back(entry_of(record, other));
    counts.add(styles.back().text_or(key::RELATION));
  }
  List missing = missing_from_folder(folder_records, other_styles);

  Value result = Value::object();
  result.set(key::FOLDER, folder_text);
  result.set(key::WITH, other_text);
  result.set(key::COUNTS, counts.record(static_cast<std::int64_t>(missing.size())));
  result.set(key::STYLES, Value(std::move(styles)));
  result.set(key::MISSING_FROM_FOLDER, Value(std::move(missing)));
  return result;
}

}  // namespace app_logic
