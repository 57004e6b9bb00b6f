// Lower-casing and case folding with the full default mappings, root locale,
// invalid bytes kept; U+FFFD for bytes outside well-formed UTF-8.
#include "local_style_library/text.h"

#include <gtest/gtest.h>

#include <string>

namespace local_style_library {
namespace {

// The length in bytes may change either way: U+0130 goes in as two bytes and comes out as three (i
// and U+0307), while U+212A shrinks from three bytes to one.
TEST(LowerCase, FullDefaultMapping) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // A hex escape takes in every hex digit that follows, so a literal is split where B or b comes
  // next. In the cut-off case the first 0xC3 stands alone, and the 0xC3 0x84 after it must still
  // be read as one letter.
  const Case cases[] = {
      {"ascii", "Main A 1", "main a 1"},
      {"empty", "", ""},
      {"latin-1 letters", "\xC3\x84RGER \xC3\x89t\xC3\xA9", "\xC3\xA4rger \xC3\xA9t\xC3\xA9"},
      {"dotted capital I expands", "\xC4\xB0", "i\xCC\x87"},
      {"kelvin sign becomes k", "\xE2\x84\xAA", "k"},
      {"no Turkish rule in root", "I", "i"},
      {"final sigma", "\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},
      {"invalid byte kept",
       "A\xFF"
       "B",
       "a\xFF"
       "b"},
      {"lone continuation kept", "\x80Z\xC3\x84", "\x80z\xC3\xA4"},
      {"cut-off sequence kept", "\xC3\xC3\x84", "\xC3\xC3\xA4"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lower_case(c.input), c.expected);
  }
}

// Folding ignores position, unlike lower-casing: U+03A3 and U+03C2 both become U+03C3, wherever
// they stand in the word.
TEST(FoldCase, FullDefaultFolding) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"ascii", "Pop/Main A", "pop/main a"},
      {"sharp s expands",
       "Stra\xC3\x9F"
       "e",
       "strasse"},
      {"capital sharp s", "\xE1\xBA\x9E", "ss"},
      {"dotted capital I", "\xC4\xB0", "i\xCC\x87"},
      {"dotless small i stays", "\xC4\xB1", "\xC4\xB1"},
      {"final sigma folds like sigma", "\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},
      {"cyrillic", "\xD0\x9F\xD0\xBE\xD0\xBF", "\xD0\xBF\xD0\xBE\xD0\xBF"},
      {"emoji and CJK unchanged", "\xF0\x9F\x8E\xB9\xE9\x9F\xB3", "\xF0\x9F\x8E\xB9\xE9\x9F\xB3"},
      {"deseret", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
      {"invalid byte kept", "A\xFF", "a\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fold_case(c.input), c.expected);
  }
}

TEST(ValidUtf8Text, ReplacesEachByteOutsideAWellFormedSequence) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // Each bad byte gets its own U+FFFD, not each bad sequence: the cut-off 0xE2 0x82 gives two, and
  // 0xF4 0x90 0x80 0x80 gives four.
  const Case cases[] = {
      {"ASCII and well-formed sequences kept", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5",
       "Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
      {"a Latin-1 byte", "Caf\xE9.sty", "Caf\xEF\xBF\xBD.sty"},
      {"a lone continuation byte", "\x80Z", "\xEF\xBF\xBDZ"},
      {"a sequence cut off by the end", "Pop \xE2\x82", "Pop \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valid_utf8_text(c.input), c.expected);
  }
}

TEST(DisplayWidth, CountsTheColumnsOfATerminal) {
  struct Case {
    const char* name;
    std::string text;
    std::int64_t width;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "Pop Ballad", 10},
      {"Latin letters of two bytes", "Caf\u00e9 \u00c5se", 8},
      {"a combining accent takes no column", "e\u0301", 1},
      {"CJK ideographs take two", "\u6771\u4eac", 4},
      {"Hangul and fullwidth forms", "\uD55C\uFF21", 4},
      {"an emoji takes two", "\U0001F3B9", 2},
      {"a variation selector and a joiner take none", "\u2764\uFE0F\u200D", 1},
      {"a byte outside UTF-8 takes one", "a\xff\xc3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(display_width(c.text), c.width);
  }
}

TEST(TerminalSafeText, EscapesWhatATerminalWouldObey) {
  struct Case {
    const char* name;
    std::string input;
    bool backslash_is_separator;
    std::string expected;
  };
  const Case cases[] = {
      {"printable text and letters kept", "Caf\xC3\xA9 Pop.sty", false, "Caf\xC3\xA9 Pop.sty"},
      {"escape sequences",
       "a\x1b[2J\x1b]0;X\x07"
       "b",
       false, "a\\x1b[2J\\x1b]0;X\\x07b"},
      {"a NUL and a line feed", std::string("a\0b\n", 4), false, "a\\x00b\\x0a"},
      {"DEL", "a\x7F", false, "a\\x7f"},
      {"C1 controls, each UTF-8 byte", "\xC2\x85\xC2\x9B", false, "\\xc2\\x85\\xc2\\x9b"},
      {"the first character past C1 kept", "\xC2\xA0", false, "\xC2\xA0"},
      {"a byte of no UTF-8 sequence", "Caf\xE9", false, "Caf\\xe9"},
      {"a backslash in a POSIX name", "a\\x1b", false, "a\\\\x1b"},
      {"the Windows separator kept", "C:\\Styles\\a.sty", true, "C:\\Styles\\a.sty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminal_safe_text(c.input, c.backslash_is_separator), c.expected);
  }
}

}  // namespace
}  // namespace local_style_library
