// The lookup and filling of the catalogue's texts. The texts themselves are
// compiled in from app/logic/languages/*.po (tools/catalogue_po.py).
#include "app/logic/catalogue.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace app_logic::catalogue {
namespace {

using Index = std::unordered_map<std::string_view,
                                 std::unordered_map<std::string_view, const std::string_view*>>;

// Built once, on first use, from the constant tables.
const Index& index() {
  // A local static is initialised when control first reaches it, and C++ makes other threads that
  // arrive meanwhile wait until it is finished. No lock is needed here, and later calls just
  // return the finished map. If the construction threw, for example for lack of memory, the static
  // would count as not initialised and the next call would try again. The lambda is called on the
  // spot, so that a `const` object can be filled by a loop.
  static const Index built = [] {
    // The outer key is a language code and the inner key a text key, so one lookup takes two hash
    // searches, whatever the number of rows. Both kinds of key are views on characters held
    // elsewhere, which spares a string per row but requires those characters to live as long as
    // the map.
    Index result;
    // `TEXT` is defined further down but can be read here even when another global's initialiser
    // causes the first lookup: it is `constexpr`, so its value is in place before any code runs.
    // Taking each table by reference merely avoids a copy.
    for (const LanguageTable& table : TEXT) {
      // `operator[]` creates the inner map the first time a code is seen. A table without rows
      // would still get an entry here, so `find_text` would know the language but miss on each
      // key. Two tables with the same code would be merged into one inner map, with the earlier
      // table winning where their keys clash.
      auto& texts = result[table.code];
      // The loop variable has to be a reference: `&entry.text` is stored for the life of the
      // program, and the address of a copy's member would dangle as soon as the loop moved on.
      // `emplace` does nothing when the key is already there, which is why the first of two equal
      // keys wins; `operator[]` with an assignment would let the last one win instead.
      for (const Entry& entry : table.entries) texts.emplace(entry.key, &entry.text);
    }
    // Leaving the lambda may move the map, which does no harm to the stored pointers: they lead to
    // rows of the constant tables, not to memory inside `result`.
    return result;
  }();
  // The result is a reference to the one shared map, so callers do not copy it. It is `const`, and
  // since reading a standard container from several threads at once is allowed while nobody
  // writes, lookups need no lock.
  return built;
}

}  // namespace

// Leads from a language's name back to its code, the reverse of how a code is used for
// `find_text`. Unlike `TEXT`, this map is filled by code at program start, so an initialiser of a
// global in another source file must not count on it being ready. It is `const`, so `operator[]`
// is not available: look a name up with `find` or `at`, and handle a name that is not listed.
// Iterating gives the names in byte order, not in the order of `LANGUAGE_NAMES`.
const std::map<std::string_view, std::string_view> LANGUAGE_BY_NAME = [] {
  // Keys and values are both views, so nothing is copied but pointers and lengths; the characters
  // behind `LANGUAGE_NAMES` must therefore outlive the map.
  std::map<std::string_view, std::string_view> result;
  // Names have to be unique for this direction to work. If two entries shared a name, `emplace`
  // would keep the code of the first and ignore the second. Two names for one code, on the other
  // hand, would both be kept.
  for (const LanguageName& language : LANGUAGE_NAMES) result.emplace(language.name, language.code);
  // Returning the local map by value fills the constant in one step; the map is not reachable by
  // other code in a half-filled state through this function's own result.
  return result;
}();

// Finds one text in one language without any fallback, which is left to `tr`. The result is a
// pointer so that two cases stay apart: null means that the language or the key is unknown, while
// a row whose text is empty gives a valid pointer to an empty view. The pointer leads into the
// constant tables; it stays valid for the whole run and must not be freed. Matching is exact and
// case-sensitive: "nl" finds the Dutch table, "NL" and "nl-BE" find nothing.
const std::string_view* find_text(std::string_view language, std::string_view key) {
  // The first call in the program pays for building the index over all the tables; from then on
  // this is just a reference to it.
  const Index& all = index();
  // `find` rather than `operator[]`: the index is `const`, and asking for an unknown language must
  // not add an empty entry to it. Searching by view also means that no temporary string is made.
  auto table = all.find(language);
  // This test has to come before the next line, because `table->second` on the end iterator is
  // undefined behaviour. The caller cannot tell from the null whether the language or the key was
  // missing.
  if (table == all.end()) return nullptr;
  // Searches just the rows of the chosen language. A key that exists in another table alone is a
  // miss here.
  auto text = table->second.find(key);
  // `text` is an iterator into the inner map, and its `second` is the stored pointer to the row's
  // text. The end iterator has no such member to read, so it is replaced by null first.
  return text == table->second.end() ? nullptr : text->second;
}

// Builds a copy of the text with each `{name}` replaced by the value of that name, in one pass
// from left to right. `{{` and `}}` stand for single braces. Should the pattern be broken or a
// value be missing, the function gives up and returns the text exactly as it came in, with nothing
// replaced, so a caller sees either a complete result or the raw pattern and no mixture. It
// reports no error. Values that the text does not mention are ignored, so a caller may pass more
// than one language's wording uses.
std::string fill(std::string_view text, std::initializer_list<Fill> values) {
  // Collects the output apart from the input, since a failure later in the text must still be able
  // to return the input untouched.
  std::string result;
  // A first guess at the size, not a limit. "Checking: {done}/{total}" has 24 bytes and with 7 and
  // 120 gives "Checking: 7/120", which has 15; a long path in place of `{path}` makes the string
  // grow beyond the reserve by itself.
  result.reserve(text.size());
  // Index of the next byte to read. Traced on "Checking: {done}/{total}": bytes 0 to 9 are copied,
  // the placeholder at 10 moves the index to 16, the slash moves it to 17, and the second
  // placeholder moves it to 24, which is the length and ends the loop.
  std::size_t pos = 0;
  // At the top of each round `result` holds the finished form of everything before `pos`. Every
  // path through the body either returns or moves `pos` forward by at least one, so the loop ends.
  // An empty text skips it and gives an empty string.
  while (pos < text.size()) {
    // Working byte by byte is correct for UTF-8: the bytes of a multi-byte character all have
    // their high bit set, so none of them can equal a brace. The letters of "é" or the dash "—"
    // are simply copied one byte after the other.
    const char c = text[pos];
    // A closing brace met here does not end a placeholder, because the code further down jumps
    // past that one itself. It must therefore be the first half of a doubled brace, or a mistake
    // in the pattern.
    if (c == '}') {
      // The length test comes first because a `string_view` need not have a terminating zero:
      // reading `text[pos + 1]` at the last byte would go past its end. With a brace as the last
      // byte the condition fails and the pattern counts as broken.
      if (pos + 1 < text.size() && text[pos + 1] == '}') {
        // The pair yields one brace. In "{{name}}" this handles the end and the opening case below
        // handles the start, so the output is "{name}" and no value is looked up.
        result += '}';
        // Both bytes are used up together. Moving by one would meet the second brace again on the
        // next round and take it for a lone one.
        pos += 2;
        // Starts the next round, so that the return just below is reached for a single brace and
        // not for a pair.
        continue;
      }
      // What was collected so far is dropped. For "{count}}" with 5 for `count`, `result` already
      // holds "5" at this point, yet the caller gets "{count}}" back. The view is turned into a
      // new string, so the result does not depend on the life of the input.
      return std::string(text);  // a lone closing brace
    }
    // With the closing brace dealt with above, anything other than an opening one is ordinary
    // text. What remains below this block can thus assume that `c` is `{`.
    if (c != '{') {
      // Copied as it stands, line breaks included: the two `\n` before `{path}` in `copy_done` are
      // single bytes by now and need no treatment.
      result += c;
      // One byte, not one character; the remaining bytes of a longer UTF-8 character take the same
      // path on the following rounds.
      ++pos;
      continue;
    }
    // The doubled brace must be tested before a name is looked for. Otherwise the search for the
    // end of the name would stop at the second `{` at once and the whole text would be given up as
    // broken. Pairs are taken from the left: in "{{{count}}}" the first two give a brace, the
    // third opens the placeholder, and with 5 the result is "{5}".
    if (pos + 1 < text.size() && text[pos + 1] == '{') {
      // One brace goes out as plain text. What follows it is read like any other text, so
      // "{{count" gives "{count" even though nothing closes it.
      result += '{';
      // Skips the second brace too; left in place, it would open a placeholder on the next round.
      pos += 2;
      continue;
    }
    // Looks for either kind of brace, not just the closing one, so that a forgotten end is
    // noticed. In "{done/{total}" the search stops at the second `{` instead of taking
    // "done/{total" for a name. When the opening brace is the last byte, the search starts at the
    // end of the text and finds nothing, which is allowed.
    const std::size_t close = text.find_first_of("{}", pos + 1);
    // Two ways to be broken: no brace follows at all, as in "{done", or the next one opens again.
    // The test for `npos` has to stand first, since `text[close]` with that value would read far
    // outside the text. As with a lone closing brace, the whole text goes back unfilled.
    if (close == std::string_view::npos || text[close] != '}') return std::string(text);
    // The name runs from just after the opening brace to just before the closing one. With the
    // braces at 10 and 15 it starts at 11 and has 15 - 10 - 1 = 4 bytes, which is "done". Spaces
    // and colons count as part of the name, so "{ done }" or "{done:3}" would not match a value
    // called `done`; there are no format options. It is a view on `text`, so nothing is allocated.
    const std::string_view name = text.substr(pos + 1, close - pos - 1);
    // Null stands for "no value of that name". A pointer keeps this apart from a value that is
    // present but empty, which is a valid replacement and simply adds nothing.
    const Fill* found = nullptr;
    // The list is searched from its start for each placeholder, which lets the same name be used
    // more than once in a text. The texts in the tables have at most three placeholders, so a
    // plain search over the handful of values suffices.
    for (const Fill& value : values) {
      // Compares the contents of the whole name, not a prefix and not ignoring case: `count` does
      // not match `Count` or `counts`.
      if (value.name == name) {
        // Points into the caller's list, which exists at least until this function returns; the
        // pointer is used below and not kept.
        found = &value;
        // Stops at the first match, so if the caller passes the same name twice, the earlier value
        // is used.
        break;
      }
    }
    // Keeps the gap visible instead of leaving a hole in the sentence: `saved` without a `path`
    // comes back as "Report saved: {path}". This also applies when other placeholders did have
    // values; "{shown} of {total} shown" with `shown` alone returns that very text, not "12 of
    // {total} shown". With both 12 and 340 it gives "12 of 340 shown".
    if (found == nullptr) return std::string(text);  // a placeholder without a value
    // The value goes straight to the output and is not read again for braces. A folder whose name
    // contains "{total}" or a single brace is therefore shown literally, and can neither pull in
    // another value nor make the pattern count as broken. Callers must not double the braces in
    // their values, or both would show.
    result += found->value;
    // Continues after the closing brace. Stopping on it would send it to the test for lone closing
    // braces and return the text unfilled.
    pos = close + 1;
  }
  // Reached when the whole text was read without a fault, so each placeholder has been replaced
  // and each doubled brace reduced to one.
  return result;
}

std::string tr(std::string_view language, std::string_view key,
               std::initializer_list<Fill> values) {
  // A language without a table reads the English one; a key missing from a
  // table falls back to English, then to the key itself.
  const std::string_view* text = find_text(language, key);
  // Runs after a miss of either kind, unknown language or unknown key, because `find_text` gives
  // null for both. A row that exists but is empty is not a miss and stays empty. If the chosen
  // language is the fallback one already, the same search is repeated and misses again, which
  // costs a little time but changes nothing. Example: for "nl" and `yes` the first search gives
  // "Ja"; for a code without a table this line gives "Yes".
  if (text == nullptr) text = find_text(FALLBACK_LANGUAGE, key);
  // An unknown key is shown under its own name, so a typing error such as `no_such_key` is visible
  // in the window and does not stop the program. The key takes the same way through `fill` as a
  // real text: one without braces comes out unchanged, and so the values passed with it are
  // ignored. The result is a new string that the caller owns, independent of the tables and of the
  // arguments.
  return fill(text != nullptr ? *text : key, values);
}

}  // namespace app_logic::catalogue
