// Worker messages and the message queue: the one object that the window
// thread shares with a scan or copy worker, besides the stop flag with which
// the window asks a job to end early.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "local_style_library/value.h"

namespace local_style_library {
struct SectionAudit;
}

namespace app_logic {

using local_style_library::List;
using local_style_library::Record;

struct CountMessage {  // the walk is complete
  std::int64_t total;
};
struct ProgressMessage {  // after every tenth file and after the last
  std::int64_t done;
  std::int64_t total;
};
struct PhaseMessage {  // a catalogue key, always "processing"
  std::string key;
};
struct DoneMessage {  // style records, then error records, in walk order; and the summary
  List records;
  Record summary;
};
struct FatalMessage {  // a failure outside the per-file analysis; nothing follows
  std::string message;
};
struct CopyProgressMessage {
  std::int64_t done;
  std::int64_t total;
};
struct CopyDoneMessage {  // {"copied", "failed", "path", "excluded"}: counts and the library
  Record result;
  // The copies, relative to the library, whose names a FAT or exFAT stick
  // cannot hold (fat_unsafe_paths).
  std::vector<std::string> fat_unsafe = {};
};
struct CopyFatalMessage {
  std::string message;
};

// Posted only by a job that was asked for them (ScanControl, StopFlag):
struct WalkProgressMessage {  // while the walk runs: the style files found so far
  std::int64_t found;
};
struct CurrentFileMessage {  // while files are analysed: the name of the one under way
  std::string filename;
};
struct StoppedMessage {};    // a scan that ended on its stop flag; nothing follows
struct CopyStoppedMessage {  // a copy that ended on its stop flag: as CopyDoneMessage's
  Record result;
  std::vector<std::string> fat_unsafe = {};  // as CopyDoneMessage's
};
// The sections of the style selected for the strip, audited on a thread of
// their own: `request` names the selection it was made for; null where the
// audit failed.
struct SectionsMessage {
  std::uint64_t request;
  std::shared_ptr<const local_style_library::SectionAudit> audit;
};

using WorkerMessage =
    std::variant<CountMessage, ProgressMessage, PhaseMessage, DoneMessage, FatalMessage,
                 CopyProgressMessage, CopyDoneMessage, CopyFatalMessage, WalkProgressMessage,
                 CurrentFileMessage, StoppedMessage, CopyStoppedMessage, SectionsMessage>;

// Asks a running scan or copy job to end early: the window requests, the job
// looks between files. Any thread may call either.
class StopFlag {
 public:
  void request() { requested_.store(true, std::memory_order_relaxed); }
  bool requested() const { return requested_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> requested_{false};
};

// How a worker hands a message on; posting never blocks and never fails.
using PostMessage = std::function<void(WorkerMessage)>;

// Unbounded first-in, first-out queue, safe for concurrent posting and taking.
class MessageQueue {
 public:
  void post(WorkerMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  // The oldest message, without waiting; nullopt when none is waiting.
  std::optional<WorkerMessage> take() {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    WorkerMessage message = std::move(messages_.front());
    messages_.pop_front();
    return message;
  }

 private:
  std::mutex mutex_;
  std::deque<WorkerMessage> messages_;
};

}  // namespace app_logic
