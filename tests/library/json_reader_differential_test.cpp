// The project's JSON reader against nlohmann-json as an independent reader:
// on standard JSON both accept and refuse the same texts and read the same
// values. Documents come from a seeded generator and from mutations of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "local_style_library/json_text.h"

namespace local_style_library {
namespace {

using Json = nlohmann::ordered_json;

// nlohmann's value as a record value: repeated keys keep their first place
// and take the last value, as the project's reader does.
Value from_nlohmann(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return Value();
    case Json::value_t::boolean:
      return Value(json.get<bool>());
    case Json::value_t::number_integer:
      return Value(static_cast<long long>(json.get<std::int64_t>()));
    case Json::value_t::number_unsigned: {
      const auto number = json.get<std::uint64_t>();
      if (number > static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<double>(number));
      return Value(static_cast<long long>(number));
    }
    case Json::value_t::number_float:
      return Value(json.get<double>());
    case Json::value_t::string:
      return Value(json.get_ref<const std::string&>());
    case Json::value_t::array: {
      List list;
      for (const Json& item : json) list.push_back(from_nlohmann(item));
      return Value(std::move(list));
    }
    case Json::value_t::object: {
      Value object = Value::object();
      for (const auto& [key, item] : json.items()) object.set(key, from_nlohmann(item));
      return object;
    }
    default:
      return Value();
  }
}

// A random JSON text of the kinds an index holds, written with random spacing.
std::string random_document(std::mt19937& random, int depth) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* texts[] = {"\"\"", "\"volledig\"", "\"caf\xC3\xA9 \\u00e9 \\\" \\\\ \\n\"",
                         "\"\\ud83c\\udfb9\"", "\"/m/a b;c.sty\""};
  const char* numbers[] = {"0",
                           "-1",
                           "120.0",
                           "95.24",
                           "2.5e-05",
                           "1E2",
                           "9223372036854775807",
                           "-9223372036854775808",
                           "18446744073709551615",
                           "1e300",
                           "-0.0"};
  switch (depth > 3 ? pick(4) : pick(6)) {
    case 0:
      return texts[pick(5)];
    case 1:
      return numbers[pick(11)];
    case 2: {
      const char* words[] = {"true", "false", "null"};
      return words[pick(3)];
    }
    case 3:
      return "\"k" + std::to_string(pick(100)) + "\"";
    case 4: {
      std::string out = "[";
      const int n = pick(4);
      for (int i = 0; i < n; ++i) out += (i ? ", " : " ") + random_document(random, depth + 1);
      return out + (pick(2) ? " ]" : "]");
    }
    default: {
      std::string out = "{";
      const int n = pick(4);
      for (int i = 0; i < n; ++i) {
        out += (i ? ",\n" : "") + std::string("\"key") + std::to_string(pick(3)) +
               "\":" + (pick(2) ? " " : "") + random_document(random, depth + 1);
      }
      return out + "}";
    }
  }
}

TEST(JsonReaderDifferential, AgreesWithNlohmannOnGeneratedAndMutatedTexts) {
  std::mt19937 random(20261221);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = random_document(random, 0);
    // Every second text is mutated by one byte, to reach the refusals.
    if (round % 2 == 1 && !text.empty()) {
      const char replacements[] = {'{', '}', '[', ']', ',', ':', '"',    '\\',
                                   '0', '-', 'e', '.', ' ', 'x', '\x01', '\xff'};
      text[random() % text.size()] = replacements[random() % sizeof replacements];
    }
    SCOPED_TRACE(text);
    bool ours_ok = true;
    Value ours;
    try {
      ours = parse_json(text);
    } catch (const JsonError&) {
      ours_ok = false;
    }
    Json theirs;
    bool theirs_ok = true;
    try {
      theirs = Json::parse(text);
    } catch (const Json::out_of_range&) {
      // A number beyond the range of a double: nlohmann refuses it, the
      // project reads it as an infinity, as Python's JSON reader does.
      EXPECT_TRUE(ours_ok);
      continue;
    } catch (const Json::exception&) {
      theirs_ok = false;
    }
    ASSERT_EQ(ours_ok, theirs_ok);
    if (ours_ok) {
      ++accepted;
      EXPECT_EQ(to_json_text(ours), to_json_text(from_nlohmann(theirs)));
    }
  }
  EXPECT_GT(accepted, 2000);
}

}  // namespace
}  // namespace local_style_library
