// The extended-length form of Windows path texts, the same code everywhere.
#include <algorithm>

#include "local_style_library/long_paths.h"

namespace local_style_library {

std::wstring extended_length_text(std::wstring_view absolute) {
  std::wstring text(absolute);
  std::replace(text.begin(), text.end(), L'/', L'\\');
  if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) return text;
  // The test above must come first, since prefixed texts also begin with two backslashes. Here
  // \\server\share becomes \\?\UNC\server\share.
  if (text.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + text.substr(2);
  const bool drive = text.size() >= 3 && text[1] == L':' && text[2] == L'\\' &&
                     ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'));
  // Relative texts, and drive-relative ones such as C:name, get no prefix, only the slash change.
  return drive ? L"\\\\?\\" + text : text;
}

}  // namespace local_style_library
