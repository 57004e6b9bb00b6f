// The results of a scan of 100,000 style files, made in memory for the
// benchmarks of the results table from the record of a real scan
// (fixtures/style_records.h); names and folders vary, about one in twenty is
// damaged, one in ten an exact copy.
#pragma once

#include <cstdlib>
#include <string>

#include "fixtures/style_records.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace results_bench {

namespace key = local_style_library::key;
namespace status = local_style_library::status;

using local_style_library::List;
using local_style_library::Object;
using local_style_library::Value;

inline constexpr std::size_t RECORDS = 100000;

// The number of records the benches hold: RECORDS, or the whole number in the
// environment variable PELMORA_RESULTS_RECORDS (the scale row of
// compare_tools.sh runs them with 1,000,000).
inline std::size_t record_count() {
  const char* text = std::getenv("PELMORA_RESULTS_RECORDS");
  if (text == nullptr || *text == '\0') return RECORDS;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}
inline Value flags(int n, int set) {
  List list;
  for (int i = 0; i < n; ++i) list.emplace_back(i < set ? 1 : 0);
  return Value(std::move(list));
}

// A style record of a window scan (fixtures::scanned_record) with its own
// name, folder, size and tempo; about one in twenty is damaged, one in three
// limited (two main variations), one in eight a variant, one in ten an exact
// copy.
inline Value make_record(std::size_t i) {
  static const char* const GENRES[] = {"Pop",   "Samba", "Ballad", "Rock",  "Swing",
                                       "Waltz", "Bossa", "Dance",  "Latin", "Jazz"};
  const std::string genre = GENRES[i % 10];
  const std::string name = genre + " Groove " + std::to_string(i);
  const std::string path = "/media/usb/Styles/" + std::string(GENRES[(i / 10) % 10]) + "/Set " +
                           std::to_string(i / 1000) + "/" + name + ".sty";
  const bool damaged = i % 20 == 7;
  const std::string_view quality =
      damaged ? status::DAMAGED : (i % 3 == 0 ? status::LIMITED : status::COMPLETE);
  Value r = fixtures::scanned_record(path, quality);
  r.set(key::SIZE, 40000 + static_cast<long long>(i));
  r.set(key::TEMPO, 92.31 + static_cast<double>(i % 50));
  if (i % 3 == 0) {
    r.set(key::STRUCTURE, Value(Object{{key::INTRO, flags(3, 3)},
                                       {key::MAIN, flags(4, 2)},
                                       {key::FILL, flags(4, 4)},
                                       {key::ENDING, flags(3, 3)},
                                       {key::BREAK, Value(0)}}));
  }
  r.set(key::VARIANT_COUNT, i % 8 == 0 ? 1 : 0);
  if (i % 10 == 9)
    r = fixtures::marked_as_exact_copy(std::move(r), path, "local:" + std::string(64, 'a'));
  return r;
}

inline const List& records() {
  static const List list = [] {
    List out;
    const std::size_t count = record_count();
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(make_record(i));
    return out;
  }();
  return list;
}

}  // namespace results_bench
