// Every fixed text of the library and the app core, written out here letter
// for letter: the rejection messages, the record keys, the quality statuses
// and the other fixed values of records, each taken from where the system
// produces it. The headers define each text once; a misspelling there fails
// this test, since nothing here is read from those headers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/clean_library.h"
#include "app/logic/compare.h"
#include "app/logic/report.h"
#include "app/logic/scan_job.h"
#include "app/logic/section_report.h"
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
using fixtures::StyleBuilder;
using fixtures::TrackBuilder;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAreArray;

using Texts = std::vector<std::string>;

Texts keys_of(const Value& record) {
  Texts keys;
  for (std::string_view key : record.as_object().keys()) keys.emplace_back(key);
  return keys;
}

Texts text_of(const Value& record, std::string_view key) {
  return {std::string(record.text_or(key, "<absent or no text>"))};
}

// The message with which the analysis rejects the file at `path`.
Texts analysis_rejection(const fs::path& path) {
  try {
    local_style_library::analyze_style_file(path);
  } catch (const local_style_library::StyleScanError& e) {
    return {e.what()};
  }
  return {"<analysed>"};
}

// The message with which the analysis rejects a file of `bytes`.
Texts rejection(const fixtures::TempFolder& folder, const Bytes& bytes) {
  static int count = 0;
  const fs::path path = folder / ("rejected_" + std::to_string(count++) + ".sty");
  fixtures::write_file(path, bytes);
  return analysis_rejection(path);
}

Texts scan_folder_rejection(const fs::path& root, const fs::path& index) {
  try {
    local_style_library::scan_folder(root, index);
  } catch (const local_style_library::StyleScanError& e) {
    return {e.what()};
  }
  return {"<scanned>"};
}

Bytes one_track_raw(const Bytes& events) { return StyleBuilder().track_chunk(events).build(); }

// One event more than a style file may hold, all under running status.
Bytes too_many_events() {
  Bytes events = {0x00, 0x90, 0x3C, 0x40};
  for (int i = 1; i < 2000001; ++i) events.insert(events.end(), {0x00, 0x3C, 0x40});
  return one_track_raw(events);
}

Bytes header_length_five() {
  Bytes bytes = one_track_raw({0x00, 0xFF, 0x2F, 0x00});
  bytes[7] = 5;
  return bytes;
}

Bytes tick_past_32_bits() {
  TrackBuilder track;
  for (int i = 0; i < 17; ++i) track.pitch_bend(0x0FFFFFFF, 0, 0, 64);
  return StyleBuilder().track(track).build();
}

// What a scan of `root` hands to the window: the style records, then the
// error records, and the summary.
DoneMessage scan(const fs::path& root, const ScanSteps& steps = library_scan_steps()) {
  std::optional<DoneMessage> done;
  run_scan(
      root,
      [&](WorkerMessage message) {
        if (auto* last = std::get_if<DoneMessage>(&message)) done = std::move(*last);
      },
      1, steps);
  return done ? std::move(*done) : DoneMessage{};
}

const Value& record_named(const List& records, std::string_view filename) {
  for (const Value& record : records) {
    if (record.text_or("filename") == filename) return record;
  }
  static const Value none = Value::object();
  return none;
}

// The position in `records` of the record of the file `filename`.
std::size_t position_of(const List& records, std::string_view filename) {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].text_or("filename") == filename) return i;
  return records.size();
}

// The Dutch and the English text of catalogue `key`, placeholders unfilled.
Texts in_dutch_and_english(std::string_view key) {
  return {std::string(*catalogue::find_text("nl", key)),
          std::string(*catalogue::find_text("en", key))};
}

struct Pinned {
  const char* what;
  std::vector<std::string_view> literal;  // as the system must write it
  Texts produced;
  bool keys = false;  // a list of record keys
};

TEST(FixedTexts, EachIsProducedWhereItBelongs) {
  const fixtures::TempFolder temp("fixed_texts");
  const fs::path root = temp / "Styles";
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

  const DoneMessage done = scan(root);
  const List& records = done.records;
  const Value& complete = record_named(records, "Complete.sty");
  const Value& copy = record_named(records, "Complete copy.sty");
  const Value& broken = record_named(records, "Broken.sty");

  ScanSteps failing = library_scan_steps();
  failing.analyze = [](const fs::path&, const fs::path&) -> Record { throw 42; };
  const DoneMessage failed = scan(root, failing);

  // Two records that share the behaviour fingerprint but not the bytes.
  List same_behaviour = {
      Value(Object{{"path", "/a.sty"}, {"sha256", "1"}, {"behavior_sha256", "b"}}),
      Value(Object{{"path", "/b.sty"}, {"sha256", "2"}, {"behavior_sha256", "b"}})};
  const Value statistics = local_style_library::mark_duplicates(same_behaviour);

  const List rows = report_rows(records, "en");
  const std::string csv = csv_report_text(rows);
  const Value report = local_style_library::parse_json(json_report_text(
      rows, done.summary, "/s", "2026-03-01T13:25:30+00:00", local_style_library::LineEnd::lf));

  const fs::path library = temp / "Library";
  List eligible = clean_library_candidates(records, "complete_limited");
  eligible.push_back(Value(Object{{"path", (temp / "gone.sty").string()}}));
  std::optional<Record> copy_result;
  copy_clean_library_worker(
      root, library, eligible, records, "complete_limited",
      [&](WorkerMessage message) {
        if (auto* result = std::get_if<CopyDoneMessage>(&message)) copy_result = result->result;
      },
      [] { return std::chrono::system_clock::time_point{}; });
  const Value manifest = local_style_library::parse_json(
      fixtures::read_file(library / "Pelmora_Clean_Library_Manifest.json"));
  const fs::path stopped_library = temp / "Stopped library";
  StopFlag stop_at_once;
  stop_at_once.request();
  copy_clean_library_worker(
      root, stopped_library, eligible, records, "complete_limited", [](WorkerMessage) {},
      [] { return std::chrono::system_clock::time_point{}; },
      local_style_library::platform_path_rule(), &stop_at_once);
  const Value stopped_manifest = local_style_library::parse_json(
      fixtures::read_file(stopped_library / "Pelmora_Clean_Library_Manifest.json"));
  // The player keeps the limited style in mode `complete` and leaves the
  // complete one out; then the same, stopped at once.
  const Choices choices = {{position_of(records, "Limited.sty"), Choice::keep},
                           {position_of(records, "Complete.sty"), Choice::leave_out}};
  const fs::path chosen_library = temp / "Chosen library";
  copy_clean_library_worker(
      root, chosen_library, clean_library_candidates(records, "complete", choices), records,
      "complete", [](WorkerMessage) {}, [] { return std::chrono::system_clock::time_point{}; },
      local_style_library::platform_path_rule(), nullptr, choices);
  const Value chosen_manifest = local_style_library::parse_json(
      fixtures::read_file(chosen_library / "Pelmora_Clean_Library_Manifest.json"));
  const fs::path chosen_stopped_library = temp / "Chosen stopped library";
  copy_clean_library_worker(
      root, chosen_stopped_library, clean_library_candidates(records, "complete", choices), records,
      "complete", [](WorkerMessage) {}, [] { return std::chrono::system_clock::time_point{}; },
      local_style_library::platform_path_rule(), &stop_at_once, choices);
  const Value chosen_stopped_manifest = local_style_library::parse_json(
      fixtures::read_file(chosen_stopped_library / "Pelmora_Clean_Library_Manifest.json"));

  const fs::path index_file = temp / "index.json";
  const Value scanned = local_style_library::scan_folder(root, index_file);
  const Value index = local_style_library::load_index(index_file);
  const Value& last_scan = *index.find("last_scan");
  const Value summary = local_style_library::index_summary(index_file);
  const auto [merged, counters] = local_style_library::merge_with_builtin(
      List{Value(Object{{"sha256", "ab"}})}, List{Value(Object{{"sha256", "AB"}, {"path", "/x"}})});
  fixtures::write_file(temp / "unreadable.json", fixtures::text_bytes("{not json"));
  const fs::path folder_named_like_a_style = temp / "Folder.sty";
  fs::create_directories(folder_named_like_a_style);
  const fs::path too_large = temp / "large.sty";
  fixtures::write_file(too_large, fixtures::complete_style());
  fs::resize_file(too_large, 67108865);

  // A comparison of the scan's records (and one style more) with another
  // collection: a musical variant of the complete style and a style of the
  // limited one's name in capitals.
  const Value fresh(Object{{"path", "/new.sty"}, {"sha256", "cd"}, {"filename", "new.sty"}});
  List compared_folder = records;
  compared_folder.push_back(fresh);
  const List other_collection = {
      record_named(records, "Other CASM.sty"),
      Value(Object{{"path", "/x/LIMITED.STY"}, {"sha256", "ab"}, {"filename", "LIMITED.STY"}})};
  const Value comparison = compare_collections(compared_folder, other_collection, "/f", "/o");
  const auto compared = [&](const Value& record) -> const Value& {
    for (const Value& style : comparison.find("styles")->as_list())
      if (style.text_or("path") == record.text_or("path")) return style;
    return comparison;
  };
  fixtures::write_file(temp / "no events.sty",
                       StyleBuilder().track(TrackBuilder().end_of_track()).build());
  const Value no_events = local_style_library::analyze_style_file(temp / "no events.sty");

  // The section report of a badly cut style, of one whose notes come before
  // its first marker, and of one without markers.
  const auto section_report = [](const Bytes& bytes) {
    return section_audit_record(
        "/x.sty", local_style_library::audit_sections(std::span<const std::uint8_t>(bytes)), "en");
  };
  const Value cut_sections = section_report(fixtures::badly_cut_style());
  const Value early_notes = section_report(
      StyleBuilder()
          .track(TrackBuilder().note_on(0, 0, 60, 90).marker(480, "Main A").end_of_track(1920))
          .build());
  const Value unmarked =
      section_report(StyleBuilder().track(TrackBuilder().end_of_track()).build());
  Texts section_problems;
  for (const Value* report : {&early_notes, &cut_sections, &unmarked}) {
    for (const Value& problem : report->find("problems")->as_list())
      section_problems.emplace_back(problem.text_or("problem"));
  }

  const std::vector<Pinned> table = {
      // the library's rejection messages
      {"13 bytes", {"bestand is te klein"}, rejection(temp, Bytes(13, 0))},
      {"no MIDI header", {"geen geldig Yamaha/MIDI-stylebestand"}, rejection(temp, Bytes(14, 0))},
      {"header length 5", {"ongeldige MIDI-header"}, rejection(temp, header_length_five())},
      {"division 0",
       {"niet-ondersteunde MIDI-tijdindeling"},
       rejection(temp, StyleBuilder().division(0).build())},
      {"declared track missing",
       {"MTrk ontbreekt bij spoor 1"},
       rejection(temp, StyleBuilder().declared_tracks(1).build())},
      {"track past the data",
       {"onvolledig spoor 1"},
       rejection(temp,
                 StyleBuilder().track_chunk_with_length({0x00, 0xFF, 0x2F, 0x00}, 5).build())},
      {"one event too many", {"te veel MIDI-events"}, rejection(temp, too_many_events())},
      {"delta time cut off",
       {"onverwacht einde van MIDI-data"},
       rejection(temp, one_track_raw({0x00, 0xC0, 0x01, 0x81}))},
      {"five-byte delta time",
       {"ongeldige MIDI-lengte"},
       rejection(temp, one_track_raw({0x81, 0x81, 0x81, 0x81, 0x00, 0xF8}))},
      {"track ends after a delta time",
       {"onvolledig MIDI-event"},
       rejection(temp, one_track_raw({0x00}))},
      {"data byte at the track start",
       {"ongeldige running status"},
       rejection(temp, one_track_raw({0x00, 0x3C, 0x40}))},
      {"track ends after 0xFF",
       {"onvolledig meta-event"},
       rejection(temp, one_track_raw({0x00, 0xFF}))},
      {"meta payload past the track end",
       {"onvolledige meta-data"},
       rejection(temp, one_track_raw({0x00, 0xFF, 0x06, 0x05, 'a', 'b'}))},
      {"SysEx payload past the track end",
       {"onvolledige SysEx-data"},
       rejection(temp, one_track_raw({0x00, 0xF0, 0x05, 0x01}))},
      {"status 0xF2",
       {"niet-ondersteunde MIDI-status 0xF2"},
       rejection(temp, one_track_raw({0x00, 0xF2, 0x00, 0x00}))},
      {"program change without data",
       {"onvolledig kanaalevent"},
       rejection(temp, one_track_raw({0x00, 0xC0}))},
      {"tick past 32 bits", {"MIDI-tijdpositie te groot"}, rejection(temp, tick_past_32_bits())},
      {"one byte over the limit",
       {"bestand is groter dan de veilige scanlimiet"},
       analysis_rejection(too_large)},
      {"a folder in a style's place",
       {"geen gewoon bestand"},
       analysis_rejection(folder_named_like_a_style)},
      {"index scan of a missing folder",
       {"de gekozen map bestaat niet"},
       scan_folder_rejection(temp / "missing", temp / "new.json")},
      {"index file that is no index",
       {"het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd"},
       scan_folder_rejection(root, temp / "unreadable.json")},
      // the app core's messages and reasons
      {"a failure without a message", {"onbekende fout"}, text_of(failed.records[0], "error")},
      {"a report refused in the scanned folder or over a style",
       {"Kies voor het rapport een plaats buiten de gescande map, en niet op een stylebestand."},
       {catalogue::tr("nl", "report_inside_source")}},
      {"the command line's usage_hint",
       {"Probeer '{command} --help' voor meer informatie.",
        "Try '{command} --help' for more information."},
       in_dutch_and_english("usage_hint")},
      {"the command line's usage_unknown_option",
       {"onbekende optie: {option}", "unknown option: {option}"},
       in_dutch_and_english("usage_unknown_option")},
      {"the command line's usage_language_needed",
       {"--language heeft een taalcode nodig", "--language needs a language code"},
       in_dutch_and_english("usage_language_needed")},
      {"the command line's usage_unknown_language",
       {"onbekende taalcode: {value}", "unknown language code: {value}"},
       in_dutch_and_english("usage_unknown_language")},
      {"the command line's usage_jobs_needed",
       {"--jobs heeft een getal nodig", "--jobs needs a number"},
       in_dutch_and_english("usage_jobs_needed")},
      {"the command line's usage_jobs_range",
       {"--jobs heeft een geheel getal van 1 tot en met {count} nodig",
        "--jobs needs a whole number from 1 to {count}"},
       in_dutch_and_english("usage_jobs_range")},
      {"the command line's usage_file_needed",
       {"{option} heeft een bestandsnaam (FILE) nodig", "{option} needs a FILE"},
       in_dutch_and_english("usage_file_needed")},
      {"the command line's usage_stdout_twice",
       {"--json en --csv kunnen niet allebei - (standaarduitvoer) zijn",
        "--json and --csv cannot both be - (standard output)"},
       in_dutch_and_english("usage_stdout_twice")},
      {"the command line's usage_choice_needed",
       {"{option} heeft een van deze waarden nodig: {values}", "{option} needs one of: {values}"},
       in_dutch_and_english("usage_choice_needed")},
      {"the command line's usage_unknown_choice",
       {"{option} kent {value} niet; mogelijk zijn: {values}",
        "{option} does not take {value}; it takes one of: {values}"},
       in_dutch_and_english("usage_unknown_choice")},
      {"the command line's usage_mode_needed",
       {"--mode heeft complete, complete_limited of limited nodig",
        "--mode needs complete, complete_limited or limited"},
       in_dutch_and_english("usage_mode_needed")},
      {"the command line's usage_unknown_mode",
       {"onbekende opschoonmodus: {value}", "unknown clean mode: {value}"},
       in_dutch_and_english("usage_unknown_mode")},
      {"the command line's usage_scan_needs_folder",
       {"scan heeft een map (FOLDER) nodig", "scan needs a FOLDER"},
       in_dutch_and_english("usage_scan_needs_folder")},
      {"the command line's usage_scan_one_folder",
       {"er kan maar \u00e9\u00e9n map (FOLDER) tegelijk gescand worden",
        "only one FOLDER can be scanned"},
       in_dutch_and_english("usage_scan_one_folder")},
      {"the command line's usage_clean_needs_folders",
       {"clean heeft een map (FOLDER) en een doelmap (DEST_PARENT) nodig",
        "clean needs a FOLDER and a DEST_PARENT"},
       in_dutch_and_english("usage_clean_needs_folders")},
      {"the command line's usage_clean_too_many",
       {"clean neemt \u00e9\u00e9n map (FOLDER) en \u00e9\u00e9n doelmap (DEST_PARENT)",
        "clean takes one FOLDER and one DEST_PARENT"},
       in_dutch_and_english("usage_clean_too_many")},
      {"the command line's usage_verify_folder",
       {"verify heeft precies \u00e9\u00e9n bibliotheekmap (LIBRARY_FOLDER) nodig",
        "verify needs one LIBRARY_FOLDER"},
       in_dutch_and_english("usage_verify_folder")},
      {"the command line's usage_compare_folder",
       {"compare heeft precies \u00e9\u00e9n map (FOLDER) nodig", "compare needs one FOLDER"},
       in_dutch_and_english("usage_compare_folder")},
      {"the command line's usage_compare_with",
       {"compare heeft --with OTHER nodig: een map of een style-indexbestand",
        "compare needs --with OTHER: a folder or a style index file"},
       in_dutch_and_english("usage_compare_with")},
      {"the command line's folder_missing",
       {"de gekozen map bestaat niet: {path}", "the chosen folder does not exist: {path}"},
       in_dutch_and_english("folder_missing")},
      {"the command line's folder_is_file",
       {"de gekozen map is een bestand, geen map: {path}",
        "the chosen folder is a file, not a folder: {path}"},
       in_dutch_and_english("folder_is_file")},
      {"the command line's other_missing",
       {"hier staat geen map en geen style-indexbestand: {path}",
        "there is neither a folder nor a style index file here: {path}"},
       in_dutch_and_english("other_missing")},
      {"the command line's index_unreadable",
       {"dit bestand is geen leesbare style-index: {path}",
        "this file is not a readable style index: {path}"},
       in_dutch_and_english("index_unreadable")},
      {"the command line's relation_exact",
       {"Exacte kopie", "Exact copy"},
       in_dutch_and_english("relation_exact")},
      {"the command line's relation_variant",
       {"Muzikale variant", "Musical variant"},
       in_dutch_and_english("relation_variant")},
      {"the command line's relation_same_name",
       {"Zelfde naam", "Same name"},
       in_dutch_and_english("relation_same_name")},
      {"the command line's relation_new", {"Nieuw", "New"}, in_dutch_and_english("relation_new")},
      {"the command line's relation_failed",
       {"Mislukt", "Failed"},
       in_dutch_and_english("relation_failed")},
      {"the command line's compare_relation",
       {"Relatie", "Relation"},
       in_dutch_and_english("compare_relation")},
      {"the command line's compare_first_match",
       {"Eerste overeenkomst", "First match"},
       in_dutch_and_english("compare_first_match")},
      {"the command line's compare_counts",
       {"Exacte kopie\u00ebn: {exact}, muzikale varianten: {variant}, zelfde naam: {same_name}, "
        "nieuw: {new}, mislukt: {failed}, ontbreekt in de map: {missing}",
        "Exact copies: {exact}, musical variants: {variant}, same name: {same_name}, new: {new}, "
        "failed: {failed}, missing from the folder: {missing}"},
       in_dutch_and_english("compare_counts")},
      {"the command line's verify_counts",
       {"{checked} styles gecontroleerd: {missing} ontbreken, {changed} gewijzigd, {extra} extra.",
        "{checked} styles checked: {missing} missing, {changed} changed, {extra} extra."},
       in_dutch_and_english("verify_counts")},
      {"the command line's verify_no_manifest",
       {"hier staat geen manifest van een opgeschoonde bibliotheek: {path}",
        "there is no clean library manifest here: {path}"},
       in_dutch_and_english("verify_no_manifest")},
      {"the command line's verify_bad_manifest",
       {"het manifest is onleesbaar: {path}: {error}",
        "the manifest cannot be read: {path}: {error}"},
       in_dutch_and_english("verify_bad_manifest")},
      {"the command line's verify_checking",
       {"Bibliotheek controleren: {done}/{total}", "Checking the library: {done}/{total}"},
       in_dutch_and_english("verify_checking")},
      {"the command line's verify_manifest_incomplete",
       {"het manifest mist zijn lijst van gekopieerde styles of zijn bestemming: {path}",
        "the manifest lacks its list of copied styles or its destination: {path}"},
       in_dutch_and_english("verify_manifest_incomplete")},
      {"the command line's verify_unreadable",
       {"{path} kan niet worden gelezen: {error}", "cannot read {path}: {error}"},
       in_dutch_and_english("verify_unreadable")},
      {"exclusion of a damaged style",
       {"beschadigd/onbruikbaar"},
       {std::string(exclusion_reason(broken, "complete").value_or("<kept>"))}},
      {"exclusion of an exact copy",
       {"exact dubbel"},
       {std::string(exclusion_reason(copy, "complete").value_or("<kept>"))}},
      {"exclusion of a limited style",
       {"beperkt - gebruiker koos alleen volledig"},
       {std::string(
           exclusion_reason(record_named(records, "Limited.sty"), "complete").value_or("<kept>"))}},
      {"exclusion of a complete style",
       {"volledig - gebruiker koos alleen beperkt"},
       {std::string(exclusion_reason(complete, "limited").value_or("<kept>"))}},
      {"exclusion of a style the player left out",
       {"door gebruiker weggelaten"},
       {std::string(
           clean_decisions(records, "complete", choices)[position_of(records, "Complete.sty")]
               .reason.value_or("<kept>"))}},
      // quality statuses and the other fixed values
      {"a complete style", {"volledig"}, text_of(complete, "quality_status")},
      {"a limited style",
       {"beperkt"},
       text_of(record_named(records, "Limited.sty"), "quality_status")},
      {"a style without CASM",
       {"beschadigd/onbruikbaar"},
       text_of(record_named(records, "No CASM.sty"), "quality_status")},
      {"an error record's status", {"beschadigd/onbruikbaar"}, text_of(broken, "quality_status")},
      {"an error record's type", {"error"}, text_of(broken, "record_type")},
      {"format without CASM", {"SMF"}, text_of(record_named(records, "No CASM.sty"), "format")},
      {"format with CASM", {"SFF1"}, text_of(complete, "format")},
      {"format with the SInt mark", {"SFF2"}, text_of(record_named(records, "Two.sty"), "format")},
      {"id", {"local:"}, {std::string(complete.text_or("id").substr(0, 6))}},
      {"source", {"local_yamaha_library"}, text_of(complete, "source")},
      {"source label", {"Mijn Yamaha"}, text_of(complete, "source_label")},
      {"analysis source",
       {"local_style_scan"},
       text_of(*complete.find("ai_profile"), "analysis_source")},
      {"relations of compared styles",
       {"variant", "exact", "same_name", "new", "failed"},
       {std::string(compared(complete).text_or("relation")),
        std::string(compared(record_named(records, "Other CASM.sty")).text_or("relation")),
        std::string(compared(record_named(records, "Limited.sty")).text_or("relation")),
        std::string(compared(fresh).text_or("relation")),
        std::string(compared(broken).text_or("relation"))}},
      {"the musical fingerprint of no events",
       {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
       text_of(no_events, "musical_sha256")},
      {"the fingerprint that compare never matches",
       {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
       {std::string(EMPTY_STREAM_SHA256)}},
      {"an exact copy", {"exact"}, text_of(copy, "duplicate_kind")},
      {"a variant with another CASM", {"same_midi_pattern"}, text_of(copy, "variant_kind")},
      {"a variant with the same CASM",
       {"same_music_and_casm"},
       text_of(same_behaviour[0], "variant_kind")},
      // record keys, in their order
      {"style record of an exact copy",
       {"id",
        "name",
        "filename",
        "path",
        "size",
        "mtime_ns",
        "sha256",
        "source",
        "source_label",
        "scan_root",
        "midi_format",
        "track_count",
        "ticks_per_quarter",
        "tempo",
        "time_signature",
        "bars",
        "note_count",
        "average_velocity",
        "channels",
        "programs",
        "program_families",
        "markers",
        "structure",
        "format",
        "has_casm",
        "quality_status",
        "structure_score",
        "musical_sha256",
        "behavior_sha256",
        "ai_profile",
        "duplicate_count",
        "variant_count",
        "duplicate_of",
        "duplicate_kind",
        "duplicate_primary_path",
        "variant_kind",
        "variant_paths"},
       keys_of(copy),
       true},
      {"structure record",
       {"intro", "main", "fill", "ending", "break"},
       keys_of(*complete.find("structure")),
       true},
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
       keys_of(*complete.find("ai_profile")),
       true},
      {"error record",
       {"record_type", "filename", "name", "path", "error", "quality_status"},
       keys_of(broken),
       true},
      {"scan summary",
       {"root", "found", "readable", "complete", "limited", "bad", "failed", "duplicate_copies",
        "duplicate_groups", "variant_groups", "usable"},
       keys_of(done.summary),
       true},
      {"duplicate statistics",
       {"exact_groups", "exact_duplicates", "musical_variant_groups"},
       keys_of(statistics),
       true},
      {"report row",
       {"status",           "advice",        "filename",       "path",
        "format",           "tempo",         "time_signature", "intros",
        "variations",       "fills",         "endings",        "has_casm",
        "missing_sections", "sha256",        "duplicate_kind", "duplicate_primary_path",
        "duplicate_count",  "variant_count", "variant_paths",  "error"},
       keys_of(rows[0]),
       true},
      {"CSV report columns",
       {"\xEF\xBB\xBFstatus;advice;filename;path;format;tempo;time_signature;intros;variations;"
        "fills;endings;has_casm;missing_sections;sha256;duplicate_kind;duplicate_primary_path;"
        "duplicate_count;variant_count;variant_paths;error"},
       {csv.substr(0, csv.find("\r\n"))}},
      {"JSON report",
       {"program", "version", "created_at", "read_only", "scan_root", "summary", "results"},
       keys_of(report),
       true},
      {"manifest",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept"},
       keys_of(manifest),
       true},
      {"manifest of a stopped copy",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept", "stopped"},
       keys_of(stopped_manifest),
       true},
      {"manifest with the player's choices",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept", "kept_by_user"},
       keys_of(chosen_manifest),
       true},
      {"manifest of a stopped copy with the player's choices",
       {"program", "version", "created_at", "source_root", "destination", "source_unchanged",
        "selection_mode", "include_limited", "copied", "copy_failures", "copied_styles", "excluded",
        "musical_variants_kept", "kept_by_user", "stopped"},
       keys_of(chosen_stopped_manifest),
       true},
      {"manifest: a style the player kept",
       {"source"},
       keys_of(chosen_manifest.find("kept_by_user")->as_list().at(0)),
       true},
      {"manifest: a copied style",
       {"source", "copied_to", "quality_status", "sha256"},
       keys_of(manifest.find("copied_styles")->as_list().at(0)),
       true},
      {"manifest: a copy that failed",
       {"source", "error"},
       keys_of(manifest.find("copy_failures")->as_list().at(0)),
       true},
      {"manifest: a style left out",
       {"source", "reason"},
       keys_of(manifest.find("excluded")->as_list().at(0)),
       true},
      {"copy job result",
       {"copied", "failed", "path", "excluded"},
       copy_result ? keys_of(*copy_result) : Texts{},
       true},
      {"clean library result for scripts",
       {"library", "copied", "copy_failures", "excluded", "stopped"},
       copy_result ? keys_of(app_logic::clean_result_record(*copy_result, false)) : Texts{},
       true},
      {"index file", {"version", "roots", "styles", "last_scan"}, keys_of(index), true},
      {"index scan result",
       {"root", "found", "indexed", "failed", "failures", "duplicate_examples", "exact_groups",
        "exact_duplicates", "musical_variant_groups", "complete", "limited", "unusable",
        "total_indexed", "roots"},
       keys_of(scanned),
       true},
      {"index failure entry",
       {"path", "error"},
       keys_of(last_scan.find("failures")->as_list().at(0)),
       true},
      {"index duplicate example",
       {"file", "same_as"},
       keys_of(last_scan.find("duplicate_examples")->as_list().at(0)),
       true},
      {"index summary",
       {"total", "searchable", "exact_duplicates", "variant_styles", "roots", "complete", "limited",
        "unusable"},
       keys_of(summary),
       true},
      {"merge counters", {"added_local", "hidden_exact_duplicates"}, keys_of(counters), true},
      {"comparison",
       {"folder", "with", "counts", "styles", "missing_from_folder"},
       keys_of(comparison),
       true},
      {"comparison counts",
       {"exact", "variant", "same_name", "new", "failed", "missing_from_folder"},
       keys_of(*comparison.find("counts")),
       true},
      {"compared style", {"path", "relation", "matches"}, keys_of(compared(complete)), true},
      {"compared file that failed", {"path", "relation", "error"}, keys_of(compared(broken)), true},
      {"section report of a style",
       {"path", "ticks_per_quarter", "sections", "problems"},
       keys_of(cut_sections),
       true},
      {"a section of the report",
       {"section", "marker", "start_tick", "end_tick", "bars", "time_signature", "notes",
        "channels"},
       keys_of(cut_sections.find("sections")->as_list().at(0)),
       true},
      {"a problem of the report",
       {"section", "problem", "text"},
       keys_of(cut_sections.find("problems")->as_list().at(0)),
       true},
      {"section report of a file that failed",
       {"path", "error"},
       keys_of(section_failure_record("/x.sty", "kapot")),
       true},
      {"the problems of the section report",
       {"notes_before_first", "empty", "partial_bar", "marked_twice", "short", "partial_bar",
        "empty", "no_markers"},
       section_problems},
      {"built-in style hiding a local one",
       {"sha256", "duplicate_sources", "duplicate_count"},
       keys_of(merged.at(0)),
       true},
  };

  std::set<std::string> pinned_keys;
  for (const Pinned& row : table) {
    SCOPED_TRACE(row.what);
    EXPECT_THAT(row.produced, ElementsAreArray(row.literal));
    if (row.keys) pinned_keys.insert(row.literal.begin(), row.literal.end());
  }
  // Every key of the vocabulary is pinned above, and no other.
  const std::set<std::string> vocabulary(std::begin(local_style_library::SYSTEM_KEYS),
                                         std::end(local_style_library::SYSTEM_KEYS));
  EXPECT_EQ(pinned_keys, vocabulary);
}

}  // namespace
}  // namespace app_logic
