// Final paths on Windows: the longest existing part opened through its
// extended-length form, which Win32 does not rewrite, and named by
// GetFinalPathNameByHandleW; the rest appended with the trailing dots and
// spaces dropped that Win32 drops from a path without the "\\?\" prefix.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "app/platform/final_path.h"
#include "local_style_library/long_paths.h"

namespace app_logic::platform {

namespace fs = std::filesystem;

namespace {

// The text without a "\\?\" or "\\.\" prefix ("\\?\UNC\" becomes "\\"), and
// whether it had one: such a path keeps trailing dots and spaces.
std::wstring without_prefix(std::wstring text, bool& literal) {
  literal = false;
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  if (text.starts_with(L"\\\\?\\UNC\\")) {
    literal = true;
    return L"\\\\" + text.substr(8);
  }
  if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
    literal = text.starts_with(L"\\\\?\\");
    return text.substr(4);
  }
  return text;
}

std::wstring trimmed(std::wstring name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ') && name != L"." &&
         name != L"..")
    name.pop_back();
  return name;
}

// The file system's own name of the existing `path`; empty when it cannot
// be opened.
std::wstring name_by_handle(const fs::path& path) {
  try {
    return local_style_library::resolved_path(path).native();
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

}  // namespace

fs::path final_path(const fs::path& path) {
  bool literal = false;
  fs::path given(without_prefix(path.native(), literal));
  std::error_code error;
  if (!given.is_absolute()) {
    const fs::path current = fs::current_path(error);
    if (error) return path;
    given = current / given;
  }
  // Normal form by hand: fs::absolute would ask GetFullPathNameW, which
  // rewrites reserved names and drops trailing dots even behind a prefix.
  fs::path normal = given.root_path();
  for (const fs::path& part : given.relative_path().lexically_normal()) {
    const std::wstring name = literal ? part.native() : trimmed(part.native());
    if (!name.empty()) normal /= name;
  }
  // The longest existing part, then the rest as it stands.
  std::vector<fs::path> rest;
  for (fs::path existing = normal; !existing.empty(); existing = existing.parent_path()) {
    const std::wstring named = name_by_handle(existing);
    if (!named.empty()) {
      fs::path result(named);
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) result /= *it;
      return result;
    }
    if (existing == existing.root_path()) break;
    rest.push_back(existing.filename());
  }
  return normal;
}

}  // namespace app_logic::platform
