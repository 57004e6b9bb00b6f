// Work cut into parts that several threads take in turn: the reading and the
// writing of a large index, and the freeing of its records.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace local_style_library {

// The threads for `parts` parts: one per core, no more than there are parts.
inline unsigned threads_for_parts(std::size_t parts) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(cores, parts)));
}

// Calls `work(part, worker)` for every part from 0 to `parts` - 1, on
// `threads` threads (the caller's among them, as worker 0), each taking the
// next part not yet taken; returns when all are done. The first failure stops
// the parts not yet begun and is rethrown; if no thread can be started, the
// caller does every part.
template <class Work>
void run_parts(std::size_t parts, unsigned threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto run = [&](unsigned worker) {
    try {
      for (std::size_t part; (part = next.fetch_add(1)) < parts;) work(part, worker);
    } catch (...) {
      std::lock_guard lock(failure_mutex);
      if (failure == nullptr) failure = std::current_exception();
      next = parts;
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      for (unsigned worker = 1; worker < threads; ++worker) helpers.emplace_back(run, worker);
    } catch (const std::system_error&) {
      // Fewer threads: those that started and this one share the parts.
    }
    run(0);
  }
  if (failure != nullptr) std::rethrow_exception(failure);
}

}  // namespace local_style_library
