// The results table's columns, defined once: their order and, for each, its
// key (also the catalogue key of its heading), starting width, alignment, how
// a click on its heading sorts the rows, what a record's cell shows, the
// fixed texts that its cells can show and the tooltip of its heading. The cells (row_view.h), the
// sorting (row_order.h), the window's model, layout and column fitting, the screenshot tool, the
// tests and the benchmarks all read this table; a column is named by its key (column_of), never by
// its number. No Qt.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "app/logic/fixed_texts.h"

namespace app_logic {

enum class CellAlignment { left, centre };

// How a click on a column's heading orders the rows (row_order.h).
enum class ColumnSort {
  number,       // by value, as numbers
  shared_text,  // by collated text, of which all records show only a handful
  own_text,     // by collated text, which differs from record to record
};

// What a record's cell in a column shows (row_view.h makes the text).
enum class CellContent {
  status,         // the rating's status text
  file_name,      // `filename` when set, else `name`, else empty
  text_or_dash,   // the text of `record_key`; "—" when the record lacks it
  float_or_dash,  // `record_key` as a float (120.0, 92.31); "—" when the record lacks it
  section_count,  // count_structure for the section kind `record_key`
  yes_no,         // the `yes` text when `record_key` is set, else the `no` text
  advice,         // the rating's advice text
  text,           // the text of `record_key`; empty when absent
};

// The catalogue keys of the fixed texts of the status, yes/no and advice cells.
inline constexpr std::string_view STATUS_TEXT_KEYS[] = {"bad", "exact_duplicate", "complete",
                                                        "limited"};
inline constexpr std::string_view YES_NO_KEYS[] = {"yes", "no"};
inline constexpr std::string_view ADVICE_TEXT_KEYS[] = {"exclude", "include", "choice"};

struct TableColumn {
  std::string_view key;  // also the catalogue key of its heading
  int width;             // starting width, in pixels
  CellAlignment alignment;
  ColumnSort sort;
  CellContent content;
  std::string_view record_key = {};  // what `content` reads, where it reads a key
  // The catalogue keys of every fixed text that its cells can show, so that
  // the column can be made wide enough for each; empty where cells show data.
  std::span<const std::string_view> fixed_text_keys = {};
  // The catalogue key of the heading's tooltip, which explains a word a
  // player may not know; empty for a heading without one.
  std::string_view heading_tip_key = {};
};

inline constexpr TableColumn TABLE_COLUMNS[] = {
    {"status",
     160,
     CellAlignment::left,
     ColumnSort::shared_text,
     CellContent::status,
     {},
     STATUS_TEXT_KEYS},
    {"name", 250, CellAlignment::left, ColumnSort::own_text, CellContent::file_name},
    {"format",
     65,
     CellAlignment::centre,
     ColumnSort::shared_text,
     CellContent::text_or_dash,
     key::FORMAT,
     {},
     "tip_format"},
    {"tempo", 60, CellAlignment::centre, ColumnSort::number, CellContent::float_or_dash,
     key::TEMPO},
    {"meter", 60, CellAlignment::centre, ColumnSort::shared_text, CellContent::text_or_dash,
     key::TIME_SIGNATURE},
    {"intros", 60, CellAlignment::centre, ColumnSort::number, CellContent::section_count,
     key::INTRO},
    {"mains", 75, CellAlignment::centre, ColumnSort::number, CellContent::section_count, key::MAIN},
    {"fills", 55, CellAlignment::centre, ColumnSort::number, CellContent::section_count, key::FILL},
    {"endings", 65, CellAlignment::centre, ColumnSort::number, CellContent::section_count,
     key::ENDING},
    {"casm", 55, CellAlignment::centre, ColumnSort::shared_text, CellContent::yes_no, key::HAS_CASM,
     YES_NO_KEYS, "tip_casm"},
    {"advice",
     120,
     CellAlignment::left,
     ColumnSort::shared_text,
     CellContent::advice,
     {},
     ADVICE_TEXT_KEYS,
     "tip_advice"},
    {"path", 480, CellAlignment::left, ColumnSort::own_text, CellContent::text, key::PATH},
};

inline constexpr int COLUMN_COUNT = int(std::size(TABLE_COLUMNS));

// No column is narrower, however the user drags its edge.
inline constexpr int COLUMN_MIN_WIDTH = 45;

// The position of the column `key` in TABLE_COLUMNS, counted from 0; a key
// that no column has does not compile.
consteval std::size_t column_of(std::string_view key) {
  for (std::size_t column = 0; column < std::size(TABLE_COLUMNS); ++column)
    if (TABLE_COLUMNS[column].key == key) return column;
  throw "no column of the results table has this key";
}

}  // namespace app_logic
