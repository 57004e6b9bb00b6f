// Rating, filtering and the texts of the results view.
#include "app/logic/row_view.h"

#include <cstddef>

#include "app/logic/catalogue.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/structure.h"
#include "local_style_library/json_text.h"
#include "local_style_library/numbers.h"
#include "local_style_library/text.h"

namespace app_logic {
namespace {

using local_style_library::Kind;
using local_style_library::List;
using local_style_library::Quality;
using local_style_library::RecordKind;
using local_style_library::Value;

constexpr std::string_view ABSENT = "—";  // em dash, only for an absent key
constexpr std::size_t MAX_DETAIL_VARIANTS = 8;

// Only a missing key gives the dash; a key that is there with a null value gives an empty cell.
std::string present_or_absent(const Record& record, std::string_view key) {
  const Value* value = record.find(key);
  return value == nullptr ? std::string(ABSENT) : value_text(*value);
}

std::string text_of(const Record& record, std::string_view key) {
  const Value* value = record.find(key);
  return value == nullptr ? std::string() : value_text(*value);
}

std::string name_cell(const Record& record) {
  const Value* filename = record.find(key::FILENAME);
  // A filename that is there but not set counts like a missing one and falls back to the name,
  // which is empty text when absent.
  if (filename != nullptr && filename->is_set()) return value_text(*filename);
  return text_of(record, key::NAME);
}

std::string float_or_absent(const Record& record, std::string_view key) {
  const Value* value = record.find(key);
  if (value == nullptr) return std::string(ABSENT);
  if (value->is_number()) return local_style_library::float_text(value->as_float());
  return value_text(*value);
}

// A UTF-8 white-space character at `pos` (as Python's str.strip sees white
// space): its length in bytes, or 0.
std::size_t white_space_at(std::string_view text, std::size_t pos) {
  // A plain char may be signed, which would make bytes from 0x80 up negative in the range tests
  // below.
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) return 1;
  // Each of these takes two or three bytes in UTF-8, which is why white_space_before tries no
  // length above 3.
  static constexpr std::string_view WIDE[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                              "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                              "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                              "\u2029", "\u202F", "\u205F", "\u3000"};
  for (std::string_view space : WIDE) {
    // substr stops at the end of the text, so a sequence that is cut off there compares unequal
    // instead of being read past the end.
    if (text.substr(pos, space.size()) == space) return space.size();
  }
  return 0;
}

// The length of the white-space character that ends `text`, or 0.
std::size_t white_space_before(std::string_view text, std::size_t end) {
  // Tries each possible start in front of `end`. The match must have exactly the tried length,
  // since white_space_at sees the text beyond `end` too. For a text that ends in U+3000 (E3 80
  // 80), the lengths 1 and 2 start on a continuation byte and fail, and 3 matches.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    if (white_space_at(text, end - length) == length) return length;
  }
  return 0;
}

}  // namespace

// Lists are written by calling this function for each item, so a null item leaves an empty place:
// 1, true, null gives "1 | True | ". A list inside a list is joined with the same separator, and
// its bounds are no longer visible.
std::string value_text(const Value& value) {
  switch (value.kind()) {
    case Kind::null:
      return {};
    case Kind::boolean:
      return value.as_bool() ? "True" : "False";
    case Kind::integer:
      return std::to_string(value.as_int());
    case Kind::floating:
      return local_style_library::float_text(value.as_float());
    case Kind::string:
      return std::string(value.as_string());
    case Kind::list: {
      const local_style_library::ListItems items = value.items();
      std::string joined;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += " | ";
        joined += value_text(items[i]);
      }
      return joined;
    }
    case Kind::object:
      return local_style_library::to_json_text(value);
  }
  return {};
}

StatusAndAdvice status_and_advice(const Record& record, std::string_view language) {
  using catalogue::tr;
  const RecordKind kind = record_kind(record);
  if (kind.damaged()) {
    return {tr(language, "bad"), tr(language, "exclude"), std::string(row_tag::BAD)};
  }
  if (kind.exact_copy) {
    return {tr(language, "exact_duplicate"), tr(language, "exclude"),
            std::string(row_tag::DUPLICATE)};
  }
  if (kind.quality == Quality::complete) {
    return {tr(language, "complete"), tr(language, "include"), std::string(row_tag::COMPLETE)};
  }
  return {tr(language, "limited"), tr(language, "choice"), std::string(row_tag::LIMITED)};
}

RowFacts row_facts(const Record& record) {
  const RecordKind kind = record_kind(record);
  RowFacts facts;
  facts.bad = kind.damaged();
  facts.exact_copy = kind.exact_copy;
  facts.in_duplicate_group = kind.exact_copy || kind.has_copies;
  facts.variant = kind.variant;
  facts.complete = kind.quality == Quality::complete;
  facts.limited = kind.quality == Quality::limited;
  return facts;
}

namespace {

// A filter key that leaves records out, and its test.
struct FilterRule {
  std::string_view key;
  FilterTest shows;
};

// The lambdas capture nothing and so convert to plain function pointers. "usable" drops exact
// copies but keeps their primary, the same rule by which SummaryCounts counts usable records. A
// record can pass more than one test: an exact copy with complete quality passes both "complete"
// and "duplicates".
constexpr FilterRule FILTER_RULES[] = {
    {"complete", [](const RowFacts& facts) { return facts.complete; }},
    {"limited", [](const RowFacts& facts) { return facts.limited; }},
    {"bad", [](const RowFacts& facts) { return facts.bad; }},
    {"duplicates", [](const RowFacts& facts) { return facts.in_duplicate_group; }},
    {"variants", [](const RowFacts& facts) { return facts.variant; }},
    {"usable", [](const RowFacts& facts) { return !facts.bad && !facts.exact_copy; }},
};

}  // namespace

FilterTest filter_test(std::string_view filter_key) {
  for (const FilterRule& rule : FILTER_RULES)
    if (rule.key == filter_key) return rule.shows;
  // The caller must test for nullptr before the call, as record_matches does; an unknown key
  // therefore filters nothing.
  return nullptr;
}

std::string record_search_text(const Record& record) {
  // Both keys stand near the front of a record: stop once they are found.
  std::string_view filename;
  // Both views point into the strings of the record and are copied into `text` below, so the
  // record only has to outlive this call.
  std::string_view path;
  int found = 0;
  if (record.is_object()) {
    for (const auto& member : record.as_object()) {
      const std::string_view name = member.key.text();
      if (name == key::FILENAME || name == key::PATH) {
        if (member.value.is_string())
          (name == key::PATH ? path : filename) = member.value.as_string();
        // A key counts as found even when its value is no string; its part then stays empty.
        if (++found == 2) break;
      }
    }
  }
  std::string text;
  text.reserve(filename.size() + 1 + path.size());
  text += filename;
  // The space is added even when a part is empty, so a record without either text gives a single
  // space. A search text that contains a space can match across the joint of filename and path.
  text += ' ';
  text += path;
  // Plain ASCII, the common case, is lowered in place; anything else takes
  // the full Unicode mapping.
  for (char& c : text) {
    // Starts over on the whole text. The ASCII letters lowered so far are lower case already, so
    // lowering them again does no harm.
    if (static_cast<unsigned char>(c) >= 0x80) return local_style_library::lower_case(text);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

// Moves both ends inwards by whole characters, because a white-space character can take up to
// three bytes and cutting a single byte would leave broken UTF-8.
std::string normalized_search(std::string_view field_text) {
  std::size_t begin = 0;
  std::size_t end = field_text.size();
  while (begin < end) {
    const std::size_t length = white_space_at(field_text, begin);
    if (length == 0) break;
    begin += length;
  }
  // A field of nothing but white space has begin equal to end by now, skips this loop and gives
  // empty text, which record_matches takes as no search.
  while (end > begin) {
    const std::size_t length = white_space_before(field_text, end);
    if (length == 0) break;
    end -= length;
  }
  // Uses the same mapping as record_search_text, so both sides of the search are in one form and a
  // plain find is enough.
  return local_style_library::lower_case(field_text.substr(begin, end - begin));
}

bool record_matches(const Record& record, std::string_view filter_key, std::string_view search) {
  // An empty search skips building the search text, which would cost an allocation per record for
  // nothing.
  if (!search.empty() && record_search_text(record).find(search) == std::string::npos) {
    return false;
  }
  // The facts are taken only when the key has a test; with a key such as "all" the record is not
  // looked at again.
  const FilterTest shows = filter_test(filter_key);
  return shows == nullptr || shows(row_facts(record));
}

namespace {

// The cell of `column`; `rating` is the record's, made once for both of the
// cells that show it.
std::string cell(const Record& record, const TableColumn& column, std::string_view language,
                 const StatusAndAdvice* rating) {
  switch (column.content) {
    case CellContent::status:
      return rating ? rating->status : status_and_advice(record, language).status;
    case CellContent::file_name:
      return name_cell(record);
    case CellContent::text_or_dash:
      return present_or_absent(record, column.record_key);
    case CellContent::float_or_dash:
      return float_or_absent(record, column.record_key);
    case CellContent::section_count:
      return std::to_string(count_structure(record, column.record_key));
    case CellContent::yes_no: {
      const Value* value = record.find(column.record_key);
      return catalogue::tr(language, value != nullptr && value->is_set() ? "yes" : "no");
    }
    case CellContent::advice:
      return rating ? rating->advice : status_and_advice(record, language).advice;
    case CellContent::text:
      return text_of(record, column.record_key);
  }
  return {};
}

}  // namespace

std::string row_cell(const Record& record, std::size_t column, std::string_view language) {
  if (column >= std::size(TABLE_COLUMNS)) return {};
  return cell(record, TABLE_COLUMNS[column], language, nullptr);
}

std::array<std::string, COLUMN_COUNT> row_cells(const Record& record, std::string_view language) {
  const StatusAndAdvice rating = status_and_advice(record, language);
  std::array<std::string, COLUMN_COUNT> cells;
  for (std::size_t column = 0; column < cells.size(); ++column)
    cells[column] = cell(record, TABLE_COLUMNS[column], language, &rating);
  return cells;
}

// Collects the lines in a fixed order, each only when its value is there, and joins them at the
// end, so the single steps need not care about line breaks.
std::string detail_text(const Record& record, std::string_view language) {
  using catalogue::tr;
  std::vector<std::string> lines;
  lines.push_back(text_of(record, key::PATH));
  const Value* error = record.find(key::ERROR_MESSAGE);
  if (error != nullptr && error->is_set()) {
    lines.push_back(tr(language, "error") + ": " + value_text(*error));
  }
  const Value* structure = record.find(key::STRUCTURE);
  // A record from error_record holds no structure, so a failed file gets its error line but no
  // line of missing sections.
  if (structure != nullptr && structure->is_set()) {
    const std::vector<std::string> missing = missing_sections(record);
    if (!missing.empty()) {
      std::string line = tr(language, "missing") + ": ";
      for (std::size_t i = 0; i < missing.size(); ++i) line += (i ? ", " : "") + missing[i];
      lines.push_back(std::move(line));
    }
  }
  const Value* primary = record.find(key::DUPLICATE_PRIMARY_PATH);
  if (primary != nullptr && primary->is_set()) {
    lines.push_back(tr(language, "same_as") + ": " + value_text(*primary));
  }
  const Value* copies = record.find(key::DUPLICATE_COUNT);
  if (copies != nullptr && copies->is_set()) {
    lines.push_back(tr(language, "duplicate_copies") + ": " + value_text(*copies));
  }
  const Value* variants = record.find(key::VARIANT_PATHS);
  if (variants != nullptr && variants->is_list() && !variants->items().empty()) {
    const local_style_library::ListItems paths = variants->items();
    std::string line = tr(language, "variants_with") + ": ";
    // Stops after MAX_DETAIL_VARIANTS paths: of twelve variants the first eight are shown, and the
    // line does not mention the other four.
    for (std::size_t i = 0; i < paths.size() && i < MAX_DETAIL_VARIANTS; ++i) {
      if (i > 0) line += " | ";
      line += value_text(paths[i]);
    }
    lines.push_back(std::move(line));
  }
  std::string text;
  for (const std::string& line : lines) {
    // The path line is added even when the path is absent; dropping empty lines here keeps it from
    // leaving a blank first line.
    if (line.empty()) continue;
    // The break goes in front of every kept line but the first, so the text neither starts nor
    // ends with one.
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text.empty() ? std::string(ABSENT) : text;
}

std::string_view card_filter(std::string_view card_key) {
  struct CardFilter {
    std::string_view card;
    std::string_view filter;
  };
  static constexpr CardFilter CARD_FILTERS[] = {
      {key::FOUND, "all"},
      {key::COMPLETE, "complete"},
      {key::LIMITED, "limited"},
      {key::BAD, "bad"},
      {key::DUPLICATE_COPIES, "duplicates"},
      {key::VARIANT_GROUPS, "variants"},
      {key::USABLE, "usable"},
  };
  for (const CardFilter& entry : CARD_FILTERS)
    if (entry.card == card_key) return entry.filter;
  return {};
}

std::string card_tip(const Record& summary, std::string_view card_key, std::string_view language) {
  const std::string tip_key = "tip_" + std::string(card_key);
  std::string tip;
  if (card_key == key::DUPLICATE_COPIES) {
    const std::int64_t copies = summary.int_or(key::DUPLICATE_COPIES, 0);
    const std::int64_t groups = summary.int_or(key::DUPLICATE_GROUPS, 0);
    tip = catalogue::tr(language, tip_key,
                        {{"copies", copies}, {"groups", groups}, {"rows", copies + groups}});
  } else {
    tip = catalogue::tr(language, tip_key);
  }
  if (!card_filter(card_key).empty()) tip += "\n" + catalogue::tr(language, "tip_card_click");
  return tip;
}

std::string summary_card_text(const Record& summary, std::string_view key) {
  const Value* value = summary.find(key);
  // Only a missing key gives "0"; a null value would give an empty card.
  return value == nullptr ? std::string("0") : value_text(*value);
}

}  // namespace app_logic
