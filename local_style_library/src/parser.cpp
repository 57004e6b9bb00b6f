// The style file parser: one strict forward pass over the MIDI part, the
// normalised event stream digested as it grows, then the CASM slice, the
// format test and the derived values.
#include "parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "local_style_library/numbers.h"
#include "markers.h"
#include "profile.h"
#include "sha256.h"
#include "sha256_lanes.h"

namespace local_style_library {
namespace {

constexpr std::uint32_t DEFAULT_TEMPO_US = 500000;
constexpr std::uint64_t MAX_STREAM_TICK = 4294967295u;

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

// Everything the walk gathers over all tracks.
struct WalkState {
  WalkState(const std::uint8_t* file, std::size_t file_size) : stream(file, file_size) {}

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

// The VLQ at `pos` inside a track whose events end at `end`.
// The VLQ at `at`, moving `at` past it; never reads at or past `end`.
inline std::uint32_t read_vlq(const std::uint8_t*& at, const std::uint8_t* end) {
  std::uint32_t value = 0;
  for (int n = 0; n < 4; ++n, ++at) {
    if (at >= end) fail(msg::UNEXPECTED_END_OF_DATA);
    value = (value << 7) | (*at & 0x7Fu);
    if ((*at & 0x80u) == 0) return ++at, value;
  }
  fail(msg::INVALID_LENGTH);
}

inline std::uint32_t read_vlq_at(const std::uint8_t* p, std::size_t& pos, std::size_t end) {
  if (pos < end && p[pos] < 0x80) return p[pos++];  // the common one-byte case
  std::uint32_t value = 0;
  for (int n = 0; n < 4; ++n, ++pos) {
    if (pos >= end) fail(msg::UNEXPECTED_END_OF_DATA);
    value = (value << 7) | (p[pos] & 0x7Fu);
    if ((p[pos] & 0x80u) == 0) return ++pos, value;
  }
  fail(msg::INVALID_LENGTH);
}

void meta_event(WalkState& s, std::uint8_t type, const std::uint8_t* payload, std::size_t length,
                std::uint64_t tick) {
  if (type == 0x51) {
    // Only the first set-tempo that moves the tempo away from the default counts.
    if (length == 3 && s.tempo_us == DEFAULT_TEMPO_US) {
      const std::uint32_t value = (std::uint32_t{payload[0]} << 16) |
                                  (std::uint32_t{payload[1]} << 8) | std::uint32_t{payload[2]};
      if (value != 0) s.tempo_us = value;
    }
  } else if (type == 0x58) {
    if (length >= 2) {
      s.numerator = payload[0] == 0 ? 4 : payload[0];
      s.denominator_exponent = payload[1];
    }
  } else if (type == 0x06 || type == 0x07) {
    std::string text = _canonical_marker(_decode_text(std::span(payload, length)));
    if (!text.empty()) {
      s.stream.marker_record(tick, text);
      _apply_marker(s.structure, text);
      s.markers.push_back(std::move(text));
    }
  }
}

// One channel record: the tick as a 32-bit big-endian number, then the kind,
// the channel from 0, and the two data bytes, given as `tail` with the kind
// in its lowest byte.
inline void put_channel_record(std::uint8_t* out, std::uint64_t tick, std::uint32_t tail) {
  const std::uint32_t t = static_cast<std::uint32_t>(tick);
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t t_be =
        (t >> 24) | ((t >> 8) & 0xFF00u) | ((t << 8) & 0xFF0000u) | (t << 24);
    const std::uint64_t record = std::uint64_t{t_be} | (std::uint64_t{tail} << 32);
    std::memcpy(out, &record, 8);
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

// Status bytes of channel events with two data bytes (note off, note on, key
// pressure, controller, pitch bend). Indexed by the status AND 0x1FF, so that
// "no running status" (-1) finds false too.
constexpr auto TWO_DATA_BYTES = [] {
  std::array<bool, 512> table{};
  for (int status = 0x80; status < 0xF0; ++status) {
    table[status] = status < 0xC0 || status >= 0xE0;
  }
  return table;
}();

// Walks the events of one track, [at, end). The counters that every event
// touches live in locals here, so that the record writes cannot alias them.
[[gnu::noinline]] void walk_track(WalkState& s, const std::uint8_t* at,
                                  const std::uint8_t* const end) {
  std::uint64_t tick = 0;  // never falls within a track, so its last value is its largest
  int running = -1;
  std::int64_t events = s.events;
  std::uint32_t channels = s.channels;
  // Note count in the upper 32 bits, velocity total in the lower: at most
  // 2,000,000 notes of velocity 255 fit either half.
  std::uint64_t notes = (static_cast<std::uint64_t>(s.note_count) << 32) |
                        static_cast<std::uint64_t>(s.velocity_total);
  std::size_t used = s.stream.used();
  while (at < end) {
    if (++events > MAX_MIDI_EVENTS) [[unlikely]]
      fail(msg::TOO_MANY_EVENTS);
    // The common event first: a one-byte delta time and a note, key pressure,
    // controller or pitch-bend event with its status byte, or under running
    // status. Anything else takes the general path below.
    if (end - at >= 4 && at[0] < 0x80) [[likely]] {
      const std::uint8_t b = at[1];
      const int status = b >= 0x80 ? b : running;
      if (TWO_DATA_BYTES[status & 0x1FF]) [[likely]] {
        const std::size_t skip = b >> 7;
        const std::uint8_t first = at[1 + skip];
        const std::uint8_t second = at[2 + skip];
        tick += at[0];
        at += 3 + skip;
        running = status;
        const std::uint32_t kind = static_cast<std::uint32_t>(status) & 0xF0u;
        const std::uint32_t channel = static_cast<std::uint32_t>(status) & 0x0Fu;
        channels |= 1u << channel;
        // A note-on of velocity 0 adds 0 to the velocity total and no note.
        notes += std::uint64_t{kind == 0x90} * ((std::uint64_t{second != 0} << 32) | second);
        if (kind == 0xB0 && (first & 0xDF) == 0) [[unlikely]]
          continue;  // bank select stays out of the stream
        if (tick > MAX_STREAM_TICK) [[unlikely]]
          fail(msg::TICK_TOO_LARGE);
        if (used > EventStream::BUFFER_SIZE - 8) [[unlikely]] {
          s.stream.set_used(used);
          s.stream.flush();
          used = 0;
        }
        put_channel_record(
            s.stream.buffer() + used, tick,
            kind | (channel << 8) | (std::uint32_t{first} << 16) | (std::uint32_t{second} << 24));
        used += 8;
        continue;
      }
    }
    // Delta times of one or two bytes are decoded without branches; longer
    // ones and those at the track's end take the general reader.
    if (end - at >= 3 && (at[0] & at[1] & 0x80) == 0) [[likely]] {
      const std::uint32_t b0 = at[0];
      const std::uint32_t two = b0 >> 7;
      const std::uint32_t low = at[1];
      tick += two != 0 ? ((b0 & 0x7Fu) << 7) | low : b0;
      at += 1 + two;
    } else {
      tick += read_vlq(at, end);
      if (at >= end) [[unlikely]]
        fail(msg::INCOMPLETE_EVENT);
    }
    const std::uint8_t b = *at++;
    // A data byte in status position continues the running status and is
    // itself the first data byte, read again below.
    const bool continued = b < 0x80;
    if (continued && running < 0) [[unlikely]]
      fail(msg::INVALID_RUNNING_STATUS);
    const int status = continued ? running : b;
    at -= continued ? 1 : 0;
    if (status >= 0xF0) [[unlikely]] {
      running = -1;
      if (b == 0xFF) {
        if (at >= end) fail(msg::INCOMPLETE_META_EVENT);
        const std::uint8_t type = *at++;
        const std::uint32_t length = read_vlq(at, end);
        if (length > static_cast<std::size_t>(end - at)) fail(msg::INCOMPLETE_META_DATA);
        const std::uint8_t* payload = at;
        at += length;
        s.stream.set_used(used);
        meta_event(s, type, payload, length, tick);
        used = s.stream.used();
        if (type == 0x2F) break;  // end of track: the rest up to the declared end is not read
        continue;
      }
      if (b == 0xF0 || b == 0xF7) {
        const std::uint32_t length = read_vlq(at, end);
        if (length > static_cast<std::size_t>(end - at)) fail(msg::INCOMPLETE_SYSEX_DATA);
        at += length;
        continue;
      }
      static constexpr char HEX[] = "0123456789ABCDEF";
      std::string message = msg::UNSUPPORTED_STATUS;
      message.push_back(HEX[b >> 4]);
      message.push_back(HEX[b & 0xF]);
      throw StyleScanError(message);
    }
    running = status;
    const std::uint8_t kind = static_cast<std::uint8_t>(status & 0xF0);
    const std::uint8_t channel = static_cast<std::uint8_t>(status & 0x0F);
    channels |= 1u << channel;
    // Data bytes are taken as they are, without testing their top bit.
    if (at >= end) [[unlikely]]
      fail(msg::INCOMPLETE_CHANNEL_EVENT);
    const std::uint8_t first = *at++;
    if (kind >= 0xC0 && kind < 0xE0) [[unlikely]] {
      if (kind == 0xC0) s.programs[first >> 6] |= std::uint64_t{1} << (first & 63);
      continue;  // program change and channel pressure stay out of the stream
    }
    if (at >= end) [[unlikely]]
      fail(msg::INCOMPLETE_CHANNEL_EVENT);
    const std::uint8_t second = *at++;
    const std::uint64_t note_mask = 0 - static_cast<std::uint64_t>((kind == 0x90) & (second != 0));
    notes += note_mask & ((std::uint64_t{1} << 32) | second);
    const bool bank_select = (kind == 0xB0) & ((first & 0xDF) == 0);
    if (tick > MAX_STREAM_TICK) [[unlikely]] {
      if (!bank_select) fail(msg::TICK_TOO_LARGE);
    }
    if (used > EventStream::BUFFER_SIZE - 8) [[unlikely]] {
      s.stream.set_used(used);
      s.stream.flush();
      used = 0;
    }
    // The record is always written; a bank select does not advance the fill.
    put_channel_record(s.stream.buffer() + used, tick,
                       std::uint32_t{kind} | (std::uint32_t{channel} << 8) |
                           (std::uint32_t{first} << 16) | (std::uint32_t{second} << 24));
    used += 8 - 8 * static_cast<std::size_t>(bank_select);
  }
  s.stream.set_used(used);
  s.events = events;
  if (tick > s.total_ticks) s.total_ticks = tick;
  s.channels = static_cast<std::uint16_t>(channels);
  s.note_count = static_cast<std::int64_t>(notes >> 32);
  s.velocity_total = static_cast<std::int64_t>(notes & 0xFFFFFFFFu);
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
  for (int w = 0; w < (count + 63) / 64; ++w) {
    for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
      list.emplace_back(w * 64 + std::countr_zero(bits) + offset);
    }
  }
  return Value(std::move(list));
}

}  // namespace

VlqRead _read_vlq(std::span<const std::uint8_t> data, std::size_t position, std::size_t end) {
  end = std::min(end, data.size());
  const std::uint32_t value = read_vlq_at(data.data(), position, end);
  return {value, position};
}

std::string _power_of_two_text(int exponent) { return power_of_two_digits(exponent); }

Record _parse_style(std::span<const std::uint8_t> data, std::string_view filename) {
  ParseExtras extras;
  return _parse_style(data, filename, extras);
}

Record _parse_style(std::span<const std::uint8_t> data, std::string_view filename,
                    ParseExtras& extras) {
  const std::uint8_t* p = data.data();
  const std::size_t size = data.size();
  if (size < 14 || std::memcmp(p, "MThd", 4) != 0) fail(msg::NOT_A_STYLE_FILE);
  const std::uint64_t header_length = be32(p + 4);
  if (header_length < 6 || 8 + header_length > size) fail(msg::INVALID_HEADER);
  const std::uint16_t midi_format = be16(p + 8);
  const std::uint16_t track_count = be16(p + 10);
  const std::uint16_t division = be16(p + 12);
  if (division == 0 || (division & 0x8000) != 0) fail(msg::UNSUPPORTED_DIVISION);

  WalkState s(extras.want_file_sha256 ? p : nullptr, extras.want_file_sha256 ? size : 0);
  std::size_t position = static_cast<std::size_t>(8 + header_length);
  for (std::size_t n = 1; n <= track_count; ++n) {
    if (size - position < 8 || std::memcmp(p + position, "MTrk", 4) != 0) {
      fail(msg::MISSING_TRACK, n);
    }
    const std::uint64_t length = be32(p + position + 4);
    if (length > size - position - 8) fail(msg::INCOMPLETE_TRACK, n);
    const std::size_t end = position + 8 + static_cast<std::size_t>(length);
    walk_track(s, p + position + 8, p + end);
    position = end;
  }

  // The CASM slice: from the tag to tag + 8 + length, cut at the end of the data.
  const std::uint8_t* casm_begin = nullptr;
  std::size_t casm_size = 0;
  if (const std::uint8_t* tag = find_tag(p + position, p + size, "CASM");
      tag != nullptr && static_cast<std::size_t>(p + size - tag) >= 8) {
    casm_begin = tag;
    const std::uint64_t length = be32(tag + 4);
    casm_size = static_cast<std::size_t>(
        std::min<std::uint64_t>(8 + length, static_cast<std::uint64_t>(p + size - tag)));
  }
  const bool has_casm = casm_size != 0;
  std::string_view format = "SMF";
  if (find_tag(p, p + size, "SFF2") != nullptr ||
      (has_casm && find_tag(casm_begin, casm_begin + casm_size, "SInt") != nullptr)) {
    format = "SFF2";
  } else if (has_casm) {
    format = "SFF1";
  }

  Sha256Digest file_digest{};
  Sha256Digest musical{};
  s.stream.finish(file_digest, musical);
  if (extras.want_file_sha256) extras.file_sha256 = file_digest;
  extras.stream_bytes = s.stream.bytes();
  DualSha256 behaviour(nullptr, 0);
  behaviour.update(musical.data(), musical.size());
  if (has_casm) behaviour.update(casm_begin, casm_size);
  Sha256Digest unused{};
  Sha256Digest behaviour_digest{};
  behaviour.finish(unused, behaviour_digest);

  // Derived values. Ticks per bar is exact: the denominator is a power of two.
  const double ticks_per_bar =
      std::ldexp(static_cast<double>(division) * s.numerator * 4.0, -s.denominator_exponent);
  const double bars =
      s.total_ticks == 0 ? 0.0 : round_to(static_cast<double>(s.total_ticks) / ticks_per_bar, 2);
  const double tempo = round_to(60000000.0 / s.tempo_us, 2);
  const std::string time_signature =
      std::to_string(s.numerator) + "/" + power_of_two_digits(s.denominator_exponent);
  Value average_velocity =
      s.note_count == 0 ? Value(0)
                        : Value(round_to(static_cast<double>(s.velocity_total) / s.note_count, 1));

  const std::uint64_t channel_words[1] = {s.channels};
  Value channels = int_list_from_bits(channel_words, 16, 1);
  Value programs = int_list_from_bits(s.programs.data(), 256, 0);
  std::vector<std::string_view> families;
  for (const Value& program : programs.as_list()) {
    const std::string_view family = _program_family(program.as_int());
    if (std::find(families.begin(), families.end(), family) == families.end()) {
      families.push_back(family);
    }
  }
  std::sort(families.begin(), families.end());
  List family_list(families.begin(), families.end());

  List marker_list;
  marker_list.reserve(s.markers.size());
  for (std::string& marker : s.markers) marker_list.emplace_back(marker);

  auto [quality_status, structure_score] = _quality_status(s.structure, has_casm, s.note_count);

  Value profile = _genre_profile(filename, tempo, families, s.note_count, bars);
  _append_profile_facts(profile, time_signature, _note_density(s.note_count, bars),
                        Value(family_list), quality_status, structure_score);

  Record result = Value::object();
  Object& r = result.as_object();
  r.reserve(20);
  r.append("midi_format", midi_format);
  r.append("track_count", track_count);
  r.append("ticks_per_quarter", division);
  r.append("tempo", tempo);
  r.append("time_signature", time_signature);
  r.append("bars", bars);
  r.append("note_count", s.note_count);
  r.append("average_velocity", std::move(average_velocity));
  r.append("channels", std::move(channels));
  r.append("programs", std::move(programs));
  r.append("program_families", Value(std::move(family_list)));
  r.append("markers", Value(std::move(marker_list)));
  r.append("structure", std::move(s.structure));
  r.append("format", format);
  r.append("has_casm", has_casm);
  r.append("quality_status", quality_status);
  r.append("structure_score", structure_score);
  r.append("musical_sha256", hex_text(musical));
  r.append("behavior_sha256", hex_text(behaviour_digest));
  r.append("ai_profile", std::move(profile));
  return result;
}

}  // namespace local_style_library
