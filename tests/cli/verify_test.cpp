// pelmora-scan verify as a process: a clean library made by pelmora-scan clean,
// then changed in each way that verify must see, and verified where it lies,
// also after it was moved elsewhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/clean_library.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "fixtures/style_builder.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace lsl = local_style_library;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A path from its UTF-8 text, and the UTF-8 text of a path with the
// platform's separators, as the program takes and writes them.
fs::path utf8_path(std::string_view text) { return lsl::path_from_text(text); }
std::string utf8_text(const fs::path& path) { return lsl::path_text(path); }
// A path relative to the library, "/" between its parts, as verify prints it.
std::string place(std::string_view relative) { return utf8_text(utf8_path(relative)); }

// The manifest lies at the top of the library folder. It lists the copies that verify expects, so
// a change to it alters the outcome just as a change to a style file does.
constexpr const char* MANIFEST = "Pelmora_Clean_Library_Manifest.json";

fixtures::ProcessResult run(const std::vector<std::string>& args) {
  return fixtures::run_process(PELMORA_SCAN_BINARY, args);
}

// A clean library of three styles, made by pelmora-scan clean in `parent`.
fs::path make_library(const fs::path& source, const fs::path& parent) {
  fixtures::write_file(source / "Pop.sty", fixtures::complete_style());
  fixtures::write_file(source / "Latin" / utf8_path("Caf\u00e9 Bossa.sty"),
                       fixtures::limited_style());
  fixtures::StyleOptions other;
  other.note_seed = 3;
  fixtures::write_file(source / "Wereld" / utf8_path("\u00d6lm\u00fchle.sty"),
                       fixtures::make_style(other));
  fixtures::write_file(source / "broken.sty", fixtures::text_bytes("no style"));
  fs::create_directories(parent);
  const fixtures::ProcessResult made =
      run({"clean", source.string(), parent.string(), "--json", "-"});
  if (made.status != 0) return {};
  return utf8_path(lsl::parse_json(made.out).text_or(app_logic::key::LIBRARY));
}

// Reads the manifest, lets `edit` change the parsed value in place and writes the whole of it back
// with line feeds and a final one. Members that `edit` leaves alone keep their values and order,
// so a case differs from the real manifest just where it means to.
void edit_manifest(const fs::path& library, const std::function<void(lsl::Value&)>& edit) {
  lsl::Value manifest = lsl::parse_json(fixtures::read_file(library / MANIFEST));
  edit(manifest);
  fixtures::write_file(library / MANIFEST,
                       fixtures::text_bytes(lsl::to_json_text(manifest, {lsl::LineEnd::lf, true})));
}

// One change to a fresh library and what verify must then print and return. The options go after
// the folder on the command line, and the status is 1 as soon as one problem line is expected.
struct Case {
  const char* name;
  std::function<void(const fs::path& library)> edit;
  std::vector<std::string> options;
  std::string out;  // "LIBRARY" stands for the folder verified
  int status;
};

TEST(VerifyCommand, FindsEveryProblemWhereverTheLibraryLies) {
  const std::string counts_ok = "3 styles gecontroleerd: 0 ontbreken, 0 gewijzigd, 0 extra.\n";
  const Case cases[] = {
      {"untouched", [](const fs::path&) {}, {}, counts_ok, 0},
      {"in English",
       [](const fs::path&) {},
       {"--language=en"},
       "3 styles checked: 0 missing, 0 changed, 0 extra.\n",
       0},
      {"a changed file",
       [](const fs::path& library) {
         fixtures::write_file(library / "Latin" / utf8_path("Caf\u00e9 Bossa.sty"),
                              fixtures::complete_style());
       },
       {},
       "changed\t" + place("Latin/Caf\u00e9 Bossa.sty") +
           "\n"
           "3 styles gecontroleerd: 0 ontbreken, 1 gewijzigd, 0 extra.\n",
       1},
      {"one byte changed, size kept",
       [](const fs::path& library) {
         std::string bytes = fixtures::read_file(library / "Pop.sty");
         bytes[bytes.size() / 2] ^= 1;
         fixtures::write_file(library / "Pop.sty", fixtures::text_bytes(bytes));
       },
       {},
       "changed\tPop.sty\n3 styles gecontroleerd: 0 ontbreken, 1 gewijzigd, 0 extra.\n",
       1},
      {"a missing file",
       [](const fs::path& library) {
         fs::remove(library / "Wereld" / utf8_path("\u00d6lm\u00fchle.sty"));
       },
       {},
       "missing\t" + place("Wereld/\u00d6lm\u00fchle.sty") +
           "\n"
           "3 styles gecontroleerd: 1 ontbreken, 0 gewijzigd, 0 extra.\n",
       1},
      {"a folder in a file's place",
       [](const fs::path& library) {
         fs::remove(library / "Pop.sty");
         fs::create_directory(library / "Pop.sty");
       },
       {},
       "missing\tPop.sty\n3 styles gecontroleerd: 1 ontbreken, 0 gewijzigd, 0 extra.\n",
       1},
      {"an extra style; other extra files are no styles",
       [](const fs::path& library) {
         fixtures::write_file(library / "Latin" / utf8_path("Extra \u00c7a.prs"),
                              fixtures::limited_style());
         fixtures::write_file(library / "notes.txt", fixtures::text_bytes("mine"));
       },
       {},
       "extra\t" + place("Latin/Extra \u00c7a.prs") +
           "\n3 styles gecontroleerd: 0 ontbreken, 0 gewijzigd, 1 "
           "extra.\n",
       1},
      {"all three: missing and changed in the manifest's order, then extra",
       [](const fs::path& library) {
         fs::rename(library / "Pop.sty", library / "Pop moved.sty");
         fixtures::write_file(library / "Wereld" / utf8_path("\u00d6lm\u00fchle.sty"),
                              fixtures::text_bytes("x"));
       },
       {"--language", "en"},
       "missing\tPop.sty\nchanged\t" + place("Wereld/\u00d6lm\u00fchle.sty") +
           "\nextra\tPop moved.sty\n"
           "3 styles checked: 1 missing, 1 changed, 1 extra.\n",
       1},
      {"a stopped copy",
       [](const fs::path& library) {
         edit_manifest(library, [](lsl::Value& m) { m.set(app_logic::key::STOPPED, true); });
       },
       {},
       "stopped\tLIBRARY\n" + counts_ok,
       1},
      {"an entry outside the library's folder",
       [](const fs::path& library) {
         edit_manifest(library, [](lsl::Value& m) {
           m[app_logic::key::COPIED_STYLES].as_list()[0].set(app_logic::key::COPIED_TO,
                                                             "/elsewhere/Pop.sty");
         });
         fs::remove(library / "Pop.sty");
       },
       {},
       "missing\t/elsewhere/Pop.sty\n3 styles gecontroleerd: 1 ontbreken, 0 gewijzigd, 0 extra.\n",
       1},
      {"copies that failed, after every other line",
       [](const fs::path& library) {
         fs::remove(library / "Pop.sty");
         edit_manifest(library, [](lsl::Value& m) {
           lsl::List failures;
           for (const char* source : {"/Stijlen/a.sty", "/Stijlen/b.sty"}) {
             lsl::Value failure = lsl::Value::object();
             failure.set(app_logic::key::SOURCE, source);
             failure.set(app_logic::key::ERROR_MESSAGE, "Permission denied");
             failures.push_back(std::move(failure));
           }
           m.set(app_logic::key::COPY_FAILURES, lsl::Value(std::move(failures)));
         });
       },
       {},
       "missing\tPop.sty\ncopy_failed\t/Stijlen/a.sty\ncopy_failed\t/Stijlen/b.sty\n"
       "3 styles gecontroleerd: 1 ontbreken, 0 gewijzigd, 0 extra.\n",
       1},
      {"no copies at all",
       [](const fs::path& library) {
         for (const char* name : {"Pop.sty", "Latin", "Wereld"}) fs::remove_all(library / name);
         edit_manifest(library, [](lsl::Value& m) {
           m.set(app_logic::key::COPIED_STYLES, lsl::Value::list());
         });
       },
       {},
       "0 styles gecontroleerd: 0 ontbreken, 0 gewijzigd, 0 extra.\n",
       0},
  };
  for (const bool moved : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (moved ? ", library moved" : ""));
      const fixtures::TempFolder temp("cli_verify");
      fs::path library = make_library(temp / "Stijlen", temp / "Bibliotheken");
      ASSERT_FALSE(library.empty());
      if (moved) {
        // Copied onto another drive, say, and gone from where it was made.
        const fs::path stick = temp / "USB Stick" / "Meine Styles";
        fs::create_directories(stick.parent_path());
        fs::copy(library, stick, fs::copy_options::recursive);
        fs::remove_all(library);
        library = stick;
      }
      c.edit(library);
      std::vector<std::string> args = {"verify", utf8_text(library)};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const fixtures::ProcessResult result = run(args);
      std::string out = c.out;
      if (out.starts_with("stopped\tLIBRARY")) out.replace(8, 7, utf8_text(library));
      EXPECT_EQ(result.out, fixtures::platform_lines(out));
      EXPECT_EQ(result.status, c.status);
      EXPECT_THAT(result.err, IsEmpty());
    }
  }
}

// A copy place is what is left of `copied_to` once the manifest's destination
// is taken off; one that is empty, names a drive or a root, or climbs out is
// never looked for outside the library, even where a file with the manifest's
// SHA-256 lies there.
TEST(VerifyCommand, CopyPlacesThatLeaveTheLibraryAreMissing) {
  const fixtures::TempFolder temp("cli_verify");
  const fs::path library = make_library(temp / "Stijlen", temp / "Bibliotheken");
  ASSERT_FALSE(library.empty());
  const fs::path outside = fs::canonical(temp.path()) / "outside.sty";
  fs::copy_file(library / "Pop.sty", outside);
  fs::remove(library / "Pop.sty");
  const std::string destination = utf8_text(library);
  const bool windows = lsl::platform_path_rule() == lsl::PathRule::windows;
  const std::string sep = windows ? "\\" : "/";
  // On Windows a drive path joined to the library would be the drive path itself.
  const std::string drive_place = windows ? utf8_text(outside) : "Z:\\elsewhere\\Pop.sty";
  const std::string places[] = {"", drive_place, ".." + sep + ".." + sep + "outside.sty"};
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    edit_manifest(library, [&](lsl::Value& m) {
      m[app_logic::key::COPIED_STYLES].as_list()[0].set(
          app_logic::key::COPIED_TO, place.empty() ? destination : destination + sep + place);
    });
    const fixtures::ProcessResult result = run({"verify", destination, "--language", "en"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, StartsWith("missing\t"));
    EXPECT_THAT(result.out, ::testing::HasSubstr("3 styles checked: 1 missing, 0 changed"));
  }
}

TEST(VerifyCommand, AManifestThatIsMissingOrUnreadableFails) {
  const fixtures::TempFolder temp("cli_verify");
  const fs::path library = make_library(temp / "Stijlen", temp / "Bibliotheken");
  ASSERT_FALSE(library.empty());
  const std::string manifest = utf8_text(library / MANIFEST);
  struct Failing {
    const char* name;
    std::function<void()> edit;
    std::vector<std::string> options;
    std::string err;
  };
  // These cases share one library and build on each other, so their order matters: the first
  // removes the manifest, the second relies on its absence, and the last two write a new one in
  // its place.
  const Failing cases[] = {
      {"no manifest",
       [&] { fs::remove(manifest); },
       {},
       "pelmora-scan: hier staat geen manifest van een opgeschoonde bibliotheek: " + manifest +
           "\n"},
      {"no manifest, in English",
       [] {},
       {"--language", "en"},
       "pelmora-scan: there is no clean library manifest here: " + manifest + "\n"},
      {"not JSON",
       [&] { fixtures::write_file(manifest, fixtures::text_bytes("{\"copied")); },
       {},
       "pelmora-scan: het manifest is onleesbaar: " + manifest + ": "},
      {"no list of copies",
       [&] { fixtures::write_file(manifest, fixtures::text_bytes("{\"destination\": \"/x\"}")); },
       {"--language=en"},
       "pelmora-scan: the manifest lacks its list of copied styles or its destination: " +
           manifest + "\n"},
  };
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    std::vector<std::string> args = {"verify", utf8_text(library)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const fixtures::ProcessResult result = run(args);
    // The status is the same 1 as for a library with problems. What tells the two apart is the
    // output: here standard output is empty and the reason is on standard error.
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, IsEmpty());
    // Only the start is compared, because in the case that is not JSON the expected text stops at
    // ": " and the parser's own reason follows. Line ends on standard error take the platform's
    // form, hence platform_lines.
    EXPECT_THAT(result.err, StartsWith(fixtures::platform_lines(c.err)));
  }
}

// A clean library made with the player's choices (the window's): a kept
// exact copy in its group's place, a limited style kept in mode `complete`, a
// complete one left out. verify takes it as it takes any other.
TEST(VerifyCommand, ALibraryMadeWithThePlayersChoicesVerifies) {
  fixtures::TempFolder temp;
  const fs::path source = temp.path() / "Styles";
  fixtures::StyleOptions other;
  other.note_seed = 3;
  fixtures::write_file(source / "Pop.sty", fixtures::complete_style());
  fixtures::write_file(source / "Backup" / "Pop copy.sty", fixtures::complete_style());
  fixtures::write_file(source / "Latin" / "Limited.sty", fixtures::limited_style());
  fixtures::write_file(source / "Rock.sty", fixtures::make_style(other));
  std::optional<app_logic::DoneMessage> scan;
  app_logic::run_scan(source, [&](app_logic::WorkerMessage message) {
    if (auto* done = std::get_if<app_logic::DoneMessage>(&message)) scan = std::move(*done);
  });
  ASSERT_TRUE(scan.has_value());
  app_logic::Choices choices;
  for (std::size_t i = 0; i < scan->records.size(); ++i) {
    const std::string_view name = scan->records[i].text_or(lsl::key::FILENAME);
    if (name == "Pop copy.sty" || name == "Limited.sty") choices[i] = app_logic::Choice::keep;
    if (name == "Rock.sty") choices[i] = app_logic::Choice::leave_out;
  }
  ASSERT_EQ(choices.size(), 3u);
  const fs::path parent = temp.path() / "Out";
  fs::create_directories(parent);
  const app_logic::CleanLibraryJob job =
      app_logic::prepare_clean_library(scan->records, scan->summary, parent, "complete",
                                       "20260301_142530", lsl::platform_path_rule(), choices);
  app_logic::copy_clean_library_worker(job, [](app_logic::WorkerMessage) {});
  const lsl::Value manifest = lsl::parse_json(fixtures::read_file(job.destination / MANIFEST));
  ASSERT_EQ(manifest.find(app_logic::key::KEPT_BY_USER)->as_list().size(), 2u);

  const fixtures::ProcessResult result = run({"verify", utf8_text(job.destination)});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, fixtures::platform_lines(
                            "2 styles gecontroleerd: 0 ontbreken, 0 gewijzigd, 0 extra.\n"));
}

}  // namespace
