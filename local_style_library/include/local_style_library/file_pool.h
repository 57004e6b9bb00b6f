// The pool of threads that work on the style files of a walk while it goes
// on and hand their outcomes back in walk order: the analysis of the window's
// scan and of scan_folder, and the section audit, run on it. Memory stays
// bounded whatever the folder holds: few outcomes wait ahead of the next one
// to be taken, and few large files are read at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "local_style_library/style_analysis.h"

namespace local_style_library {

// Outcomes that may wait for their turn in walk order, per thread. Enough
// that one slow file (a thread the system set aside, a large file) rarely
// stops the others; at a few kilobytes an outcome, little memory.
inline constexpr std::size_t PENDING_PER_THREAD = 32;

// The most bytes of file content that the threads hold at once (each file is
// read whole): four files of the largest size that is read. A larger file
// waits until no other is being worked on.
inline constexpr std::uintmax_t MAX_BYTES_IN_FLIGHT = 4 * MAX_STYLE_BYTES;

// Calls `work` on the files that add() hands it, in walk order, on `threads`
// threads, while the walk still finds more; `work` reads a file whole and
// makes of it what the pool is for (an analysed record, a section audit).
// take_next() hands the outcomes back in file order, every one that is ready
// in one go (take_ready() those that are ready without waiting); a thread
// claims a file only while fewer than threads * PENDING_PER_THREAD
// outcomes wait ahead of the next one to be taken, and starts on it only while
// the files being worked on stay within MAX_BYTES_IN_FLIGHT (or none is).
// What `work` throws ends the pool's work: take_next() rethrows it. The
// destructor stops the threads and waits for them. One thread calls add(),
// walk_done() and the takes.
template <class Outcome>
class FilePool {
 public:
  using Work = std::function<Outcome(const std::filesystem::path& file)>;

  // Throws what starting a thread throws (std::system_error).
  FilePool(Work work, unsigned threads)
      : work_(std::move(work)),
        window_(static_cast<std::size_t>(threads) * PENDING_PER_THREAD),
        slots_(window_) {
    try {
      for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
    } catch (...) {
      stop_and_join();
      throw;
    }
  }
  FilePool(const FilePool&) = delete;
  FilePool& operator=(const FilePool&) = delete;
  ~FilePool() { stop_and_join(); }

  // The next file in walk order.
  void add(std::filesystem::path file) {
    bool claimable = false;
    {
      std::lock_guard lock(mutex_);
      files_.push_back(std::move(file));
      // Only a thread that waits for a file is woken, not one that waits for
      // room in the window: a wake-up per file would slow the walk.
      claimable = next_claimed_ + 1 == files_.size() && next_claimed_ < next_taken_ + window_;
    }
    if (claimable) room_.notify_one();
  }

  // Every file is added.
  void walk_done() {
    {
      std::lock_guard lock(mutex_);
      walk_done_ = true;
    }
    room_.notify_all();
  }

  // Waits for the next file's outcome and appends it, with every outcome
  // ready right after it, to `out`. Rethrows what a thread's work threw.
  void take_next(std::vector<Outcome>& out) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] {
      return slots_[next_taken_ % window_].has_value() || thread_failure_ != nullptr;
    });
    take_ready_locked(out);
    lock.unlock();
    room_.notify_all();
  }

  // Appends the outcomes ready in file order to `out`, without waiting. A
  // failure of a thread waits for take_next(), so that it ends the work
  // where one thread would meet it.
  void take_ready(std::vector<Outcome>& out) {
    std::unique_lock lock(mutex_);
    const std::size_t before = out.size();
    if (thread_failure_ == nullptr) take_ready_locked(out);
    lock.unlock();
    if (out.size() != before) room_.notify_all();
  }

 private:
  // What the work on `file` holds in memory: its size when it is read whole,
  // 0 when it is refused unread or its size cannot be had (the work reports
  // that).
  static std::uintmax_t bytes_to_read(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > MAX_STYLE_BYTES) return 0;
    return size;
  }

  void take_ready_locked(std::vector<Outcome>& out) {
    if (thread_failure_ != nullptr) std::rethrow_exception(thread_failure_);
    // Taking every ready outcome at once spares a wake-up per file.
    while (next_taken_ < files_.size()) {
      std::optional<Outcome>& slot = slots_[next_taken_ % window_];
      if (!slot.has_value()) break;
      out.push_back(std::move(*slot));
      slot.reset();
      ++next_taken_;
    }
  }

  // The next file to work on and its place, once one may be claimed;
  // nullopt when the pool stops or the walk's files are all claimed.
  std::optional<std::pair<std::size_t, std::filesystem::path>> claim() {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] {
      return stopping_ || (walk_done_ && next_claimed_ >= files_.size()) ||
             (next_claimed_ < files_.size() && next_claimed_ < next_taken_ + window_);
    });
    if (stopping_ || next_claimed_ >= files_.size()) return std::nullopt;
    const std::size_t index = next_claimed_++;
    // The thread takes the path over and frees it, not the pool's end.
    return std::pair{index, std::move(files_[index])};
  }

  // Waits until `bytes` more fit in MAX_BYTES_IN_FLIGHT; false when the pool stops.
  bool reserve_bytes(std::uintmax_t bytes) {
    std::unique_lock lock(mutex_);
    budget_.wait(lock, [&] {
      return stopping_ || bytes_in_flight_ == 0 || bytes_in_flight_ + bytes <= MAX_BYTES_IN_FLIGHT;
    });
    if (stopping_) return false;
    bytes_in_flight_ += bytes;
    return true;
  }

  void run() {
    while (std::optional<std::pair<std::size_t, std::filesystem::path>> claimed = claim()) {
      const auto& [index, file] = *claimed;
      const std::uintmax_t bytes = bytes_to_read(file);
      if (!reserve_bytes(bytes)) return;
      std::optional<Outcome> outcome;
      std::exception_ptr failure;
      try {
        outcome.emplace(work_(file));
      } catch (...) {
        failure = std::current_exception();
      }
      bool wanted = false;
      {
        std::lock_guard lock(mutex_);
        if (failure != nullptr) {
          if (thread_failure_ == nullptr) thread_failure_ = failure;
        } else {
          slots_[index % window_] = std::move(outcome);
        }
        // The taker waits only for the next file in order.
        wanted = failure != nullptr || index == next_taken_;
        bytes_in_flight_ -= bytes;
      }
      if (bytes != 0) budget_.notify_all();
      if (wanted) ready_.notify_one();
    }
  }

  void stop_and_join() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_all();
    budget_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  const Work work_;
  const std::size_t window_;

  std::mutex mutex_;
  std::condition_variable room_;             // a file may be claimed, or the pool stops
  std::condition_variable ready_;            // an outcome arrived, or a thread failed
  std::condition_variable budget_;           // bytes in flight went down, or the pool stops
  std::deque<std::filesystem::path> files_;  // in walk order, as the walk finds them
  bool walk_done_ = false;
  std::vector<std::optional<Outcome>> slots_;
  std::size_t next_claimed_ = 0;
  std::size_t next_taken_ = 0;
  std::uintmax_t bytes_in_flight_ = 0;  // sizes of the files being worked on
  bool stopping_ = false;
  std::exception_ptr thread_failure_;
  std::vector<std::thread> threads_;
};

}  // namespace local_style_library
