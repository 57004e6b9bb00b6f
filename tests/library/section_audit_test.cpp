// The section audit: spans on the timeline that all tracks share, their bars
// over time-signature changes, their notes and channels, the problems in
// timeline order, and rejections word for word as the analysis gives them.
#include "local_style_library/section_audit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/section_styles.h"
#include "fixtures/style_builder.h"
#include "local_style_library/numbers.h"
#include "local_style_library/style_analysis.h"
#include "parser.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::StyleBuilder;
using fixtures::TimedTrack;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A span as one line: marker, section, ticks, bars, time signature, notes, channels.
std::string span_line(const SectionSpan& span) {
  std::string channels;
  for (int channel : channel_numbers(span.channels)) {
    channels += (channels.empty() ? "" : ",") + std::to_string(channel);
  }
  return span.marker + " | " + span.section + " | " + std::to_string(span.start_tick) + "-" +
         std::to_string(span.end_tick) + " | " + std::to_string(span.bars) + " | " +
         span.time_signature + " | " + std::to_string(span.notes) + " | " + channels +
         (span.setup ? " | set-up" : "");
}

std::vector<std::string> span_lines(const SectionAudit& audit) {
  std::vector<std::string> lines;
  for (const SectionSpan& span : audit.sections) lines.push_back(span_line(span));
  return lines;
}

// Each problem as "key" or "key@marker".
std::vector<std::string> problem_lines(const SectionAudit& audit) {
  std::vector<std::string> lines;
  for (const SectionProblem& problem : audit.problems) {
    std::string line(problem.problem);
    if (problem.section) line += "@" + audit.sections.at(*problem.section).marker;
    lines.push_back(line);
  }
  return lines;
}

SectionAudit audit(const Bytes& bytes) {
  return audit_sections(std::span<const std::uint8_t>(bytes));
}

Bytes tracks(std::initializer_list<const TimedTrack*> timed, std::uint16_t division = 480) {
  StyleBuilder style;
  style.division(division);
  for (const TimedTrack* track : timed) style.track(track->track());
  return style.build();
}

TEST(AuditSections, SpansOfABadlyCutStyle) {
  const SectionAudit result = audit(fixtures::badly_cut_style());
  EXPECT_EQ(result.ticks_per_quarter, 480);
  EXPECT_EQ(result.total_ticks, 27600);
  EXPECT_EQ(result.notes_before_first, 0);
  EXPECT_THAT(span_lines(result),
              ElementsAre("SInt | intro 1 | 0-1920 | 1.000000 | 4/4 | 0 |  | set-up",
                          "Intro A | intro 1 | 1920-5760 | 2.000000 | 4/4 | 4 | 9",
                          "Main A | main a | 5760-11520 | 4.000000 | 3/4 | 6 | 9,10",
                          "Fill In AA | fill a | 11520-13680 | 1.500000 | 3/4 | 3 | 11",
                          "Main B | main b | 13680-18960 | 3.000000 | 3/4 | 5 | 9",
                          "Main A | main a | 18960-20880 | 1.000000 | 4/4 | 2 | 12",
                          "Fill In BA | fill b | 20880-21840 | 0.500000 | 4/4 | 1 | 16",
                          "Ending A | ending 1 | 21840-23760 | 1.000000 | 4/4 | 2 | 1",
                          "Ending B | ending 2 | 23760-27600 | 2.000000 | 4/4 | 0 | "));
  EXPECT_THAT(problem_lines(result),
              ElementsAre("partial_bar@Fill In AA", "marked_twice@Main A", "short@Fill In BA",
                          "partial_bar@Fill In BA", "empty@Ending B"));
}

TEST(AuditSections, TheStripTakesTheFirstSpanOfEachSlotButTheSetUp) {
  const SectionAudit result = audit(fixtures::badly_cut_style());
  EXPECT_EQ(first_section_of_slot(result, SLOT_INTRO_1), 1u);  // Intro A, not SInt
  EXPECT_EQ(first_section_of_slot(result, SLOT_INTRO_1 + 1), std::nullopt);
  EXPECT_EQ(first_section_of_slot(result, SLOT_MAIN_A), 2u);      // the first Main A
  EXPECT_EQ(first_section_of_slot(result, SLOT_FILL_A + 1), 6u);  // Fill In BA is fill b
  EXPECT_EQ(first_section_of_slot(result, SLOT_ENDING_1 + 1), 8u);
  EXPECT_EQ(first_section_of_slot(result, SLOT_BREAK), std::nullopt);
}

TEST(AuditSections, SlotsFollowTheStructureRule) {
  struct Case {
    const char* section;
    int slot;  // -1: none
  };
  const Case cases[] = {{"intro 1", SLOT_INTRO_1},
                        {"intro 12", SLOT_INTRO_1},
                        {"intro1", -1},
                        {"intro d", -1},
                        {"main d", SLOT_MAIN_A + 3},
                        {"main e", -1},
                        {"maintenance", -1},
                        {"fill b", SLOT_FILL_A + 1},
                        {"fill in bc", -1},
                        {"ending 3", SLOT_ENDING_1 + 2},
                        {"breakdown", SLOT_BREAK},
                        {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    EXPECT_EQ(section_slots(c.section), c.slot < 0 ? 0 : 1u << c.slot);
  }
}

struct ProblemCase {
  const char* name;
  std::function<Bytes()> style;
  std::vector<std::string> spans;
  std::vector<std::string> problems;
};

TEST(AuditSections, FindsWhatIsCutBadly) {
  const ProblemCase cases[] = {
      {"notes before the first marker come first, in no span",
       [] {
         TimedTrack t;
         t.note(0, 0).note(200, 1).marker(1920, "Main A").note(1920, 2).end_of_track(3840);
         return tracks({&t});
       },
       {"Main A | main a | 1920-3840 | 1.000000 | 4/4 | 1 | 3"},
       {"notes_before_first"}},
      {"no section marker: only that, whatever the notes",
       [] {
         TimedTrack t;
         t.marker(0, "SFF2").marker(0, "Verse").note(0, 0).end_of_track(1920);
         return tracks({&t});
       },
       {},
       {"no_markers"}},
      {"markers at one tick: the first spans nothing",
       [] {
         TimedTrack t;
         t.marker(0, "Main A").marker(0, "Main B").note(0, 0).end_of_track(1920);
         return tracks({&t});
       },
       {"Main A | main a | 0-0 | 0.000000 | 4/4 | 0 | ",
        "Main B | main b | 0-1920 | 1.000000 | 4/4 | 1 | 1"},
       {"empty@Main A", "short@Main A"}},
      {"a bar short by one tick rounds to 1.0 and is still short",
       [] {
         TimedTrack t;
         t.marker(0, "Main A").note(0, 0).marker(1919, "Main B").note(1919, 0).end_of_track(3838);
         return tracks({&t});
       },
       {"Main A | main a | 0-1919 | 1.000000 | 4/4 | 1 | 1",
        "Main B | main b | 1919-3838 | 1.000000 | 4/4 | 1 | 1"},
       {"short@Main A", "partial_bar@Main A", "short@Main B", "partial_bar@Main B"}},
      {"a set-up span is never empty, short or a part of a bar",
       [] {
         TimedTrack t;
         t.marker(0, "SINT").marker(960, "Main A").note(960, 0).end_of_track(2880);
         return tracks({&t});
       },
       {"SINT | intro 1 | 0-960 | 0.500000 | 4/4 | 0 |  | set-up",
        "Main A | main a | 960-2880 | 1.000000 | 4/4 | 1 | 1"},
       {}},
      {"a marker twice in other letters and signs; SInt and Intro A are two",
       [] {
         TimedTrack t;
         t.marker(0, "SInt").marker(1920, "Intro A").note(1920, 0).marker(3840, "INTRO-A");
         t.note(3840, 0).end_of_track(5760);
         return tracks({&t});
       },
       {"SInt | intro 1 | 0-1920 | 1.000000 | 4/4 | 0 |  | set-up",
        "Intro A | intro 1 | 1920-3840 | 1.000000 | 4/4 | 1 | 1",
        "INTRO-A | intro 1 | 3840-5760 | 1.000000 | 4/4 | 1 | 1"},
       {"marked_twice@INTRO-A"}},
      {"time signatures at one tick on two tracks: the later track wins",
       [] {
         TimedTrack a;
         a.time_signature(0, 3, 2).marker(0, "Main A").note(0, 0).end_of_track(1920);
         TimedTrack b;
         b.time_signature(0, 2, 2).end_of_track(0);
         return tracks({&a, &b});
       },
       {"Main A | main a | 0-1920 | 2.000000 | 2/4 | 1 | 1"},
       {}},
      {"a change at the span's end belongs to the next span",
       [] {
         TimedTrack t;
         t.marker(0, "Main A").note(0, 0).time_signature(1920, 3, 2).marker(1920, "Main B");
         t.note(1920, 0).end_of_track(3360);
         return tracks({&t});
       },
       {"Main A | main a | 0-1920 | 1.000000 | 4/4 | 1 | 1",
        "Main B | main b | 1920-3360 | 1.000000 | 3/4 | 1 | 1"},
       {}},
      {"a denominator of 2^255 is spelt whole; a cue point marks a section too",
       [] {
         TimedTrack t;
         t.time_signature(0, 1, 255);
         std::uint32_t delta = 0;
         t.at(0, delta).cue_point(delta, "Main A");
         t.note(0, 0, 1).end_of_track(1);
         return tracks({&t}, 1);
       },
       {"Main A | main a | 0-1 | " + std::to_string(round_to(std::ldexp(1.0, 255) / 4.0, 2)) +
        " | 1/57896044618658097711785492504343953926634992332820282019728792003956564819968 | 1 "
        "| 1"},
       {}},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SectionAudit result = audit(c.style());
    EXPECT_THAT(span_lines(result), ElementsAreArray(c.spans));
    EXPECT_THAT(problem_lines(result), ElementsAreArray(c.problems));
  }
}

// The failure message of `bytes`, or "<accepted>".
template <class Run>
std::string failure(const Run& run) {
  try {
    run();
  } catch (const StyleScanError& e) {
    return e.what();
  }
  return "<accepted>";
}

TEST(AuditSections, RejectsExactlyWhatTheParserRejects) {
  // Every cut of a style and every byte of it set to each of a few values.
  const Bytes style = fixtures::badly_cut_style();
  std::vector<Bytes> variants;
  for (std::size_t size = 0; size < style.size(); ++size) {
    variants.emplace_back(style.begin(), style.begin() + static_cast<std::ptrdiff_t>(size));
  }
  for (std::size_t at = 0; at < style.size(); ++at) {
    for (std::uint8_t value : {0x00, 0x2F, 0x7F, 0x80, 0xF2, 0xFF}) {
      Bytes changed = style;
      changed[at] = value;
      variants.push_back(std::move(changed));
    }
  }
  std::set<std::string> messages;
  for (const Bytes& bytes : variants) {
    const std::string parsed = failure([&] { _parse_style(bytes, "x.sty"); });
    ASSERT_EQ(failure([&] { audit(bytes); }), parsed);
    messages.insert(parsed);
  }
  // The variants reach rejections deep in the walk, not only the header's.
  EXPECT_THAT(messages, ::testing::IsSupersetOf({"ongeldige running status", "onvolledig spoor 3",
                                                 "niet-ondersteunde MIDI-status 0xF2",
                                                 "onvolledige meta-data", "<accepted>"}));
}

TEST(AuditSections, OpensFilesAsTheAnalysisDoes) {
  const fixtures::TempFolder folder("section_audit");
  fixtures::write_file(folder / "small.sty", Bytes(13, 'M'));
  fixtures::write_file(folder / "style.sty", fixtures::badly_cut_style());
  fs::create_directories(folder / "folder.sty");
  for (const char* name : {"small.sty", "folder.sty"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failure([&] { audit_sections(folder / name); }),
              failure([&] { analyze_style_file(folder / name); }));
  }
  EXPECT_THROW(audit_sections(folder / "missing.sty"), fs::filesystem_error);
  EXPECT_EQ(audit_sections(folder / "style.sty").sections.size(), 9u);
}

}  // namespace
}  // namespace local_style_library
