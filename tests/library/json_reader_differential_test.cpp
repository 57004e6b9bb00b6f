// The project's JSON reader against nlohmann-json as an independent reader:
// on standard JSON both accept and refuse the same texts and read the same
// values. Documents come from a seeded generator and from mutations of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// What each reader made of one text: its value, or nullopt for a refusal.
struct Readings {
  std::optional<Value> ours;
  std::optional<Json> theirs;
  bool beyond_double = false;  // nlohmann refused a number beyond the range of a double
};

Readings read_both(const std::string& text) {
  Readings read;
  try {
    read.ours = parse_json(text);
  } catch (const JsonError&) {
  }
  try {
    read.theirs = Json::parse(text);
  } catch (const Json::out_of_range&) {
    read.beyond_double = true;
  } catch (const Json::exception&) {
  }
  return read;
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
    const Readings read = read_both(text);
    if (read.beyond_double) {
      // A number beyond the range of a double: nlohmann refuses it, the
      // project reads it as an infinity, as Python's JSON reader does.
      EXPECT_TRUE(read.ours.has_value());
      continue;
    }
    ASSERT_EQ(read.ours.has_value(), read.theirs.has_value());
    if (read.ours) {
      ++accepted;
      EXPECT_EQ(to_json_text(*read.ours), to_json_text(from_nlohmann(*read.theirs)));
    }
  }
  EXPECT_GT(accepted, 2000);
}

// A text whose characters the list cutter must tell apart from its own:
// brackets, commas and quotation marks inside strings, and runs of escaped
// backslashes of any length, falling anywhere in its blocks of 64 bytes.
std::string tricky_text(std::mt19937& random) {
  const char* pieces[] = {"a", "\\\\", "\\\"", "[", "]", "{", "}", ",", "\\n", "\xC3\xA9", " "};
  std::string out = "\"";
  const int n = static_cast<int>(random() % 80);
  for (int i = 0; i < n; ++i) out += pieces[random() % std::size(pieces)];
  return out + "\"";
}

// A document of a few megabytes, which the reader reads in parts on several
// threads: an index-like object, or a list at the top.
std::string large_document(std::mt19937& random, bool top_list) {
  std::string items;
  for (int i = 0; items.size() < (17u << 18); ++i) {
    if (i != 0) items += random() % 2 ? ",\n    " : ",";
    items += random() % 3 == 0 ? tricky_text(random)
                               : "{\"name\": " + tricky_text(random) + ", \"list\": [" +
                                     random_document(random, 2) +
                                     "], \"more\": " + random_document(random, 2) + "}";
  }
  if (top_list) return "[" + items + "]";
  return "{\"version\": 2, \"roots\": [" + tricky_text(random) + "],\n  \"styles\": [" + items +
         "],\n  \"last_scan\": {\"found\": 1}}";
}

// The reading in parts against nlohmann on large documents, whole and with one
// byte changed; and the items handed to a sink are the items of the list.
TEST(JsonReaderDifferential, LargeDocumentsReadInPartsAgreeWithNlohmann) {
  std::mt19937 random(20270101);
  for (int round = 0; round < 5; ++round) {
    std::string text = large_document(random, round == 4);
    if (round == 1 || round == 3) {
      const char replacements[] = {'{', '}', '[', ']', ',', '"', '\\', 'x'};
      text[random() % text.size()] = replacements[random() % sizeof replacements];
    }
    SCOPED_TRACE(round);
    const Readings read = read_both(text);
    ASSERT_EQ(read.ours.has_value(), read.theirs.has_value());
    if (!read.ours) continue;
    const Value& ours = *read.ours;
    EXPECT_EQ(to_json_text(ours), to_json_text(from_nlohmann(*read.theirs)));
    if (!ours.is_object()) continue;

    std::vector<List> taken(json_item_sink_workers());
    const Value rest = parse_json(text, "styles", [&](unsigned worker, Value item) {
      taken.at(worker).push_back(std::move(item));
    });
    EXPECT_TRUE(rest.find("styles")->as_list().empty());
    std::vector<std::string> items_taken;
    for (const List& part : taken)
      for (const Value& item : part) items_taken.push_back(to_json_text(item));
    std::vector<std::string> items_read;
    for (const Value& item : ours.find("styles")->as_list())
      items_read.push_back(to_json_text(item));
    std::sort(items_taken.begin(), items_taken.end());
    std::sort(items_read.begin(), items_read.end());
    EXPECT_EQ(items_taken, items_read);
  }
}

}  // namespace
}  // namespace local_style_library
