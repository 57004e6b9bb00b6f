// The style file parser: one style file's bytes (a Standard MIDI File plus
// keyboard chunks such as CASM) into the parse result (PARSE_RESULT_KEYS), or a rejection.
// A pure function of its inputs; any thread may call it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/errors.h"
#include "local_style_library/value.h"
#include "sha256.h"

namespace local_style_library {

// The most events that one file may hold, counted over all its tracks.
inline constexpr std::int64_t MAX_MIDI_EVENTS = 2000000;

struct VlqRead {
  std::uint32_t value;
  std::size_t position;  // just after the last byte read
};

// One variable-length quantity at `position`: 1 to 4 bytes of 7 bits, most
// significant first, the top bit set on all but the last. Never reads at or
// past `end` (the current track's end) nor past `data`. Throws StyleScanError
// "onverwacht einde van MIDI-data" when `end` comes first and
// "ongeldige MIDI-lengte" when all four bytes have the top bit set. The
// parser reads every delta time and length through it, so it is inline.
inline VlqRead _read_vlq(std::span<const std::uint8_t> data, std::size_t position,
                         std::size_t end) {
  end = std::min(end, data.size());
  // The common one-byte quantity first.
  if (position < end && data[position] < 0x80) return {data[position], position + 1};
  std::uint32_t value = 0;
  for (int n = 0; n < 4; ++n, ++position) {
    if (position >= end) throw StyleScanError(msg::UNEXPECTED_END_OF_DATA);
    value = (value << 7) | (data[position] & 0x7Fu);
    if ((data[position] & 0x80u) == 0) return {value, position + 1};
  }
  throw StyleScanError(msg::INVALID_LENGTH);
}

// The parse result of a whole style file, keys in this order: midi_format,
// track_count, ticks_per_quarter, tempo, time_signature, bars, note_count,
// average_velocity, channels, programs, program_families, markers, structure,
// format, has_casm, quality_status, structure_score, musical_sha256,
// behavior_sha256, ai_profile. `filename` is the base name with extension,
// read only by the musical profile. Throws StyleScanError with one of the
// fixed messages of errors.h for any violation of the layout; reads nothing
// but its arguments. Memory stays bounded by the size of `data`.
Record _parse_style(std::span<const std::uint8_t> data, std::string_view filename);
// What _parse_style can give beside the parse result.
struct ParseExtras {
  // Set to have the SHA-256 of the whole of `data` computed during the walk,
  // beside the event stream's digest (cheaper than hashing the file apart).
  bool want_file_sha256 = false;
  // The SHA-256 of `data`, when wanted and the parse succeeded.
  Sha256Digest file_sha256{};
  // The length of the normalised event stream in bytes (for measurements).
  std::size_t stream_bytes = 0;
};

// The same, filling `extras`.
Record _parse_style(std::span<const std::uint8_t> data, std::string_view filename,
                    ParseExtras& extras);

// The events of one style file that the section audit reads, each with its
// tick, in file order: track after track, each track's in tick order.
struct WalkEvents {
  struct Marker {
    std::uint64_t tick;
    std::string section;  // the canonical marker text, never empty
    std::string text;     // the marker's text as decoded
  };
  struct TimeSignature {
    std::uint64_t tick;
    int numerator;
    int denominator_exponent;
  };
  std::vector<Marker> markers;
  std::vector<TimeSignature> time_signatures;
  // One per note-on of velocity above 0: its tick shifted left by 4, or'ed
  // with its channel from 0. Ticks stay below 2^49, so nothing is lost.
  std::vector<std::uint64_t> notes;
  std::uint16_t division = 0;     // ticks per quarter note
  std::uint64_t total_ticks = 0;  // the largest tick of any track
};

// The walk of _parse_style over `data`, with every one of its limits and
// rejections (the same StyleScanError messages), that gathers the events
// above instead of the parse result: no digests, CASM slice or format.
WalkEvents _walk_events(std::span<const std::uint8_t> data);

// The exact decimal text of 2 to the power `exponent` (0 to 255).
std::string _power_of_two_text(int exponent);

}  // namespace local_style_library
