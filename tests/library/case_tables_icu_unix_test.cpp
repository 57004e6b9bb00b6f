// The generated case tables against ICU, an independent implementation of the
// same Unicode data: the full lower-case mapping (root locale) and the full
// case folding of every code point, and the Final_Sigma context of every code
// point on either side of a capital sigma. Built where ICU is installed.
#include <gtest/gtest.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "local_style_library/text.h"

namespace local_style_library {
namespace {

std::string icu_lower(std::string_view text) {
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, nullptr, status);
  EXPECT_FALSE(U_FAILURE(status));
  return out;
}

std::string icu_fold(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .foldCase(U_FOLD_CASE_DEFAULT)
      .toUTF8String(out);
  return out;
}

std::string utf8(UChar32 c) {
  std::string out;
  icu::UnicodeString(c).toUTF8String(out);
  return out;
}

bool is_scalar_value(UChar32 c) { return c < 0xD800 || c > 0xDFFF; }

TEST(CaseTables, SameUnicodeVersionAsIcu) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  // ICU writes "15.0", the database "15.0.0".
  EXPECT_TRUE(std::string(unicode_version()).starts_with(text)) << unicode_version() << " " << text;
}

TEST(CaseTables, EveryCodePointMapsAsInIcu) {
  int lower_differences = 0;
  int fold_differences = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    const std::string text = utf8(c);
    if (lower_case(text) != icu_lower(text) && ++lower_differences <= 10) {
      ADD_FAILURE() << "lower_case of U+" << std::hex << c;
    }
    if (fold_case(text) != icu_fold(text) && ++fold_differences <= 10) {
      ADD_FAILURE() << "fold_case of U+" << std::hex << c;
    }
  }
  EXPECT_EQ(lower_differences, 0);
  EXPECT_EQ(fold_differences, 0);
}

TEST(CaseTables, FinalSigmaContextOfEveryCodePointAsInIcu) {
  const std::string sigma = "\xCE\xA3";
  int differences = 0;
  for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
    if (!is_scalar_value(c)) continue;
    const std::string mark = utf8(c);
    const std::string texts[] = {"A" + mark + sigma, "A" + sigma + mark + "b", mark + sigma + " ",
                                 "A" + mark + mark + sigma + mark};
    for (const std::string& text : texts) {
      if (lower_case(text) != icu_lower(text) && ++differences <= 10) {
        ADD_FAILURE() << "Final_Sigma next to U+" << std::hex << c;
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Random texts of letters that change with case, marks, sigmas and broken
// UTF-8, where the context rule and the copying of invalid bytes meet.
TEST(CaseTables, MixedTextsWithInvalidBytesAsInIcu) {
  const std::string pieces[] = {
      "A",        "b",        " ",        "\xCE\xA3",     "\xCE\xA3",
      "\xCC\x81", "'",        "\xC4\xB0", "\xE1\xBA\x9E", "\xF0\x90\x90\x80",
      "\xFF",     "\x80",     "\xE2\x82", "\xC3",         "\xED\xA0\x80",
      "\xCA\xB0", "\xCD\x85", "1",        "\xE2\x84\xAA", "\xC3\x84"};
  std::mt19937 random(12);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 8);
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    ASSERT_EQ(lower_case(text), icu_lower(text)) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace local_style_library
