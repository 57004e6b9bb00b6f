// The parser and the whole analysis of one file (file SHA-256 plus parse,
// whose event stream is hashed too) against plain OpenSSL SHA-256 over the
// bytes that must be hashed: the file bytes plus the normalised stream bytes;
// and the section audit of the same bytes.
// The counter `hashed` holds that byte count; bytes_per_second is over it.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fixtures/style_builder.h"
#include "local_style_library/section_audit.h"
#include "local_style_library/style_analysis.h"
#include "parser.h"
#include "sha256.h"

namespace {

using fixtures::Bytes;
using namespace local_style_library;

// A realistic factory-sized style: 14 sections of 8 bars, 8 channels of
// notes, controllers and pitch bends, and a CASM chunk (about 40 KB).
Bytes realistic_style() {
  fixtures::StyleOptions options;
  options.bars_per_section = 8;
  options.casm_size = 3000;
  Bytes base = fixtures::make_style(options);
  // One more dense track: 8 channels of eighth notes over the same 112 bars.
  fixtures::TrackBuilder dense;
  dense.track_name(0, "Rhythm");
  for (int bar = 0; bar < 112; ++bar) {
    for (int step = 0; step < 8; ++step) {
      for (int ch = 0; ch < 4; ++ch)
        dense.note_on(ch == 0 ? 0 : 0, ch, 40 + (bar + step + ch) % 30, 90);
      dense.note_off(240, 0, 40 + (bar + step) % 30);
      for (int ch = 1; ch < 4; ++ch) dense.note_off(0, ch, 40 + (bar + step + ch) % 30);
      if (step % 4 == 0) dense.control(0, 5, 11, 100).pitch_bend(0, 6, 0, 64);
    }
  }
  dense.end_of_track();
  fixtures::StyleBuilder style;
  style.division(480).track(dense);
  Bytes extra = style.build();
  // Graft the dense track into the base file: bump the track count and insert
  // its chunk right after the base's tracks (before CASM).
  const std::size_t header_end = 14;
  Bytes chunk(extra.begin() + header_end, extra.end());
  std::size_t pos = header_end;
  for (int t = 0; t < 2; ++t) {
    const std::uint32_t length = (std::uint32_t{base[pos + 4]} << 24) | (base[pos + 5] << 16) |
                                 (base[pos + 6] << 8) | base[pos + 7];
    pos += 8 + length;
  }
  base.insert(base.begin() + static_cast<std::ptrdiff_t>(pos), chunk.begin(), chunk.end());
  base[11] = 3;
  return base;
}

// About 30 MB: 16 tracks of note events (1.9 million events in all), each
// track also carrying large SysEx dumps, then a CASM chunk.
Bytes large_style() {
  fixtures::StyleBuilder style;
  style.division(480);
  const Bytes dump(140000, 0x11);
  for (int t = 0; t < 16; ++t) {
    fixtures::TrackBuilder track;
    track.track_name(0, "Part " + std::to_string(t)).marker(0, "Main A");
    for (int i = 0; i < 59000; ++i) {
      track.note_on(i % 3 == 0 ? 120 : 0, t, 36 + i % 48, 64 + i % 60).note_off(60, t, 36 + i % 48);
      if (i % 6000 == 0) track.sysex(0, dump);
    }
    track.end_of_track();
    style.track(track);
  }
  style.casm(fixtures::casm_body(65536));
  return style.build();
}

const Bytes& style_of(int which) {
  static const Bytes small = realistic_style();
  static const Bytes large = large_style();
  return which == 0 ? small : large;
}

std::size_t hashed_bytes(const Bytes& bytes) {
  ParseExtras extras;
  _parse_style(bytes, "Bench Rock.sty", extras);
  return bytes.size() + extras.stream_bytes;
}

void set_counters(benchmark::State& state, const Bytes& bytes, std::size_t hashed) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * hashed));
  state.counters["file"] = static_cast<double>(bytes.size());
  state.counters["hashed"] = static_cast<double>(hashed);
}

void BM_ParseStyle(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  for (auto _ : state) {
    Record result = _parse_style(bytes, "Bench Rock.sty");
    benchmark::DoNotOptimize(result);
  }
  set_counters(state, bytes, hashed);
}

// What the file analysis does with the bytes: the file's SHA-256 and the parse,
// the file digest computed beside the stream's.
void BM_Analysis(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  for (auto _ : state) {
    ParseExtras extras;
    extras.want_file_sha256 = true;
    Record result = _parse_style(bytes, "Bench Rock.sty", extras);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(extras.file_sha256);
  }
  set_counters(state, bytes, hashed);
}

// The same with the file hashed apart by OpenSSL first.
void BM_AnalysisSeparateFileHash(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  for (auto _ : state) {
    const Sha256Digest digest = sha256_of(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(digest);
    Record result = _parse_style(bytes, "Bench Rock.sty");
    benchmark::DoNotOptimize(result);
  }
  set_counters(state, bytes, hashed);
}

// The library's whole file analysis: status reads, the read itself, the file
// SHA-256, the parse and the style record (the file sits in the page cache).
void BM_AnalyzeStyleFile(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("pelmora_parse_bench_" + std::to_string(state.range(0)) +
                                      "_" + std::to_string(::getpid()) + ".sty");
  fixtures::write_file(path, bytes);
  for (auto _ : state) {
    Record record = analyze_style_file(path);
    benchmark::DoNotOptimize(record);
  }
  std::filesystem::remove(path);
  set_counters(state, bytes, hashed);
}

// The section audit of the same bytes: the parser's walk keeping markers,
// time signatures and notes instead of hashing, then the spans. It must take
// at most the time of BM_Analysis.
void BM_AuditSections(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  for (auto _ : state) {
    SectionAudit audit = audit_sections(std::span<const std::uint8_t>(bytes));
    benchmark::DoNotOptimize(audit);
  }
  set_counters(state, bytes, hashed);
}

// The same as a scan analyses each file its walk found: the scan root
// resolved once for all files, and so no path resolved for each.
void BM_AnalyzeWalkedStyleFile(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::filesystem::path path =
      folder / ("pelmora_parse_bench_walked_" + std::to_string(state.range(0)) + "_" +
                std::to_string(::getpid()) + ".sty");
  fixtures::write_file(path, bytes);
  const ResolvedScanRoot root = resolve_scan_root(folder);
  for (auto _ : state) {
    Record record = analyze_style_file(path, root);
    benchmark::DoNotOptimize(record);
  }
  std::filesystem::remove(path);
  set_counters(state, bytes, hashed);
}

// Plain OpenSSL SHA-256 over as many bytes as the analysis must hash.
void BM_OpenSslSha256(benchmark::State& state) {
  const Bytes& bytes = style_of(static_cast<int>(state.range(0)));
  const std::size_t hashed = hashed_bytes(bytes);
  const std::vector<std::uint8_t> buffer(hashed, 0x5A);
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(buffer.data(), buffer.size(), digest, &length, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  set_counters(state, bytes, hashed);
}

// The quickest repetition: on a shared machine the other loads only ever slow
// a run down. Compare with
//   parse_bench --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Argument 0: the realistic 40 KB style; 1: the 30 MB file.
BENCHMARK(BM_ParseStyle)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_Analysis)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_AnalyzeStyleFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_AnalyzeWalkedStyleFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_AuditSections)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_AnalysisSeparateFileHash)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_OpenSslSha256)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
