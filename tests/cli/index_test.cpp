// pelmora-scan index as a process: the JSON that each subcommand prints, its
// failures and usage errors with their exit statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"
#include "support/file_times.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace key = local_style_library::key;

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// PELMORA_SCAN_BINARY comes from the build, not from this file. The arguments go in as a list
// without the program's name, and the result holds the exit status and the two output streams
// apart, which is what lets the tests require that one of them is empty.
fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// Binary mode keeps line ends and the bytes of a byte order mark as given. The stream is a
// temporary, so the file is flushed and closed by the end of the statement, before a process reads
// it. The parent folder must exist already.
void write_text(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(IndexCommand, ScanSummarySearchable) {
  const fixtures::TempFolder folder("index_cli");
  const fs::path base = fs::canonical(folder.path());
  fixtures::write_file(base / "lib" / "a.sty", fixtures::complete_style());
  fixtures::write_file(base / "lib" / "copy" / "a.sty", fixtures::complete_style());
  fixtures::write_file(base / "lib" / "bad.sty", fixtures::text_bytes("no style file here"));
  const std::string index = (base / "out" / "index.json").string();

  const fixtures::ProcessResult scanned =
      run({"index", "scan", (base / "lib").string(), "--index", index, "--jobs", "2"});
  EXPECT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_THAT(scanned.err, IsEmpty());
  ASSERT_FALSE(scanned.out.empty());
  EXPECT_EQ(scanned.out.back(), '\n');
  const lsl::Value result = lsl::parse_json(scanned.out);
  EXPECT_EQ(lsl::to_json_text(result, {lsl::platform_line_end(), true}), scanned.out);
  EXPECT_EQ(result.int_or(key::FOUND), 3);
  EXPECT_EQ(result.int_or(key::FAILED), 1);
  EXPECT_EQ(result.int_or(key::EXACT_DUPLICATES), 1);
  EXPECT_EQ(result.int_or(key::TOTAL_INDEXED), 2);
  EXPECT_TRUE(fs::exists(index));

  const fixtures::ProcessResult summary = run({"index", "summary", "--index", index});
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.out,
            fixtures::platform_lines(
                "{\n  \"total\": 2,\n  \"searchable\": 1,\n  \"exact_duplicates\": 1,\n"
                "  \"variant_styles\": 0,\n  \"roots\": [\n    " +
                lsl::to_json_text(lsl::Value((base / "lib").string())) +
                "\n  ],\n  \"complete\": 2,\n  \"limited\": 0,\n  \"unusable\": 0\n}\n"));

  const fixtures::ProcessResult searchable = run({"index", "searchable", "--index=" + index});
  EXPECT_EQ(searchable.status, 0) << searchable.err;
  const lsl::Value styles = lsl::parse_json(searchable.out);
  ASSERT_TRUE(styles.is_list());
  ASSERT_EQ(styles.as_list().size(), 1u);
  EXPECT_EQ(styles.as_list()[0].text_or(key::PATH), (base / "lib" / "a.sty").string());

  const fixtures::ProcessResult empty = run({"index", "searchable", "--index", index + ".none"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, fixtures::platform_lines("[]\n"));
}

// An index file that is there but is no index is an error for the commands
// that read it; a missing one is the empty index.
TEST(IndexCommand, SummaryAndSearchableOfAnUnreadableIndexFail) {
  const fixtures::TempFolder folder("index_cli_unreadable");
  const fs::path base = fs::canonical(folder.path());
  // Four ways to be no index: JSON that breaks off, valid JSON of the wrong type, an object
  // without its list of styles, and a folder where a file is expected. The folder does exist, so
  // it must not pass for a missing index.
  write_text(base / "not_json.json", "{\"styles\": [");
  write_text(base / "a_list.json", "[]");
  write_text(base / "no_styles.json", "{\"version\": 2}");
  fs::create_directories(base / "a_folder.json");
  for (const char* name : {"not_json.json", "a_list.json", "no_styles.json", "a_folder.json"}) {
    for (const char* command : {"summary", "searchable"}) {
      SCOPED_TRACE(std::string(command) + " " + name);
      const fixtures::ProcessResult result =
          run({"index", command, "--index", (base / name).string()});
      EXPECT_EQ(result.status, 1);
      EXPECT_THAT(result.out, IsEmpty());
      // The whole text is compared, so nothing else may reach standard error. It is Dutch because
      // no language is chosen on the command line.
      EXPECT_EQ(result.err,
                fixtures::platform_lines("pelmora-scan index: het indexbestand is onleesbaar of "
                                         "ongeldig en blijft ongewijzigd: " +
                                         (base / name).string() + "\n"));
    }
  }
  const fixtures::ProcessResult missing =
      run({"index", "searchable", "--index", (base / "missing.json").string()});
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.out, fixtures::platform_lines("[]\n"));
}

// The hashes "AA" and "aa" match although their case differs. The entry of the first file stays,
// with its own spelling, and takes /x.sty as a duplicate source; /y.sty matches nothing and is
// added. That gives one added and one hidden. The style files themselves need not exist, since
// merge works from the two lists.
TEST(IndexCommand, MergePrintsTheListAndItsCounters) {
  const fixtures::TempFolder folder("index_cli");
  write_text(folder / "builtin.json", R"([{"id": "b", "sha256": "AA"}])");
  write_text(folder / "local.json",
             R"([{"path": "/x.sty", "sha256": "aa"}, {"path": "/y.sty", "sha256": "bb"}])");
  const fixtures::ProcessResult merged =
      run({"index", "merge", (folder / "builtin.json").string(), (folder / "local.json").string()});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, fixtures::platform_lines("{\n"
                                                 "  \"styles\": [\n"
                                                 "    {\n"
                                                 "      \"id\": \"b\",\n"
                                                 "      \"sha256\": \"AA\",\n"
                                                 "      \"duplicate_sources\": [\n"
                                                 "        \"/x.sty\"\n"
                                                 "      ],\n"
                                                 "      \"duplicate_count\": 1\n"
                                                 "    },\n"
                                                 "    {\n"
                                                 "      \"path\": \"/y.sty\",\n"
                                                 "      \"sha256\": \"bb\"\n"
                                                 "    }\n"
                                                 "  ],\n"
                                                 "  \"added_local\": 1,\n"
                                                 "  \"hidden_exact_duplicates\": 1\n"
                                                 "}\n"));
}

TEST(IndexCommand, FailuresAndUsageErrors) {
  const fixtures::TempFolder folder("index_cli");
  const std::string dir = folder.path().string();
  fs::create_directories(folder / "lib");
  write_text(folder / "bom.json", "\xEF\xBB\xBF{\"styles\": []}");
  write_text(folder / "object.json", "{}");
  write_text(folder / "list.json", "[]");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"root missing",
       {"index", "scan", dir + "/missing", "--index", dir + "/i.json"},
       1,
       "de gekozen map bestaat niet"},
      {"index not readable as an index",
       {"index", "scan", dir + "/lib", "--index", dir + "/bom.json"},
       1,
       "het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd"},
      {"merge file is not an array",
       {"index", "merge", dir + "/object.json", dir + "/list.json"},
       1,
       "not a JSON array"},
      {"merge file missing",
       {"index", "merge", dir + "/list.json", dir + "/none.json"},
       1,
       "none.json"},
      {"no subcommand", {"index"}, 2, "subcommand"},
      {"unknown subcommand", {"index", "list"}, 2, "unknown subcommand 'list'"},
      {"index option missing", {"index", "summary"}, 2, "--index FILE"},
      {"index option without a file", {"index", "summary", "--index"}, 2, "--index"},
      {"root missing from scan", {"index", "scan", "--index", dir + "/i.json"}, 2, "argument"},
      {"extra argument", {"index", "summary", "x", "--index", dir + "/i.json"}, 2, "argument"},
      {"unknown option", {"index", "merge", "--fast", "a", "b"}, 2, "unknown option '--fast'"},
      {"reuse for a subcommand that reads only",
       {"index", "summary", "--reuse", "--index", dir + "/i.json"},
       2,
       "unknown option '--reuse'"},
      {"reuse with a value",
       {"index", "scan", dir + "/lib", "--reuse=yes", "--index", dir + "/i.json"},
       2,
       "unknown option '--reuse=yes'"},
      {"jobs without a number", {"index", "scan", dir + "/lib", "--jobs"}, 2, "'--jobs'"},
      {"jobs of none",
       {"index", "scan", dir + "/lib", "--jobs=0", "--index", dir + "/i.json"},
       2,
       "from 1 to 1024"},
      {"jobs for a subcommand that reads only",
       {"index", "summary", "--jobs", "2", "--index", dir + "/i.json"},
       2,
       "unknown option '--jobs'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_THAT(result.err, HasSubstr(c.message));
  }
  EXPECT_EQ(fixtures::read_file(folder / "bom.json"), "\xEF\xBB\xBF{\"styles\": []}");
  EXPECT_FALSE(fs::exists(folder / "i.json"));
}

// index scan --reuse as a process, over a run of edits with a --reuse scan
// after each: what it prints and the index it leaves are those of a full scan
// of the same tree (kept in a second index), byte for byte.
TEST(IndexCommand, ReuseScansMatchFullScansAcrossEdits) {
  const fixtures::TempFolder folder("index_cli_reuse");
  const fs::path base = fs::canonical(folder.path());
  const fs::path root = base / "B\xc3\xbchne";
  const auto old_file = [](const fs::path& path, const fixtures::Bytes& bytes) {
    fixtures::write_file(path, bytes);
    fixtures::set_modification_time(
        path, std::chrono::duration_cast<std::chrono::nanoseconds>(
                  (std::chrono::system_clock::now() - std::chrono::hours(1)).time_since_epoch())
                  .count());
  };
  fixtures::StyleOptions other;
  other.note_seed = 4;
  old_file(root / "Pop.sty", fixtures::complete_style());
  old_file(root / "Latin" / "Salsa \xe2\x99\xaa.sty", fixtures::make_style(other));
  old_file(root / "broken.sty", fixtures::text_bytes("no style at all"));
  const std::string full = (base / "full.json").string();
  const std::string reused = (base / "reused.json").string();
  ASSERT_EQ(run({"index", "scan", root.string(), "--index", full}).status, 0);
  fs::copy_file(full, reused);
  fs::copy_file(full + ".identity", reused + ".identity");

  struct Step {
    const char* name;
    std::function<void()> edit;
  };
  const Step steps[] = {
      {"nothing changed", [] {}},
      {"a file added and one changed",
       [&] {
         old_file(root / "Latin" / "\u00c7a.prs", fixtures::limited_style());
         old_file(root / "Pop.sty", fixtures::limited_style());
       }},
      {"a file renamed and one removed",
       [&] {
         fs::rename(root / "Latin" / "\u00c7a.prs", root / "\u00c7a.prs");
         fs::remove(root / "broken.sty");
       }},
      {"the folder emptied", [&] { fs::remove_all(root / "Latin"), fs::remove(root / "Pop.sty"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    const fixtures::ProcessResult with_reuse =
        run({"index", "scan", "--reuse", root.string(), "--index=" + reused});
    const fixtures::ProcessResult without = run({"index", "scan", root.string(), "--index", full});
    EXPECT_EQ(with_reuse.status, 0) << with_reuse.err;
    EXPECT_THAT(with_reuse.err, IsEmpty());
    EXPECT_EQ(with_reuse.out, without.out);
    EXPECT_EQ(fixtures::read_file(reused), fixtures::read_file(full));
  }
}

}  // namespace
