// The subcommands of pelmora-scan. Each takes the arguments after its name,
// writes its output to standard output and its messages to standard error,
// and returns the exit status: 0 on success, 1 when the work failed in part or
// whole, 2 for a usage error, 3 when scan or sections --fail-on finds
// what it names.
#pragma once

#include <span>
#include <string_view>

namespace pelmora_cli {

inline constexpr std::string_view PROGRAM = "pelmora-scan";

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;
inline constexpr int EXIT_FOUND = 3;

// analyze FILE... [--scan-root DIR]: the style record of every FILE as one JSON array.
int run_analyze(std::span<const std::string_view> args);
// index ...: the style index of a host program.
int run_index(std::span<const std::string_view> args);
// scan FOLDER ...: a scan of a folder with its summary.
int run_scan(std::span<const std::string_view> args);
// clean FOLDER DEST_PARENT ...: a scan, then a clean library.
int run_clean(std::span<const std::string_view> args);
// verify LIBRARY_FOLDER ...: a clean library against its manifest.
int run_verify(std::span<const std::string_view> args);
// compare FOLDER --with OTHER ...: the styles of a folder by their relation to another's.
int run_compare(std::span<const std::string_view> args);
// sections FILE|FOLDER ...: what each section of a style holds, and what looks cut badly.
int run_sections(std::span<const std::string_view> args);

// The whole program on its arguments (without the program's name) as UTF-8
// texts: prepares the output, runs the command, flushes standard output and
// returns the exit status. Called by main (platform/entry_*.cpp).
int run_program(std::span<const std::string_view> args);

// Writes "pelmora-scan: MESSAGE" and a pointer to the help on standard error,
// in English, and returns EXIT_USAGE: for analyze, index and the program's own
// arguments (the other commands use usage_error_in, messages.h).
int usage_error(std::string_view command, std::string_view message);

}  // namespace pelmora_cli
