// The section audit: the parser's walk gathers the markers, time signatures
// and notes with their ticks; the spans, their bars and notes and the
// problems follow from those here.
#include "local_style_library/section_audit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "local_style_library/numbers.h"
#include "markers.h"
#include "parser.h"
#include "style_bytes.h"

namespace local_style_library {
namespace {

// The words of the marker that starts the set-up section.
constexpr std::string_view SETUP_MARKER_WORDS = "sint";

struct Meter {
  int numerator = 4;
  int denominator_exponent = 2;
};

// 2^exponent modulo `modulus` (below 2^26, so every product fits 64 bits).
std::uint64_t power_of_two_mod(int exponent, std::uint64_t modulus) {
  std::uint64_t result = 1 % modulus;
  std::uint64_t base = 2 % modulus;
  for (unsigned e = static_cast<unsigned>(exponent); e != 0; e >>= 1) {
    if ((e & 1u) != 0) result = result * base % modulus;
    base = base * base % modulus;
  }
  return result;
}

// Whether `ticks` fill whole bars of `meter`: ticks x 2^exponent is a
// multiple of division x numerator x 4, tested on the exact ticks.
bool whole_bars(std::uint64_t ticks, std::uint16_t division, const Meter& meter) {
  const std::uint64_t modulus =
      std::uint64_t{division} * static_cast<std::uint64_t>(meter.numerator) * 4;
  return ticks % modulus * power_of_two_mod(meter.denominator_exponent, modulus) % modulus == 0;
}

// Ticks per bar as the record's `bars` computes it: exact, since the
// denominator is a power of two.
double ticks_per_bar(std::uint16_t division, const Meter& meter) {
  return std::ldexp(static_cast<double>(division) * meter.numerator * 4.0,
                    -meter.denominator_exponent);
}

// The texts of the time signatures met, each denominator spelt once.
class MeterTexts {
 public:
  std::string text(const Meter& meter) {
    std::string& denominator = denominators_[static_cast<std::size_t>(meter.denominator_exponent)];
    if (denominator.empty()) denominator = _power_of_two_text(meter.denominator_exponent);
    return std::to_string(meter.numerator) + "/" + denominator;
  }

 private:
  std::array<std::string, 256> denominators_;
};

// What a span's length says beyond its bars.
struct SpanLength {
  double bars = 0.0;  // unrounded
  bool whole = true;  // every part between time-signature changes fills whole bars
};

// The spans from the sorted markers (`time_signatures` sorted too), and the
// length of each.
std::vector<SpanLength> make_spans(SectionAudit& audit, WalkEvents& events) {
  const std::vector<WalkEvents::TimeSignature>& signatures = events.time_signatures;
  MeterTexts texts;
  std::size_t next_signature = 0;  // the first one not yet in force
  Meter meter;
  std::vector<SpanLength> lengths;
  lengths.reserve(events.markers.size());
  audit.sections.reserve(events.markers.size());
  for (std::size_t i = 0; i < events.markers.size(); ++i) {
    WalkEvents::Marker& marker = events.markers[i];
    const std::uint64_t start = marker.tick;
    const std::uint64_t end =
        i + 1 < events.markers.size() ? events.markers[i + 1].tick : events.total_ticks;
    // At equal ticks a time signature is in force from its tick on, and the
    // later one in track order wins.
    while (next_signature < signatures.size() && signatures[next_signature].tick <= start) {
      meter = {signatures[next_signature].numerator,
               signatures[next_signature].denominator_exponent};
      ++next_signature;
    }
    SectionSpan span;
    span.time_signature = texts.text(meter);
    SpanLength length;
    std::uint64_t part_start = start;
    Meter part_meter = meter;
    for (std::size_t t = next_signature; t < signatures.size() && signatures[t].tick < end; ++t) {
      const std::uint64_t ticks = signatures[t].tick - part_start;
      length.bars += static_cast<double>(ticks) / ticks_per_bar(events.division, part_meter);
      length.whole = length.whole && whole_bars(ticks, events.division, part_meter);
      part_start = signatures[t].tick;
      part_meter = {signatures[t].numerator, signatures[t].denominator_exponent};
    }
    const std::uint64_t ticks = end - part_start;
    length.bars += static_cast<double>(ticks) / ticks_per_bar(events.division, part_meter);
    length.whole = length.whole && whole_bars(ticks, events.division, part_meter);

    span.section = std::move(marker.section);
    span.marker = std::move(marker.text);
    span.start_tick = static_cast<std::int64_t>(start);
    span.end_tick = static_cast<std::int64_t>(end);
    span.bars = round_to(length.bars, 2);
    span.slots = section_slots(span.section);
    span.setup = _marker_words(span.marker) == SETUP_MARKER_WORDS;
    audit.sections.push_back(std::move(span));
    lengths.push_back(length);
  }
  return lengths;
}

// Counts each note into the span that holds its tick, or before the first.
void count_notes(SectionAudit& audit, const WalkEvents& events) {
  std::vector<std::uint64_t> starts;
  starts.reserve(audit.sections.size());
  for (const SectionSpan& span : audit.sections) {
    starts.push_back(static_cast<std::uint64_t>(span.start_tick));
  }
  // The span of the note before: a track's notes come in tick order, so the
  // next one mostly falls in the same span or the next.
  std::size_t at = 0;  // 1 + the span's index; 0 before the first
  for (const std::uint64_t note : events.notes) {
    const std::uint64_t tick = note >> 4;
    const bool in_at =
        (at == 0 || starts[at - 1] <= tick) && (at == starts.size() || tick < starts[at]);
    if (!in_at) {
      at = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), tick) -
                                    starts.begin());
    }
    if (at == 0) {
      ++audit.notes_before_first;
      continue;
    }
    SectionSpan& span = audit.sections[at - 1];
    ++span.notes;
    span.channels = static_cast<std::uint16_t>(span.channels | (1u << (note & 0x0Fu)));
  }
}

// The problems in timeline order: notes before the first marker, then per
// span a repeated marker, no notes, under one bar, part of a bar.
std::vector<SectionProblem> span_problems(const SectionAudit& audit,
                                          const std::vector<SpanLength>& lengths) {
  std::vector<SectionProblem> problems;
  if (audit.notes_before_first > 0) problems.push_back({section_problem::NOTES_BEFORE_FIRST, {}});
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < audit.sections.size(); ++i) {
    const SectionSpan& span = audit.sections[i];
    if (!seen.insert(_marker_words(span.marker)).second) {
      problems.push_back({section_problem::MARKED_TWICE, i});
    }
    // The set-up span plays nothing, so its length says nothing either (a
    // waltz's is four beats long, 1.33 bars of 3/4).
    if (!span.setup && span.notes == 0) problems.push_back({section_problem::EMPTY, i});
    // On the unrounded sum; for a span of one time signature that is exact, as
    // a part under one bar has fewer than 2^25 ticks per bar.
    if (!span.setup && lengths[i].bars < 1.0) problems.push_back({section_problem::SHORT, i});
    if (!span.setup && !lengths[i].whole) problems.push_back({section_problem::PARTIAL_BAR, i});
  }
  return problems;
}

}  // namespace

SectionAudit audit_sections(std::span<const std::uint8_t> data) {
  WalkEvents events = _walk_events(data);
  SectionAudit audit;
  audit.ticks_per_quarter = events.division;
  audit.total_ticks = static_cast<std::int64_t>(events.total_ticks);
  if (events.markers.empty()) {
    audit.problems.push_back({section_problem::NO_MARKERS, {}});
    return audit;
  }
  // One timeline for all tracks: by tick, at equal ticks in track order.
  auto by_tick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
  std::stable_sort(events.markers.begin(), events.markers.end(), by_tick);
  std::stable_sort(events.time_signatures.begin(), events.time_signatures.end(), by_tick);
  const std::vector<SpanLength> lengths = make_spans(audit, events);
  count_notes(audit, events);
  audit.problems = span_problems(audit, lengths);
  return audit;
}

SectionAudit audit_sections(const std::filesystem::path& path) {
  std::uintmax_t size = 0;
  const std::vector<std::uint8_t> content = _read_style_bytes(path, size);
  return audit_sections(std::span<const std::uint8_t>(content));
}

std::optional<std::size_t> first_section_of_slot(const SectionAudit& audit, int slot) {
  for (std::size_t i = 0; i < audit.sections.size(); ++i) {
    const SectionSpan& span = audit.sections[i];
    if (!span.setup && ((span.slots >> slot) & 1u) != 0) return i;
  }
  return std::nullopt;
}

std::vector<int> channel_numbers(std::uint16_t channels) {
  std::vector<int> numbers;
  for (int c = 0; c < 16; ++c) {
    if (((channels >> c) & 1u) != 0) numbers.push_back(c + 1);
  }
  return numbers;
}

}  // namespace local_style_library
