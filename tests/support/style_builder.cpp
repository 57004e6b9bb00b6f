// Fixture builders: byte-level writers of style files.
#include "support/style_builder.h"

#include <fstream>
#include <stdexcept>

namespace fixtures {

// Encodes style files in memory as MIDI chunks: events go into tracks, tracks into length-prefixed
// chunks, and the chunks behind a header. A TrackBuilder appends to one byte vector, so call order
// is file order, and each event's delta counts from the event before it. StyleBuilder collects
// finished chunks in its body and writes the header only in build(), when the number of tracks is
// known. make_style drives both builders from a set of options, and write_file puts the result on
// disk. Numbers are cut to their field's width without a check, so callers keep them in range.
Bytes vlq(std::uint32_t value) {
  Bytes groups;
  // The lowest seven bits form the last byte, whose clear top bit ends the quantity. Written
  // before the loop, they give zero its single byte 00.
  groups.push_back(static_cast<std::uint8_t>(value & 0x7F));
  value >>= 7;
  while (value != 0) {
    // Higher groups go in front, with the top bit set to say that another byte follows. 480 leaves
    // 0x60 as the last byte and 3 for this one, so the result is 83 60.
    groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    value >>= 7;
  }
  return groups;
}

Bytes be32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

Bytes be16(std::uint16_t value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

namespace {
// Keeps the low eight bits. Channels are OR-ed into the status byte before this and must be 0 to
// 15: 0x80 | 16 would give 0x90, turning a note-off into a note-on.
std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value); }
}  // namespace

TrackBuilder& TrackBuilder::event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
  append(bytes_, vlq(delta));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TrackBuilder& TrackBuilder::raw(const Bytes& bytes) {
  append(bytes_, bytes);
  return *this;
}

TrackBuilder& TrackBuilder::note_on(std::uint32_t delta, int channel, int key, int velocity) {
  return event(delta, {byte(0x90 | channel), byte(key), byte(velocity)});
}

TrackBuilder& TrackBuilder::note_off(std::uint32_t delta, int channel, int key, int velocity) {
  return event(delta, {byte(0x80 | channel), byte(key), byte(velocity)});
}

// A program change, like channel pressure, has one data byte where the other channel messages here
// have two. A reader finds the next delta time by that count.
TrackBuilder& TrackBuilder::program(std::uint32_t delta, int channel, int program) {
  return event(delta, {byte(0xC0 | channel), byte(program)});
}

TrackBuilder& TrackBuilder::control(std::uint32_t delta, int channel, int controller, int value) {
  return event(delta, {byte(0xB0 | channel), byte(controller), byte(value)});
}

TrackBuilder& TrackBuilder::pressure(std::uint32_t delta, int channel, int value) {
  return event(delta, {byte(0xD0 | channel), byte(value)});
}

// The bend is a 14-bit value in two 7-bit halves, low half first; the centre, 0x2000, is low 0 and
// high 64.
TrackBuilder& TrackBuilder::pitch_bend(std::uint32_t delta, int channel, int low, int high) {
  return event(delta, {byte(0xE0 | channel), byte(low), byte(high)});
}

// The payload length is itself a variable-length quantity, so 200 bytes are announced as 81 48.
// event() must run first, because it writes the delta time and type that precede the length.
TrackBuilder& TrackBuilder::meta(std::uint32_t delta, int type, const Bytes& payload) {
  event(delta, {0xFF, byte(type)});
  append(bytes_, vlq(static_cast<std::uint32_t>(payload.size())));
  append(bytes_, payload);
  return *this;
}

TrackBuilder& TrackBuilder::marker(std::uint32_t delta, std::string_view text) {
  return meta(delta, 0x06, text_bytes(text));
}

TrackBuilder& TrackBuilder::cue_point(std::uint32_t delta, std::string_view text) {
  return meta(delta, 0x07, text_bytes(text));
}

TrackBuilder& TrackBuilder::track_name(std::uint32_t delta, std::string_view text) {
  return meta(delta, 0x03, text_bytes(text));
}

// The tempo takes three bytes, high byte first, and bits above the 24th are dropped: 500000 is
// written as 07 A1 20.
TrackBuilder& TrackBuilder::tempo(std::uint32_t delta, std::uint32_t microseconds_per_quarter) {
  return meta(delta, 0x51,
              {byte(microseconds_per_quarter >> 16), byte(microseconds_per_quarter >> 8),
               byte(microseconds_per_quarter)});
}

// The denominator is given as a power of two, so 4/4 is passed as 4 and 2.
TrackBuilder& TrackBuilder::time_signature(std::uint32_t delta, int numerator,
                                           int denominator_exponent) {
  return meta(delta, 0x58, {byte(numerator), byte(denominator_exponent), 24, 8});
}

// The length counts the bytes after F0. Nothing adds the closing F7, so the payload must bring it.
TrackBuilder& TrackBuilder::sysex(std::uint32_t delta, const Bytes& payload) {
  event(delta, {0xF0});
  append(bytes_, vlq(static_cast<std::uint32_t>(payload.size())));
  append(bytes_, payload);
  return *this;
}

TrackBuilder& TrackBuilder::end_of_track(std::uint32_t delta) { return meta(delta, 0x2F, {}); }

StyleBuilder& StyleBuilder::format(std::uint16_t format) {
  format_ = format;
  return *this;
}

StyleBuilder& StyleBuilder::division(std::uint16_t division) {
  division_ = division;
  return *this;
}

StyleBuilder& StyleBuilder::header_extra(const Bytes& bytes) {
  header_extra_ = bytes;
  return *this;
}

// Kept in an int whose -1 means "not set", so a declared count of 0 is still written as 0.
StyleBuilder& StyleBuilder::declared_tracks(std::uint16_t count) {
  declared_tracks_ = count;
  return *this;
}

StyleBuilder& StyleBuilder::track(const TrackBuilder& track) { return track_chunk(track.bytes()); }

StyleBuilder& StyleBuilder::track_chunk(const Bytes& events) {
  return track_chunk_with_length(events, static_cast<std::uint32_t>(events.size()));
}

// The declared length is written as given, even when it differs from the size of `events`. The
// chunk counts as one track either way.
StyleBuilder& StyleBuilder::track_chunk_with_length(const Bytes& events,
                                                    std::uint32_t declared_length) {
  append(body_, text_bytes("MTrk"));
  append(body_, be32(declared_length));
  append(body_, events);
  ++tracks_added_;
  return *this;
}

// The bytes land where the body ends at this moment, so a track added later follows them in the
// file.
StyleBuilder& StyleBuilder::trailing(const Bytes& bytes) {
  append(body_, bytes);
  return *this;
}

StyleBuilder& StyleBuilder::casm(const Bytes& body) {
  append(body_, text_bytes("CASM"));
  append(body_, be32(static_cast<std::uint32_t>(body.size())));
  append(body_, body);
  return *this;
}

Bytes StyleBuilder::build() const {
  Bytes out = text_bytes("MThd");
  // Format, track count and division make up the 6 bytes; any extra header bytes are added to the
  // length.
  append(out, be32(static_cast<std::uint32_t>(6 + header_extra_.size())));
  append(out, be16(format_));
  append(out, be16(static_cast<std::uint16_t>(declared_tracks_ >= 0 ? declared_tracks_
                                                                    : tracks_added_)));
  append(out, be16(division_));
  append(out, header_extra_);
  append(out, body_);
  return out;
}

// The first 12 bytes are fixed: a tag, a zero length and the mark. Filler after them depends on
// position and seed and stays below 0x80; with seed 0 the first filler byte is 12 * 7 = 84.
Bytes casm_body(std::size_t size, bool sff2, std::uint8_t seed) {
  Bytes body = text_bytes("CSEG");
  append(body, be32(0));
  append(body, text_bytes(sff2 ? "SInt" : "Sdec"));
  while (body.size() < size) body.push_back(static_cast<std::uint8_t>((body.size() * 7 + seed) & 0x7F));
  // Only a size below 12 reaches this with a different length, and it still yields the whole
  // 12-byte start.
  body.resize(size < 12 ? 12 : size);
  return body;
}

Bytes make_style(const StyleOptions& options) {
  // Ticks in a 4/4 bar; the 480 must match the division set on the StyleBuilder below.
  const std::uint32_t bar = 480 * 4;
  TrackBuilder setup;
  setup.track_name(0, options.track_name)
      .time_signature(0, 4, 2)
      .tempo(0, options.tempo_us)
      .sysex(0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
  for (std::size_t i = 0; i < options.programs.size(); ++i) {
    // Programs go to channels 8 to 15 and wrap, so a ninth one lands on channel 8 again.
    const int channel = 8 + static_cast<int>(i) % 8;
    // The two bank-select controllers come first because a program change picks from the bank
    // selected at that time.
    setup.control(0, channel, 0, 0).control(0, channel, 32, 0).program(0, channel, options.programs[i]);
  }
  setup.marker(0, "SFF1");

  std::vector<std::string> sections;
  const char* intro_names[] = {"Intro A", "Intro B", "Intro C"};
  const char* main_names[] = {"Main A", "Main B", "Main C", "Main D"};
  const char* fill_names[] = {"Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD"};
  const char* ending_names[] = {"Ending A", "Ending B", "Ending C"};
  for (int i = 0; i < options.intros && i < 3; ++i) sections.emplace_back(intro_names[i]);
  for (int i = 0; i < options.mains && i < 4; ++i) {
    sections.emplace_back(main_names[i]);
    if (i < options.fills) sections.emplace_back(fill_names[i]);
  }
  // Adds the fills that have no main to follow: with 2 mains and 4 fills, AA and BB are already
  // placed and CC and DD come here.
  for (int i = options.mains; i < options.fills && i < 4; ++i) sections.emplace_back(fill_names[i]);
  for (int i = 0; i < options.endings && i < 3; ++i) sections.emplace_back(ending_names[i]);

  TrackBuilder music;
  // Ticks owed to the next event. A section without notes has nothing to carry its length, so the
  // next marker or the end of the track takes it as its delta.
  std::uint32_t pending = 0;
  for (const std::string& section : sections) {
    music.marker(pending, section);
    pending = 0;
    const std::uint32_t length = bar * static_cast<std::uint32_t>(options.bars_per_section);
    if (options.notes) {
      for (int beat = 0; beat < 4 * options.bars_per_section; ++beat) {
        // With a seed of zero or more, keys stay within 36 to 75 and velocities within 80 to 119,
        // so no note-on has velocity 0, which would mean note-off.
        const int key = 36 + (beat * 5 + options.note_seed) % 40;
        const int channel = 8 + beat % 3;
        // The first note starts on the marker; later ones wait 240 ticks after the previous
        // note-off, which puts note starts 480 ticks apart.
        music.note_on(beat == 0 ? 0 : 240, channel, key, 80 + (beat * 3 + options.note_seed) % 40);
        music.note_off(240, channel, key);
      }
    } else {
      pending = length;
    }
  }
  music.end_of_track(pending);
  setup.end_of_track();

  StyleBuilder style;
  style.division(480).track(setup).track(music);
  if (options.casm) {
    style.casm(
        casm_body(options.casm_size, options.sff2, static_cast<std::uint8_t>(options.casm_seed)));
  }
  return style.build();
}

Bytes complete_style() { return make_style(); }

Bytes limited_style() {
  StyleOptions options;
  options.intros = 1;
  options.mains = 2;
  options.fills = 2;
  options.endings = 1;
  return make_style(options);
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  // A bare file name has an empty parent path, which names no folder to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path.string());
}

}  // namespace fixtures
