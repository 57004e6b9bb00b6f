// Seed inputs for the fuzz targets.
#include "support/fuzz_seeds.h"

namespace fixtures {
namespace {

std::vector<Seed> parse_style_seeds() {
  std::vector<Seed> seeds;
  auto add = [&](std::string name, Bytes bytes) {
    seeds.push_back({std::move(name), std::move(bytes)});
  };
  add("complete.sty", complete_style());
  add("limited.sty", limited_style());
  {
    StyleOptions o;
    o.casm = false;
    o.bars_per_section = 2;
    add("no_casm.sty", make_style(o));
  }
  {
    StyleOptions o;
    o.notes = false;
    o.programs = {200, 7, 127};
    add("no_notes.sty", make_style(o));
  }
  {
    StyleBuilder style;
    style.track(TrackBuilder().marker(0, "Main A").note_on(0, 0, 60, 100).end_of_track(10))
        .casm(casm_body(40, true));
    add("sff2_casm.sty", style.build());
  }
  add("empty14.sty", StyleBuilder().division(96).build());
  {
    TrackBuilder t;
    t.tempo(0, 0)
        .tempo(0, 600000)
        .tempo(0, 400000)
        .time_signature(0, 6, 3)
        .time_signature(0, 3, 255)
        .cue_point(0, "Fill In AB")
        .marker(5, "SFF2")
        .marker(0, std::string("Main\0B", 6))
        .marker(0, "\xC4\xB0NTRO A")
        .marker(0, "BREA\xE2\x84\xAA")
        .marker(0, "Ending \x81")
        .sysex(0, {1, 2, 0xF7})
        .event(0, {0x90, 60, 0})
        .raw({0x00, 61, 64})
        .control(0, 1, 0, 0)
        .control(0, 1, 32, 1)
        .control(0, 1, 7, 100)
        .pressure(0, 2, 3)
        .pitch_bend(1000, 3, 0, 64)
        .program(0, 4, 200)
        .end_of_track()
        .raw({0xF2, 0xF2, 0x00});
    StyleBuilder style;
    style.header_extra({0, 0}).track(t).track(TrackBuilder().end_of_track());
    style.trailing(text_bytes("junkCASM"));
    style.trailing(be32(1000));
    add("edge_events.sty", style.build());
  }
  add("bad_status.sty", StyleBuilder().track_chunk({0x00, 0xF2}).build());
  add("bad_vlq.sty", StyleBuilder().track_chunk({0x81, 0x81, 0x81, 0x81, 0x00}).build());
  add("short_track.sty", StyleBuilder().track_chunk_with_length({0x00, 0x90, 0x3C}, 9).build());
  add("missing_track.sty",
      StyleBuilder().declared_tracks(3).track(TrackBuilder().end_of_track()).build());
  return seeds;
}

}  // namespace

std::vector<Seed> fuzz_seeds(std::string_view target) {
  if (target == "parse_style_fuzz") return parse_style_seeds();
  return {};
}

}  // namespace fixtures
