// The message catalogue: every text the window shows, in seven languages, and
// `tr`, which looks a text up and fills its placeholders. Qt-free, so the
// command line uses the same texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace scanner_app::catalogue {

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

}  // namespace scanner_app::catalogue
