// Records for the tests of the results view, the reports, the clean library
// and the window: style records as the analysis and the marking leave them
// (fixtures/style_records.h), placed and rated as a test needs, the marks of
// an exact copy, and structure records to put in them.
#pragma once

#include <concepts>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "fixtures/style_records.h"
#include "local_style_library/paths.h"
#include "local_style_library/regular_file.h"
#include "local_style_library/value.h"
#include "local_style_library/vocabulary.h"

namespace fixtures {

namespace key = local_style_library::key;
namespace status = local_style_library::status;
using local_style_library::List;
using local_style_library::Object;
using local_style_library::Record;
using local_style_library::Value;

// A section list of a structure record: 1 for a section that is there, 0 otherwise.
inline Value section_flags(std::initializer_list<int> flags) {
  List list;
  for (int flag : flags) list.emplace_back(flag);
  return Value(std::move(list));
}

// A structure record with these section flags and no break.
inline Value structure_record(std::initializer_list<int> intro, std::initializer_list<int> main,
                              std::initializer_list<int> fill, std::initializer_list<int> ending) {
  return Value(Object{{key::INTRO, section_flags(intro)},
                      {key::MAIN, section_flags(main)},
                      {key::FILL, section_flags(fill)},
                      {key::ENDING, section_flags(ending)},
                      {key::BREAK, Value(0)}});
}

// The style record of a style at `path` rated `quality_status`, as a window
// scan leaves it (fixtures::scanned_record): name, filename, path, sha256
// ("sha-of-" and the file name), tempo 120.0, 4/4, every section, format SFF2
// with CASM, the status, and no duplicate or variant (both counts 0, no
// variant paths).
inline Record style_record(const std::filesystem::path& path,
                           std::string_view quality_status = status::COMPLETE) {
  return scanned_record(path, quality_status);
}

// The same for a path written as UTF-8 text ("/usb/Styles/\u00c4rger.sty"),
// read as the window and the reports read such a text. (On Windows a narrow
// string turned straight into a path is read in the C library's code page,
// not as UTF-8: "\u00c4rger.sty" would become "\u00c3\u0084rger.sty".)
template <typename Text>
requires std::convertible_to<const Text&, std::string_view>
inline Record style_record(const Text& path, std::string_view quality_status = status::COMPLETE) {
  return style_record(local_style_library::path_from_text(std::string_view(path)), quality_status);
}

// `record` as a scan saw the file that its `path` names: that file's size and
// SHA-256, which a clean library's copy checks, where the file is there.
inline Record as_scanned(Record record) {
  const std::filesystem::path path = local_style_library::path_from_text(record.text_or(key::PATH));
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    record.set(key::SHA256, local_style_library::file_sha256(path));
    record.set(key::SIZE, static_cast<std::int64_t>(std::filesystem::file_size(path)));
  }
  return record;
}

// `record` with `key` set to `value`.
inline Record with(Record record, std::string_view name, Value value) {
  record.set(name, std::move(value));
  return record;
}

// `record` marked as an exact copy of the style at `primary_path`.
inline Record exact_copy(Record record, std::string_view primary_path = "/music/primary.sty") {
  return marked_as_exact_copy(std::move(record), primary_path, "local:sha-of-primary");
}

}  // namespace fixtures
