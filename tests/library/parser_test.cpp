// The style file parser on fixtures written byte by byte: the rejection
// messages, the header and track walk, the event rules, the derived values,
// the CASM slice, the format test and both fingerprints.
#include "parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/broken_styles.h"
#include "fixtures/style_builder.h"
#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/vocabulary.h"
#include "sha256.h"

namespace local_style_library {
namespace {

using fixtures::append;
using fixtures::be32;
using fixtures::Bytes;
using fixtures::cut_to;
using fixtures::followed_by;
using fixtures::foreign_chunk_between_tracks;
using fixtures::one_track_events;
using fixtures::running_status_notes;
using fixtures::StyleBuilder;
using fixtures::text_bytes;
using fixtures::tick_past_32_bits;
using fixtures::TrackBuilder;
using fixtures::with_byte;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

// The default name suits tests that check nothing derived from the file name.
// CompleteAndLimitedFixtures passes its own name because it also checks the subgenre.
Record parse(const Bytes& bytes, std::string_view filename = "Test.sty") {
  return _parse_style(bytes, filename);
}

// The rejection message, or "<parsed>" when the bytes parse.
std::string failure_of(const Bytes& bytes) {
  // Only StyleScanError is turned into text. Another exception type leaves this helper and fails
  // the calling test, so a wrong error class cannot pass for a rejection.
  try {
    parse(bytes);
  } catch (const StyleScanError& e) {
    return e.what();
  }
  // This text equals none of the expected messages, so input that is wrongly accepted shows up as
  // an ordinary mismatch in the comparison.
  return "<parsed>";
}

Bytes one_track(const TrackBuilder& track) { return StyleBuilder().track(track).build(); }

// Hashes the whole buffer. The CASM test uses it on a digest followed by a slice.
std::string hex_sha256(const Bytes& bytes) {
  return hex_text(sha256_of(bytes.data(), bytes.size()));
}

std::vector<std::int64_t> ints(const Value& list) {
  std::vector<std::int64_t> out;
  for (const Value& v : list.as_list()) out.push_back(v.as_int());
  return out;
}

// emplace_back builds an owned string from each item, so the result stays valid after the record
// it came from is gone.
std::vector<std::string> texts(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.as_list()) out.emplace_back(v.as_string());
  return out;
}

std::string missing_track(int track) {
  return std::string(msg::MISSING_TRACK) + std::to_string(track);
}
std::string incomplete_track(int track) {
  return std::string(msg::INCOMPLETE_TRACK) + std::to_string(track);
}
std::string unsupported_status(const char* hex) {
  return std::string(msg::UNSUPPORTED_STATUS) + hex;
}

TEST(ParseStyle, RejectsEachLayoutViolationWithItsMessage) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string message;
  };
  const Bytes valid = one_track(TrackBuilder().note_on(0, 0, 60, 100).end_of_track());
  const Bytes at_the_limit = running_status_notes(MAX_MIDI_EVENTS);
  const Bytes short_track_start = text_bytes("MTrk\0\0");
  const Case cases[] = {
      {"13 bytes", cut_to(valid, 13), msg::NOT_A_STYLE_FILE},
      {"wrong tag", with_byte(valid, 3, 'x'), msg::NOT_A_STYLE_FILE},
      {"header length 5", with_byte(valid, 7, 5), msg::INVALID_HEADER},
      {"header runs past the data", with_byte(valid, 6, 0x01), msg::INVALID_HEADER},
      {"division 0", StyleBuilder().division(0).build(), msg::UNSUPPORTED_DIVISION},
      {"SMPTE division", StyleBuilder().division(0xE728).build(), msg::UNSUPPORTED_DIVISION},
      {"declared track missing", StyleBuilder().declared_tracks(1).build(), missing_track(1)},
      {"foreign chunk before the second track", foreign_chunk_between_tracks(), missing_track(2)},
      {"fewer than 8 bytes where a track starts",
       StyleBuilder().declared_tracks(1).trailing(short_track_start).build(), missing_track(1)},
      {"track length past the data",
       StyleBuilder().track_chunk_with_length({0x00, 0xFF, 0x2F, 0x00}, 5).build(),
       incomplete_track(1)},
      {"one event more than the limit", one_track_events(running_status_notes(MAX_MIDI_EVENTS + 1)),
       msg::TOO_MANY_EVENTS},
      {"the event past the limit counts before its cut delta time",
       one_track_events(followed_by(at_the_limit, {0x81})), msg::TOO_MANY_EVENTS},
      {"delta time cut by the track end", one_track_events({0x00, 0xC0, 0x01, 0x81}),
       msg::UNEXPECTED_END_OF_DATA},
      {"five-byte delta time", one_track_events({0x81, 0x81, 0x81, 0x81, 0x00, 0xF8}),
       msg::INVALID_LENGTH},
      {"track ends after a delta time", one_track_events({0x00}), msg::INCOMPLETE_EVENT},
      {"data byte at the track start", one_track_events({0x00, 0x3C, 0x40}),
       msg::INVALID_RUNNING_STATUS},
      {"data byte after a meta event",
       one_track_events({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00}),
       msg::INVALID_RUNNING_STATUS},
      {"data byte after a SysEx event",
       one_track_events({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00}),
       msg::INVALID_RUNNING_STATUS},
      {"track ends after 0xFF", one_track_events({0x00, 0xFF}), msg::INCOMPLETE_META_EVENT},
      {"meta length cut", one_track_events({0x00, 0xFF, 0x06}), msg::UNEXPECTED_END_OF_DATA},
      {"meta payload past the track end", one_track_events({0x00, 0xFF, 0x06, 0x05, 'a', 'b'}),
       msg::INCOMPLETE_META_DATA},
      {"SysEx payload past the track end", one_track_events({0x00, 0xF0, 0x05, 0x01}),
       msg::INCOMPLETE_SYSEX_DATA},
      {"SysEx length cut", one_track_events({0x00, 0xF7, 0x80}), msg::UNEXPECTED_END_OF_DATA},
      {"status 0xF2", one_track_events({0x00, 0xF2, 0x00, 0x00}), unsupported_status("F2")},
      {"status 0xFE", one_track_events({0x00, 0xFE}), unsupported_status("FE")},
      {"program change without its data byte", one_track_events({0x00, 0xC0}),
       msg::INCOMPLETE_CHANNEL_EVENT},
      {"note-on without its velocity", one_track_events({0x00, 0x90, 0x3C}),
       msg::INCOMPLETE_CHANNEL_EVENT},
      {"running-status note-on without its velocity",
       one_track_events({0x00, 0x90, 0x3C, 0x40, 0x00, 0x3C}), msg::INCOMPLETE_CHANNEL_EVENT},
      {"channel record tick above 32 bits", tick_past_32_bits(), msg::TICK_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.bytes), c.message);
  }
}

TEST(ParseStyle, FourteenByteFileIsAnEmptyStyle) {
  const Bytes bytes = StyleBuilder().division(96).build();
  ASSERT_EQ(bytes.size(), 14u);
  Record r = parse(bytes);
  EXPECT_THAT(r.as_object().keys(), ElementsAreArray(PARSE_RESULT_KEYS));
  EXPECT_EQ(r["midi_format"], Value(0));
  EXPECT_EQ(r["track_count"], Value(0));
  EXPECT_EQ(r["ticks_per_quarter"], Value(96));
  EXPECT_EQ(r["tempo"], Value(120.0));
  EXPECT_EQ(r["time_signature"], Value("4/4"));
  EXPECT_EQ(r["bars"], Value(0.0));
  EXPECT_EQ(r["note_count"], Value(0));
  EXPECT_EQ(r["average_velocity"], Value(0));
  EXPECT_TRUE(r["channels"].as_list().empty());
  EXPECT_TRUE(r["programs"].as_list().empty());
  EXPECT_TRUE(r["program_families"].as_list().empty());
  EXPECT_TRUE(r["markers"].as_list().empty());
  EXPECT_EQ(to_json_text(r["structure"], {}),
            to_json_text(parse_json(R"({"intro":[0,0,0],"main":[0,0,0,0],"fill":[0,0,0,0],)"
                                    R"("ending":[0,0,0],"break":0})"),
                         {}));
  EXPECT_EQ(r["format"], Value("SMF"));
  EXPECT_EQ(r["has_casm"], Value(false));
  EXPECT_EQ(r["quality_status"], Value("beschadigd/onbruikbaar"));
  EXPECT_EQ(r["structure_score"], Value(0));
  EXPECT_EQ(r["musical_sha256"],
            Value("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  const Sha256Digest empty = sha256_of("", 0);
  EXPECT_EQ(r["behavior_sha256"], Value(hex_text(sha256_of(empty.data(), empty.size()))));
  EXPECT_EQ(r["ai_profile"].as_object().keys().size(), 20u);
}

// The normalised event stream written out by hand, for the expected digests.
class ExpectedStream {
 public:
  // A channel record is always 8 bytes: the tick in 4 bytes, then one byte each for the kind, the
  // channel and both data values. The kind leaves the channel out, so status 0x91 is passed as
  // 0x90 and 1. For example channel(327, 0x90, 1, 61, 90) adds 00 00 01 47 90 01 3D 5A.
  ExpectedStream& channel(std::uint32_t tick, int kind, int channel, int first, int second) {
    // Shifts of 24, 16, 8 and 0 put the high byte first, whatever the byte order of the machine.
    // The cast keeps the low 8 bits of each shifted value.
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<char>(tick >> shift));
    for (int b : {kind, channel, first, second}) bytes_.push_back(static_cast<char>(b));
    return *this;
  }
  // Markers are text lines of varying length with the tick in decimal, so their tick is not tied
  // to 32 bits as in channel(). For example marker(4, "main b") adds "M|4|main b" and a newline.
  // The text is added unchanged, so callers pass the normalised name.
  ExpectedStream& marker(std::uint64_t tick, std::string_view text) {
    bytes_ += "M|" + std::to_string(tick) + "|" + std::string(text) + "\n";
    return *this;
  }
  std::string hex() const { return hex_text(sha256_of(bytes_.data(), bytes_.size())); }
  // The raw bytes are needed where the musical digest is itself hashed to get the behaviour
  // digest.
  Sha256Digest digest() const { return sha256_of(bytes_.data(), bytes_.size()); }

 private:
  std::string bytes_;
};

// Each byte carries 7 bits, the high group first, and a set top bit means that another byte
// follows. So 0x83 0x60 is 3 * 128 + 96 = 480.
TEST(ReadVlq, ValuesAndPositions) {
  struct Case {
    const char* name;
    Bytes data;
    // Reading starts at `position`, and `end` is the first index that may not be read.
    std::size_t position, end;
    std::uint32_t value;
    // The expected index of the next unread byte. The walk goes on from there, so an error of one
    // would shift all that follows in the track.
    std::size_t after;
  };
  const Case cases[] = {
      {"zero", {0x00}, 0, 1, 0, 1},
      {"largest of one byte", {0x7F}, 0, 1, 127, 1},
      {"smallest of two bytes", {0x81, 0x00}, 0, 2, 128, 2},
      {"two bytes ending at the track end", {0x81, 0x7F, 0x00}, 0, 2, 255, 2},
      {"three bytes", {0x81, 0x80, 0x00}, 0, 3, 16384, 3},
      {"largest of four bytes", {0xFF, 0xFF, 0xFF, 0x7F}, 0, 4, 268435455, 4},
      {"from inside the data", {0x90, 0x3C, 0x83, 0x60, 0x40}, 2, 5, 480, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VlqRead read = _read_vlq(c.data, c.position, c.end);
    EXPECT_EQ(read.value, c.value);
    EXPECT_EQ(read.position, c.after);
  }
}

// Two limits apply, the end of the track and the end of the data, and whichever comes first stops
// the read. The first case has a byte in the data but none inside the track; the fourth has room
// in the track but no data.
TEST(ReadVlq, RejectsBrokenQuantities) {
  struct Case {
    const char* name;
    Bytes data;
    std::size_t position, end;
    // The texts are written out instead of taken from the msg constants, so this test pins the
    // wording itself.
    const char* error;
  };
  const Case cases[] = {
      {"nothing left in the track", {0x00}, 1, 1, "onverwacht einde van MIDI-data"},
      {"cut off by the track end", {0x81}, 0, 1, "onverwacht einde van MIDI-data"},
      {"cut by the track end while the data goes on",
       {0xFF, 0xFF, 0xFF, 0x7F},
       0,
       2,
       "onverwacht einde van MIDI-data"},
      {"an end past the data reads no further", {0x81}, 0, 5, "onverwacht einde van MIDI-data"},
      {"fifth byte needed", {0x80, 0x80, 0x80, 0x80, 0x00}, 0, 5, "ongeldige MIDI-lengte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ThrowsMessage checks the exception type as well, and StrEq wants the whole text rather than
    // a part of it.
    EXPECT_THAT([&] { _read_vlq(c.data, c.position, c.end); },
                ThrowsMessage<StyleScanError>(StrEq(c.error)));
  }
}

// Delta times of every length, and a last event flush against the track's
// end (no end of track), with its status or under running status: the
// stream holds the same records whichever way the walk reads an event.
TEST(ParseStyle, DeltaTimesOfEveryLengthAndEventsAtTheTrackEnd) {
  struct Case {
    const char* name;
    // Both forms stand for controller 7 with value 16 on channel 1 at delta 0. The short form
    // relies on the controller event before it having left 0xB1 as running status, so that event
    // must stay directly in front.
    Bytes last;  // the track's last event
  };
  const Case cases[] = {
      {"with its status", {0x00, 0xB1, 0x07, 0x10}},
      {"under running status", {0x00, 0x07, 0x10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackBuilder track;
    // The deltas add up to ticks 127, 327, 20327 and 2020327. In the raw bytes 0x81 0x48 is 128 +
    // 72 = 200, and the note and velocity behind it reuse the status of the note-on before.
    track.note_on(127, 1, 60, 100)
        .raw({0x81, 0x48, 61, 90})  // 200 ticks, running status
        .pitch_bend(20000, 1, 0, 0x40)
        .control(2000000, 1, 0x0A, 64)
        .raw(c.last);
    Record r = parse(one_track(track));
    EXPECT_EQ(r["note_count"], Value(2));
    // One expected digest serves both cases, which is what proves that the two ways of writing the
    // last event are equivalent.
    EXPECT_EQ(r["musical_sha256"], Value(ExpectedStream()
                                             .channel(127, 0x90, 1, 60, 100)
                                             .channel(327, 0x90, 1, 61, 90)
                                             .channel(20327, 0xE0, 1, 0, 0x40)
                                             .channel(2020327, 0xB0, 1, 0x0A, 64)
                                             .channel(2020327, 0xB0, 1, 0x07, 0x10)
                                             .hex()));
  }
}

TEST(ParseStyle, HeaderLengthEightSkipsTwoBytes) {
  // With two extra bytes the header length is 8, so the first track starts at 8 + 8 = 16. A parser
  // that assumed offset 14 would find no track tag there.
  const Bytes bytes = StyleBuilder()
                          .header_extra({0xAA, 0xBB})
                          .track(TrackBuilder().note_on(0, 2, 60, 90).end_of_track())
                          .build();
  ASSERT_EQ(bytes[7], 8);
  ASSERT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "MTrk");
  Record r = parse(bytes);
  EXPECT_EQ(r["note_count"], Value(1));
  // Channels are stored from 0 and reported from 1, so channel 2 appears as 3.
  EXPECT_THAT(ints(r["channels"]), ElementsAre(3));
}

TEST(ParseStyle, EventLimitCountsOverAllTracks) {
  const std::size_t a = 700000, b = 700000;
  const std::size_t c = MAX_MIDI_EVENTS - a - b;
  const Bytes at_limit = StyleBuilder()
                             .track_chunk(running_status_notes(a))
                             .track_chunk(running_status_notes(b))
                             .track_chunk(running_status_notes(c))
                             .build();
  EXPECT_EQ(parse(at_limit)["note_count"], Value(MAX_MIDI_EVENTS));
  const Bytes over = StyleBuilder()
                         .track_chunk(running_status_notes(a))
                         .track_chunk(running_status_notes(b))
                         .track_chunk(running_status_notes(c))
                         .track(TrackBuilder().end_of_track())
                         .build();
  EXPECT_EQ(failure_of(over), msg::TOO_MANY_EVENTS);
}

TEST(ParseStyle, EndOfTrackSkipsTheRestOfTheChunk) {
  TrackBuilder first;
  // The bytes after the end-of-track would be rejected if they were read. The walk has to jump to
  // the end of the chunk, where the second track starts. The delta of 10 gives 10 / 1920 = 0.0052
  // bars, rounded to 0.01; the 5 ticks of the second track alone would round to 0.
  first.note_on(0, 0, 60, 100).end_of_track(10).raw({0xF2, 0x00, 0xFF, 0x3C, 0x81});
  TrackBuilder second;
  second.note_on(5, 1, 62, 50).end_of_track();
  Record r = parse(StyleBuilder().track(first).track(second).build());
  EXPECT_EQ(r["note_count"], Value(2));
  EXPECT_EQ(r["average_velocity"], Value(75.0));
  EXPECT_THAT(ints(r["channels"]), ElementsAre(1, 2));
  // The end-of-track delta still counts toward the length: 10 ticks of 1920 per bar.
  EXPECT_EQ(r["bars"], Value(0.01));
  // Tracks beyond the declared count are not parsed.
  const Bytes extra = StyleBuilder().declared_tracks(1).track(second).track_chunk({0xF2}).build();
  // The surplus chunk holds just 0xF2, a delta time that never ends, so parsing it would throw
  // instead of returning one note.
  EXPECT_EQ(parse(extra)["note_count"], Value(1));
}

// Tempo is 60000000 divided by the microseconds per quarter note. The cases fit one rule: a
// non-zero event counts while the tempo still stands at 120. So 600000 gives 100 and shuts out
// 400000, whereas 500000 gives 120 again and lets 400000 make it 150.
TEST(ParseStyle, TempoRules) {
  struct Case {
    const char* name;
    TrackBuilder track;
    Value tempo;
  };
  // In the 4-byte case the last three bytes are 600000 and would give 100, so the 120 shows that
  // the payload length is checked. The value 700000 gives 85.714, rounded to 85.71.
  const Case cases[] = {
      {"none", TrackBuilder(), Value(120.0)},
      {"0 then 600000 then 400000", TrackBuilder().tempo(0, 0).tempo(0, 600000).tempo(0, 400000),
       Value(100.0)},
      {"500000 then 400000", TrackBuilder().tempo(0, 500000).tempo(0, 400000), Value(150.0)},
      {"4-byte payload ignored", TrackBuilder().meta(0, 0x51, {0x00, 0x09, 0x27, 0xC0}),
       Value(120.0)},
      {"rounded to 2 decimals", TrackBuilder().tempo(0, 700000), Value(85.71)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is const and end_of_track() changes the builder, so each case works on a copy.
    TrackBuilder track = c.track;
    EXPECT_EQ(parse(one_track(track.end_of_track()))["tempo"], c.tempo);
  }
}

// The denominator is stored as a power of two, so exponent 3 means 8. A bar is division * 4 *
// numerator / denominator ticks long.
TEST(ParseStyle, TimeSignatureAndBars) {
  // The exponent is one byte, so it can be as high as 255. No built-in integer holds 2^255, hence
  // a function that yields the decimal digits as text.
  const std::string two_to_255 =
      "57896044618658097711785492504343953926634992332820282019728792003956564819968";
  struct Case {
    const char* name;
    TrackBuilder track;
    const char* time_signature;
  };
  const Case cases[] = {
      {"default", TrackBuilder(), "4/4"},
      {"last one wins", TrackBuilder().time_signature(0, 3, 2).time_signature(0, 6, 3), "6/8"},
      {"numerator 0 counts as 4", TrackBuilder().time_signature(0, 0, 3), "4/8"},
      {"exponent 0", TrackBuilder().time_signature(0, 4, 0), "4/1"},
      {"one-byte payload ignored", TrackBuilder().meta(0, 0x58, {7}), "4/4"},
      {"two bytes are enough", TrackBuilder().meta(0, 0x58, {7, 3}), "7/8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackBuilder track = c.track;
    EXPECT_EQ(parse(one_track(track.end_of_track()))["time_signature"], Value(c.time_signature));
  }
  EXPECT_EQ(_power_of_two_text(255), two_to_255);
  // The first power of two that no longer fits in an unsigned 64-bit integer.
  EXPECT_EQ(_power_of_two_text(64), "18446744073709551616");

  // The smallest bar that the format can express. A bar is 7680 / 2^255 ticks, so 480 ticks make
  // 2^255 / 16 bars. That is itself a power of two, which a double holds exactly, so the test can
  // compare without a tolerance.
  Record huge = parse(one_track(TrackBuilder().time_signature(0, 4, 255).end_of_track(480)));
  EXPECT_EQ(huge["time_signature"], Value("4/" + two_to_255));
  // 480 ticks over 480 * 4 * 4 / 2^255 ticks per bar.
  EXPECT_EQ(huge["bars"], Value(std::ldexp(1.0, 255) / 16));
  // No notes spread over an enormous number of bars must still give a plain 0.
  EXPECT_EQ(huge["ai_profile"].find("note_density")->as_float(), 0.0);

  // 6/8 at 480 per quarter: 1440 ticks per bar; 3600 ticks are 2.5 bars.
  Record six_eight = parse(
      one_track(TrackBuilder().time_signature(0, 6, 3).note_on(3600, 0, 60, 1).end_of_track()));
  EXPECT_EQ(six_eight["bars"], Value(2.5));
  // Exponent 0: 4/1 at 96 per quarter is 1536 ticks per bar; 1000 ticks give 0.65 bars.
  Record whole = parse(StyleBuilder()
                           .division(96)
                           .track(TrackBuilder().time_signature(0, 4, 0).end_of_track(1000))
                           .build());
  EXPECT_EQ(whole["bars"], Value(0.65));
}

TEST(ParseStyle, ChannelEventsAndTheNormalisedStream) {
  TrackBuilder track;
  track.track_name(0, "Bass")
      .marker(0, "Verse")     // no section meaning: neither in markers nor in the stream
      .control(0, 3, 0, 1)    // bank select MSB: left out
      .control(0, 3, 32, 2)   // bank select LSB: left out
      .control(0, 3, 7, 100)  // volume: recorded
      .program(0, 3, 200)
      .pressure(4, 3, 10)
      .marker(0, "Main B")
      .note_on(6, 3, 40, 0)  // velocity 0: no note, but in the stream
      .note_on(0, 3, 41, 99)
      .raw({0x00, 42, 100})  // running status note-on
      .pitch_bend(2, 3, 0, 0x40)
      .event(0, {0xA3, 41, 5})  // key pressure
      .note_off(1, 3, 41, 64)
      .cue_point(0, "Fill In BA")
      .end_of_track();
  Record r = parse(one_track(track));
  EXPECT_EQ(r["note_count"], Value(2));
  EXPECT_EQ(r["average_velocity"], Value(99.5));
  EXPECT_THAT(ints(r["channels"]), ElementsAre(4));
  EXPECT_THAT(ints(r["programs"]), ElementsAre(200));
  EXPECT_THAT(texts(r["program_families"]), ElementsAre("sound effects"));
  EXPECT_THAT(texts(r["markers"]), ElementsAre("main b", "fill b"));
  ExpectedStream stream;
  stream.channel(0, 0xB0, 3, 7, 100)
      .marker(4, "main b")
      .channel(10, 0x90, 3, 40, 0)
      .channel(10, 0x90, 3, 41, 99)
      .channel(10, 0x90, 3, 42, 100)
      .channel(12, 0xE0, 3, 0, 0x40)
      .channel(12, 0xA0, 3, 41, 5)
      .channel(13, 0x80, 3, 41, 64)
      .marker(13, "fill b");
  EXPECT_EQ(r["musical_sha256"], Value(stream.hex()));
  // Without CASM the behaviour digest is that of the 32 digest bytes alone.
  const Sha256Digest musical = stream.digest();
  EXPECT_EQ(r["behavior_sha256"], Value(hex_text(sha256_of(musical.data(), musical.size()))));
}

TEST(ParseStyle, ProgramsFamiliesAndChannelsSorted) {
  TrackBuilder track;
  // Out of order and with channel 9 used twice, so both sorting and the removal of repeats are
  // tested. Programs 1 and 3 fall in the same family, which leaves three families for four
  // programs.
  track.program(0, 15, 50).program(0, 0, 3).program(0, 9, 33).program(0, 9, 1).end_of_track();
  Record r = parse(one_track(track));
  EXPECT_THAT(ints(r["programs"]), ElementsAre(1, 3, 33, 50));
  EXPECT_THAT(texts(r["program_families"]), ElementsAre("bass", "ensemble", "piano"));
  EXPECT_THAT(ints(r["channels"]), ElementsAre(1, 10, 16));
  // The profile has to carry the same family list as the record.
  EXPECT_THAT(texts(*r["ai_profile"].find("program_families")),
              ElementsAre("bass", "ensemble", "piano"));
}

TEST(ParseStyle, MarkerTicksHaveNoBound) {
  TrackBuilder track;
  // Text events advance the clock past 32 bits without adding a channel record, so the tick limit
  // for those records does not apply.
  for (int i = 0; i < 17; ++i) track.meta(0x0FFFFFFF, 0x01, text_bytes("x"));
  track.marker(0, "Main A").end_of_track();
  Record r = parse(one_track(track));
  // The ull suffix makes this a 64-bit product; as plain int it would overflow. The result is
  // 4563402735.
  EXPECT_EQ(r["musical_sha256"],
            Value(ExpectedStream().marker(17ull * 0x0FFFFFFF, "main a").hex()));
}

TEST(ParseStyle, MusicalFingerprintIgnoresWhatIsNotMusic) {
  auto style = [](bool decorated, const Bytes& casm) {
    TrackBuilder track;
    // All the decoration has delta 0, so the musical events keep their ticks and the two streams
    // can be equal byte for byte.
    if (decorated) {
      track.tempo(0, 400000)
          .time_signature(0, 3, 2)
          .track_name(0, "Another name")
          .program(0, 1, 20)
          .control(0, 1, 0, 5)
          .control(0, 1, 32, 6)
          .pressure(0, 1, 7)
          .sysex(0, {0x43, 0x10, 0xF7})
          .marker(0, "Verse")
          .cue_point(0, "SFF1");
    }
    track.marker(0, "Main A").note_on(0, 1, 60, 100).note_off(480, 1, 60);
    // This one sits between the musical events, so extra events are covered in the middle of a
    // track as well as at its start.
    if (decorated) track.meta(0, 0x01, text_bytes("comment"));
    track.note_on(0, 2, 64, 90).note_off(480, 2, 64).end_of_track();
    StyleBuilder builder;
    builder.track(track);
    if (!casm.empty()) builder.casm(casm);
    return parse(builder.build());
  };
  // The two bodies are built with the same arguments except the last, so a change in the behaviour
  // digest comes from the content of the chunk.
  const Bytes casm_a = fixtures::casm_body(32, false, 1);
  const Bytes casm_b = fixtures::casm_body(32, false, 2);
  Record plain = style(false, casm_a);
  Record decorated = style(true, casm_a);
  Record other_casm = style(false, casm_b);
  EXPECT_EQ(plain["musical_sha256"], decorated["musical_sha256"]);
  EXPECT_EQ(plain["behavior_sha256"], decorated["behavior_sha256"]);
  EXPECT_EQ(plain["musical_sha256"], other_casm["musical_sha256"]);
  // The behaviour digest covers the CASM bytes and the musical one does not, so styles with equal
  // notes and different CASM data can be told apart.
  EXPECT_NE(plain["behavior_sha256"], other_casm["behavior_sha256"]);
  // Guards the test itself: the tempo differs, so the decoration was really read and the equal
  // digests do not come from a style without it.
  EXPECT_NE(plain["tempo"], decorated["tempo"]);
}

TEST(ParseStyle, CasmSliceAndFormat) {
  const TrackBuilder music =
      TrackBuilder().marker(0, "Main A").note_on(0, 0, 60, 100).end_of_track();
  // Builds the expected behaviour digest: the 32 raw bytes of the musical digest followed by the
  // slice, hashed together. The musical part comes from a parse of the same track with nothing
  // behind it, which works because trailing bytes do not enter that digest.
  auto digest_with = [&](const Bytes& slice) {
    Record r = parse(StyleBuilder().track(music).build());
    const std::string hex = std::string(r["musical_sha256"].as_string());
    Bytes digest;
    for (std::size_t i = 0; i < 64; i += 2) {
      // The record holds the digest as 64 hex characters, so each pair is turned back into one
      // byte: "e3" becomes 227.
      digest.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    append(digest, slice);
    return hex_sha256(digest);
  };
  Bytes casm_chunk = text_bytes("CASM");
  append(casm_chunk, be32(12));
  append(casm_chunk, fixtures::casm_body(12));
  struct Case {
    const char* name;
    Bytes bytes;
    bool has_casm;
    const char* format;
    // The exact bytes expected behind the musical digest, with the tag and length field included.
    // Empty when no CASM is found.
    Bytes slice;
  };
  // The length claims 1000 bytes and 3 are present. The slice then runs to the end of the file, 11
  // bytes in all, and the file is not rejected.
  Bytes cut = text_bytes("CASM");
  append(cut, be32(1000));
  append(cut, text_bytes("abc"));
  // Eight bytes with no body still count as a CASM section, and those eight bytes are hashed.
  Bytes zero = text_bytes("CASM");
  append(zero, be32(0));
  Bytes with_sint = text_bytes("CASM");
  append(with_sint, be32(12));
  append(with_sint, fixtures::casm_body(12, true));
  // The tag follows the end-of-track inside the same chunk. The search starts behind the last
  // declared track, so it never sees these bytes.
  Bytes in_track = music.bytes();
  append(in_track, text_bytes("CASM"));
  append(in_track, be32(0));
  // "SFF2" is looked for in the whole file, so a marker text is enough to set the format, even
  // without a CASM section.
  Bytes marker_sff2 =
      TrackBuilder().marker(0, "Style SFF2").note_on(0, 0, 60, 100).end_of_track().bytes();
  const Case cases[] = {
      {"plain chunk",
       StyleBuilder().track(music).trailing(text_bytes("pad")).trailing(casm_chunk).build(), true,
       "SFF1", casm_chunk},
      {"no CASM", StyleBuilder().track(music).build(), false, "SMF", {}},
      {"tag 7 bytes before the end",
       StyleBuilder().track(music).trailing(text_bytes("CASM\0\0\0")).build(),
       false,
       "SMF",
       {}},
      {"length past the end is cut", StyleBuilder().track(music).trailing(cut).build(), true,
       "SFF1", cut},
      {"stored length 0", StyleBuilder().track(music).trailing(zero).build(), true, "SFF1", zero},
      {"SInt inside the slice", StyleBuilder().track(music).trailing(with_sint).build(), true,
       "SFF2", with_sint},
      {"CASM inside a track is not found",
       StyleBuilder().track_chunk(in_track).build(),
       false,
       "SMF",
       {}},
      {"SFF2 in a marker", StyleBuilder().track_chunk(marker_sff2).build(), false, "SFF2", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record r = parse(c.bytes);
    EXPECT_EQ(r["has_casm"], Value(c.has_casm));
    EXPECT_EQ(r["format"], Value(c.format));
    // digest_with starts from the plain `music` track. These two cases bring their own track
    // chunk, so just the flag and the format are checked for them.
    if (std::string_view(c.name) != "SFF2 in a marker" &&
        std::string_view(c.name) != "CASM inside a track is not found") {
      EXPECT_EQ(r["behavior_sha256"], Value(digest_with(c.slice)));
    }
  }
  // SInt after the end of the slice does not count; "SFF2" anywhere does.
  Bytes after = zero;
  // The slice in `zero` ends after its 8 bytes, which leaves this tag just outside it. The format
  // therefore stays SFF1.
  append(after, text_bytes("SInt"));
  EXPECT_EQ(parse(StyleBuilder().track(music).trailing(after).build())["format"], Value("SFF1"));
  EXPECT_EQ(parse(StyleBuilder().track(music).trailing(text_bytes("xSFF2")).build())["format"],
            Value("SFF2"));
  // With no tracks the search starts right after the header.
  EXPECT_EQ(parse(StyleBuilder().trailing(casm_chunk).build())["has_casm"], Value(true));
}

TEST(ParseStyle, CompleteAndLimitedFixtures) {
  Record complete = parse(fixtures::complete_style(), "Pop Ballad.sty");
  EXPECT_EQ(complete["quality_status"], Value("volledig"));
  EXPECT_EQ(complete["structure_score"], Value(100));
  EXPECT_EQ(complete["format"], Value("SFF1"));
  // The markers keep the order of the file and are not sorted, unlike programs and families: "main
  // a" comes after "intro 3" and before "fill a".
  EXPECT_THAT(
      texts(complete["markers"]),
      ElementsAre("intro 1", "intro 2", "intro 3", "main a", "fill a", "main b", "fill b", "main c",
                  "fill c", "main d", "fill d", "ending 1", "ending 2", "ending 3"));
  const Value& profile = complete["ai_profile"];
  EXPECT_THAT(
      profile.as_object().keys(),
      ElementsAre("genre", "subgenre", "feel", "mood", "energy", "keywords", "primary_instrument",
                  "supporting_instruments", "arrangement_focus", "best_for_songs",
                  "best_for_artists", "signature_level", "signature_reference", "analysis_source",
                  "time_signature", "note_density", "program_families", "quality_status",
                  "structure_score", "analysis_version"));
  // Comes from the file name passed above, not from the bytes of the style.
  EXPECT_EQ(profile.text_or("subgenre"), "ballad");
  EXPECT_EQ(profile.text_or("time_signature"), "4/4");
  EXPECT_EQ(profile.text_or("quality_status"), "volledig");
  EXPECT_EQ(profile.int_or("structure_score"), 100);
  EXPECT_EQ(profile.int_or("analysis_version"), 2);
  // The density in the profile is worked out from the same note count and bars that the record
  // reports, then rounded to 2 decimals.
  EXPECT_EQ(*profile.find("note_density"),
            Value(round_to(complete["note_count"].as_float() / complete["bars"].as_float(), 2)));

  Record limited = parse(fixtures::limited_style());
  EXPECT_EQ(limited["quality_status"], Value("beperkt"));
  // Written as a sum to keep the partial scores visible. It comes to 60, and at that score the
  // style is expected to be limited rather than complete.
  EXPECT_EQ(limited["structure_score"], Value(10 + 24 + 10 + 6 + 10));
}

}  // namespace
}  // namespace local_style_library
