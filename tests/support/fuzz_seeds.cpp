// Seed inputs for the fuzz targets.
#include "support/fuzz_seeds.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"
#include "support/collection.h"

namespace fixtures {
namespace {

// Builds named byte inputs for two fuzz targets; fuzz_seeds picks the set by exact target name and
// gives an empty list for other names. The style seeds come straight from the builders in memory.
// The index seeds need the disk: a small collection is generated and scanned under a temporary
// folder, and the index is read back before that folder is removed. Handwritten JSON documents
// follow.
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
    // 200 lies above 127, the highest MIDI program number, which the list also holds.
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
    // The marker with a NUL passes its length, 6, or the text would end at "Main". The markers
    // after it hold U+0130, the Kelvin sign U+212A and a lone 0x81, which is not valid UTF-8. The
    // raw bytes 0x00, 61, 64 have no status byte and rely on the 0x90 just before them, so keep
    // the two together.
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
    // The junk puts the CASM name off the start, and the length of 1000 after it has no data
    // behind it.
    style.trailing(text_bytes("junkCASM"));
    style.trailing(be32(1000));
    add("edge_events.sty", style.build());
  }
  add("bad_status.sty", StyleBuilder().track_chunk({0x00, 0xF2}).build());
  // Four bytes with the continuation bit set make a fifth necessary, one more than a MIDI
  // variable-length number may have.
  add("bad_vlq.sty", StyleBuilder().track_chunk({0x81, 0x81, 0x81, 0x81, 0x00}).build());
  add("short_track.sty", StyleBuilder().track_chunk_with_length({0x00, 0x90, 0x3C}, 9).build());
  add("missing_track.sty",
      StyleBuilder().declared_tracks(3).track(TrackBuilder().end_of_track()).build());
  return seeds;
}

// Index files: a real one that scan_folder wrote over a small generated
// collection (with copies, variants and failures), in both line ends, the
// empty index, and small documents at the edges of what is an index.
std::vector<Seed> load_index_seeds() {
  namespace fs = std::filesystem;
  std::vector<Seed> seeds;
  auto add = [&](std::string name, std::string_view text) {
    seeds.push_back({std::move(name), Bytes(text.begin(), text.end())});
  };
  const fs::path work =
      fs::temp_directory_path() / ("pelmora_index_seeds_" + std::to_string(::getpid()));
  // generate_collection throws on a folder that is not empty, so leftovers under the same process
  // id must go first.
  fs::remove_all(work);
  CollectionOptions options;
  options.style_files = 12;
  options.seed = 3;
  options.threads = 1;
  generate_collection(work / "styles", options);
  local_style_library::scan_folder(work / "styles", work / "index.json");
  std::ifstream in(work / "index.json", std::ios::binary);
  const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  fs::remove_all(work);
  add("scanned.json", index);
  std::string crlf;
  for (char c : index) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  add("scanned_crlf.json", crlf);
  add("empty_index.json",
      local_style_library::to_json_text(local_style_library::load_index(work / "missing.json")));
  add("no_styles.json", R"({"version": 2, "roots": []})");
  add("styles_not_a_list.json", R"({"styles": {"a": 1}})");
  add("list.json", "[1, 2.5, -0.0, 1e+300, \"x\"]");
  add("odd_values.json",
      R"({"styles": [{"path": "/m/\u00e9\ud83c\udfb5.sty", "size": 18446744073709551616,)"
      R"( "bars": 1e-05, "x": [[], {}], "n": null, "b": true}], "version": "2", "styles": []})");
  add("beyond_double.json", R"({"styles": [{"bars": 1e705, "tempo": -1e400, "x": NaN}]})");
  add("bom.json", "\xEF\xBB\xBF{\"styles\": []}");
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it.
  add("bad_utf8.json", "{\"styles\": [\"\xC3\x28\"]}");
  return seeds;
}

}  // namespace

std::vector<Seed> fuzz_seeds(std::string_view target) {
  if (target == "parse_style_fuzz") return parse_style_seeds();
  if (target == "load_index_fuzz") return load_index_seeds();
  return {};
}

}  // namespace fixtures
