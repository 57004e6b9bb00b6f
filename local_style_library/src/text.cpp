// Lower-casing and case folding of UTF-8 text with the tables generated from
// the Unicode Character Database at build time (tools/unicode_case_tables.py),
// the same on every platform.
#include "local_style_library/text.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "utf8.h"

namespace local_style_library {
namespace {

struct CaseMapping {
  char32_t code_point;
  char32_t target[3];  // unused places are 0
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

#include "unicode_case_tables.inc"

constexpr char32_t CAPITAL_SIGMA = 0x3A3;
constexpr char32_t SMALL_FINAL_SIGMA = 0x3C2;

const CaseMapping* find_mapping(std::span<const CaseMapping> table, char32_t c) {
  const auto it = std::lower_bound(
      table.begin(), table.end(), c,
      [](const CaseMapping& entry, char32_t value) { return entry.code_point < value; });
  return it != table.end() && it->code_point == c ? &*it : nullptr;
}

bool in_ranges(std::span<const CodePointRange> table, char32_t c) {
  const auto it = std::upper_bound(
      table.begin(), table.end(), c,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return it != table.begin() && c <= std::prev(it)->last;
}

char32_t decode(std::string_view text, std::size_t pos, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
             (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

enum class Context { cased, ignorable, other };

Context context_of(char32_t c) {
  // A character that is both counts as ignorable, as in ICU.
  if (in_ranges(CASE_IGNORABLE_RANGES, c)) return Context::ignorable;
  return in_ranges(CASED_RANGES, c) ? Context::cased : Context::other;
}

// Whether a cased letter follows `pos` across case-ignorable characters. A
// byte outside a well-formed sequence ends the search, as the end does.
bool cased_letter_after(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) return false;
    const Context context = context_of(decode(text, pos, length));
    if (context != Context::ignorable) return context == Context::cased;
    pos += length;
  }
  return false;
}

// Whether a cased letter precedes `end` across case-ignorable characters.
bool cased_letter_before(std::string_view text, std::size_t end) {
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    if (utf8_sequence_length(text, start) != end - start) return false;
    const Context context = context_of(decode(text, start, end - start));
    if (context != Context::ignorable) return context == Context::cased;
    end = start;
  }
  return false;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `text` with each code point replaced through `table`; bytes outside a
// well-formed sequence are copied. `final_sigma` applies the Final_Sigma rule.
std::string map_text(std::string_view text, std::span<const CaseMapping> table, bool final_sigma) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      // Lower-casing and folding map ASCII alike: A to Z become a to z.
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++pos;
      continue;
    }
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) {
      out += text[pos++];
      continue;
    }
    const char32_t c = decode(text, pos, length);
    if (final_sigma && c == CAPITAL_SIGMA && cased_letter_before(text, pos) &&
        !cased_letter_after(text, pos + length)) {
      append_utf8(out, SMALL_FINAL_SIGMA);
    } else if (const CaseMapping* mapping = find_mapping(table, c)) {
      for (char32_t target : mapping->target) {
        if (target != 0) append_utf8(out, target);
      }
    } else {
      out.append(text, pos, length);
    }
    pos += length;
  }
  return out;
}

}  // namespace

std::string lower_case(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return out;
  }
  return map_text(text, LOWER_MAPPINGS, true);
}

std::string fold_case(std::string_view text) {
  if (is_ascii(text)) return lower_case(text);
  return map_text(text, FOLDINGS, false);
}

std::string_view unicode_version() { return UNICODE_VERSION; }

std::int64_t display_width(std::string_view text) {
  std::int64_t width = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) {
      ++width;
      ++pos;
      continue;
    }
    const char32_t c = decode(text, pos, length);
    pos += length;
    if (in_ranges(WIDE_RANGES, c)) {
      width += 2;
    } else if (!in_ranges(ZERO_WIDTH_RANGES, c)) {
      ++width;
    }
  }
  return width;
}

std::string valid_utf8_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8_sequence_length(text, pos);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++pos;
    } else {
      out.append(text, pos, length);
      pos += length;
    }
  }
  return out;
}

std::string terminal_safe_text(std::string_view text, bool backslash_is_separator) {
  static constexpr char HEX[] = "0123456789abcdef";
  const auto escape = [&](std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8_sequence_length(text, pos);
    const std::string_view sequence = text.substr(pos, length == 0 ? 1 : length);
    const auto lead = static_cast<unsigned char>(sequence.front());
    // C0 and DEL are one byte; C1 (U+0080 to U+009F) is 0xC2 and 0x80 to 0x9F.
    const bool control =
        length == 0 || lead < 0x20 || lead == 0x7F ||
        (length == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) <= 0x9F);
    if (control) {
      escape(out, sequence);
    } else if (lead == '\\' && !backslash_is_separator) {
      out += "\\\\";
    } else {
      out += sequence;
    }
    pos += sequence.size();
  }
  return out;
}

}  // namespace local_style_library
