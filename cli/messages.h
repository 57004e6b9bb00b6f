// What the commands that speak the chosen language (scan, clean, verify,
// compare) say on standard error: failures, usage errors and the folder
// checks, every text from the catalogue. The per-file messages of the library
// stay Dutch wherever they appear.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora_cli {

// Writes "pelmora-scan: TEXT" on standard error.
void warn(std::string_view text);

// warn(text), for a failure that ends the command; returns EXIT_FAILED.
int fail(std::string_view text);

// fail of "ERROR: MESSAGE", ERROR being the `error` caption in `language`: for
// a job that failed as a whole, such as a scan with its fatal message.
int fail_with_error(std::string_view language, std::string_view message);

// Writes "pelmora-scan COMMAND: MESSAGE" and the `usage_hint` line in
// `language` on standard error; returns EXIT_USAGE.
int usage_error_in(std::string_view command, std::string_view language, std::string_view message);

// Why `given` cannot be scanned as a folder, in `language`: the
// `folder_missing` text when nothing is there, `folder_is_file` when a file (or
// anything else that is no folder) is; nullopt for a folder. Links are followed.
std::optional<std::string> folder_problem(std::string_view given, std::string_view language);

}  // namespace pelmora_cli
