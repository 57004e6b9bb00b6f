// Heap bytes per style record: the compact record values against a plain
// nlohmann::ordered_json of the same record, and the record's JSON text size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/style_records.h"
#include "local_style_library/json_text.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace key = local_style_library::key;
namespace status = local_style_library::status;

using local_style_library::List;
using local_style_library::Value;

// The record of a realistic style as a window scan leaves it
// (fixtures/style_records.h): a file of its own, with its own SHA-256, in a
// group of two musical variants.
Value realistic_record(int n) {
  const std::string sha =
      "3f5a9c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d4f6a8c0e1b2d" + std::to_string(1000 + n);
  const std::string path =
      "/media/usb/Styles/Ballroom/Latin/Bossa Nova " + std::to_string(n) + ".sty";
  Value record = fixtures::scanned_record(path, status::COMPLETE);
  record.set(key::ID, "local:" + sha);
  record.set(key::SHA256, sha);
  record.set(key::MUSICAL_SHA256, sha);
  record.set(key::BEHAVIOR_SHA256, sha);
  return fixtures::marked_as_variant(std::move(record), 1,
                                     local_style_library::variant_kind::SAME_MIDI_PATTERN,
                                     List{path + ".copy"});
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
