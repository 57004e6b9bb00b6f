// The option syntax of the commands that speak the chosen language.
#include "arguments.h"

#include "app/logic/catalogue.h"

namespace pelmora_cli {

using app_logic::catalogue::tr;

namespace {
// The option that every command of this syntax takes.
constexpr CommandOption LANGUAGE_OPTION = {"--language", true, "usage_language_needed"};
}  // namespace

std::optional<std::string_view> ParsedArguments::last(std::string_view name) const {
  std::optional<std::string_view> value;
  for (const Option& option : options)
    if (option.name == name) value = option.value;
  return value;
}

void ParsedArguments::report(Message message) {
  if (!problem) problem = std::move(message);
}

bool parse_jobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > MAX_JOBS) return false;
  jobs = value;
  return true;
}

Message jobs_range_problem() {
  return [](std::string_view language) {
    return tr(language, "usage_jobs_range", {{"count", static_cast<int>(MAX_JOBS)}});
  };
}

bool is_language_code(std::string_view code) {
  for (const auto& language : app_logic::catalogue::LANGUAGE_NAMES)
    if (language.code == code) return true;
  return false;
}

std::string language_codes(std::string_view default_note) {
  const auto& languages = app_logic::catalogue::LANGUAGE_NAMES;
  std::string text;
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (i > 0) text += i + 1 == languages.size() ? " or " : ", ";
    text += languages[i].code;
    if (languages[i].code == app_logic::catalogue::START_LANGUAGE) text += default_note;
  }
  return text;
}

std::string usage_with_languages(std::string_view usage) {
  constexpr std::string_view MARK = "{languages}";
  std::string text(usage);
  if (const std::size_t at = text.find(MARK); at != std::string::npos)
    text.replace(at, MARK.size(), language_codes(" (default)"));
  return text;
}

Message problem(std::string_view key, std::string_view option, std::string_view value,
                std::string_view values) {
  return [key = std::string(key), option = std::string(option), value = std::string(value),
          values = std::string(values)](std::string_view language) {
    return tr(language, key, {{"option", option}, {"value", value}, {"values", values}});
  };
}

ParsedArguments parse_arguments(std::span<const std::string_view> args,
                                std::span<const CommandOption> known) {
  ParsedArguments parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_done || arg == "-" || !arg.starts_with("-")) {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const CommandOption* option = name == LANGUAGE_OPTION.name ? &LANGUAGE_OPTION : nullptr;
    for (const CommandOption& candidate : known)
      if (candidate.name == name) option = &candidate;
    // A flag takes no "=value"; an unknown name is unknown either way.
    if (option == nullptr || (!option->takes_value && equals != std::string_view::npos)) {
      parsed.report(problem("usage_unknown_option", arg));
      continue;
    }
    std::string_view value;
    if (option->takes_value) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      }
      if (value.empty()) {
        parsed.report(problem(option->missing_key, option->name, {}, option->values));
        continue;
      }
    }
    if (name == LANGUAGE_OPTION.name) {
      if (!is_language_code(value)) {
        parsed.report(problem("usage_unknown_language", name, value));
        continue;
      }
      parsed.language = std::string(value);
    }
    parsed.options.push_back({name, value});
  }
  return parsed;
}

}  // namespace pelmora_cli
