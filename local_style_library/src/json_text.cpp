// JSON writer with the system's exact text layout, and a strict reader that
// builds record values straight from the text.
#include "local_style_library/json_text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "json_list_parts.h"
#include "local_style_library/numbers.h"
#include "parallel_parts.h"
#include "utf8.h"

namespace local_style_library {
namespace {

// True for the bytes that a JSON text holds as they are: printable ASCII
// other than the quotation mark and the backslash.
constexpr bool plain_ascii(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// The text being written: appends are inline and check the room once, where
// std::string's push_back is a call per character. Grows as needed.
class Out {
 public:
  void put(char c) {
    if (size_ == bytes_.size()) grow(1);
    bytes_[size_++] = c;
  }
  void put(std::string_view text) { put(text.data(), text.size()); }
  void put(const char* data, std::size_t size) {
    if (bytes_.size() - size_ < size) grow(size);
    std::memcpy(bytes_.data() + size_, data, size);
    size_ += size;
  }
  Out& operator+=(char c) {
    put(c);
    return *this;
  }
  Out& operator+=(std::string_view text) {
    put(text);
    return *this;
  }
  void append(const char* data, std::size_t size) { put(data, size); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {bytes_.data(), size_}; }
  void clear() { size_ = 0; }
  void reserve(std::size_t size) {
    if (bytes_.size() < size) bytes_.resize(size);
  }
  // The text written, leaving this empty.
  std::string take() {
    bytes_.resize(size_);
    size_ = 0;
    return std::move(bytes_);
  }

 private:
  void grow(std::size_t more) { bytes_.resize(std::max(2 * bytes_.size(), size_ + more + 256)); }

  std::string bytes_;  // its size is the room; size_ bytes of it are written
  std::size_t size_ = 0;
};

void write_text(Out& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Copy the longest run that needs nothing done in one piece.
    std::size_t run = pos;
    while (run < text.size() && plain_ascii(static_cast<unsigned char>(text[run]))) ++run;
    if (run > pos) {
      out.append(text.data() + pos, run - pos);
      pos = run;
      if (pos == text.size()) break;
    }
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, pos);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++pos;
      } else {
        out.append(text.data() + pos, length);
        pos += length;
      }
      continue;
    }
    ++pos;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 0xF]};
        out.append(escape, 6);
      }
    }
  }
  out += '"';
}

class Writer {
 public:
  explicit Writer(const JsonLayout& layout, const JsonSink* sink = nullptr)
      : layout_(layout),
        sink_(sink),
        newline_(layout.line_end == LineEnd::crlf ? "\r\n" : "\n"),
        pad_(newline_) {
    if (sink_ != nullptr) out.reserve(2 * FLUSH_BYTES);
  }

  // Hands what is written so far to the sink, if there is one.
  void flush() {
    if (sink_ == nullptr || out.empty()) return;
    (*sink_)(out.view());
    out.clear();
  }

  void write(const Value& value, int depth) {
    switch (value.kind()) {
      case Kind::null:
        out += "null";
        break;
      case Kind::boolean:
        out += value.as_bool() ? "true" : "false";
        break;
      case Kind::integer: {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value.as_int());
        out.append(digits, static_cast<std::size_t>(written.ptr - digits));
        break;
      }
      case Kind::floating:
        out += float_text(value.as_float());
        break;
      case Kind::string:
        write_text(out, value.as_string());
        break;
      case Kind::list:
        write_list(value.items(), depth);
        break;
      case Kind::object:
        write_object(value.as_object(), depth);
        break;
    }
  }

  Out out;

  // The line end and the indentation of `depth`, appended in one piece.
  void line(int depth) {
    if (out.size() >= FLUSH_BYTES) flush();
    const std::size_t width = static_cast<std::size_t>(depth) * 2;
    if (pad_.size() < newline_.size() + width) pad_.resize(newline_.size() + width + 64, ' ');
    out.append(pad_.data(), newline_.size() + width);
  }

 private:
  // A sink gets the text in pieces of about this size, from a buffer that stays in cache.
  static constexpr std::size_t FLUSH_BYTES = 1 << 20;
  // A list of this many items or more, where the text goes to a sink, is
  // written by several threads, each making the text of PART_ITEMS items at
  // a time; the parts go to the sink in order, a round of them at a time,
  // so the text held at once stays a few megabytes.
  static constexpr std::size_t PARALLEL_FROM_ITEMS = 2048;
  static constexpr std::size_t PART_ITEMS = 128;

  void write_list(const ListItems& list, int depth) {
    if (list.empty()) {
      out += "[]";
      return;
    }
    if (sink_ != nullptr && depth <= 1 && list.size() >= PARALLEL_FROM_ITEMS) {
      write_in_parts(list, depth);
      return;
    }
    out += '[';
    bool first = true;
    for (const Value& item : list) {
      if (!first) out += ',';
      first = false;
      line(depth + 1);
      write(item, depth + 1);
    }
    line(depth);
    out += ']';
  }

  void write_object(const Object& object, int depth) {
    if (object.empty()) {
      out += "{}";
      return;
    }
    out += '{';
    bool first = true;
    for (const Object::ConstMember member : object) {
      if (!first) out += ',';
      first = false;
      line(depth + 1);
      write_text(out, member.key.text());
      out += ": ";
      write(member.value, depth + 1);
    }
    line(depth);
    out += '}';
  }

  void write_in_parts(const ListItems& list, int depth) {
    out += '[';
    const std::size_t parts = (list.size() + PART_ITEMS - 1) / PART_ITEMS;
    const unsigned threads = threads_for_parts(parts);
    std::vector<std::optional<Writer>> texts(threads);
    for (std::size_t round = 0; round < parts; round += threads) {
      const std::size_t in_round = std::min<std::size_t>(threads, parts - round);
      run_parts(in_round, threads, [&](std::size_t k, unsigned) {
        Writer& part = texts[k].emplace(layout_);
        const std::size_t first = (round + k) * PART_ITEMS;
        const std::size_t last = std::min(list.size(), first + PART_ITEMS);
        for (std::size_t i = first; i < last; ++i) {
          if (i != 0) part.out += ',';
          part.line(depth + 1);
          part.write(list[i], depth + 1);
        }
      });
      flush();
      for (std::size_t k = 0; k < in_round; ++k) (*sink_)(texts[k]->out.view());
    }
    line(depth);
    out += ']';
  }

  JsonLayout layout_;
  const JsonSink* sink_;
  std::string newline_;
  std::string pad_;
};

constexpr std::size_t MAX_DEPTH = 512;

// The members of one record being read. A repeated name keeps its first
// place and takes the last value. Up to INDEX_FROM members the names are
// compared in turn; from then on a hash index of member positions finds a
// held name in constant time, so a record of any width reads in linear time.
class MemberBuffer {
 public:
  struct Member {
    Key key;
    Value value;
  };

  void add(Key key, Value value) {
    if (Member* held = find(key.text())) {
      held->value = std::move(value);
      return;
    }
    members_.push_back(Member{std::move(key), std::move(value)});
    if (!slots_.empty()) {
      if (2 * members_.size() > slots_.size()) {
        rebuild_index(2 * slots_.size());
      } else {
        insert_slot(members_.size() - 1);
      }
    } else if (members_.size() == INDEX_FROM) {
      rebuild_index(4 * INDEX_FROM);
    }
  }

  // Moves the members, in order, into a record of their exact size, and
  // empties the buffer for the next record at this level.
  Value take() {
    Value value = Value::object();
    Object& object = value.as_object();
    object.reserve(members_.size());
    for (Member& member : members_) {
      object.append(std::move(member.key), std::move(member.value));
    }
    members_.clear();
    slots_.clear();
    return value;
  }

 private:
  static constexpr std::size_t INDEX_FROM = 16;
  static constexpr std::size_t FREE = 0;  // slots hold member position + 1

  Member* find(std::string_view name) {
    if (slots_.empty()) {
      for (Member& member : members_) {
        if (member.key.text() == name) return &member;
      }
      return nullptr;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(name)&mask; slots_[i] != FREE;
         i = (i + 1) & mask) {
      Member& member = members_[slots_[i] - 1];
      if (member.key.text() == name) return &member;
    }
    return nullptr;
  }

  // `size` is a power of two above twice the member count, so probes end.
  void rebuild_index(std::size_t size) {
    slots_.assign(size, FREE);
    for (std::size_t position = 0; position < members_.size(); ++position) insert_slot(position);
  }

  void insert_slot(std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(members_[position].key.text()) & mask;
    while (slots_[i] != FREE) i = (i + 1) & mask;
    slots_[i] = position + 1;
  }

  std::vector<Member> members_;
  std::vector<std::size_t> slots_;  // empty below INDEX_FROM members
};

// How a reader takes the large lists of a text: the items of a list that is
// the document or a member of the top-level object, when the text from there
// on is at least PARALLEL_FROM_BYTES, are read in parts of about PART_BYTES
// on several threads; those of the top-level member `member` go to `sink`
// when it is set, whatever the size, and the list stays empty.
struct LargeLists {
  std::string_view member;
  const JsonItemSink* sink = nullptr;
};

constexpr std::size_t PARALLEL_FROM_BYTES = 4 << 20;
constexpr std::size_t PART_BYTES = 1 << 20;

Value read_parts(std::string_view text, const ListParts& split, std::size_t depth,
                 const JsonItemSink* sink);

// A strict reader of one JSON document straight into record values. Texts
// without escapes go from the input to the value in one copy. Nesting is
// bounded by MAX_DEPTH, so the recursion stays shallow.
class Reader {
 public:
  // `large_lists`: the lists of a large text to read on several threads, or
  // nullptr to read everything on the calling thread.
  explicit Reader(std::string_view text, const LargeLists* large_lists = nullptr)
      : text_(text), large_lists_(large_lists), members_(MAX_DEPTH + 2), elements_(MAX_DEPTH + 2) {}

  Value document() {
    Value value = parse_value(0);
    skip_space();
    if (pos_ != text_.size()) fail("unexpected text after the JSON value");
    return value;
  }

  // The values of `text`, separated by commas and nothing else, each at
  // nesting depth `depth`: one part of a list that is read on several threads.
  // `take` gets each in turn.
  template <class Take>
  void sequence(std::string_view text, std::size_t depth, const Take& take) {
    text_ = text;
    pos_ = 0;
    for (;;) {
      take(parse_value(depth));
      skip_space();
      if (pos_ == text_.size()) return;
      if (text_[pos_] != ',') fail("expected ',' or ']'");
      ++pos_;
    }
  }

 private:
  [[noreturn]] void fail(const char* what) const {
    throw JsonError(std::string(what) + " at byte " + std::to_string(pos_));
  }

  void skip_space() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
      ++pos_;
    }
  }

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void expect_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) fail("invalid literal");
    pos_ += word.size();
  }

  Value parse_value(std::size_t depth) {
    skip_space();
    if (pos_ >= text_.size()) fail("unexpected end of JSON text");
    switch (text_[pos_]) {
      case '{':
        return parse_object(depth + 1);
      case '[':
        return parse_list(depth + 1);
      case '"': {
        const std::string_view text = parse_text();
        return Value(text);
      }
      case 't':
        expect_word("true");
        return Value(true);
      case 'f':
        expect_word("false");
        return Value(false);
      case 'n':
        expect_word("null");
        return Value();
      // The writer spells floats that JSON cannot hold as these words, so a
      // file holding them (an index that stored an overflowing number) must
      // read back rather than become unreadable.
      case 'N':
        expect_word("NaN");
        return Value(std::numeric_limits<double>::quiet_NaN());
      case 'I':
        expect_word("Infinity");
        return Value(std::numeric_limits<double>::infinity());
      case '-':
        if (text_.substr(pos_, 2) == "-I") {
          expect_word("-Infinity");
          return Value(-std::numeric_limits<double>::infinity());
        }
        return parse_number();
      default:
        return parse_number();
    }
  }

  // Members and elements gather in a buffer kept per nesting level, so each
  // record and list is allocated once at its exact size.
  Value parse_object(std::size_t depth) {
    if (depth > MAX_DEPTH) fail("JSON nested too deeply");
    ++pos_;
    skip_space();
    if (peek() == '}') {
      ++pos_;
      return Value::object();
    }
    while (true) {
      skip_space();
      if (peek() != '"') fail("expected a member name");
      Key key(parse_text());
      skip_space();
      if (peek() != ':') fail("expected ':'");
      ++pos_;
      if (depth == 1) member_name_ = key.text();
      Value member = parse_value(depth);
      members_[depth].add(std::move(key), std::move(member));
      skip_space();
      const char next = peek();
      ++pos_;
      if (next == '}') break;
      if (next != ',') fail("expected ',' or '}'");
    }
    return members_[depth].take();
  }

  Value parse_list(std::size_t depth) {
    if (depth > MAX_DEPTH) fail("JSON nested too deeply");
    ++pos_;
    skip_space();
    if (peek() == ']') {
      ++pos_;
      return Value::list();
    }
    if (large_lists_ != nullptr && depth <= 2 &&
        (text_.size() - pos_ >= PARALLEL_FROM_BYTES || is_sink_member(depth))) {
      if (std::optional<Value> list = parse_list_in_parts(depth)) return std::move(*list);
    }
    while (true) {
      Value element = parse_value(depth);
      elements_[depth].push_back(std::move(element));
      skip_space();
      const char next = peek();
      ++pos_;
      if (next == ']') break;
      if (next != ',') fail("expected ',' or ']'");
    }
    List& elements = elements_[depth];
    List list;
    list.reserve(elements.size());
    for (Value& element : elements) list.push_back(std::move(element));
    elements.clear();
    return Value(std::move(list));
  }

  int hex_digit(char c) const {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::uint32_t parse_hex4() {
    if (pos_ + 4 > text_.size()) fail("incomplete \\u escape");
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_digit(text_[pos_ + i]);
      if (digit < 0) fail("invalid \\u escape");
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    pos_ += 4;
    return code;
  }

  // Decodes one escape of a string token onto scratch_, `pos_` just past its
  // backslash.
  void parse_escape() {
    if (pos_ >= text_.size()) fail("unterminated string");
    const char e = text_[pos_++];
    switch (e) {
      case '"':
        scratch_ += '"';
        break;
      case '\\':
        scratch_ += '\\';
        break;
      case '/':
        scratch_ += '/';
        break;
      case 'b':
        scratch_ += '\b';
        break;
      case 'f':
        scratch_ += '\f';
        break;
      case 'n':
        scratch_ += '\n';
        break;
      case 'r':
        scratch_ += '\r';
        break;
      case 't':
        scratch_ += '\t';
        break;
      case 'u': {
        std::uint32_t code = parse_hex4();
        if (code >= 0xDC00 && code <= 0xDFFF) fail("lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") fail("high surrogate without low surrogate");
          pos_ += 2;
          const std::uint32_t low = parse_hex4();
          if (low < 0xDC00 || low > 0xDFFF) fail("high surrogate without low surrogate");
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch_, code);
        break;
      }
      default:
        fail("invalid escape");
    }
  }

  // The text of a string token, its escapes decoded. The view points into the
  // input when the token has no escapes, else into scratch_, and is valid
  // until the next call.
  std::string_view parse_text() {
    ++pos_;  // the opening quotation mark
    const std::size_t start = pos_;
    bool escaped = false;
    scratch_.clear();
    while (true) {
      if (pos_ >= text_.size()) fail("unterminated string");
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') break;
      if (c < 0x20) fail("control character in string");
      if (c >= 0x80) {
        const std::size_t length = utf8_sequence_length(text_, pos_);
        if (length == 0) fail("invalid UTF-8 in string");
        if (escaped) scratch_.append(text_.data() + pos_, length);
        pos_ += length;
        continue;
      }
      if (c != '\\') {
        if (escaped) scratch_ += static_cast<char>(c);
        ++pos_;
        continue;
      }
      if (!escaped) {
        scratch_.assign(text_.data() + start, pos_ - start);
        escaped = true;
      }
      ++pos_;
      parse_escape();
    }
    const std::string_view result =
        escaped ? std::string_view(scratch_) : text_.substr(start, pos_ - start);
    ++pos_;  // the closing quotation mark
    return result;
  }

  Value parse_number() {
    const std::size_t start = pos_;
    const auto digit = [&] {
      return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9';
    };
    if (peek() == '-') ++pos_;
    if (peek() == '0') {
      ++pos_;
    } else if (digit()) {
      while (digit()) ++pos_;
    } else {
      fail("invalid value");
    }
    bool whole = true;
    bool negative_exponent = false;
    if (peek() == '.') {
      whole = false;
      ++pos_;
      if (!digit()) fail("invalid number");
      while (digit()) ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      whole = false;
      ++pos_;
      if (peek() == '+' || peek() == '-') negative_exponent = text_[pos_++] == '-';
      if (!digit()) fail("invalid number");
      while (digit()) ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (whole) {
      std::int64_t number = 0;
      const auto read = std::from_chars(first, last, number);
      if (read.ec == std::errc() && read.ptr == last) return Value(static_cast<long long>(number));
      // Integers beyond 64 bits become floats.
    }
    double number = 0;
    const auto read = std::from_chars(first, last, number);
    if (read.ec == std::errc::result_out_of_range) {
      const bool negative = *first == '-';
      if (negative_exponent) return Value(negative ? -0.0 : 0.0);
      return Value(negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity());
    }
    if (read.ec != std::errc() || read.ptr != last) fail("invalid number");
    return Value(number);
  }

  // Reads the list that opens at `open`, whose first item starts at pos_, in
  // parts on several threads (see LargeLists); nullopt, with pos_ back at the
  // first item, when its text is not a well-formed list, for the reading on
  // this thread to find the fault where it lies.
  std::optional<Value> parse_list_in_parts(std::size_t depth) {
    const std::size_t first = pos_;
    std::optional<ListParts> parts = _split_list(text_, first, PART_BYTES);
    if (!parts) return std::nullopt;
    const JsonItemSink* sink = nullptr;
    if (is_sink_member(depth)) {
      // The last of repeated members holds, and the sink cannot give back
      // what it took of an earlier one.
      if (sink_used_) throw JsonError("repeated member for the item sink");
      sink = large_lists_->sink;
      sink_used_ = true;
    }
    try {
      Value list = read_parts(text_, *parts, depth, sink);
      pos_ = parts->close + 1;
      return list;
    } catch (const JsonError&) {
      // The items hold a fault: the reading on this thread reports it, at
      // its place. What a sink has taken stays taken.
      if (sink != nullptr) throw;
      pos_ = first;
      return std::nullopt;
    }
  }

  bool is_sink_member(std::size_t depth) const {
    return depth == 2 && large_lists_->sink != nullptr && member_name_ == large_lists_->member;
  }

  std::string_view text_;
  const LargeLists* large_lists_;
  std::string_view member_name_;  // of the top-level member being read
  bool sink_used_ = false;
  std::size_t pos_ = 0;
  std::string scratch_;
  std::vector<MemberBuffer> members_;  // per nesting level
  std::vector<List> elements_;         // per nesting level
};

// Reads the parts of a list, each at nesting depth `depth`, on several
// threads: into the list returned, in order, or when `sink` is given into it
// (the list returned then empty). Rethrows the first failure of a part.
Value read_parts(std::string_view text, const ListParts& split, std::size_t depth,
                 const JsonItemSink* sink) {
  const std::size_t count = split.parts.size();
  std::vector<List> items(sink != nullptr ? 0 : count);
  const unsigned threads = threads_for_parts(count);
  std::vector<std::optional<Reader>> readers(threads);
  run_parts(count, threads, [&](std::size_t part, unsigned worker) {
    Reader& reader = readers[worker] ? *readers[worker] : readers[worker].emplace(text);
    const auto [begin, end] = split.parts[part];
    const std::string_view slice = text.substr(begin, end - begin);
    if (sink != nullptr) {
      reader.sequence(slice, depth, [&](Value item) { (*sink)(worker, std::move(item)); });
    } else {
      reader.sequence(slice, depth, [&](Value item) { items[part].push_back(std::move(item)); });
    }
  });
  List list;
  std::size_t total = 0;
  for (const List& part : items) total += part.size();
  list.reserve(total);
  for (List& part : items) {
    for (Value& item : part) list.push_back(std::move(item));
    List().swap(part);
  }
  return Value(std::move(list));
}

}  // namespace

unsigned json_item_sink_workers() {
  return threads_for_parts(std::numeric_limits<std::size_t>::max());
}

std::string to_json_text(const Value& value, const JsonLayout& layout) {
  Writer writer(layout);
  writer.write(value, 0);
  if (layout.final_line_feed) writer.out += layout.line_end == LineEnd::crlf ? "\r\n" : "\n";
  return writer.out.take();
}

void write_json_text(const Value& value, const JsonLayout& layout, const JsonSink& sink) {
  Writer writer(layout, &sink);
  writer.write(value, 0);
  if (layout.final_line_feed) writer.out += layout.line_end == LineEnd::crlf ? "\r\n" : "\n";
  writer.flush();
}

namespace {

// What a stream writes into: its layout, its sink and the writer that fills
// it, kept together while the stream lives.
struct StreamOut {
  StreamOut(const JsonLayout& layout, const JsonSink& sink)
      : layout(layout), sink(sink), writer(layout, &this->sink) {}

  // Closes the outermost container: `empty` when nothing went into it, else
  // `close` on a line of its own; then the layout's final line end, and
  // everything still held goes to the sink.
  void finish(bool any, std::string_view empty, char close) {
    if (!any) {
      writer.out += empty;
    } else {
      writer.line(0);
      writer.out += close;
    }
    if (layout.final_line_feed) writer.out += layout.line_end == LineEnd::crlf ? "\r\n" : "\n";
    writer.flush();
  }

  JsonLayout layout;
  JsonSink sink;
  Writer writer;
};

}  // namespace

struct JsonObjectStream::State : StreamOut {
  using StreamOut::StreamOut;
  std::size_t members = 0;
  bool in_list = false;
  std::size_t items = 0;

  void close_list() {
    if (!in_list) return;
    in_list = false;
    if (items == 0) {
      writer.out += "[]";
      return;
    }
    writer.line(1);
    writer.out += ']';
  }
  void start_member(std::string_view key) {
    close_list();
    writer.out += members++ == 0 ? '{' : ',';
    writer.line(1);
    write_text(writer.out, key);
    writer.out += ": ";
  }
};

JsonObjectStream::JsonObjectStream(const JsonLayout& layout, const JsonSink& sink)
    : state_(std::make_unique<State>(layout, sink)) {}

JsonObjectStream::~JsonObjectStream() = default;

void JsonObjectStream::member(std::string_view key, const Value& value) {
  state_->start_member(key);
  state_->writer.write(value, 1);
}

void JsonObjectStream::begin_list(std::string_view key) {
  state_->start_member(key);
  state_->in_list = true;
  state_->items = 0;
}

void JsonObjectStream::item(const Value& value) {
  Writer& writer = state_->writer;
  writer.out += state_->items++ == 0 ? '[' : ',';
  writer.line(2);
  writer.write(value, 2);
}

void JsonObjectStream::finish() {
  state_->close_list();
  state_->finish(state_->members != 0, "{}", '}');
}

struct JsonListStream::State : StreamOut {
  using StreamOut::StreamOut;
  std::size_t items = 0;
};

JsonListStream::JsonListStream(const JsonLayout& layout, const JsonSink& sink)
    : state_(std::make_unique<State>(layout, sink)) {}

JsonListStream::~JsonListStream() = default;

void JsonListStream::item(const Value& value) {
  Writer& writer = state_->writer;
  writer.out += state_->items++ == 0 ? '[' : ',';
  writer.line(1);
  writer.write(value, 1);
}

void JsonListStream::finish() { state_->finish(state_->items != 0, "[]", ']'); }

namespace {

void refuse_byte_order_mark(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    throw JsonError("JSON text begins with a byte-order mark");
  }
}

}  // namespace

Value parse_json(std::string_view text) {
  refuse_byte_order_mark(text);
  const LargeLists large_lists;
  return Reader(text, &large_lists).document();
}

Value parse_json(std::string_view text, std::string_view member, const JsonItemSink& sink) {
  refuse_byte_order_mark(text);
  const LargeLists large_lists{member, &sink};
  return Reader(text, &large_lists).document();
}

}  // namespace local_style_library
