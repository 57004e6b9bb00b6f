// JSON writer with the system's exact text layout, and a reader that builds
// record values straight from nlohmann-json's SAX events.
#include "local_style_library/json_text.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "local_style_library/numbers.h"

namespace local_style_library {
namespace {

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there are
// not one (stray continuation, truncated, overlong, surrogate, above U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length;
  std::uint32_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) return 0;
  }
  return length;
}

void write_text(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, pos);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++pos;
      } else {
        out.append(text, pos, length);
        pos += length;
      }
      continue;
    }
    ++pos;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += HEX[c >> 4];
          out += HEX[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

class Writer {
 public:
  explicit Writer(const JsonLayout& layout)
      : newline_(layout.line_end == LineEnd::crlf ? "\r\n" : "\n") {}

  void write(const Value& value, int depth) {
    switch (value.kind()) {
      case Kind::null: out += "null"; break;
      case Kind::boolean: out += value.as_bool() ? "true" : "false"; break;
      case Kind::integer: out += std::to_string(value.as_int()); break;
      case Kind::floating: out += float_text(value.as_float()); break;
      case Kind::string: write_text(out, value.as_string()); break;
      case Kind::list: {
        const List& list = value.as_list();
        if (list.empty()) {
          out += "[]";
          break;
        }
        out += '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (i > 0) out += ',';
          line(depth + 1);
          write(list[i], depth + 1);
        }
        line(depth);
        out += ']';
        break;
      }
      case Kind::object: {
        const Object& object = value.as_object();
        if (object.empty()) {
          out += "{}";
          break;
        }
        out += '{';
        bool first = true;
        for (const Object::Member& member : object) {
          if (!first) out += ',';
          first = false;
          line(depth + 1);
          write_text(out, member.key.text());
          out += ": ";
          write(member.value, depth + 1);
        }
        line(depth);
        out += '}';
        break;
      }
    }
  }

  std::string out;

 private:
  void line(int depth) {
    out += newline_;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
  }
  const char* newline_;
};

constexpr std::size_t MAX_DEPTH = 512;

// Builds a Value from SAX events with an explicit stack, so deep input cannot
// exhaust the call stack.
class Builder : public nlohmann::json_sax<nlohmann::ordered_json> {
 public:
  bool null() override { return add(Value()); }
  bool boolean(bool flag) override { return add(Value(flag)); }
  bool number_integer(number_integer_t number) override { return add(Value(static_cast<long long>(number))); }
  bool number_unsigned(number_unsigned_t number) override {
    if (number > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      return add(Value(static_cast<double>(number)));
    }
    return add(Value(static_cast<long long>(number)));
  }
  bool number_float(number_float_t number, const string_t&) override { return add(Value(static_cast<double>(number))); }
  bool string(string_t& text) override { return add(Value(std::string_view(text))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Value::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::list()); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    keys_.back() = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = e.what();
    return false;
  }

  Value result;
  std::string error_;

 private:
  bool add(Value value) {
    if (stack_.empty()) {
      result = std::move(value);
      return true;
    }
    Value& parent = stack_.back();
    if (parent.is_list()) {
      parent.as_list().push_back(std::move(value));
    } else {
      parent.as_object().set(keys_.back(), std::move(value));
    }
    return true;
  }
  bool open(Value container) {
    if (stack_.size() >= MAX_DEPTH) {
      error_ = "JSON nested too deeply";
      return false;
    }
    stack_.push_back(std::move(container));
    keys_.emplace_back();
    return true;
  }
  bool close() {
    Value done = std::move(stack_.back());
    stack_.pop_back();
    keys_.pop_back();
    return add(std::move(done));
  }

  std::vector<Value> stack_;
  std::vector<std::string> keys_;
};

}  // namespace

std::string to_json_text(const Value& value, const JsonLayout& layout) {
  Writer writer(layout);
  writer.write(value, 0);
  if (layout.final_line_feed) writer.out += layout.line_end == LineEnd::crlf ? "\r\n" : "\n";
  return std::move(writer.out);
}

Value parse_json(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    throw JsonError("JSON text begins with a byte-order mark");
  }
  Builder builder;
  const bool ok = nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder,
                                                    nlohmann::ordered_json::input_format_t::json,
                                                    /*strict=*/true);
  if (!ok) throw JsonError(builder.error_.empty() ? "invalid JSON text" : builder.error_);
  return std::move(builder.result);
}

}  // namespace local_style_library
