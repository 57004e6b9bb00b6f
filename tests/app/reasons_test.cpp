// Why a style is not complete: one reason per rating rule that failed, as the
// library's rating applies them, and one explanation per rejection message.
#include "app/logic/reasons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/catalogue.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

using fixtures::StyleOptions;
using local_style_library::Value;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The style record that the library makes of a style built with `options`.
Record analysed(const StyleOptions& options) {
  // The folder is declared first so that it still exists while the library reads the file. It goes
  // away when the function returns, so callers get a record whose file is no longer there and can
  // work with its fields alone.
  fixtures::TempFolder temp("reasons");
  const std::filesystem::path file = temp / "style.sty";
  fixtures::write_file(file, fixtures::make_style(options));
  return local_style_library::analyze_style_file(file, temp.path());
}

// Sets the three section counts and leaves every other option at its default, so a case built with
// it can fall short in sections alone. The arguments are plain ints in the order intros, mains,
// endings; a swapped pair would still compile and only show up as wrong expected reasons.
StyleOptions sections(int intros, int mains, int endings) {
  StyleOptions options;
  options.intros = intros;
  options.mains = mains;
  options.endings = endings;
  return options;
}

// Changes one option only, so the expected list can hold exactly one reason. This relies on the
// default options making a complete style, which the "complete" case below checks.
StyleOptions without_casm() {
  StyleOptions options;
  options.casm = false;
  return options;
}

StyleOptions without_notes() {
  StyleOptions options;
  options.notes = false;
  return options;
}

// Switches off everything at once to show that the reasons add up and that an early one does not
// hide the later ones. The fills are zero as well, yet no expected reason speaks of them.
StyleOptions nothing_right() {
  StyleOptions options = sections(0, 0, 0);
  options.fills = 0;
  options.casm = false;
  options.notes = false;
  return options;
}

// The rows below fill this struct by position, so the order of the fields matters. The reasons are
// compared as a whole vector, which makes their order and number part of the expectation, not just
// their wording.
struct RatingCase {
  const char* name;
  StyleOptions options;
  std::string_view status;  // as the library rates the file
  std::vector<std::string> reasons;
};

// A complete style has 3 intros, 4 main variations and 3 endings, and each shortfall is counted
// against that: sections(2, 4, 1) gives 3 - 2 = 1 intro and 3 - 1 = 2 endings missing. Having some
// main variations but too few is LIMITED and gets a count, while having none is DAMAGED and gets
// its own sentence instead of "4 of 4". Reasons for damage come before the counts.
TEST(Reasons, NameEveryRatingRuleThatFailed) {
  const RatingCase cases[] = {
      {"complete", {}, status::COMPLETE, {}},
      {"two intros and one ending",
       sections(2, 4, 1),
       status::LIMITED,
       {"intros missing: 1 of 3", "endings missing: 2 of 3"}},
      {"three main variations",
       sections(3, 3, 3),
       status::LIMITED,
       {"main variations missing: 1 of 4"}},
      {"one of each",
       sections(1, 1, 1),
       status::LIMITED,
       {"intros missing: 2 of 3", "main variations missing: 3 of 4", "endings missing: 2 of 3"}},
      {"no CASM chunk",
       without_casm(),
       status::DAMAGED,
       {"no CASM chunk: the keyboard cannot follow your chords with this style (it may be a "
        "plain MIDI file)"}},
      {"no notes",
       without_notes(),
       status::DAMAGED,
       {"no notes: the style holds no music to play"}},
      {"no main variation, the rest complete",
       sections(3, 0, 3),
       status::DAMAGED,
       {"no main variation: the style has no Main A, B, C or D to play"}},
      {"nothing right",
       nothing_right(),
       status::DAMAGED,
       {"no notes: the style holds no music to play",
        "no CASM chunk: the keyboard cannot follow your chords with this style (it may be a "
        "plain MIDI file)",
        "no main variation: the style has no Main A, B, C or D to play", "intros missing: 3 of 3",
        "endings missing: 3 of 3"}},
  };
  for (const RatingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Record record = analysed(c.options);
    // Checking the status next to the reasons keeps the two in step: a rule changed in the
    // library's rating but not in the reasons, or the other way round, fails here.
    EXPECT_EQ(record.text_or(key::QUALITY_STATUS), c.status);
    EXPECT_EQ(reason_texts(record, "en"), c.reasons);
  }
}

// The duplicate kind is set by hand on a record that is otherwise complete, so any reason found
// could only come from that field. Being a copy says nothing about completeness and must not add
// one.
TEST(Reasons, AnExactCopyOfACompleteStyleHasNone) {
  Record copy = analysed({});
  copy.set(key::DUPLICATE_KIND, "exact");
  EXPECT_THAT(reasons(copy), IsEmpty());
}

// An absent count means unknown, and only a stored 0 means that there are no notes. The style
// lacks one intro on purpose, so the line is never empty and the test shows that the other rules
// still run without the count.
TEST(Reasons, ARecordWithoutANoteCountIsNotSaidToHaveNoNotes) {
  Record record = analysed(sections(2, 4, 3));
  record.erase(key::NOTE_COUNT);
  EXPECT_EQ(reasons_line(record, "en"), "intros missing: 1 of 3");
  // Only the count changes here, not the stored status, so the added reason must come from the
  // count itself. It is placed before the missing intro.
  record.set(key::NOTE_COUNT, 0);
  EXPECT_EQ(reasons_line(record, "en"),
            "no notes: the style holds no music to play; intros missing: 1 of 3");
}

// Used by both the known messages and the fallback cases, which differ only in the reason they
// expect.
struct MessageCase {
  const char* message;  // the error record's `error`
  const char* reason;   // in English
};

// The reason is found through the text of the message, so these Dutch strings must match the
// library's wording to the letter; a reworded message would end up with the general advice tested
// below. Track numbers and the status byte vary, as in "spoor 2" and "spoor 12", and do not appear
// in the explanation.
TEST(Reasons, ExplainEveryRejectionMessageOfTheLibrary) {
  const MessageCase cases[] = {
      {"geen geldig Yamaha/MIDI-stylebestand",
       "this is no style or MIDI file, or its beginning is damaged: copy it again from its "
       "source"},
      {"ongeldige MIDI-header", "the file's header is damaged: copy it again from its source"},
      {"niet-ondersteunde MIDI-tijdindeling",
       "the file's timing setting is one that styles never use: the file is probably damaged; "
       "copy it again from its source"},
      {"MTrk ontbreekt bij spoor 2",
       "a track that the file announces is missing: the file was probably cut off while "
       "copying; copy it again from its source"},
      {"onvolledig spoor 12",
       "the file ends in the middle of a track: it was probably cut off while copying; copy it "
       "again from its source"},
      {"te veel MIDI-events",
       "the file holds far more MIDI events than any style: it is damaged or no style at all; "
       "copy it again from its source"},
      {"onverwacht einde van MIDI-data",
       "a track ends in the middle of a value: the file is damaged; copy it again from its "
       "source"},
      {"ongeldige MIDI-lengte",
       "the file holds a length that cannot be right: the file is damaged; copy it again from "
       "its source"},
      {"onvolledig MIDI-event",
       "a track ends where a MIDI event should follow: the file is damaged; copy it again from "
       "its source"},
      {"ongeldige running status",
       "the music data is out of step: the file is damaged; copy it again from its source"},
      {"onvolledig meta-event",
       "a track ends inside a text or marker entry: the file is damaged; copy it again from its "
       "source"},
      {"onvolledige meta-data",
       "a text or marker entry runs past the end of its track: the file is damaged; copy it "
       "again from its source"},
      {"onvolledige SysEx-data",
       "a keyboard setting (SysEx) runs past the end of its track: the file is damaged; copy it "
       "again from its source"},
      {"niet-ondersteunde MIDI-status 0xF4",
       "the music data holds a command that style files never use: the file is damaged; copy "
       "it again from its source"},
      {"onvolledig kanaalevent",
       "a note or controller event is cut off at the end of a track: the file is damaged; copy "
       "it again from its source"},
      {"MIDI-tijdpositie te groot",
       "the music would last impossibly long: the file is damaged; copy it again from its "
       "source"},
      {"bestand is te klein",
       "the file is almost empty: it was not copied completely; copy it again from its source"},
      {"bestand is groter dan de veilige scanlimiet",
       "the file is larger than 64 MB, far larger than any style: it is no style and was not "
       "read"},
      {"geen gewoon bestand",
       "this is no ordinary file but a folder, a device or a special file with a style's name: it "
       "cannot be a style; leave it out"},
      {"de gekozen map bestaat niet",
       "the chosen folder does not exist (any more): connect the drive and choose the folder "
       "again"},
      {"het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd",
       "the index file is damaged or is no style index; it was left unchanged: choose another "
       "index file"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(reasons_line(error_record("/usb/a.sty", c.message), "en"), c.reason);
  }
}

TEST(Reasons, AnyOtherFailureAsksToCheckTheDriveAndTheRights) {
  // One shared text for all rows, because a message that is not recognised, even an empty one,
  // must still give the user something to do.
  const char* const unreadable =
      "the file could not be read: check that the drive is still connected and that you may "
      "open the file, then scan again";
  // The near misses fix how strict the match is: a track number needs at least one digit and
  // nothing after it, and a status byte needs two hex digits in capitals. So "0xF4" is recognised,
  // but "0xf4" and "0xF" are not.
  const MessageCase cases[] = {
      {"filesystem error: cannot open: Permission denied [/usb/a.sty]", unreadable},
      {"onbekende fout", unreadable},
      {"", unreadable},
      // Near misses of the messages that end in a number or a status byte.
      {"onvolledig spoor ", unreadable},
      {"MTrk ontbreekt bij spoor 2a", unreadable},
      {"niet-ondersteunde MIDI-status 0xf4", unreadable},
      {"niet-ondersteunde MIDI-status 0xF", unreadable},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(reasons_line(error_record("/usb/a.sty", c.message), "en"), c.reason);
  }
}

// The tables above use typed-in messages; here the library itself throws them, which ties its real
// wording to the reason keys.
TEST(Reasons, ComeFromTheFailuresOfRealFiles) {
  fixtures::TempFolder temp("reasons");
  fixtures::Bytes cut = fixtures::complete_style();
  // Half of a valid style keeps its beginning, so the file is still recognised as MIDI and fails
  // later, inside a track.
  cut.resize(cut.size() / 2);
  fixtures::write_file(temp / "cut.sty", cut);
  // Thirteen zero bytes are no MIDI header either, so the expected key also shows that the size is
  // judged before the content.
  fixtures::write_file(temp / "tiny.sty", fixtures::Bytes(13, 0));
  // These views are read after the reasons they were taken from are gone, so a reason's key has to
  // refer to text that outlives it.
  std::vector<std::string_view> keys;
  for (const char* name : {"cut.sty", "tiny.sty"}) {
    try {
      local_style_library::analyze_style_file(temp / name, temp.path());
      // Reached only if no exception was thrown. It names the file, where the comparison at the
      // end would merely show a key too few.
      ADD_FAILURE() << name << " was read";
    } catch (const local_style_library::StyleScanError& e) {
      keys.push_back(reasons(error_record(temp / name, e.what())).at(0).key);
    }
  }
  // Comparing keys instead of sentences lets the English wording change without touching this
  // test. The order follows the loop over the file names.
  EXPECT_THAT(keys, ElementsAre("reason_incomplete_track", "reason_file_too_small"));
}

// One record is put into several languages, so only the wording may differ: the order, the counts
// and the "; " between reasons stay the same.
TEST(Reasons, AreJoinedInTheChosenLanguage) {
  const Record record = analysed(sections(2, 4, 1));
  EXPECT_EQ(reasons_line(record, "nl"),
            "ontbrekende intro's: 1 van 3; ontbrekende endings: 2 van 3");
  EXPECT_EQ(reasons_line(record, "de"), "fehlende Intros: 1 von 3; fehlende Endings: 2 von 3");
  EXPECT_EQ(reasons_line(analysed({}), "nl"), "");
  EXPECT_EQ(why_line(record, "en"), "Why: intros missing: 1 of 3; endings missing: 2 of 3");
  // French puts a space before the colon, as its other texts do.
  EXPECT_EQ(why_line(record, "fr"),
            "Pourquoi : intros manquantes : 1 sur 3; endings manquants : 2 sur 3");
  // Without reasons the introductory "Why:" must disappear too, so that a complete style does not
  // get a label with nothing behind it.
  EXPECT_EQ(why_line(analysed({}), "en"), "");
}

// Walks the catalogue itself instead of a list of keys, so a newly added reason or language is
// covered without a change here. A text equal to the English one counts as not translated.
TEST(Reasons, EveryReasonIsTranslatedInEveryLanguage) {
  for (const catalogue::LanguageTable& table : catalogue::TEXT) {
    // English would be compared with itself and fail for each reason.
    if (table.code == "en") continue;
    for (const catalogue::Entry& entry : table.entries) {
      // Other texts are left out, since the rule that a translation must differ is applied to
      // reasons only.
      if (!entry.key.starts_with("reason_")) continue;
      SCOPED_TRACE(std::string(table.code) + " " + std::string(entry.key));
      // The lookup result is dereferenced directly, so each reason key in another language must
      // also exist in English.
      EXPECT_NE(entry.text, *catalogue::find_text("en", entry.key));
    }
  }
}

}  // namespace
}  // namespace app_logic
