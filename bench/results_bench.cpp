// A refresh of the results table over 100,000 records: the shown positions
// under a filter and a search, plus the cells of one screenful of rows, as
// the table model does on every keystroke. Target: under 50 ms per refresh.
#include <benchmark/benchmark.h>

#include <string>

#include "app/logic/result_rows.h"
#include "app/logic/row_view.h"
#include "local_style_library/value.h"

namespace {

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
  const char* quality = damaged ? "beschadigd/onbruikbaar" : (i % 3 == 0 ? "beperkt" : "volledig");
  Object r;
  r.append("id", "local:" + std::string(64, 'a'));
  r.append("name", name);
  r.append("filename", name + ".sty");
  r.append("path", path);
  r.append("size", 40000 + static_cast<long long>(i));
  r.append("mtime_ns", 1700000000000000000LL);
  r.append("sha256", std::string(64, 'b'));
  r.append("source", "local_yamaha_library");
  r.append("source_label", "Mijn Yamaha");
  r.append("scan_root", "/media/usb/Styles");
  r.append("midi_format", 0);
  r.append("track_count", 1);
  r.append("ticks_per_quarter", 480);
  r.append("tempo", 92.31 + static_cast<double>(i % 50));
  r.append("time_signature", "4/4");
  r.append("bars", 48.0);
  r.append("note_count", 3000);
  r.append("average_velocity", 96.5);
  r.append("channels", List{Value(8), Value(9), Value(10)});
  r.append("programs", List{Value(0), Value(33), Value(48)});
  r.append("program_families", List{Value("Piano"), Value("Bass"), Value("Strings")});
  r.append("markers", List{Value("SFF1"), Value("Intro A"), Value("Main A")});
  r.append("structure", Value(Object{{"intro", flags(3, 3)},
                                     {"main", flags(4, i % 3 == 0 ? 2 : 4)},
                                     {"fill", flags(4, 4)},
                                     {"ending", flags(3, 3)},
                                     {"break", Value(0)}}));
  r.append("format", "SFF1");
  r.append("has_casm", true);
  r.append("quality_status", quality);
  r.append("structure_score", 100);
  r.append("musical_sha256", std::string(64, 'c'));
  r.append("behavior_sha256", std::string(64, 'd'));
  r.append("ai_profile", Value(Object{{"genre", Value(genre)}}));
  r.append("duplicate_count", 0);
  r.append("variant_count", i % 8 == 0 ? 1 : 0);
  if (i % 10 == 9) {
    r.append("duplicate_of", "local:" + std::string(64, 'a'));
    r.append("duplicate_kind", "exact");
    r.append("duplicate_primary_path", path);
  }
  r.append("variant_paths", List{});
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
