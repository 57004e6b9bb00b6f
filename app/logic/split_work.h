// Bulk work of the window thread split over the cores: taking in 100,000 new
// results or collating a column of them must not stall the window. Qt-free.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace app_logic {

// Calls `part(begin, end)` for consecutive ranges that together cover the
// items 0 .. count - 1, each on a thread of its own but the first, which runs
// on the calling thread; returns when every part is done. There are as many
// parts as cores at most, and only as many as give each at least
// `per_thread_min` items, so a short list stays on the calling thread. The
// parts run at the same time: each writes only its own items, and whatever
// must not be shared between threads is made inside `part`.
template <class Part>
void split_over_cores(std::size_t count, std::size_t per_thread_min, const Part& part) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(cores, count / per_thread_min + 1);
  const std::size_t chunk = (count + threads - 1) / threads;
  const auto run = [&](std::size_t begin) { part(begin, std::min(count, begin + chunk)); };
  std::vector<std::jthread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run, t * chunk);
  run(0);
}

}  // namespace app_logic
