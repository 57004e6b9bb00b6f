// Path texts and path comparison by rule, the same code on every platform.
#include "local_style_library/paths.h"

#include <algorithm>
#include <vector>

#include "local_style_library/text.h"

namespace local_style_library {
namespace {

// Under the posix rule a backslash is an ordinary file name character, so it never splits a
// component there.
bool is_separator(char c, PathRule rule) {
  return c == '/' || (rule == PathRule::windows && c == '\\');
}

struct Component {
  // Offset into the text that was split; relative_inside cuts its result from the original path
  // with it.
  std::size_t start;
  std::string_view text;
};

// The non-empty components between separators, with their offsets.
std::vector<Component> components(std::string_view text, PathRule rule) {
  std::vector<Component> parts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Skipping one separator at a time collapses runs and drops leading and trailing ones: "a//b/"
    // gives "a" at 0 and "b" at 3.
    if (is_separator(text[pos], rule)) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !is_separator(text[end], rule)) ++end;
    parts.push_back({pos, text.substr(pos, end - pos)});
    pos = end;
  }
  return parts;
}

bool same_component(std::string_view a, std::string_view b, PathRule rule) {
  // Posix names compare byte for byte; under the other rule equal bytes spare the two case folds.
  if (rule == PathRule::posix || a == b) return a == b;
  return fold_case(a) == fold_case(b);
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  std::filesystem::path preferred = path;
  preferred.make_preferred();
  const std::u8string text = preferred.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_text(std::string_view text) {
  // The char8_t view makes the path constructor read UTF-8 instead of the platform's narrow
  // encoding.
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string root_key(std::string_view root, PathRule rule) {
  if (rule == PathRule::posix) return std::string(root);
  std::string text(root);
  std::replace(text.begin(), text.end(), '/', '\\');
  return lower_case(text);
}

std::optional<std::string> relative_inside(std::string_view path, std::string_view root,
                                           PathRule rule) {
  const bool path_rooted = !path.empty() && is_separator(path.front(), rule);
  const bool root_rooted = !root.empty() && is_separator(root.front(), rule);
  // components() drops leading separators, so without this test "a/b" would count as inside "/a".
  if (path_rooted != root_rooted) return std::nullopt;
  const std::vector<Component> path_parts = components(path, rule);
  const std::vector<Component> root_parts = components(root, rule);
  if (path_parts.size() < root_parts.size()) return std::nullopt;
  // Whole components are compared, so "/ab" is not inside "/a".
  for (std::size_t i = 0; i < root_parts.size(); ++i)
    if (!same_component(path_parts[i].text, root_parts[i].text, rule)) return std::nullopt;
  // The root itself gives an empty text, distinct from nullopt for a path outside it.
  if (path_parts.size() == root_parts.size()) return std::string();
  // The path has more components than the root here, so the index is valid. For "/a/b//c/" in "/a"
  // the rest starts at 3 and ends up as "b//c", inner separators kept.
  std::string_view rest = path.substr(path_parts[root_parts.size()].start);
  while (!rest.empty() && is_separator(rest.back(), rule)) rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace local_style_library
