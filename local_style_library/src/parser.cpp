// The style file parser: one strict forward pass over the MIDI part, the
// normalised event stream digested as it grows, then the CASM slice, the
// format test and the derived values.
#include "parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "local_style_library/numbers.h"
#include "local_style_library/vocabulary.h"
#include "markers.h"
#include "profile.h"
#include "sha256.h"
#include "sha256_lanes.h"
#include "shared_values.h"

namespace local_style_library {
namespace {

constexpr std::uint32_t DEFAULT_TEMPO_US = 500000;
constexpr std::uint64_t MAX_STREAM_TICK = 4294967295u;
// The running status before any channel event and after a meta or SysEx event.
constexpr std::uint32_t NO_RUNNING_STATUS = 0x100;

[[noreturn]] void fail(const char* message) { throw StyleScanError(message); }
[[noreturn]] void fail(const char* message, std::size_t number) {
  throw StyleScanError(std::string(message) + std::to_string(number));
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The first occurrence of the 4 bytes `tag` in [begin, end), or nullptr. One
// forward pass; on x86 it tests 16 positions at a time for the tag's first and
// last byte and compares the rest only where both match.
const std::uint8_t* find_tag(const std::uint8_t* begin, const std::uint8_t* end,
                             const char (&tag)[5]) {
  if (begin >= end || static_cast<std::size_t>(end - begin) < 4) return nullptr;
  const std::uint8_t* at = begin;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i first = _mm_set1_epi8(tag[0]);
  const __m128i last = _mm_set1_epi8(tag[3]);
  // Each step reads [at, at + 19).
  while (end - at >= 19) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(d, last))));
    while (mask != 0) {
      const int bit = std::countr_zero(mask);
      if (std::memcmp(at + bit + 1, tag + 1, 2) == 0) return at + bit;
      mask &= mask - 1;
    }
    at += 16;
  }
#endif
  for (; end - at >= 4; ++at) {
    if (at[0] == tag[0] && std::memcmp(at, tag, 4) == 0) return at;
  }
  return nullptr;
}

// The normalised event stream, fed through a small fixed buffer into one
// running SHA-256; it is never held whole. The file's own SHA-256, when
// wanted, runs beside it in the second lane.
class EventStream {
 public:
  static constexpr std::size_t BUFFER_SIZE = 4096;

  EventStream(const std::uint8_t* file, std::size_t file_size) : hash_(file, file_size) {}

  // The walk writes 8-byte channel records straight into buffer() from
  // used() on, calls flush() before a record would not fit, and hands back
  // the new fill with set_used().
  std::uint8_t* buffer() { return buffer_; }
  std::size_t used() const { return used_; }
  void set_used(std::size_t used) { used_ = used; }

  void flush() {
    hash_.update_blocks_or_bytes(buffer_, used_);
    total_ += used_;
    used_ = 0;
  }

  void marker_record(std::uint64_t tick, std::string_view text) {
    char head[32];
    head[0] = 'M';
    head[1] = '|';
    std::size_t n = 2;
    char digits[24];
    std::size_t d = 0;
    do {
      digits[d++] = static_cast<char>('0' + tick % 10);
      tick /= 10;
    } while (tick != 0);
    while (d != 0) head[n++] = digits[--d];
    head[n++] = '|';
    put(head, n);
    put(text.data(), text.size());
    put("\n", 1);
  }

  std::size_t bytes() const { return total_ + used_; }

  void finish(Sha256Digest& file, Sha256Digest& stream) {
    flush();
    hash_.finish(file, stream);
  }

 private:
  void put(const char* data, std::size_t size) {
    while (size != 0) {
      if (used_ == BUFFER_SIZE) flush();
      const std::size_t n = std::min(size, BUFFER_SIZE - used_);
      std::memcpy(buffer_ + used_, data, n);
      used_ += n;
      data += n;
      size -= n;
    }
  }

  DualSha256 hash_;
  std::size_t used_ = 0;
  std::size_t total_ = 0;  // bytes that have left the buffer
  std::uint8_t buffer_[BUFFER_SIZE];
};

// What the analysis's walk tells beyond what it gathers itself: nothing.
struct NoListener {
  static constexpr bool LISTENS = false;
};

// What the section audit's walk keeps: every marker, time signature and note
// with its tick, in file order. It writes no event stream, whose digests only
// the analysis needs.
struct EventListener {
  static constexpr bool LISTENS = true;
  WalkEvents events;
};

// Everything the walk gathers over all tracks, and the listener it tells of
// the events that the audit reads.
template <class Listener>
struct WalkState {
  WalkState(const std::uint8_t* file, std::size_t file_size) : stream(file, file_size) {}

  static constexpr bool LISTENS = Listener::LISTENS;
  Listener listener;

  std::uint32_t tempo_us = DEFAULT_TEMPO_US;
  int numerator = 4;
  int denominator_exponent = 2;
  std::uint64_t total_ticks = 0;
  std::int64_t note_count = 0;
  std::int64_t velocity_total = 0;
  std::int64_t events = 0;
  std::uint16_t channels = 0;               // bit c: channel c + 1 used
  std::array<std::uint64_t, 4> programs{};  // bit p: program data byte p seen
  std::vector<std::string> markers;
  Value structure = _empty_structure();
  EventStream stream;
};

// The counters that every event of a track touches. walk_track keeps them in
// a local object seen only by the inline steps below, so that the record
// writes into the stream buffer cannot alias them.
template <class S>
struct TrackCounters {
  explicit TrackCounters(S& s)
      : channels(s.channels),
        notes((static_cast<std::uint64_t>(s.note_count) << 32) |
              static_cast<std::uint64_t>(s.velocity_total)),
        out(s.stream.buffer() + s.stream.used()),
        last(s.stream.buffer() + EventStream::BUFFER_SIZE - 8) {}

  // The fill of the stream buffer, handed to the stream before it is read.
  std::size_t used(S& s) const { return static_cast<std::size_t>(out - s.stream.buffer()); }

  // Hands the counts of the track back to the walk.
  void keep(S& s) const {
    s.stream.set_used(used(s));
    if (tick > s.total_ticks) s.total_ticks = tick;
    s.channels = static_cast<std::uint16_t>(channels);
    s.note_count = static_cast<std::int64_t>(notes >> 32);
    s.velocity_total = static_cast<std::int64_t>(notes & 0xFFFFFFFFu);
  }

  std::uint64_t tick = 0;  // never falls within a track, so its last value is its largest
  std::uint32_t running = NO_RUNNING_STATUS;
  std::uint32_t channels;
  // Note count in the upper 32 bits, velocity total in the lower: at most
  // 2,000,000 notes of velocity 255 fit either half.
  std::uint64_t notes;
  std::uint8_t* out;         // where the next record goes in the stream buffer
  std::uint8_t* const last;  // the last place where a whole record fits
};

template <class S>
void meta_event(S& s, std::uint8_t type, std::span<const std::uint8_t> payload,
                std::uint64_t tick) {
  if (type == 0x51) {
    // Only the first set-tempo that moves the tempo away from the default counts.
    if (payload.size() == 3 && s.tempo_us == DEFAULT_TEMPO_US) {
      const std::uint32_t value = (std::uint32_t{payload[0]} << 16) |
                                  (std::uint32_t{payload[1]} << 8) | std::uint32_t{payload[2]};
      if (value != 0) s.tempo_us = value;
    }
  } else if (type == 0x58) {
    if (payload.size() >= 2) {
      s.numerator = payload[0] == 0 ? 4 : payload[0];
      s.denominator_exponent = payload[1];
      if constexpr (S::LISTENS) {
        s.listener.events.time_signatures.push_back({tick, s.numerator, s.denominator_exponent});
      }
    }
  } else if (type == 0x06 || type == 0x07) {
    std::string decoded = _decode_text(payload);
    std::string text = _canonical_marker(decoded);
    if (text.empty()) return;
    if constexpr (S::LISTENS) {
      s.listener.events.markers.push_back({tick, std::move(text), std::move(decoded)});
    } else {
      s.stream.marker_record(tick, text);
      _apply_marker(s.structure, text);
      s.markers.push_back(std::move(text));
    }
  }
}

struct SystemEventEnd {
  std::size_t position;  // just after the event
  bool end_of_track;
};

// A meta or SysEx event of status `status`, its bytes from `pos` on to at
// most the end of `track`; any other system status is refused.
template <class S>
SystemEventEnd system_event(S& s, std::span<const std::uint8_t> track, std::size_t pos,
                            std::uint8_t status, std::uint64_t tick) {
  if (status == 0xFF) {
    if (pos >= track.size()) fail(msg::INCOMPLETE_META_EVENT);
    const std::uint8_t type = track[pos];
    const VlqRead length = _read_vlq(track, pos + 1, track.size());
    if (length.value > track.size() - length.position) fail(msg::INCOMPLETE_META_DATA);
    meta_event(s, type, track.subspan(length.position, length.value), tick);
    return {length.position + length.value, type == 0x2F};
  }
  if (status == 0xF0 || status == 0xF7) {
    const VlqRead length = _read_vlq(track, pos, track.size());
    if (length.value > track.size() - length.position) fail(msg::INCOMPLETE_SYSEX_DATA);
    return {length.position + length.value, false};
  }
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string message = msg::UNSUPPORTED_STATUS;
  message.push_back(HEX[status >> 4]);
  message.push_back(HEX[status & 0xF]);
  throw StyleScanError(message);
}

// One channel record: the tick as a 32-bit big-endian number, then the kind,
// the channel from 0, and the two data bytes, given as `tail` with the kind
// in its lowest byte.
inline void put_channel_record(std::uint8_t* out, std::uint64_t tick, std::uint32_t tail) {
  const std::uint32_t t = static_cast<std::uint32_t>(tick);
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t t_be =
        (t >> 24) | ((t >> 8) & 0xFF00u) | ((t << 8) & 0xFF0000u) | (t << 24);
    std::memcpy(out, &t_be, 4);
    std::memcpy(out + 4, &tail, 4);
  } else {
    out[0] = static_cast<std::uint8_t>(t >> 24);
    out[1] = static_cast<std::uint8_t>(t >> 16);
    out[2] = static_cast<std::uint8_t>(t >> 8);
    out[3] = static_cast<std::uint8_t>(t);
    out[4] = static_cast<std::uint8_t>(tail);
    out[5] = static_cast<std::uint8_t>(tail >> 8);
    out[6] = static_cast<std::uint8_t>(tail >> 16);
    out[7] = static_cast<std::uint8_t>(tail >> 24);
  }
}

// What a note-on of each velocity adds to the packed note counts: one note
// and the velocity, or nothing for velocity 0.
constexpr auto NOTE_ON_COUNTS = [] {
  std::array<std::uint64_t, 256> table{};
  for (std::uint64_t velocity = 1; velocity < 256; ++velocity) {
    table[velocity] = (std::uint64_t{1} << 32) | velocity;
  }
  return table;
}();

// What each status gives the walk, looked up once per event. For a channel
// event with two data bytes (note off, note on, key pressure, controller,
// pitch bend): the bit of its channel, all ones for a note-on (which counts
// notes) or zero, and the kind and channel bytes of its record. Any other
// status, NO_RUNNING_STATUS too, finds zeros.
struct StatusFacts {
  std::uint64_t note_on_mask;
  std::uint32_t channel_bit;  // 0: no channel event with two data bytes
  std::uint32_t record_tail;  // kind | channel << 8
};
constexpr auto STATUS_FACTS = [] {
  std::array<StatusFacts, NO_RUNNING_STATUS + 1> table{};
  for (std::uint32_t status = 0x80; status < 0xF0; ++status) {
    if (status >= 0xC0 && status < 0xE0) continue;
    table[status] = {(status & 0xF0u) == 0x90 ? ~std::uint64_t{0} : 0, 1u << (status & 0x0Fu),
                     (status & 0xF0u) | ((status & 0x0Fu) << 8)};
  }
  return table;
}();

// A channel event with two data bytes: its channel, its note, and its record
// in the event stream. Every such event of the walk passes here.
template <class S>
[[gnu::always_inline]] inline void two_data_byte_event(S& s, TrackCounters<S>& c,
                                                       const StatusFacts& facts, std::uint8_t first,
                                                       std::uint8_t second) {
  c.channels |= facts.channel_bit;
  // A note-on of velocity 0 adds 0 to the velocity total and no note.
  c.notes += facts.note_on_mask & NOTE_ON_COUNTS[second];
  if constexpr (S::LISTENS) {
    if ((facts.note_on_mask & NOTE_ON_COUNTS[second]) != 0) {
      s.listener.events.notes.push_back(c.tick << 4 | ((facts.record_tail >> 8) & 0x0Fu));
    }
  }
  if ((facts.record_tail & 0xF0u) == 0xB0 && (first & 0xDF) == 0) [[unlikely]]
    return;  // bank select stays out of the stream
  if (c.tick > MAX_STREAM_TICK) [[unlikely]]
    fail(msg::TICK_TOO_LARGE);
  if constexpr (S::LISTENS) return;  // the audit writes no event stream
  if (c.out > c.last) [[unlikely]] {
    s.stream.set_used(c.used(s));
    s.stream.flush();
    c.out = s.stream.buffer();
  }
  put_channel_record(
      c.out, c.tick,
      facts.record_tail | (std::uint32_t{first} << 16) | (std::uint32_t{second} << 24));
  c.out += 8;
}

// A channel event of status `status` whose data bytes, from `pos` on, may
// reach past the end of `track`. Data bytes are taken as they are, without
// testing their top bit. Returns the position after the event.
template <class S>
[[gnu::always_inline]] inline std::size_t channel_event(S& s, TrackCounters<S>& c,
                                                        std::span<const std::uint8_t> track,
                                                        std::size_t pos, std::uint32_t status) {
  if (pos >= track.size()) [[unlikely]]
    fail(msg::INCOMPLETE_CHANNEL_EVENT);
  const std::uint8_t first = track[pos];
  const StatusFacts& facts = STATUS_FACTS[status];
  if (facts.channel_bit == 0) {
    // Program change and channel pressure stay out of the stream.
    c.channels |= 1u << (status & 0x0F);
    if ((status & 0xF0) == 0xC0) s.programs[first >> 6] |= std::uint64_t{1} << (first & 63);
    return pos + 1;
  }
  if (pos + 1 >= track.size()) [[unlikely]]
    fail(msg::INCOMPLETE_CHANNEL_EVENT);
  two_data_byte_event(s, c, facts, first, track[pos + 1]);
  return pos + 2;
}

// The event after its delta time, from `pos` on: the common event (a
// channel event with two data bytes, all of them inside the track) at once,
// else the status and the event of its kind. Returns the position after the
// event, or the end of `track` after an end of track, whose chunk's rest is
// not read.
template <class S>
[[gnu::always_inline]] inline std::size_t event(S& s, TrackCounters<S>& c,
                                                std::span<const std::uint8_t> track,
                                                std::size_t pos) {
  if (track.size() - pos >= 3) [[likely]] {
    const std::uint8_t b = track[pos];
    const std::uint32_t status = b >= 0x80 ? b : c.running;
    const StatusFacts& facts = STATUS_FACTS[status];
    if (facts.channel_bit != 0) [[likely]] {
      // Two branches, not one sum with the status bit: the processor then
      // reads the next event before it knows this one's status byte.
      if (b >= 0x80) {
        c.running = status;
        two_data_byte_event(s, c, facts, track[pos + 1], track[pos + 2]);
        return pos + 3;
      }
      two_data_byte_event(s, c, facts, track[pos], track[pos + 1]);
      return pos + 2;
    }
  }
  if (pos >= track.size()) [[unlikely]]
    fail(msg::INCOMPLETE_EVENT);
  const std::uint8_t b = track[pos];
  // A data byte in status position continues the running status and is
  // itself the first data byte.
  if (b < 0x80) {
    if (c.running == NO_RUNNING_STATUS) [[unlikely]]
      fail(msg::INVALID_RUNNING_STATUS);
    return channel_event(s, c, track, pos, c.running);
  }
  if (b >= 0xF0) [[unlikely]] {
    c.running = NO_RUNNING_STATUS;  // a meta or SysEx event clears it
    s.stream.set_used(c.used(s));
    const SystemEventEnd event = system_event(s, track, pos + 1, b, c.tick);
    c.out = s.stream.buffer() + s.stream.used();
    return event.end_of_track ? track.size() : event.position;
  }
  c.running = b;
  return channel_event(s, c, track, pos + 1, b);
}

// Walks the events of one track from `pos` to the end of `track`, which
// ends where the track's chunk ends.
template <class S>
[[gnu::noinline]] void walk_track(S& s, const std::span<const std::uint8_t> track,
                                  std::size_t pos) {
  TrackCounters<S> c(s);
  // The event limit counts down in a local of its own, which keeps the test
  // before each event cheap.
  std::int64_t events_left = MAX_MIDI_EVENTS - s.events;
  while (pos < track.size()) {
    if (--events_left < 0) [[unlikely]]
      fail(msg::TOO_MANY_EVENTS);
    const VlqRead delta = _read_vlq(track, pos, track.size());
    c.tick += delta.value;
    pos = event(s, c, track, delta.position);
  }
  s.events = MAX_MIDI_EVENTS - events_left;
  c.keep(s);
}

// Decimal digits of 2^exponent, least significant first, by repeated doubling.
std::string power_of_two_digits(int exponent) {
  std::string digits = "1";  // reversed
  for (int i = 0; i < exponent; ++i) {
    int carry = 0;
    for (char& c : digits) {
      const int d = (c - '0') * 2 + carry;
      c = static_cast<char>('0' + d % 10);
      carry = d / 10;
    }
    if (carry != 0) digits.push_back(static_cast<char>('0' + carry));
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

Value int_list_from_bits(const std::uint64_t* words, int count, int offset) {
  List list;
  std::size_t size = 0;
  for (int w = 0; w < (count + 63) / 64; ++w) size += std::popcount(words[w]);
  list.reserve(size);
  for (int w = 0; w < (count + 63) / 64; ++w) {
    for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
      list.emplace_back(w * 64 + std::countr_zero(bits) + offset);
    }
  }
  return Value(std::move(list));
}

struct MidiHeader {
  std::uint16_t midi_format;
  std::uint16_t track_count;
  std::uint16_t division;    // ticks per quarter note
  std::size_t tracks_begin;  // just after the header chunk
};

MidiHeader read_header(std::span<const std::uint8_t> data) {
  const std::uint8_t* p = data.data();
  if (data.size() < 14 || std::memcmp(p, "MThd", 4) != 0) fail(msg::NOT_A_STYLE_FILE);
  const std::uint64_t length = be32(p + 4);
  if (length < 6 || 8 + length > data.size()) fail(msg::INVALID_HEADER);
  const MidiHeader header{be16(p + 8), be16(p + 10), be16(p + 12),
                          static_cast<std::size_t>(8 + length)};
  if (header.division == 0 || (header.division & 0x8000) != 0) fail(msg::UNSUPPORTED_DIVISION);
  return header;
}

// Walks the declared tracks, each an MTrk chunk right after the one before.
// Returns the position after the last.
template <class S>
std::size_t walk_tracks(S& s, std::span<const std::uint8_t> data, const MidiHeader& header) {
  std::size_t position = header.tracks_begin;
  for (std::size_t n = 1; n <= header.track_count; ++n) {
    if (data.size() - position < 8 || std::memcmp(data.data() + position, "MTrk", 4) != 0) {
      fail(msg::MISSING_TRACK, n);
    }
    const std::uint64_t length = be32(data.data() + position + 4);
    if (length > data.size() - position - 8) fail(msg::INCOMPLETE_TRACK, n);
    const std::size_t end = position + 8 + static_cast<std::size_t>(length);
    walk_track(s, data.first(end), position + 8);
    position = end;
  }
  return position;
}

// The CASM slice: the first CASM tag from `from` on, to the tag + 8 + the
// chunk's length, cut at the end of the data. Empty when there is none.
std::span<const std::uint8_t> casm_slice(std::span<const std::uint8_t> data, std::size_t from) {
  const std::uint8_t* end = data.data() + data.size();
  const std::uint8_t* tag = find_tag(data.data() + from, end, "CASM");
  if (tag == nullptr || static_cast<std::size_t>(end - tag) < 8) return {};
  const std::uint64_t length = be32(tag + 4);
  return {tag, static_cast<std::size_t>(
                   std::min<std::uint64_t>(8 + length, static_cast<std::uint64_t>(end - tag)))};
}

std::string_view style_format(std::span<const std::uint8_t> data,
                              std::span<const std::uint8_t> casm) {
  if (find_tag(data.data(), data.data() + data.size(), "SFF2") != nullptr ||
      (!casm.empty() && find_tag(casm.data(), casm.data() + casm.size(), "SInt") != nullptr)) {
    return formats::SFF2;
  }
  return casm.empty() ? formats::SMF : formats::SFF1;
}

struct Fingerprints {
  Sha256Digest musical;    // of the normalised event stream
  Sha256Digest behaviour;  // of the musical digest followed by the CASM slice
};

// Ends the walk's digests: the fingerprints, and into `extras` the file's
// digest when wanted and the stream's length.
using AnalysisState = WalkState<NoListener>;

Fingerprints finish_digests(AnalysisState& s, std::span<const std::uint8_t> casm,
                            ParseExtras& extras) {
  Fingerprints fingerprints{};
  Sha256Digest file_digest{};
  s.stream.finish(file_digest, fingerprints.musical);
  if (extras.want_file_sha256) extras.file_sha256 = file_digest;
  extras.stream_bytes = s.stream.bytes();
  DualSha256 behaviour(nullptr, 0);
  behaviour.update(fingerprints.musical.data(), fingerprints.musical.size());
  if (!casm.empty()) behaviour.update(casm.data(), casm.size());
  Sha256Digest unused{};
  behaviour.finish(unused, fingerprints.behaviour);
  return fingerprints;
}

struct TimeFacts {
  double tempo;  // beats per minute
  std::string time_signature;
  double bars;
};

TimeFacts time_facts(const AnalysisState& s, std::uint16_t division) {
  // Ticks per bar is exact: the denominator is a power of two.
  const double ticks_per_bar =
      std::ldexp(static_cast<double>(division) * s.numerator * 4.0, -s.denominator_exponent);
  return {
      round_to(60000000.0 / s.tempo_us, 2),
      std::to_string(s.numerator) + "/" + power_of_two_digits(s.denominator_exponent),
      s.total_ticks == 0 ? 0.0 : round_to(static_cast<double>(s.total_ticks) / ticks_per_bar, 2)};
}

// The families of `programs`, each once, sorted.
std::vector<std::string_view> program_families(const Value& programs) {
  std::vector<std::string_view> families;
  for (const Value& program : programs.as_list()) {
    const std::string_view family = _program_family(program.as_int());
    if (std::find(families.begin(), families.end(), family) == families.end()) {
      families.push_back(family);
    }
  }
  std::sort(families.begin(), families.end());
  return families;
}

// The programs seen, bit p for program data byte p.
using ProgramSet = std::array<std::uint64_t, 4>;

// The families of a program set as a key: bit f for family f (program / 8,
// programs above 127 counting as 127), which decides program_families.
std::uint64_t family_bits(const ProgramSet& programs) {
  std::uint64_t bits = 0;
  for (int p = 0; p < 256; ++p) {
    if ((programs[p / 64] >> (p % 64)) & 1u) bits |= std::uint64_t{1} << (std::min(p, 127) / 8);
  }
  return bits;
}

// The markers as a key: each text with its length before it.
std::string marker_key(const std::vector<std::string>& markers) {
  std::string key;
  for (const std::string& marker : markers) {
    key += std::to_string(marker.size());
    key += ':';
    key += marker;
  }
  return key;
}

// The flags of a structure as the walk leaves it, one bit each (intro, main,
// fill and ending in order, then break), or nothing for a structure of any
// other form, which is then not shared.
std::optional<std::uint64_t> structure_flags(const Value& structure) {
  static constexpr std::pair<std::string_view, std::size_t> LISTS[] = {
      {key::INTRO, 3}, {key::MAIN, 4}, {key::FILL, 4}, {key::ENDING, 3}};
  const Object& members = structure.as_object();
  if (members.size() != 5) return std::nullopt;
  std::uint64_t flags = 0;
  int bit = 0;
  auto flag = [&](const Value& value) {
    if (!value.is_int() || (value.as_int() != 0 && value.as_int() != 1)) return false;
    flags |= static_cast<std::uint64_t>(value.as_int()) << bit++;
    return true;
  };
  for (const auto& [name, size] : LISTS) {
    const Value* list = structure.find(name);
    if (list == nullptr || !list->is_list() || list->as_list().size() != size) return std::nullopt;
    for (const Value& item : list->as_list()) {
      if (!flag(item)) return std::nullopt;
    }
  }
  const Value* pause = structure.find(key::BREAK);
  if (pause == nullptr || !flag(*pause)) return std::nullopt;
  return flags;
}

// The lists of a parse result, and the program families that the profile reads.
struct ResultLists {
  Value channels;
  Value programs;
  std::vector<std::string_view> families;
  Value family_list;
  Value marker_list;
};

// The lists of the walk's facts. Those that many styles have alike (channels,
// families, markers) are shared with the records made before, on any thread,
// and so is the walk's structure, which takes the shared one's place.
ResultLists result_lists(AnalysisState& s) {
  static SharedValueCache<std::uint64_t> channel_lists;
  static SharedValueCache<std::uint64_t> family_lists;
  static SharedValueCache<std::string> marker_lists;
  static SharedValueCache<std::uint64_t> structures;
  ResultLists lists;
  lists.channels = channel_lists.get(s.channels, [&] {
    const std::uint64_t channel_words[1] = {s.channels};
    return int_list_from_bits(channel_words, 16, 1);
  });
  // Program sets differ from style to style: each record has its own list.
  lists.programs = int_list_from_bits(s.programs.data(), 256, 0);
  lists.families = program_families(lists.programs);
  lists.family_list = family_lists.get(family_bits(s.programs), [&] {
    return Value(List(lists.families.begin(), lists.families.end()));
  });
  lists.marker_list = marker_lists.get(marker_key(s.markers), [&] {
    List list;
    list.reserve(s.markers.size());
    for (const std::string& marker : s.markers) list.emplace_back(marker);
    return Value(std::move(list));
  });
  if (const std::optional<std::uint64_t> flags = structure_flags(s.structure)) {
    s.structure = structures.get(*flags, [&] { return std::move(s.structure); });
  }
  return lists;
}

// The parse result from what the walk gathered (its markers and structure
// are moved out).
Record parse_result(const MidiHeader& header, AnalysisState& s, std::string_view format,
                    bool has_casm, const Fingerprints& fingerprints, std::string_view filename) {
  const TimeFacts time = time_facts(s, header.division);
  Value average_velocity =
      s.note_count == 0 ? Value(0)
                        : Value(round_to(static_cast<double>(s.velocity_total) / s.note_count, 1));
  ResultLists lists = result_lists(s);

  auto [quality_status, structure_score] = _quality_status(s.structure, has_casm, s.note_count);
  Value profile = _genre_profile(filename, time.tempo, lists.families, s.note_count, time.bars);
  _append_profile_facts(profile, time.time_signature, _note_density(s.note_count, time.bars),
                        lists.family_list, quality_status, structure_score);

  Record result = Value::object();
  Object& r = result.as_object();
  r.reserve(std::size(PARSE_RESULT_KEYS));
  r.append(key::MIDI_FORMAT, header.midi_format);
  r.append(key::TRACK_COUNT, header.track_count);
  r.append(key::TICKS_PER_QUARTER, header.division);
  r.append(key::TEMPO, time.tempo);
  r.append(key::TIME_SIGNATURE, time.time_signature);
  r.append(key::BARS, time.bars);
  r.append(key::NOTE_COUNT, s.note_count);
  r.append(key::AVERAGE_VELOCITY, std::move(average_velocity));
  r.append(key::CHANNELS, std::move(lists.channels));
  r.append(key::PROGRAMS, std::move(lists.programs));
  r.append(key::PROGRAM_FAMILIES, std::move(lists.family_list));
  r.append(key::MARKERS, std::move(lists.marker_list));
  r.append(key::STRUCTURE, std::move(s.structure));
  r.append(key::FORMAT, format);
  r.append(key::HAS_CASM, has_casm);
  r.append(key::QUALITY_STATUS, shared_text(quality_status));
  r.append(key::STRUCTURE_SCORE, structure_score);
  r.append(key::MUSICAL_SHA256, hex_text(fingerprints.musical));
  r.append(key::BEHAVIOR_SHA256, hex_text(fingerprints.behaviour));
  profile.as_object().share_keys();
  r.append(key::AI_PROFILE, std::move(profile));
  return result;
}

}  // namespace

std::string _power_of_two_text(int exponent) { return power_of_two_digits(exponent); }

Record _parse_style(std::span<const std::uint8_t> data, std::string_view filename) {
  ParseExtras extras;
  return _parse_style(data, filename, extras);
}

Record _parse_style(std::span<const std::uint8_t> data, std::string_view filename,
                    ParseExtras& extras) {
  const MidiHeader header = read_header(data);
  AnalysisState s(extras.want_file_sha256 ? data.data() : nullptr,
                  extras.want_file_sha256 ? data.size() : 0);
  const std::size_t tracks_end = walk_tracks(s, data, header);
  const std::span<const std::uint8_t> casm = casm_slice(data, tracks_end);
  const std::string_view format = style_format(data, casm);
  const Fingerprints fingerprints = finish_digests(s, casm, extras);
  return parse_result(header, s, format, !casm.empty(), fingerprints, filename);
}

WalkEvents _walk_events(std::span<const std::uint8_t> data) {
  const MidiHeader header = read_header(data);
  WalkState<EventListener> s(nullptr, 0);
  walk_tracks(s, data, header);
  WalkEvents events = std::move(s.listener.events);
  events.division = header.division;
  events.total_ticks = s.total_ticks;
  return events;
}

}  // namespace local_style_library
