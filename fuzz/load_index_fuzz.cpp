// Fuzz target: any bytes as a style index file for load_index. It never
// throws; it gives an object with a `styles` list, which is the input's own
// object whenever the input is one; and the JSON text of what it gives reads
// back as the same value (numbers beyond a double included). Anything else aborts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "local_style_library/json_text.h"
#include "local_style_library/style_index.h"

namespace {

namespace fs = std::filesystem;

void require(bool condition) {
  if (!condition) std::abort();
}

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
    require(static_cast<bool>(out.flush()));
  }
  Record index;
  try {
    index = load_index(scratch.path);
  } catch (...) {
    std::abort();  // load_index never reports an error
  }
  require(index.is_object());
  const Value* styles = index.find("styles");
  require(styles != nullptr && styles->is_list());

  // The file's own object is given whenever it is an index; otherwise the empty index.
  bool is_index = false;
  Value parsed;
  try {
    parsed = parse_json(bytes);
    const Value* own_styles = parsed.is_object() ? parsed.find("styles") : nullptr;
    is_index = own_styles != nullptr && own_styles->is_list();
  } catch (const JsonError&) {
  }
  // Values compare by their JSON text, in which a NaN equals itself.
  const std::string text = to_json_text(index);
  if (is_index) {
    require(text == to_json_text(parsed));
  } else {
    require(index.as_object().size() == 3 && styles->as_list().empty());
  }

  // Whatever was read can be written and read back unchanged.
  for (const LineEnd line_end : {LineEnd::lf, LineEnd::crlf}) {
    try {
      require(to_json_text(parse_json(to_json_text(index, {line_end, false}))) == text);
    } catch (const JsonError&) {
      std::abort();
    }
  }
  return 0;
}
