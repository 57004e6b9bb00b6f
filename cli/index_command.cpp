// pelmora-scan index: the style index of a host program from the command line.
// Every subcommand prints one JSON value on standard output.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/catalogue.h"
#include "arguments.h"
#include "commands.h"
#include "local_style_library/errors.h"
#include "local_style_library/index_queries.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "text_output.h"

namespace pelmora_cli {
namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;

constexpr std::string_view COMMAND = "index";

constexpr const char* HELP =
    "Usage: pelmora-scan index scan ROOT --index FILE [--reuse] [--wait SECONDS] [--jobs N]\n"
    "       pelmora-scan index summary --index FILE\n"
    "       pelmora-scan index searchable --index FILE\n"
    "       pelmora-scan index merge BUILTIN_FILE LOCAL_FILE\n"
    "\n"
    "scan        scans the folder ROOT into the index FILE, replacing that folder's\n"
    "            earlier records, and prints the scan result\n"
    "            --wait SECONDS: how long to wait for another program that\n"
    "            writes FILE (default 60); after a second it says that it waits\n"
    "            --reuse: a style file whose path, size and modification time\n"
    "            are those of its record in FILE, and which is the very file\n"
    "            that record was read from (device, inode and change time, kept\n"
    "            in FILE.identity beside FILE), is not read again; the record is\n"
    "            taken over, unless its time stamp is less than 2 s older than\n"
    "            FILE's last write (FAT keeps time stamps in 2-second steps).\n"
    "            FAT, exFAT and FUSE mounts give new inode numbers at every\n"
    "            mount: there only the change time is compared, so a stick\n"
    "            plugged in anew is not read again (1,033 styles on fusefat:\n"
    "            0.8 s with --reuse against 2.8 s for a full scan).\n"
    "            --jobs N: analyse N files at once (default: one per core);\n"
    "            the index is the same whatever N is\n"
    "summary     prints the counts of the index FILE\n"
    "searchable  prints the styles of the index FILE that are usable, not exact\n"
    "            copies, and whose files still exist\n"
    "merge       joins the built-in catalogue with local styles (both files hold a\n"
    "            JSON array of records) and prints the merged list with its counters\n"
    "\n"
    "A missing index reads as an empty one. An index file that exists but cannot be\n"
    "read as an index is an error for summary and searchable, and scan never writes\n"
    "over it. Exit status: 0 on success, 1 on failure, 2 for a usage error.\n";

void print_json(const lsl::Value& value) {
  const std::string text = lsl::to_json_text(value, {lsl::platform_line_end(), true});
  write_text(stdout, text);
}

int failure(std::string_view message) {
  std::string text(PROGRAM);
  text += ' ';
  text += COMMAND;
  text += ": ";
  text += shown_name(message, stderr);
  text += '\n';
  write_text(stderr, text);
  return EXIT_FAILED;
}

// The positional arguments and the value of --index, from the arguments after
// the subcommand's name. Empty optional on a usage error (already reported).
struct Parsed {
  std::vector<std::string_view> positional;
  std::optional<std::string_view> index;
  bool reuse = false;
  std::optional<std::chrono::milliseconds> wait;
  unsigned jobs = 0;  // 0: one per core
};

// The seconds of --wait: a whole or decimal number, at most a year; nullopt
// for any other text.
std::optional<std::chrono::milliseconds> wait_seconds(std::string_view text) {
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > 366.0 * 86400) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000 + 0.5));
}

std::optional<Parsed> parse(std::span<const std::string_view> args, bool wants_index,
                            bool takes_reuse) {
  Parsed parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && wants_index && arg == "--index") {
      if (i + 1 >= args.size()) {
        usage_error(COMMAND, "option '--index' needs a file");
        return std::nullopt;
      }
      parsed.index = args[++i];
    } else if (!options_done && wants_index && arg.starts_with("--index=")) {
      parsed.index = arg.substr(8);
    } else if (!options_done && takes_reuse && arg == "--reuse") {
      parsed.reuse = true;
    } else if (!options_done && takes_reuse && (arg == "--wait" || arg.starts_with("--wait="))) {
      const std::string_view value =
          arg == "--wait" ? (i + 1 < args.size() ? args[++i] : std::string_view()) : arg.substr(7);
      parsed.wait = wait_seconds(value);
      if (!parsed.wait) {
        usage_error(COMMAND, "option '--wait' needs a number of seconds");
        return std::nullopt;
      }
    } else if (!options_done && takes_reuse && (arg == "--jobs" || arg.starts_with("--jobs="))) {
      const bool joined = arg != "--jobs";
      if (!joined && i + 1 >= args.size()) {
        usage_error(COMMAND, "option '--jobs' needs a number");
        return std::nullopt;
      }
      if (!parse_jobs(joined ? arg.substr(7) : args[++i], parsed.jobs)) {
        usage_error(COMMAND,
                    "option '--jobs' takes a whole number from 1 to " + std::to_string(MAX_JOBS));
        return std::nullopt;
      }
    } else if (!options_done && arg.starts_with("-") && arg.size() > 1) {
      usage_error(COMMAND, "unknown option '" + std::string(arg) + "'");
      return std::nullopt;
    } else {
      parsed.positional.push_back(arg);
    }
  }
  if (wants_index && (!parsed.index || parsed.index->empty())) {
    usage_error(COMMAND, "the option '--index FILE' is required");
    return std::nullopt;
  }
  return parsed;
}

// The records of a JSON file that holds one array.
lsl::List read_record_list(std::string_view name) {
  std::ifstream in(lsl::path_from_text(name), std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + std::string(name) + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + std::string(name));
  lsl::Value value;
  try {
    value = lsl::parse_json(text.str());
  } catch (const lsl::JsonError& e) {
    throw std::runtime_error(std::string(name) + ": " + e.what());
  }
  if (!value.is_list()) throw std::runtime_error(std::string(name) + ": not a JSON array");
  return std::move(value.as_list());
}

// The searchable styles of the index file, or nullopt when it cannot be read as an index.
std::optional<lsl::Value> searchable_of(const fs::path& index_path) {
  const std::optional<lsl::Record> index = lsl::read_index_file(index_path);
  if (!index) return std::nullopt;
  return lsl::Value(lsl::searchable_styles_in(*index));
}

int run_subcommand(std::string_view name, std::span<const std::string_view> rest) {
  const bool wants_index = name != "merge";
  std::optional<Parsed> parsed = parse(rest, wants_index, name == "scan");
  if (!parsed) return EXIT_USAGE;
  const std::size_t wanted = name == "scan" ? 1 : name == "merge" ? 2 : 0;
  if (parsed->positional.size() != wanted) {
    return usage_error(COMMAND, "'" + std::string(name) + "' takes " + std::to_string(wanted) +
                                    " argument" + (wanted == 1 ? "" : "s") + ", " +
                                    std::to_string(parsed->positional.size()) + " given");
  }
  if (name == "scan") {
    lsl::ScanFolderOptions options;
    options.reuse_unchanged = parsed->reuse;
    // A comparison or a report written over the index is no index to carry along.
    options.refuse_foreign_entries = true;
    if (parsed->wait) options.lock_wait.limit = *parsed->wait;
    const std::string index_text(*parsed->index);
    options.lock_wait.notice = [&index_text] {
      write_text(stderr, std::string(PROGRAM) + " " + std::string(COMMAND) + ": " +
                             app_logic::catalogue::tr("en", "lock_waiting",
                                                      {{"path", shown_name(index_text, stderr)}}) +
                             "\n");
      flush_text(stderr);
    };
    options.jobs = parsed->jobs;
    print_json(lsl::scan_folder(lsl::path_from_text(parsed->positional[0]),
                                lsl::path_from_text(*parsed->index), options));
  } else if (name == "summary" || name == "searchable") {
    // An index file that is there but cannot be read is no empty index. The
    // summary only counts, so it never holds the index whole.
    const fs::path index_path = lsl::path_from_text(*parsed->index);
    const std::optional<lsl::Record> result =
        name == "summary" ? lsl::summary_of_index_file(index_path) : searchable_of(index_path);
    if (!result) {
      return failure(std::string(lsl::msg::INDEX_UNREADABLE) + ": " + std::string(*parsed->index));
    }
    print_json(*result);
  } else {
    const lsl::List builtin = read_record_list(parsed->positional[0]);
    const lsl::List local = read_record_list(parsed->positional[1]);
    auto [styles, counters] = lsl::merge_with_builtin(builtin, local);
    lsl::Value out = lsl::Value::object();
    out.set(lsl::key::STYLES, lsl::Value(std::move(styles)));
    for (const auto& member : counters.as_object()) out.set(member.key.text(), member.value);
    print_json(out);
  }
  return EXIT_OK;
}

}  // namespace

int run_index(std::span<const std::string_view> args) {
  if (args.empty())
    return usage_error(COMMAND, "a subcommand is needed: scan, summary, searchable or merge");
  const std::string_view name = args[0];
  if (name == "--help" || name == "-h") {
    write_text(stdout, HELP);
    return EXIT_OK;
  }
  if (name != "scan" && name != "summary" && name != "searchable" && name != "merge") {
    return usage_error(COMMAND, "unknown subcommand '" + std::string(name) + "'");
  }
  try {
    return run_subcommand(name, args.subspan(1));
  } catch (const std::exception& e) {
    return failure(e.what());
  }
}

}  // namespace pelmora_cli
