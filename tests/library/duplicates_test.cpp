// Exact duplicates and musical variants over records built in the test.
#include "local_style_library/duplicates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/vocabulary.h"

namespace local_style_library {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A style record with the keys that the marking reads, in their record order.
// An empty digest leaves the key out.
Value style(std::string_view path, std::string_view sha, std::string_view behaviour,
            std::string_view musical) {
  Value record = Value::object();
  // The id is derived from the digest, so "s1" gives "local:s1" and exact copies share one id.
  if (!sha.empty()) record.set(key::ID, Value("local:" + std::string(sha)));
  record.set(key::PATH, Value(path));
  if (!sha.empty()) record.set(key::SHA256, Value(sha));
  if (!musical.empty()) record.set(key::MUSICAL_SHA256, Value(musical));
  if (!behaviour.empty()) record.set(key::BEHAVIOR_SHA256, Value(behaviour));
  return record;
}

struct Expected {
  // The primary counts the other members of its exact group. A copy carries 0 and names its
  // primary instead.
  std::int64_t duplicate_count;
  // Counts the other records in a counted variant group, exact copies included: for x1, x2 and y
  // with digests s1, s1 and s2, each record gets 2. A group whose records all have the same sha256
  // is not counted and leaves 0.
  std::int64_t variant_count;
  const char* variant_kind;  // nullptr: absent
  const char* primary_path;  // nullptr: not an exact copy
};

// The styles are the input and, after marking, also the output, so a case can be run only once.
struct MarkCase {
  const char* name;
  List styles;
  std::vector<Expected> expected;
  // Behaviour groups and musical groups add up here. When the musical group adds no second
  // behaviour it is not counted again: two records with b1 and m1 give 1, and a third with b2 and
  // m1 makes it 2.
  std::int64_t exact_groups, exact_duplicates, variant_groups;
};

void expect_marks(const List& styles, const std::vector<Expected>& expected) {
  // A fatal failure leaves only this helper, which is enough to keep the loop from indexing past
  // the shorter list.
  ASSERT_EQ(styles.size(), expected.size());
  for (std::size_t i = 0; i < styles.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i) + " " + std::string(styles[i].text_or(key::PATH)));
    const Value& r = styles[i];
    const Expected& e = expected[i];
    // Both counts are read straight from find(), with no fallback that would let a missing key
    // pass for 0.
    EXPECT_EQ(r.find(key::DUPLICATE_COUNT)->as_int(), e.duplicate_count);
    EXPECT_EQ(r.find(key::VARIANT_COUNT)->as_int(), e.variant_count);
    if (e.variant_kind == nullptr) {
      EXPECT_FALSE(r.contains(key::VARIANT_KIND));
    } else {
      // The fallback text matches no real kind, so a missing key fails the check and shows up
      // plainly in the message.
      EXPECT_EQ(r.text_or(key::VARIANT_KIND, "(absent)"), e.variant_kind);
    }
    if (e.primary_path == nullptr) {
      EXPECT_FALSE(r.contains(key::DUPLICATE_KIND));
      EXPECT_FALSE(r.contains(key::DUPLICATE_OF));
      EXPECT_FALSE(r.contains(key::DUPLICATE_PRIMARY_PATH));
    } else {
      EXPECT_EQ(r.text_or(key::DUPLICATE_KIND), "exact");
      EXPECT_EQ(r.text_or(key::DUPLICATE_PRIMARY_PATH, "(absent)"), e.primary_path);
      // A copy points at its primary's id. That equals its own id here, because both ids are built
      // from the same digest.
      EXPECT_EQ(r.text_or(key::DUPLICATE_OF, "(absent)"), r.text_or(key::ID));
    }
  }
}

TEST(MarkDuplicates, GroupsAndStatistics) {
  // The primary is the shortest path in code points, then the lowest lower-cased path, then the
  // earliest record. "/s/é.sty" has 8 code points but 9 bytes, as many bytes as "/s/ab.sty";
  // counting bytes would give a tie, which "ab" would win. Likewise raw byte order would put "B"
  // (0x42) before "a" (0x61), and lower-casing reverses that. The digests themselves are compared
  // without any folding, so "ab" and "AB" stay apart.
  MarkCase cases[] = {
      {"empty list", {}, {}, 0, 0, 0},
      {"shorter path is the primary",
       {style("/styles/backup/Pop.sty", "s1", "b1", "m1"),
        style("/styles/Pop.sty", "s1", "b1", "m1")},
       {{0, 0, nullptr, "/styles/Pop.sty"}, {1, 0, nullptr, nullptr}},
       1,
       1,
       0},
      {"same length: lower-cased path decides",
       {style("/s/b.sty", "s1", "", ""), style("/s/A.sty", "s1", "", "")},
       {{0, 0, nullptr, "/s/A.sty"}, {1, 0, nullptr, nullptr}},
       1,
       1,
       0},
      {"lower-casing beats raw byte order",
       {style("/s/B.sty", "s1", "", ""), style("/s/a.sty", "s1", "", "")},
       {{0, 0, nullptr, "/s/a.sty"}, {1, 0, nullptr, nullptr}},
       1,
       1,
       0},
      {"equal on both keys: list order decides",
       {style("/s/A.sty", "s1", "", ""), style("/s/a.sty", "s1", "", "")},
       {{1, 0, nullptr, nullptr}, {0, 0, nullptr, "/s/A.sty"}},
       1,
       1,
       0},
      {"length counts code points, not bytes",
       {style("/s/ab.sty", "s1", "", ""), style("/s/\xC3\xA9.sty", "s1", "", "")},
       {{0, 0, nullptr, "/s/\xC3\xA9.sty"}, {1, 0, nullptr, nullptr}},
       1,
       1,
       0},
      {"same behaviour, other bytes",
       {style("/a.sty", "s1", "b1", "m1"), style("/b.sty", "s2", "b1", "m1")},
       {{0, 1, "same_music_and_casm", nullptr}, {0, 1, "same_music_and_casm", nullptr}},
       0,
       0,
       1},
      {"same music, other CASM",
       {style("/a.sty", "s1", "b1", "m1"), style("/b.sty", "s2", "b2", "m1")},
       {{0, 1, "same_midi_pattern", nullptr}, {0, 1, "same_midi_pattern", nullptr}},
       0,
       0,
       1},
      {"behaviour group inside a counted musical group",
       {style("/a.sty", "s1", "b1", "m1"), style("/b.sty", "s2", "b1", "m1"),
        style("/c.sty", "s3", "b2", "m1")},
       {{0, 2, "same_midi_pattern", nullptr},
        {0, 2, "same_midi_pattern", nullptr},
        {0, 2, "same_midi_pattern", nullptr}},
       0,
       0,
       2},
      {"exact pair plus a variant of it",
       {style("/x1.sty", "s1", "b1", "m1"), style("/x2.sty", "s1", "b1", "m1"),
        style("/y.sty", "s2", "b1", "m1")},
       {{1, 2, "same_music_and_casm", nullptr},
        {0, 2, "same_music_and_casm", "/x1.sty"},
        {0, 2, "same_music_and_casm", nullptr}},
       1,
       1,
       1},
      {"record without digests",
       {style("/a.sty", "", "", ""), style("/b.sty", "", "", "")},
       {{0, 0, nullptr, nullptr}, {0, 0, nullptr, nullptr}},
       0,
       0,
       0},
      {"missing sha256 is a value of its own",
       {style("/a.sty", "", "b1", "m1"), style("/b.sty", "s1", "b1", "m1")},
       {{0, 1, "same_music_and_casm", nullptr}, {0, 1, "same_music_and_casm", nullptr}},
       0,
       0,
       1},
      {"two records both without sha256 share the missing value",
       {style("/a.sty", "", "b1", "m1"), style("/b.sty", "", "b1", "m1")},
       {{0, 0, nullptr, nullptr}, {0, 0, nullptr, nullptr}},
       0,
       0,
       0},
      {"digests compare as exact text",
       {style("/a.sty", "ab", "", ""), style("/b.sty", "AB", "", "")},
       {{0, 0, nullptr, nullptr}, {0, 0, nullptr, nullptr}},
       0,
       0,
       0},
  };
  // The loop takes a mutable reference because the marks are written into the styles of the case.
  for (MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Value stats = mark_duplicates(c.styles);
    // Comparing JSON text checks the order and the set of the statistics' members as well as their
    // values.
    EXPECT_EQ(to_json_text(stats),
              to_json_text(Value(Object{{key::EXACT_GROUPS, c.exact_groups},
                                        {key::EXACT_DUPLICATES, c.exact_duplicates},
                                        {key::MUSICAL_VARIANT_GROUPS, c.variant_groups}})));
    expect_marks(c.styles, c.expected);
  }
}

TEST(MarkDuplicates, KeysGoWhereTheRecordOrderSays) {
  List styles = {style("/styles/backup/Pop.sty", "s1", "b1", "m1"),
                 style("/styles/Pop.sty", "s1", "b1", "m1")};
  mark_duplicates(styles);
  // This runs second, so variant_paths lands behind the duplicate keys in the text below.
  mark_variant_paths(styles);
  // The longer path is the copy, so its duplicate_count is 0. Its variant_count is 0 too, since
  // both records have the same bytes, yet variant_paths still lists the other file: peers are
  // gathered by fingerprint, whether or not their bytes differ.
  EXPECT_EQ(to_json_text(styles[0]),
            "{\n"
            "  \"id\": \"local:s1\",\n"
            "  \"path\": \"/styles/backup/Pop.sty\",\n"
            "  \"sha256\": \"s1\",\n"
            "  \"musical_sha256\": \"m1\",\n"
            "  \"behavior_sha256\": \"b1\",\n"
            "  \"duplicate_count\": 0,\n"
            "  \"variant_count\": 0,\n"
            "  \"duplicate_of\": \"local:s1\",\n"
            "  \"duplicate_kind\": \"exact\",\n"
            "  \"duplicate_primary_path\": \"/styles/Pop.sty\",\n"
            "  \"variant_paths\": [\n"
            "    \"/styles/Pop.sty\"\n"
            "  ]\n"
            "}");
  EXPECT_THAT(styles[1].as_object().keys(),
              ElementsAre("id", "path", "sha256", "musical_sha256", "behavior_sha256",
                          "duplicate_count", "variant_count", "variant_paths"));
  EXPECT_EQ(styles[1].find(key::DUPLICATE_COUNT)->as_int(), 1);
}

TEST(MarkDuplicates, MarkingTwiceEqualsMarkingOnce) {
  List once = {style("/x1.sty", "s1", "b1", "m1"), style("/x2.sty", "s1", "b1", "m1"),
               style("/y.sty", "s2", "b1", "m1"), style("/z.sty", "s3", "b9", "m1"),
               style("/q.sty", "s4", "", "")};
  mark_duplicates(once);
  // The second run starts from records that already carry marks, while the first result is kept
  // for comparison.
  List twice = once;
  const Value second = mark_duplicates(twice);
  // x1 and x2 form the exact group. The two variant groups are b1, which holds digests s1 and s2,
  // and m1, which holds behaviours b1 and b9. The q record has neither fingerprint and joins none.
  EXPECT_EQ(second.int_or(key::EXACT_GROUPS), 1);
  EXPECT_EQ(second.int_or(key::MUSICAL_VARIANT_GROUPS), 2);
  for (std::size_t i = 0; i < once.size(); ++i) {
    SCOPED_TRACE(i);
    // Members are looked up by key, so this loop does not test their order. Together with the
    // equal sizes it shows that the second run neither lost, changed nor added a member.
    for (const auto& member : once[i].as_object()) {
      const Value* again = twice[i].find(member.key.text());
      // Fatal, because the next line dereferences the pointer.
      ASSERT_NE(again, nullptr) << member.key.text();
      EXPECT_EQ(*again, member.value) << member.key.text();
    }
    EXPECT_EQ(once[i].as_object().size(), twice[i].as_object().size());
  }
  // The exact copy that is also a variant: its three copy keys went to the end again.
  EXPECT_THAT(twice[1].as_object().keys(),
              ElementsAre("id", "path", "sha256", "musical_sha256", "behavior_sha256",
                          "duplicate_count", "variant_count", "variant_kind", "duplicate_of",
                          "duplicate_kind", "duplicate_primary_path"));
}

TEST(MarkDuplicates, StaleMarksOfAnEarlierMarkingAreReset) {
  // The record is given marks that no longer fit: the group it was a copy in and the paths it
  // names are not in this list.
  Value former_copy = style("/a.sty", "s1", "b1", "m1");
  former_copy.set(key::DUPLICATE_COUNT, 3);
  former_copy.set(key::VARIANT_COUNT, 5);
  former_copy.set(key::DUPLICATE_OF, "local:s0");
  former_copy.set(key::DUPLICATE_KIND, "exact");
  former_copy.set(key::DUPLICATE_PRIMARY_PATH, "/gone.sty");
  former_copy.set(key::VARIANT_KIND, "same_midi_pattern");
  former_copy.set(key::VARIANT_PATHS, List{"/gone.sty"});
  // The two records share b1 but not their music, so only a behaviour group can be counted.
  List styles = {former_copy, style("/b.sty", "s2", "b1", "m2")};
  mark_duplicates(styles);
  // No longer a copy, now only in a counted behaviour group: the earlier
  // variant kind stays, the counts are recomputed, variant_paths is untouched.
  EXPECT_THAT(styles[0].as_object().keys(),
              ElementsAre("id", "path", "sha256", "musical_sha256", "behavior_sha256",
                          "duplicate_count", "variant_count", "variant_kind", "variant_paths"));
  // The fallback of -1 keeps a missing count apart from a count that was reset to 0.
  EXPECT_EQ(styles[0].int_or(key::DUPLICATE_COUNT, -1), 0);
  EXPECT_EQ(styles[0].int_or(key::VARIANT_COUNT, -1), 1);
  EXPECT_EQ(styles[0].text_or(key::VARIANT_KIND), "same_midi_pattern");
  // The behaviour group supplies a kind only where none is present. Record 0 therefore keeps its
  // earlier one, while this record, which had none, receives the new one.
  EXPECT_EQ(styles[1].text_or(key::VARIANT_KIND), "same_music_and_casm");
}

TEST(MarkDuplicates, PrimaryWithoutIdOrPathGivesNull) {
  // A missing path counts as empty and so as the shortest, which makes this record the primary
  // although it has neither id nor path.
  Value bare = Value::object();
  bare.set(key::SHA256, "s1");
  List styles = {bare, style("/a/longer.sty", "s1", "", "")};
  mark_duplicates(styles);
  // The copy keeps both keys with a null value instead of leaving them out, so a reader must
  // handle null as well as absence.
  EXPECT_TRUE(styles[1].find(key::DUPLICATE_OF)->is_null());
  EXPECT_TRUE(styles[1].find(key::DUPLICATE_PRIMARY_PATH)->is_null());
}

TEST(MarkVariantPaths, PeersOfBothFingerprints) {
  List styles = {style("/b.sty", "s1", "b1", "m1"),    style("/a.sty", "s2", "b1", "m1"),
                 style("/c.sty", "s3", "b2", "m1"),    style("/b.sty", "s1", "b1", "m1"),
                 style("/lone.sty", "s9", "b9", "m9"), style("/none.sty", "", "", "")};
  // With no path of its own, this record joins the m1 group under the empty string, which sorts
  // first in its peers' lists.
  Value pathless = Value::object();
  pathless.set(key::MUSICAL_SHA256, "m1");
  styles.push_back(pathless);
  // No earlier mark_duplicates call is needed: the peers come from the fingerprints alone, and no
  // count keys appear in the records.
  mark_variant_paths(styles);
  const auto paths = [&](std::size_t i) {
    std::vector<std::string> out;
    for (const Value& p : styles[i].find(key::VARIANT_PATHS)->items())
      out.emplace_back(p.as_string());
    return out;
  };
  // Both /b.sty records drop every occurrence of their own path.
  EXPECT_THAT(paths(0), ElementsAre("", "/a.sty", "/c.sty"));
  // The path /b.sty occurs twice in the group but is listed once, and the result is sorted
  // although the records are not.
  EXPECT_THAT(paths(1), ElementsAre("", "/b.sty", "/c.sty"));
  EXPECT_THAT(paths(2), ElementsAre("", "/a.sty", "/b.sty"));
  EXPECT_THAT(paths(3), ElementsAre("", "/a.sty", "/c.sty"));
  // A record without peers still receives the key, holding an empty list.
  EXPECT_THAT(paths(4), ElementsAre());
  EXPECT_THAT(paths(5), ElementsAre());
  // The empty string is this record's own path, so it is dropped here while the others show it.
  EXPECT_THAT(paths(6), ElementsAre("/a.sty", "/b.sty", "/c.sty"));
  EXPECT_THAT(styles[0].as_object().keys(),
              ElementsAreArray(
                  {"id", "path", "sha256", "musical_sha256", "behavior_sha256", "variant_paths"}));
}

// One musical group in which every record has a behaviour fingerprint of
// its own (other CASM chunks) and two are exact copies: each record lists the
// group's other paths, and all of them show one shared list. A behaviour group
// that spans two musical groups (records no analysis makes) lists both.
TEST(MarkVariantPaths, AGroupSharesOneListOfPeers) {
  List styles;
  for (int i = 0; i < 6; ++i) {
    // The integer division rounds down to an even number, so the digests run s0, s0, s2, s2, s4,
    // s4 and each neighbouring pair is an exact copy. The behaviour digests b0 to b5 all differ,
    // which leaves the musical group as the only source of peers.
    styles.push_back(style("/v" + std::to_string(i) + ".sty", "s" + std::to_string(i / 2 * 2),
                           "b" + std::to_string(i), "m"));
  }
  // These two share bx across the different musical groups m1 and m2, so they find each other by
  // behaviour alone.
  styles.push_back(style("/x.sty", "sx", "bx", "m1"));
  styles.push_back(style("/y.sty", "sy", "bx", "m2"));
  mark_variant_paths(styles);
  const auto paths = [&](std::size_t i) {
    std::vector<std::string> out;
    // std::as_const selects the const access, so that reading the paths does not ask for a list
    // that may be changed.
    for (const Value& p : std::as_const(styles[i]).find(key::VARIANT_PATHS)->items())
      out.emplace_back(p.as_string());
    return out;
  };
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    std::vector<std::string> expected;
    for (std::size_t j = 0; j < 6; ++j) {
      // Each record must hide its own path even though the underlying list is shared.
      if (j != i) expected.push_back("/v" + std::to_string(j) + ".sty");
    }
    EXPECT_EQ(paths(i), expected);
    // Equal contents would not reveal separate copies. Six records with lists of their own would
    // hold 6 × 5 = 30 paths, and that number grows with the square of the group size.
    EXPECT_TRUE(styles[i].find(key::VARIANT_PATHS)->is_shared_list());
  }
  EXPECT_THAT(paths(6), ElementsAre("/y.sty"));
  EXPECT_THAT(paths(7), ElementsAre("/x.sty"));
}

// Prepared records, marked as they would arrive in a scan, on one thread or
// several, end up exactly as the two whole-list markings leave them: the same
// members in the same order, the same statistics, and the exact copies named.
TEST(PreparedMarking, EqualsMarkingTheWholeList) {
  // Old marks are part of the input, because preparing a record has to clear or keep them just as
  // the whole-list marking does.
  Value stale = style("/a.sty", "s1", "b1", "m1");
  stale.set(key::DUPLICATE_COUNT, 3);
  stale.set(key::DUPLICATE_OF, "local:s0");
  stale.set(key::DUPLICATE_KIND, "exact");
  stale.set(key::VARIANT_KIND, "same_midi_pattern");
  stale.set(key::VARIANT_PATHS, List{"/gone.sty"});
  Value pathless = Value::object();
  pathless.set(key::MUSICAL_SHA256, "m1");
  // Many records in overlapping groups, so that several threads share them.
  List many;
  // The three moduli give groups that cut across each other: 3 records to each sha256, 5 to each
  // behaviour and 7 or 8 to each musical digest. Records 0, 500 and 1000, for example, share s0
  // but have behaviours b0, b200 and b100. The running number keeps all paths distinct.
  for (int i = 0; i < 1500; ++i) {
    const std::string n = std::to_string(i);
    many.push_back(style("/set/" + std::to_string(i % 7) + "/S" + n + ".sty",
                         "s" + std::to_string(i % 500), "b" + std::to_string(i % 300),
                         "m" + std::to_string(i % 200)));
  }
  // The lists run from empty to large. One also holds Value(7), which is not an object: it has no
  // digests, but it still takes a place, so the positions of prepared marks and records stay
  // aligned.
  const List lists[] = {
      {},
      {style("/styles/backup/Pop.sty", "s1", "b1", "m1"),
       style("/styles/Pop.sty", "s1", "b1", "m1")},
      {style("/x1.sty", "s1", "b1", "m1"), style("/x2.sty", "s1", "b1", "m1"),
       style("/y.sty", "s2", "b1", "m1"), style("/z.sty", "s3", "b9", "m1"),
       style("/q.sty", "s4", "", "")},
      {stale, style("/b.sty", "s2", "b1", "m2"), style("/c.sty", "s1", "b1", "m1")},
      {style("/b.sty", "s1", "b1", "m1"), style("/a.sty", "s2", "b1", "m1"),
       style("/b.sty", "s1", "b1", "m1"), style("/none.sty", "", "", ""), pathless, Value(7)},
      many,
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.size());
    // The two whole-list functions give the reference result, which both thread counts are
    // compared with.
    List whole = list;
    const Value stats = mark_duplicates(whole);
    mark_variant_paths(whole);
    for (unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      // Each thread count starts from an unmarked copy of the input; otherwise the second run
      // would see the marks of the first.
      List prepared = list;
      PreparedMarking marking(prepared.size());
      // Preparing changes the record itself, hence the mutable reference. Adding in list order
      // pairs the nth prepared entry with the nth record.
      for (Value& record : prepared) marking.add(prepare_marks(record));
      List moved = std::move(prepared);  // records move between preparing and marking
      const MarkResult result = marking.mark(moved, threads);
      EXPECT_EQ(to_json_text(result.statistics), to_json_text(stats));
      std::vector<std::uint32_t> copies;
      for (std::size_t i = 0; i < whole.size(); ++i) {
        // The text comparison includes the order of the members, which comparing values key by key
        // would miss.
        EXPECT_EQ(to_json_text(moved[i]), to_json_text(whole[i])) << "record " << i;
        const Value* peers = std::as_const(moved[i]).find(key::VARIANT_PATHS);
        const Value* expected = std::as_const(whole[i]).find(key::VARIANT_PATHS);
        if (peers != nullptr && expected != nullptr) {
          // JSON text looks the same for a shared list and a separate one, so this property is
          // compared on its own.
          EXPECT_EQ(peers->is_shared_list(), expected->is_shared_list()) << "record " << i;
        }
        // The expected copies are collected from the reference marking in ascending order of
        // position.
        if (whole[i].text_or(key::DUPLICATE_KIND) == "exact") {
          copies.push_back(static_cast<std::uint32_t>(i));
        }
      }
      std::vector<std::uint32_t> named = result.exact_copies;
      // Sorting makes the check independent of the order in which the copies are reported, so only
      // the set of positions matters.
      std::sort(named.begin(), named.end());
      EXPECT_EQ(named, copies);
    }
  }
}

TEST(PreparedMarking, RefusesAnotherNumberOfRecords) {
  List styles = {style("/a.sty", "s1", "b1", "m1"), style("/b.sty", "s1", "b1", "m1")};
  PreparedMarking marking;
  marking.add(prepare_marks(styles[0]));
  // One entry was added for two records. The mismatch must raise an error, since marks matched by
  // position would leave the second record without an entry.
  EXPECT_THROW(marking.mark(styles), std::logic_error);
}

}  // namespace
}  // namespace local_style_library
