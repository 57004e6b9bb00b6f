// Heap bytes per style record: the compact record values against a plain
// nlohmann::ordered_json of the same record, and the record's JSON text size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/value.h"

namespace {

using local_style_library::List;
using local_style_library::Object;
using local_style_library::Value;

// A style record of a realistic style, with every key an analysis and a
// window scan give it.
Value realistic_record(int n) {
  const std::string sha = "3f5a9c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d" +
                          std::to_string(1000 + n);
  const std::string path = "/media/usb/Styles/Ballroom/Latin/Bossa Nova " + std::to_string(n) +
                           ".sty";
  Value profile(Object{
      {"genre", "latin"},
      {"subgenre", "bossa nova"},
      {"feel", "bossa latin"},
      {"mood", "musical"},
      {"energy", 6},
      {"keywords", List{"bossa", "nova", std::to_string(n), "piano", "electric guitar",
                        "bass guitar", "strings", "drums", "latin", "bossa nova"}},
      {"primary_instrument", "piano"},
      {"supporting_instruments",
       List{"piano", "electric guitar", "bass guitar", "strings", "drums"}},
      {"arrangement_focus", "piano electric guitar bass guitar strings drums"},
      {"best_for_songs", List{}},
      {"best_for_artists", List{}},
      {"signature_level", 0},
      {"signature_reference", ""},
      {"analysis_source", "local_style_scan"},
      {"time_signature", "4/4"},
      {"note_density", 41.73},
      {"program_families", List{"bass", "guitar", "piano", "strings"}},
      {"quality_status", "volledig"},
      {"structure_score", 100},
      {"analysis_version", 2},
  });
  Value structure(Object{{"intro", List{1, 1, 1}},
                         {"main", List{1, 1, 1, 1}},
                         {"fill", List{1, 1, 1, 1}},
                         {"ending", List{1, 1, 1}},
                         {"break", 1}});
  return Value(Object{
      {"id", "local:" + sha},
      {"name", "Bossa Nova " + std::to_string(n)},
      {"filename", "Bossa Nova " + std::to_string(n) + ".sty"},
      {"path", path},
      {"size", 41234},
      {"mtime_ns", 1767225600123456789LL},
      {"sha256", sha},
      {"source", "local_yamaha_library"},
      {"source_label", "Mijn Yamaha"},
      {"scan_root", "/media/usb/Styles"},
      {"midi_format", 0},
      {"track_count", 1},
      {"ticks_per_quarter", 1920},
      {"tempo", 132.0},
      {"time_signature", "4/4"},
      {"bars", 66.0},
      {"note_count", 2754},
      {"average_velocity", 92.4},
      {"channels", List{9, 10, 11, 12, 13, 14, 15, 16}},
      {"programs", List{0, 26, 33, 48, 49}},
      {"program_families", List{"bass", "guitar", "piano", "strings", "ensemble"}},
      {"markers", List{"sff1", "intro 1", "intro 2", "intro 3", "main a", "fill a", "main b",
                       "fill b", "main c", "fill c", "main d", "fill d", "break", "ending 1",
                       "ending 2", "ending 3"}},
      {"structure", structure},
      {"format", "SFF2"},
      {"has_casm", true},
      {"quality_status", "volledig"},
      {"structure_score", 100},
      {"musical_sha256", sha},
      {"behavior_sha256", sha},
      {"ai_profile", profile},
      {"duplicate_count", 0},
      {"variant_count", 1},
      {"variant_kind", "same_midi_pattern"},
      {"variant_paths", List{path + ".copy"}},
  });
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

constexpr int RECORDS = 10000;

void BM_CompactRecordHeap(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    std::vector<Value> records;
    records.reserve(RECORDS);
    for (int i = 0; i < RECORDS; ++i) records.push_back(realistic_record(i));
    const std::size_t after = heap_in_use();
    state.counters["bytes_per_record"] =
        static_cast<double>(after - before - RECORDS * sizeof(Value)) / RECORDS + sizeof(Value);
    state.counters["json_text_bytes"] =
        static_cast<double>(local_style_library::to_json_text(records[0]).size());
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_CompactRecordHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OrderedJsonRecordHeap(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> texts;
    texts.reserve(RECORDS);
    for (int i = 0; i < RECORDS; ++i) texts.push_back(local_style_library::to_json_text(realistic_record(i)));
    const std::size_t before = heap_in_use();
    std::vector<nlohmann::ordered_json> records;
    records.reserve(RECORDS);
    for (const std::string& text : texts) records.push_back(nlohmann::ordered_json::parse(text));
    const std::size_t after = heap_in_use();
    state.counters["bytes_per_record"] =
        static_cast<double>(after - before - RECORDS * sizeof(nlohmann::ordered_json)) / RECORDS +
        sizeof(nlohmann::ordered_json);
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_OrderedJsonRecordHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
