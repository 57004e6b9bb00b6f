// The names that FAT and exFAT refuse, and names that only letter case tells apart.
#include "app/logic/fat_names.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "app/logic/catalogue.h"
#include "local_style_library/text.h"

namespace app_logic {

namespace {

bool is_reserved_device(std::string_view name) {
  // The device name is the part before the first dot: "aux.sty" is AUX too.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool is_fat_unsafe_name(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return true;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      return true;
  }
  return is_reserved_device(name);
}

std::vector<std::string> fat_unsafe_paths(const std::vector<std::string>& relative_paths) {
  std::vector<std::string> unsafe;
  std::set<std::string> seen;  // every entry met, by its path
  // Per folder (its path as given), each name in folded letter case, and the
  // name first met under it.
  std::unordered_map<std::string, std::string> first_of_folded;
  for (const std::string& path : relative_paths) {
    std::size_t start = 0;
    while (start <= path.size()) {
      const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
      const std::string entry = path.substr(0, end);
      const std::string_view name = std::string_view(path).substr(start, end - start);
      if (!name.empty() && seen.insert(entry).second) {
        const std::string folder = path.substr(0, start);
        const std::string folded =
            local_style_library::fold_case(folder) + '\0' + local_style_library::fold_case(name);
        const bool clash = !first_of_folded.try_emplace(folded, entry).second;
        if (clash || is_fat_unsafe_name(name)) unsafe.push_back(entry);
      }
      start = end + 1;
    }
  }
  return unsafe;
}

std::string fat_notice_text(std::string_view language, const std::vector<std::string>& names,
                            std::size_t shown) {
  std::string text = catalogue::tr(language, "fat_unsafe_names",
                                   {{"count", static_cast<std::int64_t>(names.size())}});
  for (std::size_t i = 0; i < names.size() && i < shown; ++i) text += "\n" + names[i];
  if (names.size() > shown) text += "\n\u2026";
  return text;
}

}  // namespace app_logic
