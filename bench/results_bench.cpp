// A refresh of the results table over 100,000 records: the shown positions
// under a filter and a search, plus the cells of one screenful of rows, as
// the table model does on every keystroke. Target: under 50 ms per refresh.
#include <benchmark/benchmark.h>

#include <string>

#include "app/logic/result_rows.h"
#include "app/logic/row_view.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace key = local_style_library::key;
namespace status = local_style_library::status;

using local_style_library::List;
using local_style_library::Object;
using local_style_library::Value;
using scanner_app::ResultRows;

constexpr std::size_t RECORDS = 100000;
constexpr std::size_t SCREEN_ROWS = 40;

Value flags(int n, int set) {
  List list;
  for (int i = 0; i < n; ++i) list.emplace_back(i < set ? 1 : 0);
  return Value(std::move(list));
}

// A style record with every key of a real one, in order; names and folders
// vary, about one in twenty is damaged, one in ten an exact copy.
Value make_record(std::size_t i) {
  static const char* const GENRES[] = {"Pop",   "Samba", "Ballad", "Rock",  "Swing",
                                       "Waltz", "Bossa", "Dance",  "Latin", "Jazz"};
  const std::string genre = GENRES[i % 10];
  const std::string name = genre + " Groove " + std::to_string(i);
  const std::string path = "/media/usb/Styles/" + std::string(GENRES[(i / 10) % 10]) + "/Set " +
                           std::to_string(i / 1000) + "/" + name + ".sty";
  const bool damaged = i % 20 == 7;
  const std::string_view quality =
      damaged ? status::DAMAGED : (i % 3 == 0 ? status::LIMITED : status::COMPLETE);
  Object r;
  r.append(key::ID, "local:" + std::string(64, 'a'));
  r.append(key::NAME, name);
  r.append(key::FILENAME, name + ".sty");
  r.append(key::PATH, path);
  r.append(key::SIZE, 40000 + static_cast<long long>(i));
  r.append(key::MTIME_NS, 1700000000000000000LL);
  r.append(key::SHA256, std::string(64, 'b'));
  r.append(key::SOURCE, "local_yamaha_library");
  r.append(key::SOURCE_LABEL, "Mijn Yamaha");
  r.append(key::SCAN_ROOT, "/media/usb/Styles");
  r.append(key::MIDI_FORMAT, 0);
  r.append(key::TRACK_COUNT, 1);
  r.append(key::TICKS_PER_QUARTER, 480);
  r.append(key::TEMPO, 92.31 + static_cast<double>(i % 50));
  r.append(key::TIME_SIGNATURE, "4/4");
  r.append(key::BARS, 48.0);
  r.append(key::NOTE_COUNT, 3000);
  r.append(key::AVERAGE_VELOCITY, 96.5);
  r.append(key::CHANNELS, List{Value(8), Value(9), Value(10)});
  r.append(key::PROGRAMS, List{Value(0), Value(33), Value(48)});
  r.append(key::PROGRAM_FAMILIES, List{Value("Piano"), Value("Bass"), Value("Strings")});
  r.append(key::MARKERS, List{Value("SFF1"), Value("Intro A"), Value("Main A")});
  r.append(key::STRUCTURE, Value(Object{{key::INTRO, flags(3, 3)},
                                        {key::MAIN, flags(4, i % 3 == 0 ? 2 : 4)},
                                        {key::FILL, flags(4, 4)},
                                        {key::ENDING, flags(3, 3)},
                                        {key::BREAK, Value(0)}}));
  r.append(key::FORMAT, "SFF1");
  r.append(key::HAS_CASM, true);
  r.append(key::QUALITY_STATUS, quality);
  r.append(key::STRUCTURE_SCORE, 100);
  r.append(key::MUSICAL_SHA256, std::string(64, 'c'));
  r.append(key::BEHAVIOR_SHA256, std::string(64, 'd'));
  r.append(key::AI_PROFILE, Value(Object{{key::GENRE, Value(genre)}}));
  r.append(key::DUPLICATE_COUNT, 0);
  r.append(key::VARIANT_COUNT, i % 8 == 0 ? 1 : 0);
  if (i % 10 == 9) {
    r.append(key::DUPLICATE_OF, "local:" + std::string(64, 'a'));
    r.append(key::DUPLICATE_KIND, "exact");
    r.append(key::DUPLICATE_PRIMARY_PATH, path);
  }
  r.append(key::VARIANT_PATHS, List{});
  return Value(std::move(r));
}

const List& records() {
  static const List list = [] {
    List out;
    out.reserve(RECORDS);
    for (std::size_t i = 0; i < RECORDS; ++i) out.push_back(make_record(i));
    return out;
  }();
  return list;
}

// The cells of the first screenful, as the view asks the model for them.
std::size_t draw_screen(const ResultRows& rows) {
  std::size_t bytes = 0;
  for (std::size_t row = 0; row < rows.row_count() && row < SCREEN_ROWS; ++row) {
    for (const std::string& cell : scanner_app::row_cells(*rows.record_at_row(row), "nl")) {
      bytes += cell.size();
    }
  }
  return bytes;
}

void refresh(benchmark::State& state, const char* filter, const char* search, bool warm) {
  const List& list = records();
  ResultRows rows;
  rows.set_records(list);
  if (warm) rows.refresh(filter, search);
  for (auto _ : state) {
    if (!warm) rows.set_records(list);
    rows.refresh(filter, search);
    benchmark::DoNotOptimize(draw_screen(rows));
  }
  state.counters["rows"] = static_cast<double>(rows.row_count());
}

void BM_RefreshAll(benchmark::State& state) { refresh(state, "all", "", true); }
void BM_RefreshUsable(benchmark::State& state) { refresh(state, "usable", "", true); }
void BM_RefreshSearch(benchmark::State& state) { refresh(state, "all", "samba", true); }
void BM_RefreshSearchMissing(benchmark::State& state) {
  refresh(state, "all", "no such style", true);
}
// New results: the first refresh under a filter reads the filter facts of
// every record, the first search lower-cases every file name and path once.
void BM_NewResultsThenFirstSearch(benchmark::State& state) {
  refresh(state, "all", "samba", false);
}
void BM_NewResultsThenAll(benchmark::State& state) { refresh(state, "all", "", false); }
void BM_NewResultsThenUsable(benchmark::State& state) { refresh(state, "usable", "", false); }

BENCHMARK(BM_RefreshAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshUsable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSearchMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultsThenAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultsThenUsable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewResultsThenFirstSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
