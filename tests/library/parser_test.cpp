// The style file parser on fixtures written byte by byte: the rejection
// messages, the header and track walk, the event rules, the derived values,
// the CASM slice, the format test and both fingerprints.
#include "parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "local_style_library/errors.h"
#include "local_style_library/json_text.h"
#include "sha256.h"
#include "support/style_builder.h"

namespace local_style_library {
namespace {

using fixtures::append;
using fixtures::be32;
using fixtures::Bytes;
using fixtures::StyleBuilder;
using fixtures::text_bytes;
using fixtures::TrackBuilder;
using ::testing::ElementsAre;

Record parse(const Bytes& bytes, std::string_view filename = "Test.sty") {
  return _parse_style(bytes, filename);
}

// The rejection message, or "<parsed>" when the bytes parse.
std::string failure_of(const Bytes& bytes) {
  try {
    parse(bytes);
  } catch (const StyleScanError& e) {
    return e.what();
  }
  return "<parsed>";
}

Bytes one_track(const TrackBuilder& track) { return StyleBuilder().track(track).build(); }
Bytes one_track_raw(const Bytes& events) { return StyleBuilder().track_chunk(events).build(); }

// `count` note-on events under running status in one track: the first with
// its status, the rest as delta 0 and two data bytes each.
Bytes running_status_events(std::size_t count) {
  Bytes events = {0x00, 0x90, 0x3C, 0x40};
  events.reserve(4 + 3 * count);
  for (std::size_t i = 1; i < count; ++i) {
    events.push_back(0x00);
    events.push_back(0x3C);
    events.push_back(0x40);
  }
  return events;
}

std::string hex_sha256(const Bytes& bytes) {
  return hex_text(sha256_of(bytes.data(), bytes.size()));
}

std::vector<std::int64_t> ints(const Value& list) {
  std::vector<std::int64_t> out;
  for (const Value& v : list.as_list()) out.push_back(v.as_int());
  return out;
}

std::vector<std::string> texts(const Value& list) {
  std::vector<std::string> out;
  for (const Value& v : list.as_list()) out.emplace_back(v.as_string());
  return out;
}

TEST(ParseStyle, RejectsEachLayoutViolationWithItsMessage) {
  struct Case {
    const char* name;
    std::function<Bytes()> bytes;
    std::string message;
  };
  const Bytes valid = one_track(TrackBuilder().note_on(0, 0, 60, 100).end_of_track());
  const Case cases[] = {
      {"13 bytes", [&] { return Bytes(valid.begin(), valid.begin() + 13); }, msg::NOT_A_STYLE_FILE},
      {"wrong tag",
       [&] {
         Bytes b = valid;
         b[3] = 'x';
         return b;
       },
       msg::NOT_A_STYLE_FILE},
      {"header length 5",
       [&] {
         Bytes b = valid;
         b[7] = 5;
         return b;
       },
       msg::INVALID_HEADER},
      {"header runs past the data",
       [&] {
         Bytes b = valid;
         b[6] = 0x01;
         return b;
       },
       msg::INVALID_HEADER},
      {"division 0", [] { return StyleBuilder().division(0).build(); }, msg::UNSUPPORTED_DIVISION},
      {"SMPTE division", [] { return StyleBuilder().division(0xE728).build(); },
       msg::UNSUPPORTED_DIVISION},
      {"declared track missing", [] { return StyleBuilder().declared_tracks(1).build(); },
       std::string(msg::MISSING_TRACK) + "1"},
      {"foreign chunk before the second track",
       [] {
         Bytes chunk = text_bytes("XTRA");
         append(chunk, be32(0));
         return StyleBuilder()
             .track(TrackBuilder().end_of_track())
             .trailing(chunk)
             .track(TrackBuilder().end_of_track())
             .build();
       },
       std::string(msg::MISSING_TRACK) + "2"},
      {"fewer than 8 bytes where a track starts",
       [] { return StyleBuilder().declared_tracks(1).trailing(text_bytes("MTrk\0\0")).build(); },
       std::string(msg::MISSING_TRACK) + "1"},
      {"track length past the data",
       [] {
         return StyleBuilder().track_chunk_with_length({0x00, 0xFF, 0x2F, 0x00}, 5).build();
       },
       std::string(msg::INCOMPLETE_TRACK) + "1"},
      {"one event more than the limit",
       [] { return one_track_raw(running_status_events(MAX_MIDI_EVENTS + 1)); },
       msg::TOO_MANY_EVENTS},
      {"delta time cut by the track end",
       [] {
         return one_track_raw({0x00, 0xC0, 0x01, 0x81});
       },
       msg::UNEXPECTED_END_OF_DATA},
      {"five-byte delta time",
       [] {
         return one_track_raw({0x81, 0x81, 0x81, 0x81, 0x00, 0xF8});
       },
       msg::INVALID_LENGTH},
      {"track ends after a delta time", [] { return one_track_raw({0x00}); },
       msg::INCOMPLETE_EVENT},
      {"data byte at the track start",
       [] {
         return one_track_raw({0x00, 0x3C, 0x40});
       },
       msg::INVALID_RUNNING_STATUS},
      {"data byte after a meta event",
       [] {
         return one_track_raw({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00});
       },
       msg::INVALID_RUNNING_STATUS},
      {"data byte after a SysEx event",
       [] {
         return one_track_raw({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x00});
       },
       msg::INVALID_RUNNING_STATUS},
      {"track ends after 0xFF",
       [] {
         return one_track_raw({0x00, 0xFF});
       },
       msg::INCOMPLETE_META_EVENT},
      {"meta length cut",
       [] {
         return one_track_raw({0x00, 0xFF, 0x06});
       },
       msg::UNEXPECTED_END_OF_DATA},
      {"meta payload past the track end",
       [] {
         return one_track_raw({0x00, 0xFF, 0x06, 0x05, 'a', 'b'});
       },
       msg::INCOMPLETE_META_DATA},
      {"SysEx payload past the track end",
       [] {
         return one_track_raw({0x00, 0xF0, 0x05, 0x01});
       },
       msg::INCOMPLETE_SYSEX_DATA},
      {"SysEx length cut",
       [] {
         return one_track_raw({0x00, 0xF7, 0x80});
       },
       msg::UNEXPECTED_END_OF_DATA},
      {"status 0xF2",
       [] {
         return one_track_raw({0x00, 0xF2, 0x00, 0x00});
       },
       std::string(msg::UNSUPPORTED_STATUS) + "F2"},
      {"status 0xFE",
       [] {
         return one_track_raw({0x00, 0xFE});
       },
       std::string(msg::UNSUPPORTED_STATUS) + "FE"},
      {"program change without its data byte",
       [] {
         return one_track_raw({0x00, 0xC0});
       },
       msg::INCOMPLETE_CHANNEL_EVENT},
      {"note-on without its velocity",
       [] {
         return one_track_raw({0x00, 0x90, 0x3C});
       },
       msg::INCOMPLETE_CHANNEL_EVENT},
      {"running-status note-on without its velocity",
       [] {
         return one_track_raw({0x00, 0x90, 0x3C, 0x40, 0x00, 0x3C});
       },
       msg::INCOMPLETE_CHANNEL_EVENT},
      {"channel record tick above 32 bits",
       [] {
         TrackBuilder track;
         for (int i = 0; i < 17; ++i) track.pitch_bend(0x0FFFFFFF, 0, 0, 64);
         return one_track(track);
       },
       msg::TICK_TOO_LARGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.bytes()), c.message);
  }
}

TEST(ParseStyle, FourteenByteFileIsAnEmptyStyle) {
  const Bytes bytes = StyleBuilder().division(96).build();
  ASSERT_EQ(bytes.size(), 14u);
  Record r = parse(bytes);
  EXPECT_EQ(r.as_object().keys(),
            (std::vector<std::string_view>{
                "midi_format",     "track_count",    "ticks_per_quarter", "tempo",
                "time_signature",  "bars",           "note_count",        "average_velocity",
                "channels",        "programs",       "program_families",  "markers",
                "structure",       "format",         "has_casm",          "quality_status",
                "structure_score", "musical_sha256", "behavior_sha256",   "ai_profile"}));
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

}  // namespace
}  // namespace local_style_library
