// The list cutter: each block of 64 bytes becomes bit masks of its quotation
// marks, backslashes and structural characters (SSE2 where the processor has
// it, a byte loop elsewhere); the bits inside strings are cleared with a
// prefix XOR over the unescaped quotation marks, and only the brackets and
// commas left are looked at one by one.
#include "json_list_parts.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PELMORA_JSON_SSE2 1
#endif

namespace local_style_library {
namespace {

constexpr std::size_t BLOCK = 64;

struct BlockMasks {
  std::uint64_t quotes = 0;
  std::uint64_t backslashes = 0;
  std::uint64_t structural = 0;  // [ ] { } and ,
};

#ifdef PELMORA_JSON_SSE2
std::uint64_t bits_of(__m128i matches, int shift) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(matches)))
         << shift;
}

BlockMasks classify(const char* block) {
  BlockMasks masks;
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i comma = _mm_set1_epi8(',');
  // '[' and '{' differ only in the bit 0x20, as do ']' and '}'.
  const __m128i no_case = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i open = _mm_set1_epi8('[');
  const __m128i close = _mm_set1_epi8(']');
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const __m128i folded = _mm_and_si128(bytes, no_case);
    masks.quotes |= bits_of(_mm_cmpeq_epi8(bytes, quote), 16 * i);
    masks.backslashes |= bits_of(_mm_cmpeq_epi8(bytes, backslash), 16 * i);
    const __m128i brackets =
        _mm_or_si128(_mm_cmpeq_epi8(folded, open), _mm_cmpeq_epi8(folded, close));
    masks.structural |= bits_of(_mm_or_si128(brackets, _mm_cmpeq_epi8(bytes, comma)), 16 * i);
  }
  return masks;
}
#else
BlockMasks classify(const char* block) {
  BlockMasks masks;
  for (std::size_t i = 0; i < BLOCK; ++i) {
    const char c = block[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c == '"') masks.quotes |= bit;
    if (c == '\\') masks.backslashes |= bit;
    if (c == '[' || c == ']' || c == '{' || c == '}' || c == ',') masks.structural |= bit;
  }
  return masks;
}
#endif

// Bit i set where an odd number of bits 0..i of `x` are set.
std::uint64_t prefix_xor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

// The characters escaped by a backslash, given the backslashes of the block
// and whether its first character is escaped by the block before; `carry`
// tells the same of the next block's first character.
std::uint64_t escaped_by(std::uint64_t backslashes, bool& carry) {
  std::uint64_t escaped = carry ? 1 : 0;
  carry = false;
  while (backslashes != 0) {
    const int at = std::countr_zero(backslashes);
    backslashes &= backslashes - 1;
    if ((escaped >> at) & 1) continue;  // an escaped backslash escapes nothing
    if (at == 63) {
      carry = true;
    } else {
      escaped |= std::uint64_t{1} << (at + 1);
    }
  }
  return escaped;
}

}  // namespace

std::optional<ListParts> _split_list(std::string_view text, std::size_t first,
                                     std::size_t part_bytes) {
  ListParts split;
  std::size_t begin = first;
  std::size_t depth = 0;
  std::uint64_t in_string = 0;  // all ones while a string runs over into the next block
  bool escape_carry = false;
  char last_block[BLOCK];
  for (std::size_t base = first; base < text.size(); base += BLOCK) {
    const char* block = text.data() + base;
    if (text.size() - base < BLOCK) {
      // The last bytes, padded with spaces, which are nothing to the cutter.
      std::memset(last_block, ' ', BLOCK);
      std::memcpy(last_block, block, text.size() - base);
      block = last_block;
    }
    const BlockMasks masks = classify(block);
    std::uint64_t quotes = masks.quotes;
    if (masks.backslashes != 0 || escape_carry) {
      quotes &= ~escaped_by(masks.backslashes, escape_carry);
    }
    const std::uint64_t strings = prefix_xor(quotes) ^ in_string;
    in_string = static_cast<std::uint64_t>(static_cast<std::int64_t>(strings) >> 63);
    for (std::uint64_t marks = masks.structural & ~strings; marks != 0; marks &= marks - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(marks));
      switch (block[at - base]) {
        case '[':
        case '{':
          ++depth;
          break;
        case ',':
          if (depth == 0 && at - begin >= part_bytes) {
            split.parts.emplace_back(begin, at);
            begin = at + 1;
          }
          break;
        default:  // ']' or '}'
          if (depth == 0) {
            if (block[at - base] != ']') return std::nullopt;
            split.parts.emplace_back(begin, at);
            split.close = at;
            return split;
          }
          --depth;
      }
    }
  }
  return std::nullopt;
}

}  // namespace local_style_library
