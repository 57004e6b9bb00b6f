// pelmora-scan analyze FILE... [--scan-root DIR]: one JSON array on standard
// output, in the order of the files, holding each file's style record or, for
// a file that failed, {"path": FILE, "error": MESSAGE}.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/vocabulary.h"
#include "messages.h"
#include "text_output.h"

namespace pelmora_cli {

namespace lsl = local_style_library;

namespace {

constexpr std::string_view COMMAND = "analyze";
// parse_options also uses the length of this text to cut the value out of the joined form: 11
// characters plus one for "=", so in "--scan-root=/lib" the folder starts at index 12. The literal
// "--scan-root=" tested there must stay in step with it.
constexpr std::string_view OPTION_SCAN_ROOT = "--scan-root";

constexpr const char* HELP =
    "Usage: pelmora-scan analyze FILE... [--scan-root DIR] [--language CODE]\n"
    "\n"
    "Analyses each style FILE and prints one JSON array with an element per FILE,\n"
    "in order: its style record, or {\"path\": FILE, \"error\": MESSAGE} when the\n"
    "analysis failed. The files are only read.\n"
    "\n"
    "Options:\n"
    "  --scan-root DIR  the scan root stored in every record (default: the folder\n"
    "                   of each file)\n"
    "  --language CODE  {languages}, for every message;\n"
    "                   the library's messages stay Dutch (default: English)\n"
    "  -q, --quiet      accepted as by every command; analyze has no notices\n"
    "  --               every argument after this one is a FILE\n"
    "  -h, --help       show this help and exit\n"
    "\n"
    "Exit status: 0 when every file was analysed, 1 when any failed, 2 for a\n"
    "usage error; 1 also when the output could not be written.\n";

struct AnalyzeOptions {
  std::vector<std::string_view> files;
  std::optional<std::string_view> scan_root;
  bool help = false;
  std::string language = "en";  // of the messages
};

// The options, or a usage error to be made in the chosen language.
std::optional<Message> parse_options(std::span<const std::string_view> args,
                                     AnalyzeOptions& options) {
  std::optional<Message> error;
  const auto report = [&](Message message) {
    if (!error) error = std::move(message);
  };
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (only_files || arg == "-" || !arg.starts_with("-")) {
      options.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == OPTION_SCAN_ROOT || arg.starts_with("--scan-root=")) {
      if (options.scan_root) report(problem("usage_scan_root_twice"));
      if (arg == OPTION_SCAN_ROOT) {
        if (i + 1 == args.size()) {
          report(problem("usage_scan_root_needed"));
          break;
        }
        options.scan_root = args[++i];
      } else {
        options.scan_root = arg.substr(OPTION_SCAN_ROOT.size() + 1);
      }
    } else if (arg == "--language" || arg.starts_with("--language=")) {
      const std::string_view value = arg == "--language"
                                         ? (i + 1 < args.size() ? args[++i] : std::string_view())
                                         : arg.substr(11);
      if (value.empty()) {
        report(problem("usage_language_needed", "--language"));
      } else if (!is_language_code(value)) {
        report(problem("usage_unknown_language", "--language", value));
      } else {
        options.language = std::string(value);
      }
    } else if (arg == QUIET || arg == "-q") {
      continue;
    } else {
      report(problem("usage_unknown_option_quoted", arg));
    }
  }
  if (!options.help && options.files.empty()) report(problem("usage_analyze_needs_file"));
  return error;
}

}  // namespace

int run_analyze(std::span<const std::string_view> args) {
  AnalyzeOptions options;
  const std::optional<Message> error = parse_options(args, options);
  set_output_language(options.language);
  if (error) return usage_error_in(COMMAND, options.language, (*error)(options.language));
  if (options.help) {
    write_text(stdout, usage_with_languages(HELP, ""));
    return EXIT_OK;
  }

  std::optional<std::filesystem::path> scan_root;
  if (options.scan_root) scan_root = lsl::path_from_text(*options.scan_root);

  lsl::List results;
  results.reserve(options.files.size());
  bool any_failed = false;
  for (const std::string_view file : options.files) {
    try {
      results.push_back(lsl::analyze_style_file(lsl::path_from_text(file), scan_root));
    } catch (const std::exception& failure) {
      // Every failure of one file, rejection or file-system error, becomes
      // that file's element; the other files are still analysed.
      any_failed = true;
      lsl::Record error = lsl::Value::object();
      error.set(lsl::key::PATH, file);
      error.set(lsl::key::ERROR_MESSAGE, failure.what());
      results.push_back(std::move(error));
    }
  }

  const std::string text =
      lsl::to_json_text(lsl::Value(std::move(results)), {lsl::platform_line_end(), true});
  write_bytes(stdout, text);
  return any_failed ? EXIT_FAILED : EXIT_OK;
}

}  // namespace pelmora_cli
