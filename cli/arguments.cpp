// The option syntax of the commands that speak the chosen language.
#include "arguments.h"

#include <utility>

#include "app/logic/catalogue.h"
#include "progress_line.h"
#include "text_output.h"

namespace pelmora_cli {

using app_logic::catalogue::tr;

namespace {
// The options that every command of this syntax takes.
constexpr CommandOption LANGUAGE_OPTION = {"--language", true, "usage_language_needed"};
constexpr CommandOption COMMON_OPTIONS[] = {
    LANGUAGE_OPTION,
    {QUIET, false},
    {NO_PROGRESS, false},
};

// The long names of the one-letter options: each stands for its long option
// where the command knows that one.
struct ShortOption {
  char letter;
  std::string_view name;
};
constexpr ShortOption SHORT_OPTIONS[] = {{'q', QUIET}, {'j', "--jobs"}, {'0', "--null"}};

const CommandOption* find_option(std::string_view name, std::span<const CommandOption> known) {
  for (const CommandOption& candidate : known)
    if (candidate.name == name) return &candidate;
  for (const CommandOption& common : COMMON_OPTIONS)
    if (common.name == name) return &common;
  return nullptr;
}

// The long option that the one-letter option `arg` ("-j", "-j4", "-q")
// stands for, with the value written into it ("4"); nullopt when `arg` is no
// such option of the command, or a flag with letters after it.
struct ShortUse {
  const CommandOption* option;
  std::optional<std::string_view> value;
};
std::optional<ShortUse> short_option(std::string_view arg, std::span<const CommandOption> known) {
  if (arg.size() < 2 || arg[1] == '-') return std::nullopt;
  for (const ShortOption& letter : SHORT_OPTIONS) {
    if (letter.letter != arg[1]) continue;
    const CommandOption* option = find_option(letter.name, known);
    if (option == nullptr) return std::nullopt;
    if (arg.size() == 2) return ShortUse{option, std::nullopt};
    if (!option->takes_value) return std::nullopt;
    return ShortUse{option, arg.substr(2)};
  }
  return std::nullopt;
}

// The help of --quiet and --no-progress, the same for every command.
constexpr std::string_view OUTPUT_OPTIONS_HELP =
    "  -q, --quiet      print only errors and what was asked for: no counts, no\n"
    "                   notices, no progress\n"
    "  --no-progress    draw no progress line on a terminal (none is drawn where\n"
    "                   TERM is dumb)\n";
}  // namespace

void use_output_options(const ParsedArguments& parsed) {
  set_output_language(parsed.language);
  set_quiet(parsed.has(QUIET));
  set_progress_allowed(!parsed.has(NO_PROGRESS));
}

// The loop runs to the end so that a later value replaces an earlier one. A flag yields an empty
// view that is still engaged, which is why has() can tell it from an option that was not given.
std::optional<std::string_view> ParsedArguments::last(std::string_view name) const {
  std::optional<std::string_view> value;
  for (const Option& option : options)
    if (option.name == name) value = option.value;
  return value;
}

// The order of the calls decides which problem the user sees: what a command reports after
// parse_arguments counts only if parsing found nothing wrong.
void ParsedArguments::report(Message message) {
  if (!problem) problem = std::move(message);
}

// At most four digits means at most 9999, so the sum cannot overflow. "0008" gives 8, while "0",
// "1025", "+8" and "00008" are refused. On refusal `jobs` keeps its old value.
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

std::string usage_with_languages(std::string_view usage, std::string_view default_note) {
  const std::pair<std::string_view, std::string> marks[] = {
      {"{languages}", language_codes(default_note)},
      {"{output_options}", std::string(OUTPUT_OPTIONS_HELP)},
  };
  std::string text(usage);
  for (const auto& [mark, replacement] : marks)
    if (const std::size_t at = text.find(mark); at != std::string::npos)
      text.replace(at, mark.size(), replacement);
  return text;
}

// The texts are copied into the closure because the message is made later, when the views passed
// in may no longer be valid.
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
    const CommandOption* option = nullptr;
    std::optional<std::string_view> written_value;  // "=value", or a letter's "-j4"
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      option = find_option(arg.substr(0, equals), known);
      if (equals != std::string_view::npos) written_value = arg.substr(equals + 1);
    } else if (const std::optional<ShortUse> use = short_option(arg, known)) {
      option = use->option;
      written_value = use->value;
    }
    // A flag takes no "=value"; an unknown name is unknown either way.
    if (option == nullptr || (!option->takes_value && written_value)) {
      parsed.report(problem("usage_unknown_option", arg));
      continue;
    }
    const std::string_view name = option->name;
    std::string_view value;
    if (option->takes_value) {
      if (written_value) {
        value = *written_value;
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
