// Path texts and the platform's path rule, for the library, the app core and
// the command line alike. Records, reports and manifests hold paths as UTF-8
// texts; these helpers are the one way between such a text and a path, and
// the one place where two path texts are compared. The rule is a parameter
// everywhere, so the Windows rule is tested on every platform; only
// platform_path_rule() differs per OS (src/platform/path_rule_*.cpp).
// Pure functions; any thread may call them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace local_style_library {

// The UTF-8 text of `path`, written with the platform's separator ("\" on
// Windows, where a "/" in the path is turned into "\"; elsewhere unchanged).
std::string path_text(const std::filesystem::path& path);

// The path that a UTF-8 text names.
std::filesystem::path path_from_text(std::string_view text);

// How the platform compares path texts: `posix` byte for byte, as they stand;
// `windows` with letter case not counting and "/" taken as "\".
enum class PathRule { posix, windows };

// The rule of the platform this library was built for: windows on Windows,
// posix elsewhere (macOS included).
PathRule platform_path_rule();

// The text under which the style index compares scan roots: the path text
// `root` unchanged under the posix rule; under the windows rule with every "/"
// turned into "\" and lower-cased with the full Unicode mapping.
std::string root_key(std::string_view root, PathRule rule);

// When `path` is `root` itself or lies below it (whole components only, letter
// case folded under the windows rule), the text after the root without leading
// or trailing separators: empty for the root itself. Otherwise nullopt. Both
// are absolute path texts as given; nothing is resolved.
std::optional<std::string> relative_inside(std::string_view path, std::string_view root,
                                           PathRule rule);

// True when `path` is `root` or lies anywhere below it, by `rule`.
inline bool is_same_or_inside(std::string_view path, std::string_view root, PathRule rule) {
  return relative_inside(path, root, rule).has_value();
}

}  // namespace local_style_library
