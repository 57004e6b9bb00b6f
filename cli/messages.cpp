// Failures, usage errors and folder checks in the chosen language.
#include "messages.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/logic/catalogue.h"
#include "commands.h"
#include "local_style_library/paths.h"
#include "text_output.h"

namespace pelmora_cli {

using app_logic::catalogue::tr;

void warn(std::string_view text) {
  std::string line(PROGRAM);
  line += ": ";
  line += shown_name(text, stderr);
  line += '\n';
  write_text(stderr, line);
}

int fail(std::string_view text) {
  warn(text);
  return EXIT_FAILED;
}

int fail_with_error(std::string_view language, std::string_view message) {
  return fail(tr(language, "error") + ": " + std::string(message));
}

int usage_error_in(std::string_view command, std::string_view language, std::string_view message) {
  const std::string program = std::string(PROGRAM) + " " + std::string(command);
  const std::string text = program + ": " + shown_name(message, stderr) + "\n" +
                           tr(language, "usage_hint", {{"command", program}}) + "\n";
  write_text(stderr, text);
  return EXIT_USAGE;
}

std::optional<std::string> folder_problem(std::string_view given, std::string_view language) {
  std::error_code error;
  // The overload with an error code does not throw. When the status cannot be determined, exists()
  // is false for it, so the answer is the `folder_missing` text.
  const std::filesystem::file_status status =
      std::filesystem::status(local_style_library::path_from_text(given), error);
  if (std::filesystem::is_directory(status)) return std::nullopt;
  if (std::filesystem::exists(status)) return tr(language, "folder_is_file", {{"path", given}});
  return tr(language, "folder_missing", {{"path", given}});
}

}  // namespace pelmora_cli
