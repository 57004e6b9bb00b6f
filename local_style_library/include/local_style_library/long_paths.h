// Paths past the 260 characters that Windows' Win32 calls take without the
// extended-length prefix "\\?\". The platform files of the library and the
// application open, list and stat files through these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace local_style_library {

// The Windows path text `absolute` (a drive path "C:\..." or a UNC path
// "\\server\share\...", already normalised) in extended-length form:
// "\\?\C:\..." or "\\?\UNC\server\share\...", with "/" turned into "\". A text
// with the prefix already, or a device path ("\\.\"), comes back unchanged;
// so does a text that is neither (a relative path). The same on every
// platform, so that the rule is tested everywhere.
std::wstring extended_length_text(std::wstring_view absolute);

// The path to hand to the platform's own file calls: on Windows `path` made
// absolute, normalised and given the extended-length prefix; elsewhere
// `path` unchanged. Throws std::filesystem::filesystem_error when the current
// folder is needed and cannot be read.
std::filesystem::path platform_call_path(const std::filesystem::path& path);

// The absolute path of the existing `path` with every link resolved and
// without dot components, written with the platform's separator, as the file
// system names it: on POSIX realpath, also past PATH_MAX; on Windows the
// file opened through platform_call_path and named by
// GetFinalPathNameByHandleW, without its prefix, a drive that names a network
// share keeping its letter. Throws std::filesystem::filesystem_error.
std::filesystem::path resolved_path(const std::filesystem::path& path);

}  // namespace local_style_library
