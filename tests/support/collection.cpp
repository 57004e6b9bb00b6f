// Realistic test collections, generated from a seed.
#include "support/collection.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace fixtures {

namespace {

namespace fs = std::filesystem;

// splitmix64: a small generator whose output is the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must not be zero, because it is the divisor.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // Uses up one draw whatever the chance is, so changing a percentage does not shift the draws
  // that follow in the same stream.
  bool percent(int chance) { return below(100) < static_cast<std::size_t>(chance); }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
  // is at least 0 and always below 1.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t state_;
};

// Derives an independent seed from up to three numbers. Each has its own multiplier, so swapping
// two of them gives another seed; callers pass a different c for each purpose, so that streams for
// the same file do not coincide.
std::uint64_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0) {
  Rng rng(a * 0xD1B54A32D192ED03ull ^ b * 0x8CB92BA72F3D8DD7ull ^ c * 0x9E3779B97F4A7C15ull);
  rng.next();
  return rng.next();
}

// Keeps the low eight bits only, which is what lets a larger number be written byte by byte after
// shifting.
std::uint8_t u8(int value) { return static_cast<std::uint8_t>(value); }

// Appends events to one track body with running status, as keyboards write them.
class EventWriter {
 public:
  // Holds a reference, so the buffer must outlive the writer; other code may append to the same
  // buffer between events.
  explicit EventWriter(Bytes& out) : out_(out) {}
  // Writes nothing yet: waits add up and go out as the delta time of the next event, so a wait
  // with no event after it is lost.
  void wait(std::uint32_t ticks) { pending_ += ticks; }
  void channel(int status, int first, int second) {
    delta();
    // A status equal to the previous one is left out, and the reader repeats the last one it saw.
    if (status != running_) out_.push_back(u8(status));
    running_ = status;
    out_.push_back(u8(first));
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so `second` is
    // ignored for them.
    if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0) out_.push_back(u8(second));
  }
  void meta(int type, std::string_view payload) {
    delta();
    out_.push_back(0xFF);
    out_.push_back(u8(type));
    append(out_, vlq(static_cast<std::uint32_t>(payload.size())));
    out_.insert(out_.end(), payload.begin(), payload.end());
    // A meta event cancels running status in a MIDI file. Zero is no channel status, so the next
    // channel event is sure to write its own.
    running_ = 0;
  }
  void meta(int type, const Bytes& payload) {
    meta(type, std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
  }
  // The payload excludes the leading 0xF0 but must bring its own closing 0xF7; the length written
  // counts that byte.
  void sysex(const Bytes& payload) {
    delta();
    out_.push_back(0xF0);
    append(out_, vlq(static_cast<std::uint32_t>(payload.size())));
    append(out_, payload);
    running_ = 0;
  }
  // Forgets the running status, so that the next channel event writes its status
  // (needed where a recorded pattern is repeated after other events).
  void forget_status() { running_ = 0; }
  std::uint32_t pending() const { return pending_; }

 private:
  // Must come first in each event, since a track is a strict alternation of delta time and event.
  void delta() {
    append(out_, vlq(pending_));
    pending_ = 0;
  }
  Bytes& out_;
  std::uint32_t pending_ = 0;
  int running_ = 0;
};

constexpr std::uint32_t kStepTicks = 120;  // sixteenth notes at 480 ticks per quarter
constexpr int kSteps = 16;
constexpr std::size_t kNominalOverhead = 1200;  // set-up part and chunks, for sizing only

// One bar of a section: note-ons and their zero-velocity note-offs on the
// accompaniment channels (index 8 to 15), starting with an explicit status.
Bytes bar_pattern(Rng& rng) {
  Bytes bar;
  EventWriter out(bar);
  // Chance in percent that a channel plays on a given step, from the first rhythm channel to the
  // last accompaniment channel.
  const int density[8] = {70, 45, 40, 30, 25, 20, 20, 15};
  bool active[8];
  // The first channel is active without a draw, because the forced notes below depend on it.
  for (int c = 0; c < 8; ++c) active[c] = c == 0 || rng.percent(75);
  int base_key[8];
  // The two rhythm channels start at key 35, the others at 36 to 83. With the offset added below,
  // the highest key is 83 + 11 = 94, within MIDI's limit of 127.
  for (int c = 0; c < 8; ++c) base_key[c] = c < 2 ? 35 : 36 + static_cast<int>(rng.below(48));
  std::vector<std::pair<int, int>> sounding;
  for (int step = 0; step < kSteps; ++step) {
    // Step 0 adds no wait, so a bar starts with delta 0 and can follow directly on a marker or on
    // another copy of itself.
    if (step > 0) out.wait(kStepTicks);
    // Ends the notes of the previous step before new ones start, so each note lasts one step.
    // Velocity 0 keeps the note-on status, which lets running status carry on.
    for (const auto& [ch, key] : sounding) out.channel(0x90 | ch, key, 0);
    sounding.clear();
    for (int c = 0; c < 8; ++c) {
      // The first rhythm channel plays on the first and the last step, so that
      // every bar ends with note-offs that carry its full length.
      const bool forced = c == 0 && (step == 0 || step == kSteps - 1);
      if (!active[c] || !(forced || rng.percent(density[c]))) continue;
      const int key = base_key[c] + static_cast<int>(rng.below(c < 2 ? 24 : 12));
      // Velocity lies between 40 and 126; it must not be 0, which would make this a note-off.
      out.channel(0x90 | (8 + c), key, 40 + static_cast<int>(rng.below(87)));
      sounding.emplace_back(8 + c, key);
    }
    if (active[5] && step % 4 == 0 && rng.percent(30)) {
      out.channel(0xB0 | 13, 11, 64 + static_cast<int>(rng.below(64)));  // expression
    }
  }
  // Fifteen waits between the steps and this one make 16 * 120 = 1920 ticks. The forced note on
  // the last step guarantees a note-off below to carry this wait; otherwise it would stay pending
  // and the bar would be short.
  out.wait(kStepTicks);
  for (const auto& [ch, key] : sounding) out.channel(0x90 | ch, key, 0);
  return bar;
}

// Returns at least one name in each case: two or more parts, or at least Main A.
// make_collection_style relies on this, as it divides by the summed size of the sections.
std::vector<std::string> section_markers(Rng& rng) {
  static const char* intros[] = {"Intro A", "Intro B", "Intro C"};
  static const char* mains[] = {"Main A", "Main B", "Main C", "Main D"};
  static const char* fills[] = {"Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD"};
  static const char* endings[] = {"Ending A", "Ending B", "Ending C"};
  std::vector<std::string> out;
  // 0 to 64 gives the full set, 65 to 94 a limited one and 95 to 99 only parts.
  const std::size_t kind = rng.below(100);
  if (kind >= 95) {  // no marker of section meaning
    const std::size_t parts = 2 + rng.below(6);
    for (std::size_t i = 0; i < parts; ++i) out.push_back("Part " + std::to_string(i + 1));
    return out;
  }
  int n_intros = 3, n_mains = 4, n_fills = 4, n_endings = 3;
  if (kind >= 65) {  // limited: something is missing
    // At most two of the three intros and two of the three endings remain, so the set is
    // incomplete even when all mains and fills are drawn.
    n_intros = static_cast<int>(rng.below(3));
    n_mains = 1 + static_cast<int>(rng.below(4));
    n_fills = static_cast<int>(rng.below(5));
    n_endings = static_cast<int>(rng.below(3));
  }
  for (int i = 0; i < n_intros; ++i) out.emplace_back(intros[i]);
  for (int i = 0; i < n_mains; ++i) out.emplace_back(mains[i]);
  for (int i = 0; i < n_fills; ++i) out.emplace_back(fills[i]);
  if (rng.percent(40)) out.emplace_back("Break Fill");
  for (int i = 0; i < n_endings; ++i) out.emplace_back(endings[i]);
  return out;
}

// Draws from a generator of its own, so a new seed changes this chunk and leaves the track and the
// one-touch data as they were.
Bytes casm_chunk_body(std::uint64_t seed, bool sff2, const std::vector<std::string>& sections) {
  Rng rng(seed);
  Bytes body;
  const std::size_t segments = 1 + rng.below(3);
  for (std::size_t s = 0; s < segments; ++s) {
    Bytes segment;
    std::string names;
    for (const std::string& section : sections) {
      // Each section is listed with a chance of 60 percent, so a segment may name none and a
      // section may occur in several segments.
      if (!rng.percent(60)) continue;
      if (!names.empty()) names += ',';
      names += section;
    }
    append(segment, text_bytes("Sdec"));
    append(segment, be32(static_cast<std::uint32_t>(names.size())));
    append(segment, text_bytes(names));
    const std::size_t tables = 2 + rng.below(7);
    for (std::size_t t = 0; t < tables; ++t) {
      const std::size_t size = 27 + rng.below(80);
      append(segment, text_bytes(sff2 ? "Ctb2" : "Ctab"));
      append(segment, be32(static_cast<std::uint32_t>(size)));
      for (std::size_t i = 0; i < size; ++i)
        segment.push_back(u8(static_cast<int>(rng.below(128))));
    }
    if (sff2) {
      append(segment, text_bytes("Cntt"));
      append(segment, be32(2));
      segment.push_back(u8(static_cast<int>(rng.below(16))));
      segment.push_back(0x40);
    }
    // The segment is built apart because its length has to be written ahead of its contents.
    append(body, text_bytes("CSEG"));
    append(body, be32(static_cast<std::uint32_t>(segment.size())));
    append(body, segment);
  }
  return body;
}

}  // namespace

// Builds a whole style file from its settings alone: equal settings give equal bytes, which is how
// copies are made without reading the original. The music stream decides sections, patterns and
// mix, the set-up stream decides names, SysEx, voices and the trailing chunk. A draw added to one
// stream shifts everything later in that stream, but not the other.
Bytes make_collection_style(const CollectionStyle& style) {
  Rng music(mix(style.music_seed, 0x6D75736963ull));
  Rng setup(mix(style.setup_seed, 0x7365747570ull));
  const std::vector<std::string> sections = section_markers(music);

  std::vector<Bytes> patterns;
  std::size_t one_bar_each = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    patterns.push_back(bar_pattern(music));
    // The 4 is for the marker event around the name: delta, 0xFF, type and length, one byte each.
    one_bar_each += patterns.back().size() + sections[i].size() + 4;
  }
  // The number of bars depends on the music alone, so that variants keep it.
  const std::size_t music_bytes =
      style.target_bytes > kNominalOverhead ? style.target_bytes - kNominalOverhead : 0;
  // Every section gets as many bars, and the first ones one bar more, until the
  // size is reached to within about one bar of one section.
  const std::size_t bars = std::max<std::size_t>(1, music_bytes / one_bar_each);
  std::vector<std::size_t> section_bars(sections.size(), bars);
  std::size_t left = music_bytes > bars * one_bar_each ? music_bytes - bars * one_bar_each : 0;
  // Stops at the first section whose bar is more than about twice what is left. With bars of 300
  // bytes and 700 left, two sections get an extra bar and the last 100 bytes stay unused.
  for (std::size_t i = 0; i < sections.size() && left >= patterns[i].size() / 2; ++i) {
    ++section_bars[i];
    // The extra bar may be larger than the rest, so the subtraction is capped to keep the unsigned
    // value from wrapping round.
    left -= std::min(left, patterns[i].size());
  }

  Bytes track;
  track.reserve(style.target_bytes + style.bulk_sysex_bytes + 4096);
  EventWriter out(track);
  static const char* style_names[] = {"Pop Ballad", "Café Swing", "Schlager Fox", "Bossa Fácil",
                                      "Tango Noël", "Rock Über",  "Polka Kraków", "Jazz Øst"};
  out.meta(0x03,
           std::string(style_names[setup.below(8)]) + " " + std::to_string(setup.below(1000)));
  // The denominator is stored as a power of two, so 4, 2 means 4/4.
  out.meta(0x58, Bytes{4, 2, 24, 8});
  // Microseconds per quarter note in three bytes, highest first: 500000 becomes 0x07 0xA1 0x20.
  out.meta(0x51, Bytes{u8(style.tempo_us >> 16), u8(style.tempo_us >> 8), u8(style.tempo_us)});
  out.sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7});
  out.sysex({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
  for (std::size_t n = setup.below(4); n > 0; --n) {
    out.sysex({0x43, 0x10, 0x4C, 0x02, 0x01, u8(static_cast<int>(setup.below(128))),
               u8(static_cast<int>(setup.below(128))), 0xF7});
  }
  // Splits the bulk data into messages of at most 4096 payload bytes. Only payload is counted, so
  // the file grows a little more through the delta, status and length of each message.
  for (std::size_t left = style.bulk_sysex_bytes; left > 0;) {
    const std::size_t size = std::min<std::size_t>(left, 4096);
    Bytes payload(size, 0);
    for (std::size_t i = 0; i < size; ++i)
      payload[i] = u8(static_cast<int>((i * 31 + left) & 0x7F));
    // Replaces the last data byte instead of adding one, so the total stays exact; the mask above
    // keeps all other bytes below 0x80, as SysEx data must be.
    payload.back() = 0xF7;
    out.sysex(payload);
    left -= size;
  }
  for (int c = 8; c < 16; ++c) {
    // Both bank controllers go before the program change, because a bank selection takes effect
    // only with the next program change.
    out.channel(0xB0 | c, 0, c == 8 || c == 9 ? 127 : 0);
    out.channel(0xB0 | c, 32, static_cast<int>(setup.below(4)));
    out.channel(0xC0 | c, static_cast<int>(setup.below(128)), 0);
    // Volume, pan and controller 91 come from the music stream, so a variant with another set-up
    // seed changes voices but keeps the mix.
    out.channel(0xB0 | c, 7, 80 + static_cast<int>(music.below(48)));
    out.channel(0xB0 | c, 10, static_cast<int>(music.below(128)));
    out.channel(0xB0 | c, 91, static_cast<int>(music.below(64)));
  }
  out.meta(0x06, style.sff2 ? "SFF2" : "SFF1");
  out.meta(0x06, "SInt");
  // Gives the set-up one full bar: the wait ends up in the delta of the first section marker,
  // which therefore falls on tick 1920.
  out.wait(1920);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    out.meta(0x06, sections[i]);
    // Copies the bytes past the writer. This works because the marker has used up any pending
    // wait, and each bar opens with an explicit status and ends at its full length, so copies join
    // without a gap.
    for (std::size_t b = 0; b < section_bars[i]; ++b) append(track, patterns[i]);
    out.forget_status();
  }
  out.meta(0x2F, Bytes{});

  StyleBuilder file;
  file.format(0).division(480).track_chunk(track);
  if (style.casm) file.casm(casm_chunk_body(style.casm_seed, style.sff2, sections));
  // The draws for this chunk come last in the set-up stream, so they cannot disturb the voices
  // chosen above.
  if (setup.percent(60)) {
    Bytes ots;
    const std::size_t size = 200 + setup.below(1800);
    for (std::size_t i = 0; i < size; ++i) ots.push_back(u8(static_cast<int>(setup.below(128))));
    Bytes chunk = text_bytes("OTSc");
    append(chunk, be32(static_cast<std::uint32_t>(ots.size())));
    append(chunk, ots);
    file.trailing(chunk);
  }
  return file.build();
}

namespace {

enum class Kind { original, large, exact_copy, musical_variant, casm_variant, damaged, text };

// One planned file. Its position in the list matters too: the contents are seeded with that index,
// so entries must not be reordered or removed after planning.
struct Entry {
  Kind kind;
  std::string path;  // relative, UTF-8
  std::size_t base;  // the original a copy or variant comes from
};

const char* const kFolderWords[] = {
    "Ballades & Schlager",
    "Über Pop",
    "Café Latino",
    "Música Brasileira",
    "Ελληνικά",
    "Русская эстрада",
    "日本の歌",
    "Zürich Dance",
    "Kraków Polka",
    "Øresund Jazz",
    "Noël",
    "Señor Swing",
    "Ærø Folk",
    "İstanbul",
    "Ça va Musette",
    "Tiếng Việt",
    "Country",
    "Rock & Roll",
    "Ballroom",
    "Entertainer",
    "Unplugged",
    "Yamaha PSR",
    "Genos Styles",
    "Tyros 5",
};

const char* const kStyleWords[] = {
    "Pop Ballad",  "Café Swing", "Schöner Walzer", "Bossa Fácil",   "Canción Lenta",
    "Tango Noël",  "Rock Über",  "Polka Kraków",   "Jazz Øst",      "Слоу Рок",
    "Disco Fever", "Cha Cha",    "Slow Fox",       "Wiener Walzer", "Sirtaki Ελλάδα",
    "Enka 演歌",   "Samba Nº 5", "Reggae Été",     "Boogie",        "Country Two-Step",
    "Jive",        "Rumba",      "Big Band",       "Lounge Piano",  "Dance Pop",
};

// Repetition sets the weights: 9 of the 14 entries are lower-case .sty, the others cover further
// extensions and other letter case.
const char* const kExtensions[] = {".sty", ".sty", ".sty", ".sty", ".sty", ".sty", ".sty",
                                   ".sty", ".prs", ".sst", ".bcs", ".STY", ".Prs", ".sty"};

// Out of 1000: 100 exact copies, 100 musical variants, 50 CASM variants, 50 damaged files and 700
// originals. Large and text files are not drawn here; the planner places them.
Kind choose_kind(Rng& rng) {
  const std::size_t u = rng.below(1000);
  if (u < 100) return Kind::exact_copy;
  if (u < 200) return Kind::musical_variant;
  if (u < 250) return Kind::casm_variant;
  if (u < 300) return Kind::damaged;
  return Kind::original;
}

// A pure function of its arguments, so calling it with the index of an original gives that
// original's settings again.
CollectionStyle style_of(std::uint64_t seed, std::size_t index, bool large) {
  Rng rng(mix(seed, index, 0x7374796C65ull));
  CollectionStyle style;
  style.music_seed = mix(seed, index, 1);
  style.setup_seed = mix(seed, index, 2);
  style.casm_seed = mix(seed, index, 3);
  const double u = rng.unit();
  // Squaring u favours small files between 22 and 119 KiB: u = 0.5 gives 22528 + 24832 = 47360
  // bytes, well below the middle of the range.
  style.target_bytes = 22 * 1024 + static_cast<std::size_t>(97.0 * 1024 * u * u);
  static const std::uint32_t tempos[] = {500000, 600000, 461538, 428571, 400000, 545454, 666666};
  style.tempo_us = tempos[rng.below(7)];
  style.casm = rng.percent(97);
  style.sff2 = rng.percent(30);
  if (large) {
    // A total of 10 to 60 MiB, of which 6 MiB is the music target and the remaining 4 to 54 MiB is
    // SysEx payload.
    const std::size_t total = (10 + rng.below(51)) * 1024 * 1024;
    style.target_bytes = std::min<std::size_t>(total, 6 * 1024 * 1024);
    style.bulk_sysex_bytes = total - style.target_bytes;
  }
  return style;
}

// Works on its own copy and relies on the layout of the built file: a 14-byte header, "MTrk" at
// 14, its length at 18 to 21 and track data from 22. Byte 22 is the first delta, a single 0, so
// byte 23 is the first status.
Bytes damage(Bytes bytes, Rng& rng) {
  switch (rng.below(8)) {
    case 0: {  // cut inside the track, which then runs past the end of the data
      const std::size_t track_end =
          22 + (std::size_t{bytes[18]} << 24 | std::size_t{bytes[19]} << 16 |
                std::size_t{bytes[20]} << 8 | bytes[21]);
      // Leaves between 100 bytes and one byte less than the whole track, while the length field
      // keeps its old value.
      bytes.resize(100 + rng.below(track_end - 100));
      break;
    }
    case 1:
      std::memcpy(bytes.data(), "RIFF", 4);
      break;
    case 2:
      std::memcpy(bytes.data() + 14, "MTRK", 4);
      break;
    case 3:
      // One byte short of the complete 14-byte header.
      bytes.resize(13);
      break;
    case 4:
      bytes.clear();
      break;
    case 5:  // division 0
      bytes[12] = 0;
      bytes[13] = 0;
      break;
    case 6:  // the first event's status becomes a system common status
      bytes[23] = 0xF2;
      break;
    default:  // a data byte where the first status belongs
      // A value below 0x80 would need running status, and no event has set one yet.
      bytes[23] = 0x40;
      break;
  }
  return bytes;
}

Bytes text_posing_as_style(std::size_t index) {
  std::string text = "Registratie-notities bij set " + std::to_string(index) +
                     "\r\nDit is geen style, maar een tekstbestand met de extensie .sty.\r\n";
  for (int i = 0; i < 20; ++i) text += "Tempo " + std::to_string(90 + i) + " BPM, Main A-D.\r\n";
  return text_bytes(text);
}

// Only reads the plan and builds everything else locally, so several threads may call it at once
// on the same entries.
Bytes entry_bytes(const std::vector<Entry>& entries, std::size_t index, std::uint64_t seed) {
  const Entry& entry = entries[index];
  switch (entry.kind) {
    case Kind::original:
      return make_collection_style(style_of(seed, index, false));
    case Kind::large:
      return make_collection_style(style_of(seed, index, true));
    case Kind::exact_copy:
      // Uses the index of the base, not its own, so the bytes are identical. The base is always an
      // original, hence `false` for large.
      return make_collection_style(style_of(seed, entry.base, false));
    case Kind::musical_variant: {
      CollectionStyle style = style_of(seed, entry.base, false);
      Rng rng(mix(seed, index, 5));
      // 300000 to 699999 microseconds per quarter note; the music and CASM seeds stay those of the
      // base.
      style.tempo_us = 300000 + static_cast<std::uint32_t>(rng.below(400000));
      style.setup_seed = mix(seed, index, 6);  // programs, track name and SysEx
      return make_collection_style(style);
    }
    case Kind::casm_variant: {
      CollectionStyle style = style_of(seed, entry.base, false);
      // The base may be one of the few styles without this chunk; the variant needs it for its new
      // seed to have any effect.
      style.casm = true;
      style.casm_seed = mix(seed, index, 7);
      return make_collection_style(style);
    }
    case Kind::damaged: {
      Rng rng(mix(seed, index, 8));
      return damage(make_collection_style(style_of(seed, index, false)), rng);
    }
    case Kind::text:
      return text_posing_as_style(index);
  }
  return {};
}

// "Country 3/Jive 12.sty" gives "Jive 12"; a name without a dot is returned whole.
std::string stem_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

fs::path native(const fs::path& root, std::string relative) {
  // A trailing slash would leave an empty last element in the path, which would count as an extra
  // level when relative link targets are worked out.
  if (!relative.empty() && relative.back() == '/') relative.pop_back();
  if (relative.empty()) return root;
  // Going through char8_t marks the bytes as UTF-8; from a plain string, Windows would read them
  // in the active code page.
  return root / fs::path(std::u8string(relative.begin(), relative.end()));
}

}  // namespace

// Decides the plan on one thread, writes the style files in parallel, then adds the other files
// and the links. All random choices of place and name come from one stream in a fixed order, so
// the number of threads does not change the collection. Throws if the folder already has contents
// or if a file cannot be built or written.
CollectionSummary generate_collection(const fs::path& root, const CollectionOptions& options) {
  if (fs::exists(root) && !fs::is_empty(root)) {
    throw std::runtime_error("the collection folder is not empty: " + root.string());
  }
  fs::create_directories(root);
  Rng plan(mix(options.seed, 0x706C616Eull));
  CollectionSummary summary;

  // Folders up to four levels deep; folder 0 is the root itself.
  struct Folder {
    // Empty for the root, otherwise ending in a slash, so that a file name can be appended
    // directly.
    std::string path;
    int depth;
  };
  std::vector<Folder> folders{{"", 0}};
  // Counts the root: 1000 style files give 20, which is 19 folders below it.
  const std::size_t folder_count = std::max<std::size_t>(1, options.style_files / 50);
  for (std::size_t f = 1; f < folder_count; ++f) {
    // A parent at depth 4 is drawn again from the indices up to its own. This ends because folder
    // 0 has depth 0, and it keeps the deepest folder at level 4.
    std::size_t parent = plan.below(folders.size());
    while (folders[parent].depth >= 4) parent = plan.below(parent + 1);
    const std::string name =
        std::string(kFolderWords[plan.below(std::size(kFolderWords))]) + " " + std::to_string(f);
    folders.push_back({folders[parent].path + name + "/", folders[parent].depth + 1});
  }
  for (std::size_t f = 1; f < folders.size(); ++f)
    fs::create_directories(native(root, folders[f].path));
  summary.folders = folders.size() - 1;

  // The plan: every style file's kind, place and base, decided in order.
  std::vector<Entry> entries;
  entries.reserve(options.style_files);
  std::vector<std::size_t> originals;
  std::set<std::string> used;
  const std::size_t n = options.style_files;
  const std::size_t large = std::min(options.large_files, n);
  for (std::size_t i = 0; i < n; ++i) {
    // Drawn even when the choice is overruled below, so that placing a large or text file does not
    // itself skip a draw.
    Kind kind = choose_kind(plan);
    // Spreads the large files evenly by watching a scaled index step up. With n = 1000 and 3 large
    // files the steps fall at i = 249, 499, 749 and 999, and the count check rejects the last one.
    if (large > 0 && (i + 1) * (large + 1) / n != i * (large + 1) / n &&
        summary.large_files < large) {
      kind = Kind::large;
    } else if (i % 500 == 499) {
      kind = Kind::text;
    } else if (originals.empty() && kind != Kind::damaged) {
      // Copies and variants need an earlier original; a damaged file is built from its own index
      // and needs none.
      kind = Kind::original;
    }
    Entry entry{kind, "", i};
    if (kind == Kind::exact_copy || kind == Kind::musical_variant || kind == Kind::casm_variant) {
      // Draws from originals only, so there are no copies of copies, and the base already has its
      // path in `entries`.
      entry.base = originals[plan.below(originals.size())];
    }
    const std::string& folder = folders[plan.below(folders.size())].path;
    const std::string ext = kExtensions[plan.below(std::size(kExtensions))];
    std::string name;
    switch (kind) {
      case Kind::exact_copy: {
        const std::string base_stem = stem_of(entries[entry.base].path);
        name = plan.percent(50) ? base_stem : "Kopie van " + base_stem;
        break;
      }
      case Kind::musical_variant:
      case Kind::casm_variant:
        name = stem_of(entries[entry.base].path) + (plan.percent(50) ? " Live" : " Variatie");
        break;
      case Kind::text:
        name = "Notities " + std::to_string(i);
        break;
      default:
        name =
            std::string(kStyleWords[plan.below(std::size(kStyleWords))]) + " " + std::to_string(i);
        break;
    }
    std::string path = folder + name + ext;
    // The first clash gets " (2)", the next " (3)", and so on until the path is free.
    for (int k = 2; used.count(path) != 0; ++k) {
      path = folder + name + " (" + std::to_string(k) + ")" + ext;
    }
    used.insert(path);
    entry.path = path;
    entries.push_back(entry);
    switch (kind) {
      case Kind::original:
        // Only undamaged files of ordinary size become candidates for later copies.
        ++summary.originals, originals.push_back(i);
        break;
      case Kind::large:
        ++summary.large_files;
        break;
      case Kind::exact_copy:
        ++summary.exact_copies;
        break;
      case Kind::musical_variant:
        ++summary.musical_variants;
        break;
      case Kind::casm_variant:
        ++summary.casm_variants;
        break;
      case Kind::damaged:
        ++summary.damaged;
        break;
      case Kind::text:
        ++summary.text_files;
        break;
    }
  }
  summary.style_files = n;

  // The files themselves, built and written in parallel; each depends on the plan only.
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
  // forced.
  threads = std::max(1u, std::min<unsigned>(threads, 64));
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> bytes_written{0};
  // One slot per thread, so failures can be stored without a lock.
  std::vector<std::exception_ptr> failures(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    // `t` is captured by value, because the loop goes on changing it while the thread runs.
    pool.emplace_back([&, t] {
      try {
        // The atomic increment hands each index to exactly one thread.
        for (std::size_t i = next++; i < entries.size(); i = next++) {
          const Bytes bytes = entry_bytes(entries, i, options.seed);
          write_file(native(root, entries[i].path), bytes);
          bytes_written += bytes.size();
        }
      } catch (...) {
        // An exception that left the thread function would end the whole program, so it is kept
        // for the calling thread.
        failures[t] = std::current_exception();
        // Leaves no more indices to hand out; the other threads finish the file they are on and
        // stop.
        next = entries.size();
      }
    });
  }
  // All threads must be joined before anything is thrown, since they use local variables here and
  // destroying a joinable thread terminates the program.
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  summary.style_bytes = bytes_written;

  // Files that the walk must pass over: other extensions, names without a
  // usable extension, and a plain MIDI song.
  static const char* const other_names[] = {"Lees mij.txt", "cover.jpg", "Song.mid",  "Oud.sty.bak",
                                            "groove.",      ".sty",      "Thumbs.db", "set.reg"};
  // The extra eight make sure that each name is tried at least once, even in a small collection.
  const std::size_t others = n / 40 + std::size(other_names);
  for (std::size_t i = 0; i < others; ++i) {
    const std::string& folder = folders[plan.below(folders.size())].path;
    const std::string name = other_names[i % std::size(other_names)];
    std::string path = folder + name;
    // From the second round on, a number keeps names apart. ".sty" stays bare, because "12 .sty"
    // would have a stem and so a usable extension.
    if (i >= std::size(other_names) && name != ".sty" && name != "groove.") {
      path = folder + std::to_string(i) + " " + name;
    }
    // A path already taken is passed over and not counted, so the summary may show fewer files
    // than were planned.
    if (!used.insert(path).second) continue;
    Bytes bytes;
    if (name == "Song.mid" || name == "Oud.sty.bak") {
      // Index n + i lies beyond all style files, so this content has a seed of its own.
      bytes = make_collection_style(style_of(options.seed, n + i, false));
    } else {
      bytes = text_bytes("Geen style: " + path + "\n");
    }
    write_file(native(root, path), bytes);
    ++summary.other_files;
  }

  // Symbolic links: to style files, to folders, to nothing, and back up the tree.
  const std::size_t links = n / 200 + 4;
  for (std::size_t i = 0; i < links; ++i) {
    const std::string& folder = folders[plan.below(folders.size())].path;
    const fs::path link_folder = native(root, folder);
    std::string name;
    fs::path target;
    bool to_folder = false;
    switch (i % 4) {
      case 0: {
        const Entry& entry = entries[plan.below(entries.size())];
        name = "Link naar " + stem_of(entry.path) + ".sty";
        // Relative to the folder of the link, because that is where a relative target is resolved
        // from.
        target = native(root, entry.path).lexically_relative(link_folder);
        break;
      }
      case 1: {
        const std::string& other = folders[plan.below(folders.size())].path;
        name = "Snelkoppeling " + std::to_string(i);
        target = native(root, other).lexically_relative(link_folder);
        to_folder = true;
        break;
      }
      case 2:
        name = "Verdwenen " + std::to_string(i) + ".sty";
        target = "bestaat niet/weg.sty";
        break;
      default:
        name = "Lus " + std::to_string(i);
        // In the root the link points to the root itself, as ".." would lead out of the
        // collection.
        target = folder.empty() ? fs::path(".") : fs::path("..");
        to_folder = true;
        break;
    }
    const std::string path = folder + name;
    if (!used.insert(path).second) continue;
    if (target.empty()) target = ".";
    // Windows distinguishes links to folders from links to files, so the kind has to be stated
    // when the link is made.
    if (to_folder) {
      fs::create_directory_symlink(target, native(root, path));
    } else {
      fs::create_symlink(target, native(root, path));
    }
    ++summary.links;
  }
  return summary;
}

}  // namespace fixtures
