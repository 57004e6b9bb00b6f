// pelmora-scan scan as a process: the summary counts in each language, exit
// statuses, usage errors, and the live progress line on a terminal only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/fixed_texts.h"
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
namespace key = app_logic::key;

// A path from its UTF-8 text, and the UTF-8 text of a path, as the program
// takes and writes them on every platform.
fs::path utf8_path(std::string_view text) { return lsl::path_from_text(text); }
std::string utf8_text(const fs::path& path) { return lsl::path_text(path); }
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

fixtures::ProcessResult scan(const std::vector<std::string>& args) {
  std::vector<std::string> full = {"scan"};
  full.insert(full.end(), args.begin(), args.end());
  return fixtures::run_process(PELMORA_SCAN_BINARY, full);
}

// A complete style, its exact copy, a limited style, a variant of the complete
// one and a file that fails.
void write_tree(const fs::path& root) {
  fixtures::write_file(root / "Pop.sty", fixtures::complete_style());
  fixtures::write_file(root / "backup" / "Pop.sty", fixtures::complete_style());
  fixtures::write_file(root / "Limited.prs", fixtures::limited_style());
  fixtures::StyleOptions faster;
  faster.tempo_us = 400000;
  fixtures::write_file(root / "Faster.sty", fixtures::make_style(faster));
  fixtures::write_file(root / "broken.sty", fixtures::text_bytes("not a style file"));
}

TEST(ScanCommand, PrintsTheEightCountsInTheChosenLanguage) {
  const fixtures::TempFolder tree("cli_scan");
  write_tree(tree.path());
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* out;
  };
  const Case cases[] = {
      {"Dutch by default",
       {},
       "Gevonden: 5\nLeesbaar: 4\nVolledig: 3\nBeperkt: 1\nBeschadigd/onbruikbaar: 1\n"
       "Dubbele kopieën: 1\nVariantgroepen: 1\nAanbevolen unieke styles: 3\n"},
      {"English on one thread",
       {"--language", "en", "--jobs", "1"},
       "Found: 5\nReadable: 4\nComplete: 3\nLimited: 1\nDamaged/unusable: 1\n"
       "Duplicate copies: 1\nVariant groups: 1\nRecommended unique styles: 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {tree.path().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const fixtures::ProcessResult result = scan(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, fixtures::platform_lines(c.out));
    // Standard error is no terminal here: no progress is drawn.
    EXPECT_THAT(result.err, IsEmpty());
  }
}

TEST(ScanCommand, DamagedFilesAreResultsNotFailures) {
  const fixtures::TempFolder tree("cli_scan");
  fixtures::write_file(tree / "a.sty", fixtures::text_bytes("tiny"));
  fixtures::write_file(tree / "b.sty", fixtures::text_bytes("nothing like MIDI here"));
  const fixtures::ProcessResult result = scan({tree.path().string(), "--language", "en"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, StartsWith(fixtures::platform_lines("Found: 2\nReadable: 0\n")));
  EXPECT_THAT(result.out, HasSubstr(fixtures::platform_lines("Damaged/unusable: 2\n")));
}

// A FOLDER that is missing or is a file fails in the chosen language, Dutch
// by default, for every command that takes a folder to read.
TEST(FolderErrors, SpeakTheChosenLanguage) {
  const fixtures::TempFolder tree("cli_scan");
  fixtures::write_file(tree / "file.sty", fixtures::complete_style());
  const std::string missing = utf8_text(tree / utf8_path("missing \xc3\xa9t\xc3\xa9"));
  const std::string file = (tree / "file.sty").string();
  const std::string folder = tree.path().string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"scan, Dutch by default",
       {"scan", missing},
       "pelmora-scan: de gekozen map bestaat niet: " + missing + "\n"},
      {"scan of a file",
       {"scan", file},
       "pelmora-scan: de gekozen map is een bestand, geen map: " + file + "\n"},
      {"scan in English",
       {"scan", "--language=en", missing},
       "pelmora-scan: the chosen folder does not exist: " + missing + "\n"},
      {"scan of a file in German",
       {"scan", file, "--language", "de"},
       "pelmora-scan: der gew\u00e4hlte Ordner ist eine Datei, kein Ordner: " + file + "\n"},
      {"scan in French",
       {"scan", missing, "--language", "fr"},
       "pelmora-scan: le dossier choisi n'existe pas : " + missing + "\n"},
      {"scan in Spanish",
       {"scan", file, "--language", "es"},
       "pelmora-scan: la carpeta elegida es un archivo, no una carpeta: " + file + "\n"},
      {"scan in Italian",
       {"scan", missing, "--language", "it"},
       "pelmora-scan: la cartella scelta non esiste: " + missing + "\n"},
      {"scan in Portuguese",
       {"scan", file, "--language", "pt"},
       "pelmora-scan: a pasta escolhida \u00e9 um arquivo, n\u00e3o uma pasta: " + file + "\n"},
      {"clean's destination",
       {"clean", folder, file, "--language", "en"},
       "pelmora-scan: the chosen folder is a file, not a folder: " + file + "\n"},
      {"verify",
       {"verify", missing},
       "pelmora-scan: de gekozen map bestaat niet: " + missing + "\n"},
      {"compare's folder",
       {"compare", file, "--with", folder, "--language", "en"},
       "pelmora-scan: the chosen folder is a file, not a folder: " + file + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = fixtures::run_process(PELMORA_SCAN_BINARY, c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, IsEmpty());
    EXPECT_EQ(result.err, fixtures::platform_lines(c.err));
  }
}

// Usage errors of the commands that speak the chosen language: exit 2, the
// problem and one line that points to the help, in that language.
TEST(UsageErrors, ExitTwoWithAHintToTheHelp) {
  const fixtures::TempFolder tree("cli_scan");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* err;
  };
  const std::string folder = tree.path().string();
  const Case cases[] = {
      {"no folder, Dutch by default",
       {"scan"},
       "pelmora-scan scan: scan heeft een map (FOLDER) nodig\n"
       "Probeer 'pelmora-scan scan --help' voor meer informatie.\n"},
      {"no folder", {"scan", "--language", "en"}, "pelmora-scan scan: scan needs a FOLDER\n"},
      {"two folders",
       {"scan", folder, folder, "--language", "en"},
       "pelmora-scan scan: only one FOLDER can be scanned\n"},
      {"an unknown option",
       {"scan", folder, "--fast", "--language=en"},
       "pelmora-scan scan: unknown option: --fast\n"},
      {"an unknown option in German",
       {"scan", folder, "--fast", "--language=de"},
       "pelmora-scan scan: unbekannte Option: --fast\n"
       "Mehr dazu mit 'pelmora-scan scan --help'.\n"},
      {"an unknown language, so Dutch",
       {"scan", folder, "--language", "xx"},
       "pelmora-scan scan: onbekende taalcode: xx\n"
       "Probeer 'pelmora-scan scan --help' voor meer informatie.\n"},
      {"a language without code",
       {"scan", folder, "--language"},
       "pelmora-scan scan: --language heeft een taalcode nodig\n"
       "Probeer 'pelmora-scan scan --help' voor meer informatie.\n"},
      {"an empty value after =",
       {"scan", folder, "--language=en", "--json="},
       "pelmora-scan scan: --json needs a FILE\n"},
      {"zero jobs",
       {"scan", folder, "--jobs", "0", "--language", "en"},
       "pelmora-scan scan: --jobs needs a whole number from 1 to 1024\n"},
      {"jobs that are no number",
       {"scan", folder, "--jobs=4x", "--language", "en"},
       "pelmora-scan scan: --jobs needs a whole number from 1 to 1024\n"},
      {"jobs without number",
       {"scan", folder, "--language", "en", "--jobs"},
       "pelmora-scan scan: --jobs needs a number\n"},
      {"both reports to standard output",
       {"scan", folder, "--json", "-", "--csv=-", "--language", "en"},
       "pelmora-scan scan: --json and --csv cannot both be - (standard output)\n"},
      {"a list kind that is no filter",
       {"scan", folder, "--list", "broken", "--language", "en"},
       "pelmora-scan scan: --list does not take broken; it takes one of: all, complete, "
       "limited, bad, duplicates, variants, usable\n"},
      {"a list without kind",
       {"scan", folder, "--language", "en", "--list"},
       "pelmora-scan scan: --list needs one of: all, complete, limited, bad, duplicates, "
       "variants, usable\n"},
      {"fail-on what is no filter of it",
       {"scan", folder, "--fail-on=limited", "--language", "en"},
       "pelmora-scan scan: --fail-on does not take limited; it takes one of: bad, duplicates, "
       "any\n"},
      {"a flag-like folder needs --",
       {"scan", "-odd", "--language", "en"},
       "pelmora-scan scan: unknown option: -odd\n"},
      {"clean without destination",
       {"clean", folder, "--language", "en"},
       "pelmora-scan clean: clean needs a FOLDER and a DEST_PARENT\n"},
      {"clean with a mode that is none",
       {"clean", folder, folder, "--mode=all", "--language=en"},
       "pelmora-scan clean: unknown clean mode: all\n"},
      {"verify without folder",
       {"verify", "--language", "en"},
       "pelmora-scan verify: verify needs one LIBRARY_FOLDER\n"},
      {"verify of two folders",
       {"verify", folder, folder},
       "pelmora-scan verify: verify heeft precies \u00e9\u00e9n bibliotheekmap (LIBRARY_FOLDER) "
       "nodig\nProbeer 'pelmora-scan verify --help' voor meer informatie.\n"},
      {"compare without --with",
       {"compare", folder, "--language", "en"},
       "pelmora-scan compare: compare needs --with OTHER: a folder or a style index file\n"},
      {"compare with an empty --with",
       {"compare", folder, "--with=", "--language", "en"},
       "pelmora-scan compare: compare needs --with OTHER: a folder or a style index file\n"},
      {"compare of two folders",
       {"compare", folder, folder, "--with", folder, "--language=en"},
       "pelmora-scan compare: compare needs one FOLDER\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = fixtures::run_process(PELMORA_SCAN_BINARY, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.out, IsEmpty());
    std::string err = c.err;
    // In English the hint is the same line for every command but its name.
    if (err.find("Try '") == std::string::npos && err.find("Probeer") == std::string::npos &&
        err.find("Mehr dazu") == std::string::npos) {
      err += "Try 'pelmora-scan " + c.args[0] + " --help' for more information.\n";
    }
    EXPECT_EQ(result.err, fixtures::platform_lines(err));
  }
}

TEST(ScanCommand, HelpShowsTheOptions) {
  const fixtures::ProcessResult result = scan({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, HasSubstr("pelmora-scan scan FOLDER [--json FILE] [--csv FILE] "
                                    "[--language CODE] [--jobs N]"));
}

// A complete style, its exact copy, a musical variant of it, a limited
// style, a readable style without CASM (damaged) and a file that is no style,
// with names beyond ASCII.
void write_list_tree(const fs::path& root) {
  fixtures::write_file(root / utf8_path("Caf\u00e9 Bossa.sty"), fixtures::complete_style());
  fixtures::write_file(root / "Backup" / utf8_path("Caf\u00e9 Bossa.sty"),
                       fixtures::complete_style());
  fixtures::StyleOptions faster;
  faster.tempo_us = 400000;
  fixtures::write_file(root / "Tempo" / utf8_path("Caf\u00e9 Bossa fast.sty"),
                       fixtures::make_style(faster));
  fixtures::write_file(root / "Limited Samba.prs", fixtures::limited_style());
  fixtures::StyleOptions no_casm;
  no_casm.casm = false;
  fixtures::write_file(root / "Jazz Club.sty", fixtures::make_style(no_casm));
  fixtures::write_file(root / "broken.sty", fixtures::text_bytes("not a style file"));
}

constexpr const char* EN_COUNTS =
    "Found: 6\nReadable: 5\nComplete: 3\nLimited: 1\nDamaged/unusable: 2\n"
    "Duplicate copies: 1\nVariant groups: 2\nRecommended unique styles: 3\n";

TEST(ScanList, PrintsTheRowsOfEachFilterWithTheirReasons) {
  const fixtures::TempFolder tree("cli_list");
  const fs::path root = tree / "Stijlen";
  write_list_tree(root);
  const std::string cafe = utf8_text(root / utf8_path("Caf\u00e9 Bossa.sty")) + "\t";
  const std::string copy = utf8_text(root / "Backup" / utf8_path("Caf\u00e9 Bossa.sty")) + "\t";
  const std::string fast = utf8_text(root / "Tempo" / utf8_path("Caf\u00e9 Bossa fast.sty")) + "\t";
  const std::string samba = utf8_text(root / "Limited Samba.prs") + "\t";
  const std::string jazz = utf8_text(root / "Jazz Club.sty") + "\t";
  const std::string broken = utf8_text(root / "broken.sty") + "\t";
  const std::string complete = "Complete\t" + cafe + "\n";
  const std::string copied = "Exact duplicate\t" + copy + "\n";
  const std::string variant = "Complete\t" + fast + "\n";
  const std::string limited = "Limited\t" + samba +
                              "intros missing: 2 of 3; main variations missing: 2 of 4; endings "
                              "missing: 2 of 3\n";
  const std::string no_casm = "Damaged/unusable\t" + jazz +
                              "no CASM chunk: the keyboard cannot follow your chords with this "
                              "style (it may be a plain MIDI file)\n";
  // The library's message of a damaged file stays Dutch.
  const std::string failed =
      "Damaged/unusable\t" + broken + "geen geldig Yamaha/MIDI-stylebestand\n";
  struct Case {
    const char* kind;
    std::string lines;
  };
  const Case cases[] = {
      {"all", complete + no_casm + limited + copied + variant + failed},
      {"complete", complete + copied + variant},
      {"limited", limited},
      {"bad", no_casm + failed},
      {"duplicates", complete + copied},
      {"variants", complete + no_casm + copied + variant},
      {"usable", complete + limited + variant},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const fixtures::ProcessResult result =
        scan({root.string(), "--list", c.kind, "--language", "en"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, fixtures::platform_lines(EN_COUNTS + c.lines));
    EXPECT_THAT(result.err, IsEmpty());
  }
  const fixtures::ProcessResult dutch = scan({root.string(), "--list=bad"});
  EXPECT_THAT(dutch.out, HasSubstr("Beschadigd/onbruikbaar\t" + jazz + "geen CASM-blok: "));
  EXPECT_THAT(dutch.out,
              HasSubstr(fixtures::platform_lines("Beschadigd/onbruikbaar\t" + broken +
                                                 "geen geldig Yamaha/MIDI-stylebestand\n")));
}

TEST(ScanList, AnEmptyFolderListsNothing) {
  const fixtures::TempFolder tree("cli_list");
  for (const char* kind : {"all", "bad"}) {
    SCOPED_TRACE(kind);
    const fixtures::ProcessResult result =
        scan({tree.path().string(), "--list", kind, "--fail-on", "any", "--language", "en"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              fixtures::platform_lines(
                  "Found: 0\nReadable: 0\nComplete: 0\nLimited: 0\nDamaged/unusable: 0\n"
                  "Duplicate copies: 0\nVariant groups: 0\nRecommended unique styles: 0\n"));
  }
}

TEST(ScanFailOn, ExitsThreeWhenItsFilterShowsARow) {
  const fixtures::TempFolder tree("cli_fail_on");
  const fs::path clean = tree / "clean";
  fixtures::write_file(clean / "A.sty", fixtures::complete_style());
  fixtures::write_file(clean / "B.prs", fixtures::limited_style());
  const fs::path damaged = tree / "damaged";
  fixtures::write_file(damaged / "A.sty", fixtures::complete_style());
  fixtures::write_file(damaged / utf8_path("\u00c9chec.sty"), fixtures::text_bytes("tiny"));
  const fs::path copies = tree / "copies";
  fixtures::write_file(copies / "A.sty", fixtures::complete_style());
  fixtures::write_file(copies / "again" / "A.sty", fixtures::complete_style());
  struct Case {
    const char* name;
    fs::path folder;
    const char* fail_on;
    int status;
  };
  const Case cases[] = {
      {"clean, bad", clean, "bad", 0},
      {"clean, duplicates", clean, "duplicates", 0},
      {"clean, any", clean, "any", 0},
      {"damaged, bad", damaged, "bad", 3},
      {"damaged, duplicates", damaged, "duplicates", 0},
      {"damaged, any", damaged, "any", 3},
      {"copies, bad", copies, "bad", 0},
      {"copies, duplicates", copies, "duplicates", 3},
      {"copies, any", copies, "any", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fixtures::ProcessResult result = scan({c.folder.string(), "--fail-on", c.fail_on});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_THAT(result.out, StartsWith(fixtures::platform_lines("Gevonden: 2\n")));
  }
  // Work that failed still says so with 1.
  const fixtures::ProcessResult unwritable =
      scan({damaged.string(), "--fail-on=any", "--csv", (tree / "none" / "r.csv").string()});
  EXPECT_EQ(unwritable.status, 1);
  const fixtures::ProcessResult missing = scan({(tree / "none").string(), "--fail-on=any"});
  EXPECT_EQ(missing.status, 1);
}

// "-" as the report file: that report alone goes to standard output, and
// everything else to standard error.
TEST(ScanConventions, ADashWritesTheReportToStandardOutput) {
  const fixtures::TempFolder tree("cli_dash");
  const fs::path root = tree / "Stijlen";
  write_list_tree(root);
  const std::string csv_file = utf8_text(tree / utf8_path("r\u00e9port.csv"));
  const fixtures::ProcessResult json =
      scan({root.string(), "--json", "-", "--csv=" + csv_file, "--list=bad", "--language=en"});
  ASSERT_EQ(json.status, 0) << json.err;
  const lsl::Value report = lsl::parse_json(json.out);
  EXPECT_EQ(report.text_or(key::SCAN_ROOT), root.string());
  EXPECT_EQ(report.find(key::RESULTS)->as_list().size(), 6u);
  EXPECT_EQ(json.out.back(), '\n');
  // Standard error is the platform's text stream: CR LF on Windows.
  EXPECT_THAT(json.err, StartsWith(fixtures::platform_lines(EN_COUNTS)));
  EXPECT_THAT(json.err, HasSubstr("Damaged/unusable\t" + utf8_text(root / "Jazz Club.sty")));
  EXPECT_THAT(json.err,
              ::testing::EndsWith(fixtures::platform_lines("Report saved: " + csv_file + "\n")));
  EXPECT_TRUE(fs::exists(utf8_path(csv_file)));
  EXPECT_FALSE(fs::exists(tree / "-"));

  const fixtures::ProcessResult csv = scan({root.string(), "--csv", "-"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_THAT(csv.out, StartsWith("\xEF\xBB\xBFstatus;advice;filename;path;"));
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 7);
  EXPECT_THAT(csv.err, StartsWith(fixtures::platform_lines("Gevonden: 6\n")));
}

// "--" ends the options: a folder whose name begins with "-" can be scanned.
TEST(ScanConventions, EverythingAfterTwoDashesIsTheFolder) {
  const fixtures::TempFolder tree("cli_dashes");
  fixtures::write_file(tree / "-odd" / "A.sty", fixtures::complete_style());
  const fixtures::ProcessResult result = fixtures::run_process(
      PELMORA_SCAN_BINARY, {"scan", "--language=en", "--jobs=1", "--", "-odd"}, tree.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, StartsWith(fixtures::platform_lines("Found: 1\n")));
}

}  // namespace
