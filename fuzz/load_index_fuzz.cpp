// Fuzz target: any bytes as a style index file for load_index. It never
// throws; it gives an object with a `styles` list, which is the input's own
// object whenever the input is one; and the JSON text of what it gives reads
// back as the same value (numbers beyond a double included). Anything else aborts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"

namespace {

namespace fs = std::filesystem;

using fuzz::require;

// One index file per process, reused for every input and removed at exit.
struct ScratchFile {
  fs::path path = fs::temp_directory_path() /
                  ("pelmora_load_index_fuzz_" + std::to_string(::getpid()) + ".json");
  ~ScratchFile() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace local_style_library;
  static const ScratchFile scratch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(out.flush()), "the input is written to the scratch index file");
  }
  Record index;
  try {
    index = load_index(scratch.path);
  } catch (...) {
    require(false, "load_index never reports an error");
  }
  require(index.is_object(), "load_index gives an object");
  const Value* styles = index.find(key::STYLES);
  require(styles != nullptr && styles->is_list(), "load_index gives a `styles` list");

  // The file's own object is given whenever it is an index; otherwise the empty index.
  bool is_index = false;
  Value parsed;
  try {
    parsed = parse_json(bytes);
    const Value* own_styles = parsed.is_object() ? parsed.find(key::STYLES) : nullptr;
    is_index = own_styles != nullptr && own_styles->is_list();
  } catch (const JsonError&) {
  }
  // Values compare by their JSON text, in which a NaN equals itself.
  const std::string text = to_json_text(index);
  if (is_index) {
    require(text == to_json_text(parsed), "an index file's own object is given");
  } else {
    // The empty index, as load_index gives it for a missing file.
    static const std::string empty = to_json_text(load_index(scratch.path.string() + ".missing"));
    require(text == empty, "the empty index is given for a file that is no index");
  }

  // Whatever was read can be written and read back unchanged.
  for (const LineEnd line_end : {LineEnd::lf, LineEnd::crlf}) {
    try {
      require(to_json_text(parse_json(to_json_text(index, {line_end, false}))) == text,
              "the JSON text of what load_index gives reads back as the same value");
    } catch (const JsonError&) {
      require(false, "the JSON text of what load_index gives can be read");
    }
  }
  return 0;
}
