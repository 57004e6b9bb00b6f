// JSON text of records: the one writer of every JSON file the system makes,
// and the reader of JSON files (the style index, host catalogues).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "local_style_library/value.h"

namespace local_style_library {

enum class LineEnd { lf, crlf };

struct JsonLayout {
  LineEnd line_end = LineEnd::lf;
  bool final_line_feed = false;
};

// The text of `value`: 2-space indentation, one member or element per line,
// ": " after keys, [] and {} for empty ones, non-ASCII written as itself and
// only the escapes JSON requires (\u00xx in lower case). Floats take the
// shortest form of float_text. Bytes of a text that are not valid UTF-8 are
// written as U+FFFD, so the output is always valid UTF-8.
std::string to_json_text(const Value& value, const JsonLayout& layout = {});

// Receives consecutive pieces of a JSON text.
using JsonSink = std::function<void(std::string_view piece)>;

// The same text as to_json_text, handed to `sink` in pieces of about 1 MiB as
// it is made, so a large file never needs its whole text in memory. What the
// sink throws passes to the caller.
void write_json_text(const Value& value, const JsonLayout& layout, const JsonSink& sink);

// One JSON object written member by member to a sink, in the layout of
// to_json_text, with lists whose items are given one at a time: for texts too
// large to hold whole, such as the scan report of a large collection, whose
// rows are made and written one by one. The sink gets pieces of about 1 MiB;
// what it throws passes to the caller. One thread at a time.
class JsonObjectStream {
 public:
  JsonObjectStream(const JsonLayout& layout, const JsonSink& sink);
  JsonObjectStream(const JsonObjectStream&) = delete;
  JsonObjectStream& operator=(const JsonObjectStream&) = delete;
  ~JsonObjectStream();

  // The next member, whole.
  void member(std::string_view key, const Value& value);
  // The next member, a list whose items follow with item(); the list ends
  // with the next member(), begin_list() or finish() (an empty one as []).
  void begin_list(std::string_view key);
  void item(const Value& value);
  // The closing brace and, as the layout says, a final line end; everything
  // not yet handed to the sink goes there now.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One JSON list written item by item to a sink, in the layout of
// to_json_text: for lists too large to hold whole. The sink gets pieces of
// about 1 MiB; what it throws passes to the caller. One thread at a time.
class JsonListStream {
 public:
  JsonListStream(const JsonLayout& layout, const JsonSink& sink);
  JsonListStream(const JsonListStream&) = delete;
  JsonListStream& operator=(const JsonListStream&) = delete;
  ~JsonListStream();

  // The next item, whole.
  void item(const Value& value);
  // The closing bracket ([] for a list without items) and, as the layout
  // says, a final line end; everything not yet handed to the sink goes there
  // now.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The line end of text files on this platform (CR LF on Windows).
LineEnd platform_line_end();

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses one JSON document of UTF-8 text. Member order is kept; a repeated key
// keeps its first place and takes the last value. Integers beyond 64 bits
// become floats, and numbers beyond the range of a double become infinities.
// The words NaN, Infinity and -Infinity, which the writer gives for such
// floats, read back as them. Throws JsonError for text that is not JSON or not UTF-8, for a
// leading byte-order mark and for nesting deeper than 512 levels.
// Large texts read on several threads: the items of a list that is the
// document or a member of the top-level object, where the text from there on
// is a few megabytes, are read in parts at once, with the same value and the
// same errors as a reading on one thread.
Value parse_json(std::string_view text);

// Takes the items of one list: `worker` (below json_item_sink_workers()) is
// the same for items taken one after another on the same thread, so that a
// caller may keep what it gathers per worker without locks.
using JsonItemSink = std::function<void(unsigned worker, Value item)>;
unsigned json_item_sink_workers();

// parse_json, except that the items of the list under the top-level member
// `member` go to `sink` as they are read, several threads at once and in no
// particular order, and that list stays empty in the value returned: for a
// caller that only counts what a large list holds. The text is checked
// whole as by parse_json; after a JsonError the items that `sink` took are
// of no document. A repeated `member` whose value is a list is a JsonError.
Value parse_json(std::string_view text, std::string_view member, const JsonItemSink& sink);

}  // namespace local_style_library
