// Heap bytes per style record: the compact record values against a plain
// nlohmann::ordered_json of the same record, and the record's JSON text size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace key = local_style_library::key;
namespace status = local_style_library::status;

using local_style_library::List;
using local_style_library::Object;
using local_style_library::Value;

// A style record of a realistic style, with every key an analysis and a
// window scan give it.
Value realistic_record(int n) {
  // The number at the end gives each record its own digest text. The record carries this text four
  // times: in the id, the file digest, the musical digest and the behaviour digest.
  const std::string sha =
      "3f5a9c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d" + std::to_string(1000 + n);
  const std::string path =
      "/media/usb/Styles/Ballroom/Latin/Bossa Nova " + std::to_string(n) + ".sty";
  // The profile and the structure below are copied into the record, and these locals are freed on
  // return, so a caller that measures afterwards sees what the record itself keeps.
  Value profile(Object{
      {key::GENRE, "latin"},
      {key::SUBGENRE, "bossa nova"},
      {key::FEEL, "bossa latin"},
      {key::MOOD, "musical"},
      {key::ENERGY, 6},
      {key::KEYWORDS, List{"bossa", "nova", std::to_string(n), "piano", "electric guitar",
                           "bass guitar", "strings", "drums", "latin", "bossa nova"}},
      {key::PRIMARY_INSTRUMENT, "piano"},
      {key::SUPPORTING_INSTRUMENTS,
       List{"piano", "electric guitar", "bass guitar", "strings", "drums"}},
      {key::ARRANGEMENT_FOCUS, "piano electric guitar bass guitar strings drums"},
      {key::BEST_FOR_SONGS, List{}},
      {key::BEST_FOR_ARTISTS, List{}},
      {key::SIGNATURE_LEVEL, 0},
      {key::SIGNATURE_REFERENCE, ""},
      {key::ANALYSIS_SOURCE, "local_style_scan"},
      {key::TIME_SIGNATURE, "4/4"},
      {key::NOTE_DENSITY, 41.73},
      {key::PROGRAM_FAMILIES, List{"bass", "guitar", "piano", "strings"}},
      {key::QUALITY_STATUS, status::COMPLETE},
      {key::STRUCTURE_SCORE, 100},
      {key::ANALYSIS_VERSION, 2},
  });
  // Agrees with the marker list below: 3 intros, 4 mains, 4 fills, 3 endings and 1 break make 15
  // marks, and "sff1" is the sixteenth marker.
  Value structure(Object{{key::INTRO, List{1, 1, 1}},
                         {key::MAIN, List{1, 1, 1, 1}},
                         {key::FILL, List{1, 1, 1, 1}},
                         {key::ENDING, List{1, 1, 1}},
                         {key::BREAK, 1}});
  return Value(Object{
      {key::ID, "local:" + sha},
      {key::NAME, "Bossa Nova " + std::to_string(n)},
      {key::FILENAME, "Bossa Nova " + std::to_string(n) + ".sty"},
      {key::PATH, path},
      {key::SIZE, 41234},
      {key::MTIME_NS, 1767225600123456789LL},
      {key::SHA256, sha},
      {key::SOURCE, "local_yamaha_library"},
      {key::SOURCE_LABEL, "Mijn Yamaha"},
      {key::SCAN_ROOT, "/media/usb/Styles"},
      {key::MIDI_FORMAT, 0},
      {key::TRACK_COUNT, 1},
      {key::TICKS_PER_QUARTER, 1920},
      {key::TEMPO, 132.0},
      {key::TIME_SIGNATURE, "4/4"},
      {key::BARS, 66.0},
      {key::NOTE_COUNT, 2754},
      {key::AVERAGE_VELOCITY, 92.4},
      {key::CHANNELS, List{9, 10, 11, 12, 13, 14, 15, 16}},
      {key::PROGRAMS, List{0, 26, 33, 48, 49}},
      {key::PROGRAM_FAMILIES, List{"bass", "guitar", "piano", "strings", "ensemble"}},
      {key::MARKERS,
       List{"sff1", "intro 1", "intro 2", "intro 3", "main a", "fill a", "main b", "fill b",
            "main c", "fill c", "main d", "fill d", "break", "ending 1", "ending 2", "ending 3"}},
      {key::STRUCTURE, structure},
      {key::FORMAT, "SFF2"},
      {key::HAS_CASM, true},
      {key::QUALITY_STATUS, status::COMPLETE},
      {key::STRUCTURE_SCORE, 100},
      {key::MUSICAL_SHA256, sha},
      {key::BEHAVIOR_SHA256, sha},
      {key::AI_PROFILE, profile},
      {key::DUPLICATE_COUNT, 0},
      {key::VARIANT_COUNT, 1},
      {key::VARIANT_KIND, "same_midi_pattern"},
      {key::VARIANT_PATHS, List{path + ".copy"}},
  });
}

// Counts for the whole process, so only the difference of two readings means anything, and
// whatever else is allocated between them and still held is counted too.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

constexpr int RECORDS = 10000;

// The result is in the counters; the reported time is that of building the records and, once, the
// JSON text.
void BM_CompactRecordHeap(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    std::vector<Value> records;
    // Reserving up front keeps the vector from regrowing, so its slots take RECORDS *
    // sizeof(Value) bytes with no spare capacity to blur the figure.
    records.reserve(RECORDS);
    for (int i = 0; i < RECORDS; ++i) records.push_back(realistic_record(i));
    // Read before the JSON text below is made, so that the text stays out of the count.
    const std::size_t after = heap_in_use();
    // Takes the vector's slots off the growth, averages the rest and adds one slot back. With
    // 16-byte slots, a growth of 30,160,000 bytes gives 30,000,000 / 10,000 + 16 = 3016 per
    // record.
    state.counters["bytes_per_record"] =
        static_cast<double>(after - before - RECORDS * sizeof(Value)) / RECORDS + sizeof(Value);
    // Measures record 0 alone; records with more digits in their number give slightly longer
    // texts.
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
    // All texts are made before the first reading and live past the second, so their own memory
    // cancels out of the difference. Parsing them gives the JSON values the same content as the
    // compact records.
    for (int i = 0; i < RECORDS; ++i)
      texts.push_back(local_style_library::to_json_text(realistic_record(i)));
    const std::size_t before = heap_in_use();
    std::vector<nlohmann::ordered_json> records;
    records.reserve(RECORDS);
    for (const std::string& text : texts) records.push_back(nlohmann::ordered_json::parse(text));
    const std::size_t after = heap_in_use();
    // The same sum as for the compact records, with the slot size of the JSON type, so the two
    // counters compare directly.
    state.counters["bytes_per_record"] =
        static_cast<double>(after - before - RECORDS * sizeof(nlohmann::ordered_json)) / RECORDS +
        sizeof(nlohmann::ordered_json);
    benchmark::DoNotOptimize(records);
  }
}
// One pass is enough, as the figure is a size averaged over 10,000 records and not a time.
BENCHMARK(BM_OrderedJsonRecordHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
