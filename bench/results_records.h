// The results of a scan of 100,000 style files, made in memory for the
// benchmarks of the results table: every key of a real style record, in
// order; names and folders vary, about one in twenty is damaged, one in ten an
// exact copy.
#pragma once

#include <cstdlib>
#include <string>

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

// A style record with every key of a real one, in order; names and folders
// vary, about one in twenty is damaged, one in ten an exact copy.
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
