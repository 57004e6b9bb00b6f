// Cutting the items of a large JSON list into parts that threads read at
// once: only strings, brackets and commas are told apart, 64 bytes at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace local_style_library {

// The items of a list cut at commas between items: each part [begin, end)
// holds whole items (if the list is well formed), and `close` is the position
// of the list's closing bracket.
struct ListParts {
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  std::size_t close = 0;
};

// Cuts the list whose first item starts at `first` of `text` (just after its
// opening bracket) into parts of at least `part_bytes` where the list is that
// long; nullopt when no closing bracket ends it where it should. Checks
// nothing else: the parts are to be read strictly, and texts that read whole,
// joined by the commas between them, are a well-formed list whatever the
// cutting did.
std::optional<ListParts> _split_list(std::string_view text, std::size_t first,
                                     std::size_t part_bytes);

}  // namespace local_style_library
