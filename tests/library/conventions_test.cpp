// The record conventions: rounding, float text, JSON text layout, key order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace local_style_library {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(Conventions, TextsOfTheNumberAndJsonRules) {
  struct Case {
    const char* name;
    std::string actual;
    const char* expected;
  };
  Value nested = Value::object();
  nested["b"] = Value::list();
  nested["a"] = Value::object();
  nested["z"] = List{1, 2.5, "x"};
  const Case cases[] = {
      {"whole float keeps .0", float_text(120.0), "120.0"},
      {"two decimals", float_text(95.24), "95.24"},
      {"exponent -4 stays plain", float_text(0.0001), "0.0001"},
      {"exponent -5 goes scientific", float_text(0.000025), "2.5e-05"},
      {"exponent 15 stays plain", float_text(1e15), "1000000000000000.0"},
      {"exponent 16 goes scientific", float_text(1e16), "1e+16"},
      {"three-digit exponent", float_text(1e300), "1e+300"},
      {"negative", float_text(-2.5), "-2.5"},
      {"negative zero", float_text(-0.0), "-0.0"},
      {"zero", float_text(0.0), "0.0"},
      {"shortest round trip", float_text(0.1 + 0.2), "0.30000000000000004"},
      {"large with fraction", float_text(123456789012345.6), "123456789012345.6"},
      {"2.675 lies below the half", float_text(round_to(2.675, 2)), "2.67"},
      {"exact tie 0.125 to even", float_text(round_to(0.125, 2)), "0.12"},
      {"exact tie 0.375 to even", float_text(round_to(0.375, 2)), "0.38"},
      {"one decimal", float_text(round_to(95.25, 1)), "95.2"},
      {"rounds up", float_text(round_to(92.307692, 2)), "92.31"},
      {"negative rounding", float_text(round_to(-1.005, 2)), "-1.0"},
      {"huge stays", float_text(round_to(1e300, 2)), "1e+300"},
      {"escapes", to_json_text(Value(std::string_view("q\"b\\n\n\r\t\b\f\x01\x1f\x7f", 13))),
       "\"q\\\"b\\\\n\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\""},
      {"non-ASCII as itself", to_json_text(Value("Dubbele kopieën — ok")),
       "\"Dubbele kopieën — ok\""},
      {"invalid UTF-8 becomes U+FFFD",
       to_json_text(Value("a\xff"
                          "b")),
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"empty containers",
       to_json_text(Value(Object{{"l", Value::list()}, {"o", Value::object()}})),
       "{\n  \"l\": [],\n  \"o\": {}\n}"},
      {"nested layout with CR LF and final line feed", to_json_text(nested, {LineEnd::crlf, true}),
       "{\r\n  \"b\": [],\r\n  \"a\": {},\r\n  \"z\": [\r\n    1,\r\n    2.5,\r\n    \"x\"\r\n  "
       "]\r\n}\r\n"},
      {"scalars", to_json_text(Value(List{nullptr, true, false, -7})),
       "[\n  null,\n  true,\n  false,\n  -7\n]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

// A list written item by item is the text of the whole list, in every layout.
TEST(Conventions, AListStreamWritesTheTextOfTheWholeList) {
  const Value nested(Object{{"a", List{1, Value::object()}}, {"b", "x"}});
  const List lists[] = {{}, {Value(1)}, {nested, Value::list(), nested}};
  for (const JsonLayout layout : {JsonLayout{}, JsonLayout{LineEnd::crlf, true}}) {
    for (const List& list : lists) {
      std::string streamed;
      JsonListStream stream(layout, [&](std::string_view piece) { streamed += piece; });
      for (const Value& item : list) stream.item(item);
      stream.finish();
      EXPECT_EQ(streamed, to_json_text(Value(list), layout));
    }
  }
}

TEST(Conventions, RecordsKeepInsertionOrder) {
  Value record = Value::object();
  record["a"] = 1;
  record["b"] = 2;
  record["c"] = 3;
  record["a"] = 10;  // a held key keeps its place
  EXPECT_THAT(record.as_object().keys(), ElementsAre("a", "b", "c"));
  record.erase("b");
  record["b"] = 20;  // removed and set again: last
  EXPECT_THAT(record.as_object().keys(), ElementsAre("a", "c", "b"));
  EXPECT_EQ(record.find("a")->as_int(), 10);
  EXPECT_EQ(record.find("missing"), nullptr);
}

TEST(Conventions, SetValues) {
  EXPECT_FALSE(Value().is_set());
  EXPECT_FALSE(Value(0).is_set());
  EXPECT_FALSE(Value(0.0).is_set());
  EXPECT_FALSE(Value(false).is_set());
  EXPECT_FALSE(Value("").is_set());
  EXPECT_FALSE(Value::list().is_set());
  EXPECT_FALSE(Value::object().is_set());
  EXPECT_TRUE(Value(List{0}).is_set());
  EXPECT_TRUE(Value(-1).is_set());
  EXPECT_TRUE(Value("0").is_set());
}

TEST(Conventions, TextsInlineAndOnTheHeapCopyDeeply) {
  const std::string long_text(200, 'x');
  Value record = Value::object();
  record["short"] = "abcdefghijklmn";  // 14 bytes, held inline
  record["long"] = long_text;
  record["unknown key of some index file"] = List{long_text, Value::object()};
  Value copy = record;
  record["long"] = "changed";
  EXPECT_EQ(copy.text_or("long"), long_text);
  EXPECT_EQ(copy.text_or("short"), "abcdefghijklmn");
  EXPECT_EQ(copy.find("unknown key of some index file")->as_list()[0].as_string(), long_text);
  Value moved = std::move(copy);
  EXPECT_EQ(moved.text_or("long"), long_text);
  EXPECT_TRUE(moved == moved);
  EXPECT_FALSE(moved == record);
}

TEST(JsonReader, KeepsOrderAndValues) {
  const Value value = parse_json(
      "{\"z\": 1, \"a\": [true, null, 2.5, \"t\\u00e9\"], \"big\": 18446744073709551615, "
      "\"z\": 3, \"neg\": -4}");
  EXPECT_THAT(value.as_object().keys(), ElementsAre("z", "a", "big", "neg"));
  EXPECT_EQ(value.find("z")->as_int(), 3);
  EXPECT_EQ(value.find("a")->as_list()[3].as_string(), "t\xC3\xA9");
  EXPECT_TRUE(value.find("big")->is_float());
  EXPECT_EQ(value.find("neg")->as_int(), -4);
  EXPECT_EQ(to_json_text(parse_json(to_json_text(value))), to_json_text(value));
}

TEST(JsonReader, RejectsWhatIsNotJsonText) {
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  const std::string cases[] = {"",         "{",  "{\"a\": }", "\xEF\xBB\xBF{}", "[1,]", "nul",
                               "\"\xff\"", deep, "{} x"};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_THROW(parse_json(text), JsonError);
  }
}

// A shared list shows the items of its SharedList less the one it leaves
// out, as a plain list of those items would: in equality, truth, JSON text and
// copies; writing to it gives it items of its own.
TEST(Conventions, SharedListsReadLikeThePlainListTheyShow) {
  const SharedList shared(List{"/a.sty", "/b.sty", "/c.sty"});
  struct Case {
    const char* name;
    std::size_t skip;
    List shown;
  };
  const Case cases[] = {
      {"first left out", 0, {"/b.sty", "/c.sty"}},
      {"middle left out", 1, {"/a.sty", "/c.sty"}},
      {"last left out", 2, {"/a.sty", "/b.sty"}},
      {"none left out", Value::npos, {"/a.sty", "/b.sty", "/c.sty"}},
      {"a position past the end leaves none out", 7, {"/a.sty", "/b.sty", "/c.sty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value value = Value::shared_list(shared, c.skip);
    const Value plain(c.shown);
    EXPECT_TRUE(value == plain);
    EXPECT_TRUE(plain == value);
    EXPECT_EQ(to_json_text(value), to_json_text(plain));
    EXPECT_EQ(value.items().size(), c.shown.size());
    EXPECT_EQ(value.items()[1], c.shown[1]);
    EXPECT_TRUE(value.is_set());
    // Only a list that leaves an item out has no plain list to show.
    if (c.skip < 3) {
      EXPECT_THROW(value.as_list(), std::logic_error);
    } else {
      EXPECT_EQ(value.as_list(), c.shown);
    }

    Value copy = value;
    EXPECT_TRUE(copy.is_shared_list());
    copy.as_list().push_back("/d.sty");  // a plain list of its own from here on
    EXPECT_FALSE(copy.is_shared_list());
    EXPECT_EQ(copy.as_list().size(), c.shown.size() + 1);
    EXPECT_TRUE(value == plain);
  }
  const SharedList one(List{"/only.sty"});
  EXPECT_FALSE(Value::shared_list(one, 0).is_set());
  EXPECT_EQ(to_json_text(Value::shared_list(one, 0)), "[]");
  EXPECT_EQ(shared.items().size(), 3u);
}

// A shared value (a text, a list or a record that many records hold alike)
// reads as the plain value it was made from; its copies share it, and a
// change through a mutable accessor gives that one value a plain copy of its
// own, leaving the others as they were.
TEST(Conventions, SharedValuesReadAndChangeLikePlainOnes) {
  const Value cases[] = {
      Value("a text longer than fourteen bytes"),
      Value(List{1, "two", List{3}}),
      Value(Object{{"intro", List{1, 0, 1}}, {"break", 1}}),
  };
  for (const Value& plain : cases) {
    SCOPED_TRACE(to_json_text(plain));
    const Value shared = Value::shared(plain);
    EXPECT_TRUE(shared.is_shared());
    EXPECT_TRUE(shared == plain);
    EXPECT_EQ(to_json_text(shared), to_json_text(plain));
    EXPECT_EQ(heap_bytes(shared), 0u);
    Value copy = shared;
    EXPECT_TRUE(copy.is_shared());
    EXPECT_TRUE(Value::shared(copy).is_shared());
    if (plain.is_list()) {
      EXPECT_EQ(shared.as_list(), plain.as_list());
      copy.as_list().push_back(4);
      EXPECT_EQ(copy.as_list().size(), plain.as_list().size() + 1);
    } else if (plain.is_object()) {
      EXPECT_EQ(shared.find("break")->as_int(), 1);
      copy.set("break", 0);
      EXPECT_EQ(copy.int_or("break", -1), 0);
    } else {
      EXPECT_EQ(shared.as_string(), plain.as_string());
      copy = Value("another");
    }
    EXPECT_FALSE(copy.is_shared());
    EXPECT_TRUE(shared == plain);
  }
  // Short texts and other kinds stay as they are.
  EXPECT_FALSE(Value::shared(Value("short")).is_shared());
  EXPECT_FALSE(Value::shared(Value(7)).is_shared());
}

// Records whose names share one list (share_keys) read, copy, compare and
// change like any other: a change to one, of any kind, leaves the others
// that share its names as they were, and keeps the order of the names.
TEST(Conventions, RecordsThatShareTheirNamesChangeEachOnTheirOwn) {
  const auto make = [](int n) {
    Value record = Value::object();
    Object& members = record.as_object();
    members.append(key::PATH, "/styles/a style with a long name " + std::to_string(n) + ".sty");
    members.append(key::SIZE, n);
    members.append(key::STRUCTURE, Object{{key::BREAK, n}});
    members.append(key::CHANNELS, List{n, n + 1});
    return record;
  };
  struct Case {
    const char* name;
    std::function<void(Value&)> change;
    std::vector<std::string_view> keys;
  };
  const Case cases[] = {
      {"a held key set",
       [](Value& r) { r.set(key::SIZE, 99); },
       {key::PATH, key::SIZE, key::STRUCTURE, key::CHANNELS}},
      {"a system key appended",
       [](Value& r) { r.set(key::NAME, "x"); },
       {key::PATH, key::SIZE, key::STRUCTURE, key::CHANNELS, key::NAME}},
      {"a key of its own appended",
       [](Value& r) { r["an unknown key"] = 1; },
       {key::PATH, key::SIZE, key::STRUCTURE, key::CHANNELS, "an unknown key"}},
      {"the first key erased",
       [](Value& r) { r.erase(key::PATH); },
       {key::SIZE, key::STRUCTURE, key::CHANNELS}},
      {"erased and set again",
       [](Value& r) { r.erase(key::SIZE), r.set(key::SIZE, 1); },
       {key::PATH, key::STRUCTURE, key::CHANNELS, key::SIZE}},
      {"room made and given back",
       [](Value& r) { r.as_object().reserve(40), r.as_object().shrink_to_fit(); },
       {key::PATH, key::SIZE, key::STRUCTURE, key::CHANNELS}},
      {"a member changed in place",
       [](Value& r) { r.find(key::STRUCTURE)->set(key::BREAK, 0); },
       {key::PATH, key::SIZE, key::STRUCTURE, key::CHANNELS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value first = make(1), second = make(2);
    const std::string first_text = to_json_text(first), second_text = to_json_text(second);
    const std::size_t own_names = heap_bytes(first);
    first.as_object().share_keys();
    second.as_object().share_keys();
    EXPECT_LT(heap_bytes(first), own_names);  // the names are held once, elsewhere
    EXPECT_EQ(to_json_text(first), first_text);
    Value copy = first;
    EXPECT_TRUE(copy == first);
    EXPECT_TRUE(copy == make(1));

    c.change(copy);
    EXPECT_THAT(copy.as_object().keys(), ElementsAreArray(c.keys));
    EXPECT_EQ(to_json_text(first), first_text);
    EXPECT_EQ(to_json_text(second), second_text);
    copy.as_object().share_keys();  // shared again, or kept with a name of its own
    EXPECT_THAT(copy.as_object().keys(), ElementsAreArray(c.keys));
  }
  // A record with a name of its own keeps its names.
  Value unknown = Value(Object{{"an unknown key", 1}, {key::SIZE, 2}});
  const std::size_t bytes = heap_bytes(unknown);
  unknown.as_object().share_keys();
  EXPECT_EQ(heap_bytes(unknown), bytes);
  EXPECT_THAT(unknown.as_object().keys(), ElementsAre("an unknown key", key::SIZE));
  Value empty = Value::object();
  empty.as_object().share_keys();
  EXPECT_EQ(to_json_text(empty), "{}");
}

// A slice of a shared text shows its bytes and keeps the text alive after
// the value it was cut from has gone; a slice of any other text, or one short
// enough to live inside the value, is a text of its own.
TEST(Conventions, SlicesOfASharedTextOutliveIt) {
  struct Case {
    std::size_t offset, length;
    const char* shown;
    bool shared;
  };
  const Case cases[] = {
      {6, Value::npos, "0123456789abcdef0123456789abcdef", true},
      {6, 20, "0123456789abcdef0123", true},
      {0, 5, "local", false},
      {38, Value::npos, "", false},
      {99, 4, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Value slice;
    {
      const Value whole = Value::shared(Value("local:0123456789abcdef0123456789abcdef"));
      slice = Value::slice(whole, c.offset, c.length);
      const Value plain =
          Value::slice(Value("local:0123456789abcdef0123456789abcdef"), c.offset, c.length);
      EXPECT_FALSE(plain.is_shared());
      EXPECT_EQ(plain.as_string(), c.shown);
    }
    EXPECT_EQ(slice.as_string(), c.shown);
    EXPECT_EQ(slice.is_shared(), c.shared);
    const Value copy = slice;
    EXPECT_TRUE(copy == Value(c.shown));
    EXPECT_EQ(to_json_text(copy), to_json_text(Value(c.shown)));
  }
  EXPECT_THROW(Value::slice(Value(3), 0, 1), std::logic_error);
}

}  // namespace
}  // namespace local_style_library
