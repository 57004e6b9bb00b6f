// The message catalogue: every text the window shows, in every language of
// app/logic/languages (one gettext file each, compiled in at build time), and
// `tr`, which looks a text up and fills its placeholders. Qt-free, so the
// command line uses the same texts.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/fixed_texts.h"

namespace app_logic::catalogue {

// One named value for a placeholder such as {done} or {path}.
struct Fill {
  Fill(std::string_view name, std::string_view value) : name(name), value(value) {}
  Fill(std::string_view name, const char* value) : name(name), value(value) {}
  Fill(std::string_view name, const std::string& value) : name(name), value(value) {}
  Fill(std::string_view name, std::int64_t value) : name(name), value(std::to_string(value)) {}
  Fill(std::string_view name, int value) : name(name), value(std::to_string(value)) {}
  std::string_view name;
  std::string value;
};

// The text of `key` in `language` (English when the language has no table or
// lacks the key, the key itself when English lacks it too), with every
// {placeholder} filled. When filling fails (a placeholder without a value, a
// lone brace) the text comes back unfilled. Never fails.
std::string tr(std::string_view language, std::string_view key,
               std::initializer_list<Fill> values = {});

// Fills the {placeholders} of `text` from `values`; inserted values are not
// searched again and unused values are ignored. "{{" and "}}" stand for one
// brace. Returns `text` unchanged when a placeholder has no value or a brace
// stands alone.
std::string fill(std::string_view text, std::initializer_list<Fill> values);

// One text of a language table.
struct Entry {
  std::string_view key;
  std::string_view text;
};

// The texts of one language, by key (UTF-8).
struct LanguageTable {
  std::string_view code;
  std::span<const Entry> entries;
};

// `TEXT`: one table per language, in the order of LANGUAGE_NAMES; every table
// holds every key (the build checks each file against the English one).
// Constant-initialised, so usable at any time.
extern const std::span<const LanguageTable> TEXT;

// The text of `key` in the table of `language` with no fallback; nullptr when
// there is no such table or key.
const std::string_view* find_text(std::string_view language, std::string_view key);

struct LanguageName {
  std::string_view code;
  std::string_view name;
};

// The languages in the order of the language selector (that of
// app/logic/languages/LINGUAS), each with the name the selector shows (the
// X-Language-Name of its file). Constant-initialised, so usable at any time.
extern const std::span<const LanguageName> LANGUAGE_NAMES;

// From display name to language code.
extern const std::map<std::string_view, std::string_view> LANGUAGE_BY_NAME;

// Every run starts in Dutch; English is the fallback for a text that a
// language lacks, and the base that the build checks every language against.
inline constexpr std::string_view START_LANGUAGE = "nl";
inline constexpr std::string_view FALLBACK_LANGUAGE = "en";

struct CleanMode {
  std::string_view mode;
  std::string_view text_key;
};

// The clean modes in their display order, with the key of each selector text.
inline constexpr std::array<CleanMode, 3> CLEAN_MODES{{
    {clean_mode::COMPLETE, "save_complete"},
    {clean_mode::COMPLETE_AND_LIMITED, "save_complete_limited"},
    {clean_mode::LIMITED, "save_limited"},
}};

// The filter keys in the order of the filter selector; each is also the key of
// its text.
inline constexpr std::array<std::string_view, 7> FILTER_KEYS{
    "all", "complete", "limited", "bad", "duplicates", "variants", "usable"};

}  // namespace app_logic::catalogue
