// Fixture builders: style files written byte by byte, for tests, fuzz seeds,
// the demo collection and the collection generator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// The variable-length quantity of `value` (values up to 2^28 - 1 in 1 to 4 bytes).
Bytes vlq(std::uint32_t value);
Bytes be32(std::uint32_t value);
Bytes be16(std::uint16_t value);
Bytes text_bytes(std::string_view text);
void append(Bytes& to, const Bytes& more);

// The events of one track chunk. Every call appends one event with its delta time.
class TrackBuilder {
 public:
  TrackBuilder& note_on(std::uint32_t delta, int channel, int key, int velocity);
  TrackBuilder& note_off(std::uint32_t delta, int channel, int key, int velocity = 0);
  TrackBuilder& program(std::uint32_t delta, int channel, int program);
  TrackBuilder& control(std::uint32_t delta, int channel, int controller, int value);
  TrackBuilder& pressure(std::uint32_t delta, int channel, int value);
  TrackBuilder& pitch_bend(std::uint32_t delta, int channel, int low, int high);
  TrackBuilder& meta(std::uint32_t delta, int type, const Bytes& payload);
  TrackBuilder& marker(std::uint32_t delta, std::string_view text);
  TrackBuilder& cue_point(std::uint32_t delta, std::string_view text);
  TrackBuilder& track_name(std::uint32_t delta, std::string_view text);
  TrackBuilder& tempo(std::uint32_t delta, std::uint32_t microseconds_per_quarter);
  TrackBuilder& time_signature(std::uint32_t delta, int numerator, int denominator_exponent);
  TrackBuilder& sysex(std::uint32_t delta, const Bytes& payload);
  TrackBuilder& end_of_track(std::uint32_t delta = 0);
  // A delta time followed by raw bytes (a status, data bytes, running status).
  TrackBuilder& event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
  // Raw bytes with no delta time in front.
  TrackBuilder& raw(const Bytes& bytes);

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A whole file: the header chunk, track chunks and trailing data.
class StyleBuilder {
 public:
  StyleBuilder& format(std::uint16_t format);
  StyleBuilder& division(std::uint16_t division);
  // Bytes after the six standard header bytes (header length grows with them).
  StyleBuilder& header_extra(const Bytes& bytes);
  // The declared track count; by default the number of tracks added.
  StyleBuilder& declared_tracks(std::uint16_t count);
  StyleBuilder& track(const TrackBuilder& track);
  // A track chunk "MTrk" with `events` as its body, declared length as given
  // (by default the body's length).
  StyleBuilder& track_chunk(const Bytes& events);
  StyleBuilder& track_chunk_with_length(const Bytes& events, std::uint32_t declared_length);
  // Any chunk or bytes after the tracks, counted in no track.
  StyleBuilder& trailing(const Bytes& bytes);
  // A "CASM" chunk: tag, 32-bit length and body.
  StyleBuilder& casm(const Bytes& body);

  Bytes build() const;

 private:
  std::uint16_t format_ = 0;
  std::uint16_t division_ = 480;
  Bytes header_extra_;
  int declared_tracks_ = -1;
  int tracks_added_ = 0;
  Bytes body_;
};

// A CASM body of a given size that holds the "SInt" mark when `sff2` is true.
Bytes casm_body(std::size_t size, bool sff2 = false, std::uint8_t seed = 0);

// Ready-made styles. `tempo_us` and `seed` vary the music without changing its structure.
struct StyleOptions {
  std::uint32_t tempo_us = 500000;
  int intros = 3;   // Intro A.. markers
  int mains = 4;    // Main A..
  int fills = 4;    // Fill In AA..
  int endings = 3;  // Ending A..
  bool casm = true;
  bool notes = true;
  int note_seed = 0;
  int casm_seed = 0;
  std::vector<int> programs = {0, 33, 48};
  std::string track_name = "Style";
  std::size_t casm_size = 64;
  bool sff2 = false;  // the CASM chunk holds the "SInt" mark of an SFF2 style
  int bars_per_section = 1;
};
Bytes make_style(const StyleOptions& options = {});
Bytes complete_style();  // "volledig": 3 intros, 4 mains, 4 fills, 3 endings, notes, CASM
Bytes limited_style();   // "beperkt": 1 intro, 2 mains, 1 ending, notes, CASM

// Writes `bytes` to `path`, creating parent folders.
void write_file(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace fixtures
