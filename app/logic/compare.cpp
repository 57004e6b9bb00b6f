// The comparison of two collections.
#include "app/logic/compare.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "app/logic/row_view.h"
#include "local_style_library/text.h"

namespace app_logic {
namespace {

using local_style_library::Value;
using Positions = std::vector<std::size_t>;

// A fingerprint that may make two styles variants.
bool is_music(std::string_view fingerprint) {
  return !fingerprint.empty() && fingerprint != EMPTY_STREAM_SHA256;
}

// The positions in `other` of the styles under each text of one kind.
class Lookup {
 public:
  void add(std::string text, std::size_t position) {
    if (!text.empty()) positions_[std::move(text)].push_back(position);
  }
  const Positions* find(const std::string& text) const {
    if (text.empty()) return nullptr;
    const auto found = positions_.find(text);
    return found == positions_.end() ? nullptr : &found->second;
  }

 private:
  std::unordered_map<std::string, Positions> positions_;
};

}  // namespace

Record compare_collections(const List& folder_records, const List& other_styles,
                           std::string_view folder_text, std::string_view other_text) {
  Lookup by_sha256, by_music, by_name;
  for (std::size_t i = 0; i < other_styles.size(); ++i) {
    const Value& style = other_styles[i];
    by_sha256.add(std::string(style.text_or(key::SHA256)), i);
    const std::string_view music = style.text_or(key::MUSICAL_SHA256);
    if (is_music(music)) by_music.add(std::string(music), i);
    by_name.add(local_style_library::lower_case(style.text_or(key::FILENAME)), i);
  }

  std::int64_t exact = 0, variant = 0, same_name = 0, fresh = 0, failed = 0;
  std::unordered_set<std::string_view> folder_sha256, folder_music;
  List styles;
  styles.reserve(folder_records.size());
  for (const Value& record : folder_records) {
    Value entry = Value::object();
    entry.set(key::PATH, record.text_or(key::PATH));
    if (is_error_record(record)) {
      ++failed;
      entry.set(key::RELATION, relation::FAILED);
      entry.set(key::ERROR_MESSAGE, record.text_or(key::ERROR_MESSAGE));
      styles.push_back(std::move(entry));
      continue;
    }
    const std::string_view sha256 = record.text_or(key::SHA256);
    const std::string_view music = record.text_or(key::MUSICAL_SHA256);
    if (!sha256.empty()) folder_sha256.insert(sha256);
    if (is_music(music)) folder_music.insert(music);

    std::string_view kind = relation::NEW;
    const Positions* matches = nullptr;
    if ((matches = by_sha256.find(std::string(sha256))) != nullptr) {
      kind = relation::EXACT;
      ++exact;
    } else if ((matches = is_music(music) ? by_music.find(std::string(music)) : nullptr) !=
               nullptr) {
      kind = relation::VARIANT;
      ++variant;
    } else if ((matches = by_name.find(
                    local_style_library::lower_case(record.text_or(key::FILENAME)))) != nullptr) {
      kind = relation::SAME_NAME;
      ++same_name;
    } else {
      ++fresh;
    }
    List paths;
    if (matches != nullptr)
      for (std::size_t i : *matches) paths.emplace_back(other_styles[i].text_or(key::PATH));
    entry.set(key::RELATION, kind);
    entry.set(key::MATCHES, Value(std::move(paths)));
    styles.push_back(std::move(entry));
  }

  List missing;
  for (const Value& style : other_styles) {
    const std::string_view music = style.text_or(key::MUSICAL_SHA256);
    if (folder_sha256.contains(style.text_or(key::SHA256))) continue;
    if (is_music(music) && folder_music.contains(music)) continue;
    missing.emplace_back(style.text_or(key::PATH));
  }

  Value counts = Value::object();
  counts.set(key::EXACT, exact);
  counts.set(key::VARIANT, variant);
  counts.set(key::SAME_NAME, same_name);
  counts.set(key::NEW, fresh);
  counts.set(key::FAILED, failed);
  counts.set(key::MISSING_FROM_FOLDER, static_cast<std::int64_t>(missing.size()));

  Value result = Value::object();
  result.set(key::FOLDER, folder_text);
  result.set(key::WITH, other_text);
  result.set(key::COUNTS, std::move(counts));
  result.set(key::STYLES, Value(std::move(styles)));
  result.set(key::MISSING_FROM_FOLDER, Value(std::move(missing)));
  return result;
}

}  // namespace app_logic
