// Path comparison by the platform's rule, and the UTF-8 text of paths. Qt-free.
// The rule is a parameter, so the Windows rule is tested on every platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace scanner_app::platform {

// How two path texts compare: `exact` byte for byte; `windows` with letter case
// not counting and "\" and "/" as the same separator.
enum class PathRule { exact, windows };

// The rule of the platform the program runs on.
PathRule platform_path_rule();

// When `path` is `root` itself or lies below it (whole components only), the
// text after the root without leading separators: empty for the root itself.
// Otherwise nullopt. Both are absolute path texts as given; nothing is resolved.
std::optional<std::string> relative_inside(std::string_view path, std::string_view root,
                                           PathRule rule);

// True when `path` is `root` or lies anywhere below it.
inline bool is_same_or_inside(std::string_view path, std::string_view root, PathRule rule) {
  return relative_inside(path, root, rule).has_value();
}

// The UTF-8 text of a path, in the platform's own form.
inline std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The path that a UTF-8 text names.
inline std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace scanner_app::platform
