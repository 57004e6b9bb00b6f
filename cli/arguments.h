// The option syntax of the commands that speak the chosen language (scan,
// clean, verify, compare, sections): "--name value" and "--name=value" alike,
// "-j N" or "-jN" for --jobs, -q for --quiet and -0 for --null where the
// command takes those, "--" ends the options (every argument after it is an
// operand), "-" is an operand, and -h or --help asks for the help. A usage problem comes back as a
// text to be made in the language that the arguments choose with --language.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/catalogue.h"

namespace pelmora_cli {

// One option of a command.
struct CommandOption {
  std::string_view name;  // "--json"
  bool takes_value;
  // The catalogue key of the usage problem when the value is missing or
  // empty; its text may name {option} and {values}.
  std::string_view missing_key = {};
  std::string_view values = {};  // the choices, for {values}
};

// A text to be made in the chosen language, once that is known.
using Message = std::function<std::string(std::string_view language)>;

struct ParsedArguments {
  struct Option {
    std::string_view name;
    std::string_view value;  // empty for a flag
  };

  std::vector<std::string_view> operands;
  std::vector<Option> options;  // in the order given
  bool help = false;
  // The language of every message: the last valid --language, Dutch when none.
  std::string language = std::string(app_logic::catalogue::START_LANGUAGE);
  // The first usage problem in the order of the arguments, if any.
  std::optional<Message> problem;

  // The value of the last `name` given; nullopt when it was not given.
  std::optional<std::string_view> last(std::string_view name) const;
  bool has(std::string_view name) const { return last(name).has_value(); }
  // Records `message` unless an earlier problem is held.
  void report(Message message);
};

// The flags that every such command takes besides --language: no counts,
// notices or progress; no progress line.
inline constexpr std::string_view QUIET = "--quiet";
inline constexpr std::string_view NO_PROGRESS = "--no-progress";

// Splits `args` by `known`, the command's own options; --language, --quiet
// and --no-progress, which every such command takes, are known and checked
// here without being listed. Never throws for any arguments.
ParsedArguments parse_arguments(std::span<const std::string_view> args,
                                std::span<const CommandOption> known);

// Makes the output follow the options of `parsed`: the language of its
// messages (set_output_language), --quiet (set_quiet) and --no-progress
// (set_progress_allowed).
void use_output_options(const ParsedArguments& parsed);

// The largest --jobs accepted; more threads than this only cost memory.
inline constexpr unsigned MAX_JOBS = 1024;

// The value of --jobs: a whole number from 1 to MAX_JOBS into `jobs`; false
// for any other text.
bool parse_jobs(std::string_view text, unsigned& jobs);
// The usage problem of a --jobs value that parse_jobs refuses.
Message jobs_range_problem();

// Whether `code` is one of the language codes (catalogue::LANGUAGE_NAMES).
bool is_language_code(std::string_view code);

// The language codes in the order of the window's language selector, the
// start language followed by `default_note`, the last joined by " or ": with
// " (default)", "nl (default), en, de, fr, es, it or pt".
std::string language_codes(std::string_view default_note);

// The help text `usage` of a command, its "{languages}" replaced by
// language_codes(default_note) and its "{output_options}" by the lines of
// --quiet and --no-progress.
std::string usage_with_languages(std::string_view usage,
                                 std::string_view default_note = " (default)");

// The text of catalogue `key` with {option} and {value} filled: a Message.
Message problem(std::string_view key, std::string_view option = {}, std::string_view value = {},
                std::string_view values = {});

}  // namespace pelmora_cli
