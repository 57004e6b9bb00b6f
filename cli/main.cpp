// pelmora-scan: arguments in, library call, text out, exit code. The
// subcommands live in their own files (commands.h); this file only
// dispatches; main itself, which reads the arguments, is per OS
// (platform/entry_*.cpp).
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/app_constants.h"
#include "app/logic/catalogue.h"
#include "arguments.h"
#include "commands.h"
#include "messages.h"
#include "platform/output.h"
#include "text_output.h"

namespace pelmora_cli {

namespace {

// Picks the command named by the first argument from a table, runs it with the remaining arguments
// and hands its status back as the exit code. run_program is the way in: it prepares standard
// output, lets run_main answer help, version or a command, then flushes. The same table feeds the
// help text, so the two stay in step. usage_error is shared with the commands, which return its
// status directly.
struct Command {
  std::string_view name;
  int (*run)(std::span<const std::string_view> args);
  std::string_view synopsis;
};

constexpr Command COMMANDS[] = {
    {"analyze", run_analyze, "analyze FILE... [--scan-root DIR]"},
    {"index", run_index, "index scan|summary|searchable|merge ..."},
    {"scan", run_scan, "scan FOLDER ..."},
    {"clean", run_clean, "clean FOLDER DEST_PARENT ..."},
    {"verify", run_verify, "verify LIBRARY_FOLDER ..."},
    {"compare", run_compare, "compare FOLDER --with OTHER ..."},
    {"sections", run_sections, "sections FILE|FOLDER ..."},
};

void print_help() {
  std::string text =
      "Usage: pelmora-scan COMMAND [ARGUMENTS]\n"
      "       pelmora-scan --help | --version\n"
      "\n"
      "Checks keyboard style files (.sty .prs .sst .bcs). The scanned files and\n"
      "folders are only read, never changed.\n"
      "\n"
      "Commands:\n";
  for (const Command& command : COMMANDS) {
    text += "  pelmora-scan ";
    text += command.synopsis;
    text += '\n';
  }
  text +=
      "\n"
      "Run 'pelmora-scan COMMAND --help' for the options of a command.\n"
      "Options take their value as --OPTION VALUE or --OPTION=VALUE; after -- every\n"
      "argument is an operand. scan, clean, verify, compare and sections speak the\n"
      "language of --language CODE (" +
      language_codes(", the default") +
      ").\n"
      "index and analyze speak it too, English by default. Every command takes\n"
      "-q, --quiet (only errors and what was asked for) and -h, --help; those that\n"
      "draw progress take --no-progress (none is drawn where TERM is dumb), and\n"
      "-j N stands for --jobs N, -0 for --null.\n"
      "Exit status: 0 on success, 1 when the work failed (output that could not be\n"
      "written too), 2 for a usage error, 3 when scan or sections --fail-on finds\n"
      "what it names, 130 or 143 when Ctrl+C or SIGTERM stopped a clean library's\n"
      "copy or a report's write (nothing is left half-done); a reader of the output\n"
      "that went away ends the program as SIGPIPE does (141 on Windows).\n";
  write_text(stdout, text);
}

}  // namespace

int usage_error(std::string_view command, std::string_view message) {
  std::string text(PROGRAM);
  if (!command.empty()) {
    text += ' ';
    text += command;
  }
  text += ": ";
  text += shown_name(message, stderr);
  text += "\nTry 'pelmora-scan ";
  if (!command.empty()) {
    text += command;
    text += ' ';
  }
  text += "--help' for more information.\n";
  write_text(stderr, text);
  return EXIT_USAGE;
}

int run_main(std::span<const std::string_view> args) {
  if (args.empty()) return usage_error({}, "missing command");
  const std::string_view first = args.front();
  if (first == "--help" || first == "-h") {
    print_help();
    return EXIT_OK;
  }
  if (first == "--version") {
    // The version on a line of its own, for scripts that read it; then the licence.
    write_text(stdout, std::string(PROGRAM) + " " + app_logic::APP_VERSION + "\nLicense " +
                           app_logic::APP_LICENSE +
                           ": GNU GPL version 3 or later, with NO WARRANTY.\n");
    return EXIT_OK;
  }
  for (const Command& command : COMMANDS) {
    if (command.name == first) return command.run(args.subspan(1));
  }
  if (first.starts_with("-")) return usage_error({}, "unknown option '" + std::string(first) + "'");
  return usage_error({}, "unknown command '" + std::string(first) + "'");
}

int run_program(std::span<const std::string_view> args) {
  guard_standard_streams();
  platform::prepare_output();
  int status = EXIT_FAILED;
  // Whatever a command did not catch itself, memory running out included,
  // ends it with a message and status 1, never with an abort.
  try {
    status = run_main(args);
  } catch (const std::bad_alloc&) {
    warn(app_logic::catalogue::tr(output_language(), "out_of_memory"));
  } catch (const std::exception& e) {
    warn(e.what());
  } catch (...) {
    warn("unknown failure");
  }
  return finish_output(status);
}

}  // namespace pelmora_cli
