// The JSON reader's edges: escapes and surrogate pairs, number kinds, and the
// texts it must refuse; the piecewise writer gives the same text as the whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "local_style_library/json_text.h"

namespace local_style_library {
namespace {

// Each text is parsed and written back, then compared byte for byte, so a row pins down both
// reader and writer. The text 1E2 returns as 100.0 because it was read as a float.
TEST(JsonReader, DecodesEscapesAndNumbers) {
  struct Case {
    const char* name;
    std::string json;
    std::string written;  // to_json_text of what was read
  };
  // Integers keep all their digits within the signed 64-bit range; one step below it,
  // -9223372036854775809 is read as a double and loses its last digits. Too large an exponent
  // gives an infinity, and too small a one gives a zero that keeps its sign.
  const Case cases[] = {
      {"every simple escape", R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
      {"escape inside a long text", R"("abcdefghijklmnopqrstuvwxyz \u00e9 end")",
       "\"abcdefghijklmnopqrstuvwxyz \xC3\xA9 end\""},
      {"upper-case hex, three bytes", R"("\u20AC")", "\"\xE2\x82\xAC\""},
      {"surrogate pair", R"("\ud83c\udfb9")", "\"\xF0\x9F\x8E\xB9\""},
      {"NUL escape", R"("a\u0000b")", R"("a\u0000b")"},
      {"raw UTF-8 kept", "\"Dubbele kopie\xC3\xABn\"", "\"Dubbele kopie\xC3\xABn\""},
      {"empty key", R"({"": 1})", "{\n  \"\": 1\n}"},
      {"largest integer", "9223372036854775807", "9223372036854775807"},
      {"smallest integer", "-9223372036854775808", "-9223372036854775808"},
      {"below the smallest integer", "-9223372036854775809", "-9.223372036854776e+18"},
      {"minus zero integer", "-0", "0"},
      {"fraction", "95.24", "95.24"},
      {"exponent makes a float", "1E2", "100.0"},
      {"negative exponent", "25e-6", "2.5e-05"},
      {"overflow", "1e400", "Infinity"},
      {"the writer's words for floats JSON cannot hold", "[Infinity, -Infinity, NaN]",
       "[\n  Infinity,\n  -Infinity,\n  NaN\n]"},
      {"underflow", "-1e-400", "-0.0"},
      {"white space everywhere", " \t\r\n[ 1 ,\n2 ] \n", "[\n  1,\n  2\n]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_json_text(parse_json(c.json)), c.written);
  }
}

TEST(JsonReader, RefusesBrokenTexts) {
  // The less obvious refusals are a raw tab inside a string, a high surrogate followed by an
  // escape that is no low surrogate, a UTF-8 lead byte without its continuation byte, and a
  // surrogate encoded directly as UTF-8 bytes.
  const char* cases[] = {
      "01",
      "1.",
      ".5",
      "+1",
      "-",
      "1e",
      "[1 2]",
      "{\"a\" 1}",
      "{\"a\": 1,}",
      "{1: 2}",
      "'a'",
      "\"a",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"a\tb\"",
      "tru",
      "nulll",
      "[",
      "Nan",
      "-Inf",
      "\"\xC3\x28\"",
      "\"\xED\xA0\x80\"",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parse_json(text), JsonError);
  }
}

// A repeated name keeps its first place and takes the last value, in narrow
// records and in wide ones (read in linear time, so 80,000 members are quick).
TEST(JsonReader, RepeatedNamesInRecordsOfAnyWidth) {
  for (const int width : {1, 15, 16, 17, 32, 33, 80000}) {
    SCOPED_TRACE(std::to_string(width) + " members");
    std::string json = "{";
    for (int i = 0; i < width; ++i)
      json += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // At width 15 these are k7 and k14. At width 1 both are k0, so that name occurs four times and
    // the final "first again" must win.
    const std::string middle = "k" + std::to_string(width / 2);
    const std::string last = "k" + std::to_string(width - 1);
    json += "\"" + middle + "\": \"middle again\", \"" + last + "\": \"last again\", ";
    json += "\"k0\": \"first again\", \"after\": true}";

    const Value record = parse_json(json);
    const std::vector<std::string_view> keys = record.as_object().keys();
    // The three repeats add no member; only "after" does.
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(width) + 1);
    for (int i = 0; i < width; ++i) {
      // Stops at the first misplaced name, since one shift would otherwise report thousands of
      // failures.
      if (keys[i] != "k" + std::to_string(i)) {
        ADD_FAILURE() << "member " << i << " is " << keys[i];
        break;
      }
    }
    EXPECT_EQ(keys.back(), "after");
    EXPECT_EQ(record.text_or("k0"), "first again");
    // With one member the later k0 overwrites both values. The k1 check needs a width whose middle
    // and last names are not k1, so a width of 3 would not fit here.
    if (width > 2) {
      EXPECT_EQ(record.text_or(middle), "middle again");
      EXPECT_EQ(record.text_or(last), "last again");
      EXPECT_EQ(record.int_or("k1"), 1);
    }
  }
}

TEST(JsonWriter, PiecesJoinToTheWholeText) {
  Value big = Value::list();
  for (int i = 0; i < 30000; ++i) {
    big.as_list().push_back(Value(
        Object{{"path", "/a/b/c/d/" + std::to_string(i) + ".sty"}, {"n", i}, {"x", 0.5 * i}}));
  }
  // A large list inside a record, as an index holds its styles, of a length
  // that its writing in parts on several threads does not divide evenly.
  List styles(big.as_list().begin(), big.as_list().begin() + 3001);
  const Value index(Object{{"version", 2}, {"styles", Value(std::move(styles))}, {"last", "x"}});
  for (const Value* value : {static_cast<const Value*>(&big), &index}) {
    for (LineEnd end : {LineEnd::lf, LineEnd::crlf}) {
      const JsonLayout layout{end, true};
      std::string joined;
      int pieces = 0;
      write_json_text(*value, layout, [&](std::string_view piece) {
        joined += piece;
        ++pieces;
      });
      EXPECT_GT(pieces, 1);
      EXPECT_EQ(joined, to_json_text(*value, layout));
    }
  }
}

}  // namespace
}  // namespace local_style_library
