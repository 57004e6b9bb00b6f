// Modification times set as exactly as the platform keeps them, for tests
// that read them back: std::filesystem's own setter on Windows (mingw) keeps
// whole seconds only.
#pragma once

#include <cstdint>
#include <filesystem>

namespace fixtures {

// The step in which the platform keeps file times: 1 ns on POSIX, 100 ns on
// Windows.
std::int64_t file_time_step_ns();

// Sets the modification time of the file at `path` to `ns` nanoseconds since
// 1970, in the platform's step; throws std::filesystem::filesystem_error.
void set_modification_time(const std::filesystem::path& path, std::int64_t ns);

// Sets it to `seconds` whole seconds since 1970, also where that lies
// beyond what 64 bits of nanoseconds hold (before 1677, after 2262).
void set_modification_seconds(const std::filesystem::path& path, std::int64_t seconds);

}  // namespace fixtures
