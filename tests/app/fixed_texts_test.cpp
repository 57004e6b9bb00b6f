// Every fixed text of the library and the app core, written out here letter
// for letter: the rejection messages, the command line's texts, the record
// keys, the quality statuses and the other fixed values of records, each
// taken from where the system produces it. The headers define each text once;
// a misspelling there fails a test here, since nothing here is read from
// those headers. The keys of a style record and of a report row are spelt
// out in the golden files (tests/data), which the last test reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/compare.h"
#include "app/logic/report.h"
#include "app/logic/scan_job.h"
#include "app/logic/section_report.h"
#include "fixtures/broken_styles.h"
#include "fixtures/section_styles.h"
#include "fixtures/style_builder.h"
#include "local_style_library/duplicates.h"
#include "local_style_library/errors.h"
#include "local_style_library/index_queries.h"
#include "local_style_library/json_text.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::one_track_events;
using fixtures::StyleBuilder;
using fixtures::TrackBuilder;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAreArray;

using Texts = std::vector<std::string>;

// The keys come back in the order in which the record lists them, so the table pins their order as
// well as their spelling. Each key is copied into a string of its own, so the result does not
// depend on the lifetime of the record. The value must be an object.
Texts keys_of(const Value& record) {
  Texts keys;
  for (std::string_view key : record.as_object().keys()) keys.emplace_back(key);
  return keys;
}

std::string text_of(const Value& record, std::string_view key) {
  return std::string(record.text_or(key, "<absent or no text>"));
}

// The message with which `attempt` fails, or `none` when it does not.
std::string message_of(const std::function<void()>& attempt, const char* none) {
  try {
    attempt();
  } catch (const local_style_library::StyleScanError& e) {
    return e.what();
  }
  return none;
}

// The message with which the analysis rejects the file at `path`.
std::string analysis_rejection(const fs::path& path) {
  return message_of([&] { local_style_library::analyze_style_file(path); }, "<analysed>");
}

// The message with which the analysis rejects a file of `bytes`.
std::string rejection(const Bytes& bytes) {
  static const fixtures::TempFolder folder("rejections");
  static int count = 0;
  const fs::path path = folder / ("rejected_" + std::to_string(count++) + ".sty");
  fixtures::write_file(path, bytes);
  return analysis_rejection(path);
}

std::string scan_folder_rejection(const fs::path& root, const fs::path& index) {
  return message_of([&] { local_style_library::scan_folder(root, index); }, "<scanned>");
}

// What a scan of `root` hands to the window: the style records, then the
// error records, and the summary.
DoneMessage scan(const fs::path& root, const ScanSteps& steps = library_scan_steps()) {
  // The scan reports through a callback, so the final message is caught in this optional. The
  // result is read as soon as run_scan returns, which means that the message must have been
  // delivered by then.
  std::optional<DoneMessage> done;
  run_scan(
      root,
      [&](WorkerMessage message) {
        // Messages of other kinds, such as progress, are passed over. The callback receives its
        // message by value, so the records can be moved out instead of copied.
        if (auto* last = std::get_if<DoneMessage>(&message)) done = std::move(*last);
      },
      1, steps);
  // When no final message came, the caller gets a default DoneMessage, and the checks on its
  // contents have to show the failure.
  return done ? std::move(*done) : DoneMessage{};
}

const Value& record_named(const List& records, std::string_view filename) {
  for (const Value& record : records) {
    if (record.text_or(key::FILENAME) == filename) return record;
  }
  static const Value none = Value::object();
  return none;
}

// The position in `records` of the record of the file `filename`.
std::size_t position_of(const List& records, std::string_view filename) {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].text_or(key::FILENAME) == filename) return i;
  return records.size();
}

// The manifest that a copy worker writes into `library`, for the candidates
// of `records` in `mode` with the player's `choices` and one that is gone; a
// stop that is asked for at once gives the manifest of a stopped copy.
Value manifest_of(const fs::path& root, const fs::path& library, const List& records,
                  std::optional<Record>* result, const StopFlag* stop = nullptr,
                  std::string_view mode = clean_mode::COMPLETE_AND_LIMITED,
                  const Choices& choices = {}) {
  List candidates = clean_library_candidates(records, mode, choices);
  candidates.push_back(Value(Object{{key::PATH, (library.parent_path() / "gone.sty").string()}}));
  copy_clean_library_worker(
      root, library, candidates, records, mode,
      [&](WorkerMessage message) {
        auto* done = std::get_if<CopyDoneMessage>(&message);
        if (done != nullptr && result != nullptr) *result = done->result;
      },
      [] { return std::chrono::system_clock::time_point{}; },
      local_style_library::platform_path_rule(), stop, choices);
  return local_style_library::parse_json(
      fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
}

// The fixture folder and everything the system makes of it, made once for the
// tests below: a complete style and its exact copy, a variant of it with
// another CASM chunk, a limited style, a style without CASM, an SFF2 style and
// a file that is no style; their scan, a scan whose analysis fails without a
// message, the reports, a clean library and a stopped one, both also with the
// player's choices, the style index and
// its queries, a comparison with another collection, and the section reports
// of a badly cut style, of one whose notes come before its first marker and of
// one without markers.
struct Produced {
  Produced() {
    fixtures::StyleOptions sff2;
    sff2.sff2 = true;
    fixtures::StyleOptions other_casm;
    other_casm.casm_seed = 1;
    fixtures::StyleOptions no_casm;
    no_casm.casm = false;
    fixtures::write_file(root / "Complete.sty", fixtures::complete_style());
    fixtures::write_file(root / "Complete copy.sty", fixtures::complete_style());
    fixtures::write_file(root / "Other CASM.sty", fixtures::make_style(other_casm));
    fixtures::write_file(root / "Limited.sty", fixtures::limited_style());
    fixtures::write_file(root / "No CASM.sty", fixtures::make_style(no_casm));
    fixtures::write_file(root / "Two.sty", fixtures::make_style(sff2));
    fixtures::write_file(root / "Broken.sty", fixtures::text_bytes("not a style file"));

    done = scan(root);
    ScanSteps failing = library_scan_steps();
    failing.analyze = [](const fs::path&, const fs::path&) -> Record { throw 42; };
    failed = scan(root, failing);
    statistics = local_style_library::mark_duplicates(same_behaviour);

    rows = report_rows(done.records, "en");
    report = local_style_library::parse_json(json_report_text(
        rows, done.summary, "/s", "2026-03-01T13:25:30+00:00", local_style_library::LineEnd::lf));
    manifest = manifest_of(root, temp / "Library", done.records, &copy_result);
    StopFlag stop_at_once;
    stop_at_once.request();
    stopped_manifest =
        manifest_of(root, temp / "Stopped library", done.records, nullptr, &stop_at_once);
    // The player keeps the limited style in mode `complete` and leaves the
    // complete one out.
    choices = {{position_of(done.records, "Limited.sty"), Choice::keep},
               {position_of(done.records, "Complete.sty"), Choice::leave_out}};
    chosen_manifest = manifest_of(root, temp / "Chosen library", done.records, nullptr, nullptr,
                                  clean_mode::COMPLETE, choices);
    chosen_stopped_manifest = manifest_of(root, temp / "Chosen stopped library", done.records,
                                          nullptr, &stop_at_once, clean_mode::COMPLETE, choices);

    scanned = local_style_library::scan_folder(root, temp / "index.json");
    index = local_style_library::load_index(temp / "index.json");
    index_summary = local_style_library::index_summary(temp / "index.json");
    std::tie(merged, counters) = local_style_library::merge_with_builtin(
        List{Value(Object{{key::SHA256, "ab"}})},
        List{Value(Object{{key::SHA256, "AB"}, {key::PATH, "/x"}})});

    List compared_folder = done.records;
    compared_folder.push_back(fresh);
    const List other_collection = {
        style("Other CASM.sty"),
        Value(Object{
            {key::PATH, "/x/LIMITED.STY"}, {key::SHA256, "ab"}, {key::FILENAME, "LIMITED.STY"}})};
    comparison = compare_collections(compared_folder, other_collection, "/f", "/o");

    fixtures::write_file(temp / "no events.sty",
                         StyleBuilder().track(TrackBuilder().end_of_track()).build());
    no_events = local_style_library::analyze_style_file(temp / "no events.sty");

    const auto section_report = [](const Bytes& bytes) {
      return section_audit_record(
          "/x.sty", local_style_library::audit_sections(std::span<const std::uint8_t>(bytes)),
          "en");
    };
    cut_sections = section_report(fixtures::badly_cut_style());
    const Value early_notes = section_report(
        StyleBuilder()
            .track(TrackBuilder().note_on(0, 0, 60, 90).marker(480, "Main A").end_of_track(1920))
            .build());
    const Value unmarked =
        section_report(StyleBuilder().track(TrackBuilder().end_of_track()).build());
    const Value* const reports[] = {&early_notes, &cut_sections, &unmarked};
    for (const Value* report : reports) {
      for (const Value& problem : report->find("problems")->as_list())
        section_problems.emplace_back(problem.text_or("problem"));
    }
  }

  // The scanned record of the file `filename`.
  const Value& style(std::string_view filename) const {
    return record_named(done.records, filename);
  }

  // The comparison's entry of `record`.
  const Value& compared(const Value& record) const {
    for (const Value& entry : comparison.find(key::STYLES)->as_list())
      if (entry.text_or(key::PATH) == record.text_or(key::PATH)) return entry;
    return comparison;
  }

  const fixtures::TempFolder temp{"fixed_texts"};
  const fs::path root = temp / "Styles";
  DoneMessage done;
  DoneMessage failed;
  // Two records that share the behaviour fingerprint but not the bytes.
  List same_behaviour = {
      Value(Object{{key::PATH, "/a.sty"}, {key::SHA256, "1"}, {key::BEHAVIOR_SHA256, "b"}}),
      Value(Object{{key::PATH, "/b.sty"}, {key::SHA256, "2"}, {key::BEHAVIOR_SHA256, "b"}})};
  Value statistics;
  List rows;
  Value report;
  Value manifest;
  Value stopped_manifest;
  Choices choices;
  Value chosen_manifest;
  Value chosen_stopped_manifest;
  std::optional<Record> copy_result;
  Value scanned;
  Value index;
  Value index_summary;
  List merged;
  Value counters;
  // A style that the other collection of the comparison lacks.
  const Value fresh{
      Object{{key::PATH, "/new.sty"}, {key::SHA256, "cd"}, {key::FILENAME, "new.sty"}}};
  Value comparison;
  Value no_events;
  Value cut_sections;
  Texts section_problems;  // of the three section reports, in order
};

const Produced& produced() {
  static const Produced made;
  return made;
}

// A fixed text, as the system must write it, beside the text it wrote.
struct Pinned {
  const char* what;
  const char* literal;
  std::string produced;
};

void expect_each(const std::vector<Pinned>& table) {
  for (const Pinned& row : table) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.produced, row.literal);
  }
}

TEST(FixedTexts, RejectionMessagesOfTheLibrary) {
  const fixtures::TempFolder temp("fixed_rejections");
  const fs::path folder_named_like_a_style = temp / "Folder.sty";
  fs::create_directories(folder_named_like_a_style);
  const fs::path too_large = temp / "large.sty";
  fixtures::write_file(too_large, fixtures::complete_style());
  fs::resize_file(too_large, 67108865);
  fixtures::write_file(temp / "unreadable.json", fixtures::text_bytes("{not json"));
  fixtures::write_file(temp / "Styles" / "a.sty", fixtures::complete_style());
  const Bytes header_length_five =
      fixtures::with_byte(one_track_events({0x00, 0xFF, 0x2F, 0x00}), 7, 5);
  const Bytes one_event_too_many = one_track_events(fixtures::running_status_notes(2000001));
  const Bytes track_past_the_data =
      StyleBuilder().track_chunk_with_length({0x00, 0xFF, 0x2F, 0x00}, 5).build();

  expect_each({
      {"13 bytes", "bestand is te klein", rejection(Bytes(13, 0))},
      {"no MIDI header", "geen geldig Yamaha/MIDI-stylebestand", rejection(Bytes(14, 0))},
      {"header length 5", "ongeldige MIDI-header", rejection(header_length_five)},
      {"division 0", "niet-ondersteunde MIDI-tijdindeling",
       rejection(StyleBuilder().division(0).build())},
      {"declared track missing", "MTrk ontbreekt bij spoor 1",
       rejection(StyleBuilder().declared_tracks(1).build())},
      {"track past the data", "onvolledig spoor 1", rejection(track_past_the_data)},
      {"one event too many", "te veel MIDI-events", rejection(one_event_too_many)},
      {"delta time cut off", "onverwacht einde van MIDI-data",
       rejection(one_track_events({0x00, 0xC0, 0x01, 0x81}))},
      {"five-byte delta time", "ongeldige MIDI-lengte",
       rejection(one_track_events({0x81, 0x81, 0x81, 0x81, 0x00, 0xF8}))},
      {"track ends after a delta time", "onvolledig MIDI-event",
       rejection(one_track_events({0x00}))},
      {"data byte at the track start", "ongeldige running status",
       rejection(one_track_events({0x00, 0x3C, 0x40}))},
      {"track ends after 0xFF", "onvolledig meta-event", rejection(one_track_events({0x00, 0xFF}))},
      {"meta payload past the track end", "onvolledige meta-data",
       rejection(one_track_events({0x00, 0xFF, 0x06, 0x05, 'a', 'b'}))},
      {"SysEx payload past the track end", "onvolledige SysEx-data",
       rejection(one_track_events({0x00, 0xF0, 0x05, 0x01}))},
      {"status 0xF2", "niet-ondersteunde MIDI-status 0xF2",
       rejection(one_track_events({0x00, 0xF2, 0x00, 0x00}))},
      {"program change without data", "onvolledig kanaalevent",
       rejection(one_track_events({0x00, 0xC0}))},
      {"tick past 32 bits", "MIDI-tijdpositie te groot", rejection(fixtures::tick_past_32_bits())},
      {"one byte over the limit", "bestand is groter dan de veilige scanlimiet",
       analysis_rejection(too_large)},
      {"a folder in a style's place", "geen gewoon bestand",
       analysis_rejection(folder_named_like_a_style)},
      {"index scan of a missing folder", "de gekozen map bestaat niet",
       scan_folder_rejection(temp / "missing", temp / "new.json")},
      {"index file that is no index",
       "het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd",
       scan_folder_rejection(temp / "Styles", temp / "unreadable.json")},
  });
}

TEST(FixedTexts, CommandLineTextsInDutchAndEnglish) {
  struct Texts2 {
    const char* key;
    const char* dutch;
    const char* english;
  };
  const Texts2 table[] = {
      {"usage_hint", "Probeer '{command} --help' voor meer informatie.",
       "Try '{command} --help' for more information."},
      {"usage_unknown_option", "onbekende optie: {option}", "unknown option: {option}"},
      {"usage_language_needed", "--language heeft een taalcode nodig",
       "--language needs a language code"},
      {"usage_unknown_language", "onbekende taalcode: {value}", "unknown language code: {value}"},
      {"usage_jobs_needed", "--jobs heeft een getal nodig", "--jobs needs a number"},
      {"usage_jobs_range", "--jobs heeft een geheel getal van 1 tot en met {count} nodig",
       "--jobs needs a whole number from 1 to {count}"},
      {"usage_file_needed", "{option} heeft een bestandsnaam (FILE) nodig",
       "{option} needs a FILE"},
      {"usage_stdout_twice", "--json en --csv kunnen niet allebei - (standaarduitvoer) zijn",
       "--json and --csv cannot both be - (standard output)"},
      {"usage_choice_needed", "{option} heeft een van deze waarden nodig: {values}",
       "{option} needs one of: {values}"},
      {"usage_unknown_choice", "{option} kent {value} niet; mogelijk zijn: {values}",
       "{option} does not take {value}; it takes one of: {values}"},
      {"usage_mode_needed", "--mode heeft complete, complete_limited of limited nodig",
       "--mode needs complete, complete_limited or limited"},
      {"usage_unknown_mode", "onbekende opschoonmodus: {value}", "unknown clean mode: {value}"},
      {"usage_scan_needs_folder", "scan heeft een map (FOLDER) nodig", "scan needs a FOLDER"},
      {"usage_scan_one_folder", "er kan maar \u00e9\u00e9n map (FOLDER) tegelijk gescand worden",
       "only one FOLDER can be scanned"},
      {"usage_clean_needs_folders",
       "clean heeft een map (FOLDER) en een doelmap (DEST_PARENT) nodig",
       "clean needs a FOLDER and a DEST_PARENT"},
      {"usage_clean_too_many",
       "clean neemt \u00e9\u00e9n map (FOLDER) en \u00e9\u00e9n doelmap (DEST_PARENT)",
       "clean takes one FOLDER and one DEST_PARENT"},
      {"usage_verify_folder",
       "verify heeft precies \u00e9\u00e9n bibliotheekmap (LIBRARY_FOLDER) nodig",
       "verify needs one LIBRARY_FOLDER"},
      {"usage_compare_folder", "compare heeft precies \u00e9\u00e9n map (FOLDER) nodig",
       "compare needs one FOLDER"},
      {"usage_compare_with", "compare heeft --with OTHER nodig: een map of een style-indexbestand",
       "compare needs --with OTHER: a folder or a style index file"},
      {"folder_missing", "de gekozen map bestaat niet: {path}",
       "the chosen folder does not exist: {path}"},
      {"folder_is_file", "de gekozen map is een bestand, geen map: {path}",
       "the chosen folder is a file, not a folder: {path}"},
      {"other_missing", "hier staat geen map en geen style-indexbestand: {path}",
       "there is neither a folder nor a style index file here: {path}"},
      {"index_unreadable", "dit bestand is geen leesbare style-index: {path}",
       "this file is not a readable style index: {path}"},
      {"relation_exact", "Exacte kopie", "Exact copy"},
      {"relation_variant", "Muzikale variant", "Musical variant"},
      {"relation_same_name", "Zelfde naam", "Same name"},
      {"relation_new", "Nieuw", "New"},
      {"relation_failed", "Mislukt", "Failed"},
      {"compare_relation", "Relatie", "Relation"},
      {"compare_first_match", "Eerste overeenkomst", "First match"},
      {"compare_counts",
       "Exacte kopie\u00ebn: {exact}, muzikale varianten: {variant}, zelfde naam: {same_name}, "
       "nieuw: {new}, mislukt: {failed}, ontbreekt in de map: {missing}",
       "Exact copies: {exact}, musical variants: {variant}, same name: {same_name}, new: {new}, "
       "failed: {failed}, missing from the folder: {missing}"},
      {"verify_counts",
       "{checked} styles gecontroleerd: {missing} ontbreken, {changed} gewijzigd, {extra} extra.",
       "{checked} styles checked: {missing} missing, {changed} changed, {extra} extra."},
      {"verify_no_manifest", "hier staat geen manifest van een opgeschoonde bibliotheek: {path}",
       "there is no clean library manifest here: {path}"},
      {"verify_bad_manifest", "het manifest is onleesbaar: {path}: {error}",
       "the manifest cannot be read: {path}: {error}"},
      {"verify_checking", "Bibliotheek controleren: {done}/{total}",
       "Checking the library: {done}/{total}"},
      {"verify_manifest_incomplete",
       "het manifest mist zijn lijst van gekopieerde styles of zijn bestemming: {path}",
       "the manifest lacks its list of copied styles or its destination: {path}"},
      {"verify_unreadable", "{path} kan niet worden gelezen: {error}",
       "cannot read {path}: {error}"},
  };
  for (const Texts2& row : table) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(*catalogue::find_text("nl", row.key), row.dutch);
    EXPECT_EQ(*catalogue::find_text("en", row.key), row.english);
  }
}

TEST(FixedTexts, MessagesAndReasonsOfTheAppCore) {
  const Produced& p = produced();
  const auto reason = [](const Value& record, std::string_view mode) {
    return std::string(exclusion_reason(record, mode).value_or("<kept>"));
  };
  const std::vector<CleanDecision> chosen =
      clean_decisions(p.done.records, clean_mode::COMPLETE, p.choices);
  expect_each({
      {"a failure without a message", "onbekende fout",
       text_of(p.failed.records.at(0), key::ERROR_MESSAGE)},
      {"a report refused in the scanned folder or over a style",
       "Kies voor het rapport een plaats buiten de gescande map, en niet op een stylebestand.",
       catalogue::tr("nl", "report_inside_source")},
      {"exclusion of a damaged style", "beschadigd/onbruikbaar",
       reason(p.style("Broken.sty"), "complete")},
      {"exclusion of an exact copy", "exact dubbel",
       reason(p.style("Complete copy.sty"), "complete")},
      {"exclusion of a limited style", "beperkt - gebruiker koos alleen volledig",
       reason(p.style("Limited.sty"), "complete")},
      {"exclusion of a complete style", "volledig - gebruiker koos alleen beperkt",
       reason(p.style("Complete.sty"), "limited")},
      {"exclusion of a style the player left out", "door gebruiker weggelaten",
       std::string(chosen[position_of(p.done.records, "Complete.sty")].reason.value_or("<kept>"))},
  });
}

TEST(FixedTexts, ValuesOfRecords) {
  const Produced& p = produced();
  const Value& complete = p.style("Complete.sty");
  const Value& copy = p.style("Complete copy.sty");
  const Value& broken = p.style("Broken.sty");
  const auto relation = [&](const Value& record) {
    return text_of(p.compared(record), key::RELATION);
  };
  expect_each({
      {"a complete style", "volledig", text_of(complete, key::QUALITY_STATUS)},
      {"a limited style", "beperkt", text_of(p.style("Limited.sty"), key::QUALITY_STATUS)},
      {"a style without CASM", "beschadigd/onbruikbaar",
       text_of(p.style("No CASM.sty"), key::QUALITY_STATUS)},
      {"an error record's status", "beschadigd/onbruikbaar", text_of(broken, key::QUALITY_STATUS)},
      {"an error record's type", "error", text_of(broken, key::RECORD_TYPE)},
      {"format without CASM", "SMF", text_of(p.style("No CASM.sty"), key::FORMAT)},
      {"format with CASM", "SFF1", text_of(complete, key::FORMAT)},
      {"format with the SInt mark", "SFF2", text_of(p.style("Two.sty"), key::FORMAT)},
      {"id", "local:", text_of(complete, key::ID).substr(0, 6)},
      {"source", "local_yamaha_library", text_of(complete, key::SOURCE)},
      {"source label", "Mijn Yamaha", text_of(complete, key::SOURCE_LABEL)},
      {"analysis source", "local_style_scan",
       text_of(*complete.find(key::AI_PROFILE), key::ANALYSIS_SOURCE)},
      {"relation of a musical variant", "variant", relation(complete)},
      {"relation of an exact copy", "exact", relation(p.style("Other CASM.sty"))},
      {"relation of a style of the same name", "same_name", relation(p.style("Limited.sty"))},
      {"relation of a new style", "new", relation(p.fresh)},
      {"relation of a file that failed", "failed", relation(broken)},
      {"the musical fingerprint of no events",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       text_of(p.no_events, key::MUSICAL_SHA256)},
      {"the fingerprint that compare never matches",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
       std::string(EMPTY_STREAM_SHA256)},
      {"an exact copy", "exact", text_of(copy, key::DUPLICATE_KIND)},
      {"a variant with another CASM", "same_midi_pattern", text_of(copy, key::VARIANT_KIND)},
      {"a variant with the same CASM", "same_music_and_casm",
       text_of(p.same_behaviour[0], key::VARIANT_KIND)},
  });
  EXPECT_THAT(p.section_problems,
              ElementsAreArray({"notes_before_first", "empty", "partial_bar", "marked_twice",
                                "short", "partial_bar", "empty", "no_markers"}));
}

// A list of record keys, as the system must write them, beside the keys of a
// record it wrote.
struct PinnedKeys {
  const char* what;
  std::vector<std::string_view> literal;
  Texts produced;
};

// Every record whose keys are spelt out here, in their order: all but the
// style record and the report row, which the golden files spell out.
std::vector<PinnedKeys> pinned_key_lists() {
  const Produced& p = produced();
  const Value& copy = p.style("Complete copy.sty");
  const Value& last_scan = *p.index.find(key::LAST_SCAN);
  const auto first = [](const Value& record, std::string_view list) -> const Value& {
    return record.find(list)->as_list().at(0);
  };
  Texts marks = keys_of(copy);
  marks.erase(marks.begin(), marks.begin() + std::size(local_style_library::STYLE_RECORD_KEYS));
  return {
      {"style record of an exact copy, after the analysis's keys",
       {"duplicate_count", "variant_count", "duplicate_of", "duplicate_kind",
        "duplicate_primary_path", "variant_kind", "variant_paths"},
       marks},
      {"structure record",
       {"intro", "main", "fill", "ending", "break"},
       keys_of(*copy.find(key::STRUCTURE))},
      {"musical profile",
       {"genre",
        "subgenre",
        "feel",
        "mood",
        "energy",
        "keywords",
        "primary_instrument",
        "supporting_instruments",
        "arrangement_focus",
        "best_for_songs",
        "best_for_artists",
        "signature_level",
        "signature_reference",
        "analysis_source",
        "time_signature",
        "note_density",
        "program_families",
        "quality_status",
        "structure_score",
        "analysis_version"},
       keys_of(*copy.find(key::AI_PROFILE))},
      {"error record",
       {"record_type", "filename", "name", "path", "error", "quality_status"},
       keys_of(p.style("Broken.sty"))},
      {"scan summary",
       {"root", "found", "readable", "complete", "limited", "bad", "failed", "duplicate_copies",
        "duplicate_groups", "variant_groups", "usable"},
       keys_of(p.done.summary)},
      {"duplicate statistics",
       {"exact_groups", "exact_duplicates", "musical_variant_groups"},
       keys_of(p.statistics)},
      {"JSON report",
       {"program", "version", "created_at", "read_only", "scan_root", "summary", "results"},
       keys_of(p.report)},
      {"manifest",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept"},
       keys_of(p.manifest)},
      {"manifest of a stopped copy",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept", "stopped"},
       keys_of(p.stopped_manifest)},
      {"manifest with the player's choices",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept", "kept_by_user"},
       keys_of(p.chosen_manifest)},
      {"manifest of a stopped copy with the player's choices",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept", "kept_by_user", "stopped"},
       keys_of(p.chosen_stopped_manifest)},
      {"manifest: a style the player kept",
       {"source"},
       keys_of(first(p.chosen_manifest, key::KEPT_BY_USER))},
      {"manifest: a copied style",
       {"source", "copied_to", "quality_status", "sha256"},
       keys_of(first(p.manifest, key::COPIED_STYLES))},
      {"manifest: a copy that failed",
       {"source", "error"},
       keys_of(first(p.manifest, key::COPY_FAILURES))},
      {"manifest: a style left out",
       {"source", "reason"},
       keys_of(first(p.manifest, key::EXCLUDED))},
      {"copy job result",
       {"copied", "failed", "path", "excluded"},
       p.copy_result ? keys_of(*p.copy_result) : Texts{}},
      {"clean library result for scripts",
       {"library", "copied", "copy_failures", "excluded", "stopped"},
       p.copy_result ? keys_of(clean_result_record(*p.copy_result, false)) : Texts{}},
      {"index file", {"version", "roots", "styles", "last_scan"}, keys_of(p.index)},
      {"index scan result",
       {"root", "found", "indexed", "failed", "failures", "duplicate_examples", "exact_groups",
        "exact_duplicates", "musical_variant_groups", "complete", "limited", "unusable",
        "total_indexed", "roots"},
       keys_of(p.scanned)},
      {"index failure entry", {"path", "error"}, keys_of(first(last_scan, key::FAILURES))},
      {"index duplicate example",
       {"file", "same_as"},
       keys_of(first(last_scan, key::DUPLICATE_EXAMPLES))},
      {"index summary",
       {"total", "searchable", "exact_duplicates", "variant_styles", "roots", "complete", "limited",
        "unusable"},
       keys_of(p.index_summary)},
      {"merge counters", {"added_local", "hidden_exact_duplicates"}, keys_of(p.counters)},
      {"comparison",
       {"folder", "with", "counts", "styles", "missing_from_folder"},
       keys_of(p.comparison)},
      {"comparison counts",
       {"exact", "variant", "same_name", "new", "failed", "missing_from_folder"},
       keys_of(*p.comparison.find(key::COUNTS))},
      {"compared style",
       {"path", "relation", "matches"},
       keys_of(p.compared(p.style("Complete.sty")))},
      {"compared file that failed",
       {"path", "relation", "error"},
       keys_of(p.compared(p.style("Broken.sty")))},
      {"section report of a style",
       {"path", "ticks_per_quarter", "sections", "problems"},
       keys_of(p.cut_sections)},
      {"a section of the report",
       {"section", "marker", "start_tick", "end_tick", "bars", "time_signature", "notes",
        "channels"},
       keys_of(first(p.cut_sections, "sections"))},
      {"a problem of the report",
       {"section", "problem", "text"},
       keys_of(first(p.cut_sections, "problems"))},
      {"section report of a file that failed",
       {"path", "error"},
       keys_of(section_failure_record("/x.sty", "kapot"))},
      {"built-in style hiding a local one",
       {"sha256", "duplicate_sources", "duplicate_count"},
       keys_of(p.merged.at(0))},
  };
}

TEST(FixedTexts, RecordKeysInTheirOrder) {
  for (const PinnedKeys& row : pinned_key_lists()) {
    SCOPED_TRACE(row.what);
    EXPECT_THAT(row.produced, ElementsAreArray(row.literal));
  }
  // The scan's records keep the analysis's order, which the golden analyze
  // output spells out, and the report rows that of REPORT_COLUMNS, which the
  // golden reports spell out.
  const Produced& p = produced();
  const Texts copy_keys = keys_of(p.style("Complete copy.sty"));
  EXPECT_THAT(Texts(copy_keys.begin(),
                    copy_keys.begin() + std::size(local_style_library::STYLE_RECORD_KEYS)),
              ElementsAreArray(local_style_library::STYLE_RECORD_KEYS));
  std::vector<std::string_view> columns;
  for (const ReportColumn& column : REPORT_COLUMNS) columns.push_back(column.key);
  EXPECT_THAT(keys_of(p.rows.at(0)), ElementsAreArray(columns));
}

// The keys of every record in `value`, at any depth.
void collect_keys(const Value& value, std::set<std::string>& keys) {
  if (value.is_object()) {
    for (const auto member : value.as_object()) {
      keys.emplace(member.key.text());
      collect_keys(member.value, keys);
    }
  } else if (value.is_list()) {
    for (const Value& item : value.as_list()) collect_keys(item, keys);
  }
}

TEST(FixedTexts, EveryKeyOfTheVocabularyIsSpeltOut) {
  std::set<std::string> spelt;
  for (const PinnedKeys& row : pinned_key_lists())
    spelt.insert(row.literal.begin(), row.literal.end());
  const fs::path golden = PELMORA_TEST_DATA_DIR;
  for (const char* file : {"analyze_expected.json", "reports/scan_report_en.json",
                           "index/two_copies_and_a_failure.json"})
    collect_keys(local_style_library::parse_json(fixtures::read_file(golden / file)), spelt);
  // The library's vocabulary and the app core's, which name no key twice.
  std::set<std::string> vocabulary(std::begin(local_style_library::SYSTEM_KEYS),
                                   std::end(local_style_library::SYSTEM_KEYS));
  for (std::string_view app_key : APP_KEYS)
    EXPECT_TRUE(vocabulary.emplace(app_key).second) << app_key << " is the library's too";
  EXPECT_EQ(spelt, vocabulary);
}

}  // namespace
}  // namespace app_logic
