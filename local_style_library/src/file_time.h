// File times as a style record holds them (`mtime_ns`): whole nanoseconds
// since 1970-01-01 00:00 UTC in 64 bits, taken from the file system's own
// fields, whatever the time stamp. The same code on every platform.
#pragma once

#include <cstdint>
#include <limits>

namespace local_style_library {

// The two values that stand for a time stamp outside what 64 bits of
// nanoseconds hold (before 1677-09-21, after 2262-04-11): the nearest of them.
inline constexpr std::int64_t EARLIEST_TIME_NS = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t LATEST_TIME_NS = std::numeric_limits<std::int64_t>::max();

// Whether `time_ns` is a time stamp held exactly, not one of the two above.
constexpr bool is_exact_time(std::int64_t time_ns) {
  return time_ns != EARLIEST_TIME_NS && time_ns != LATEST_TIME_NS;
}

// `seconds` and `nanoseconds` (0 to 999999999) since 1970 as whole
// nanoseconds, or the nearest of EARLIEST_TIME_NS and LATEST_TIME_NS where
// they do not fit (POSIX's st_mtim).
constexpr std::int64_t nanoseconds_since_1970(std::int64_t seconds, std::int64_t nanoseconds) {
  std::int64_t scaled = 0;
  std::int64_t total = 0;
  if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &scaled) ||
      __builtin_add_overflow(scaled, nanoseconds, &total) || !is_exact_time(total)) {
    return seconds < 0 ? EARLIEST_TIME_NS : LATEST_TIME_NS;
  }
  return total;
}

// Windows' FILETIME, 100-ns intervals since 1601-01-01, as nanoseconds_since_1970.
constexpr std::int64_t nanoseconds_from_file_time(std::uint64_t ticks) {
  // 11644473600 seconds lie between 1601 and 1970.
  constexpr std::uint64_t TICKS_BEFORE_1970 = 116444736000000000u;
  const bool before = ticks < TICKS_BEFORE_1970;
  const std::uint64_t distance = before ? TICKS_BEFORE_1970 - ticks : ticks - TICKS_BEFORE_1970;
  const auto seconds = static_cast<std::int64_t>(distance / 10'000'000);
  const auto rest = static_cast<std::int64_t>(distance % 10'000'000) * 100;
  return before ? (rest == 0 ? nanoseconds_since_1970(-seconds, 0)
                             : nanoseconds_since_1970(-seconds - 1, 1'000'000'000 - rest))
                : nanoseconds_since_1970(seconds, rest);
}

}  // namespace local_style_library
