// Values that many style records hold alike (a structure, a list of channels
// or programs, the families of a program set, the markers of a style family,
// the instruments of a profile, an empty list), made once and shared by the
// records made after (Value::shared): 100,000 records hold a few hundred of
// each instead of 100,000. The caches of values that differ from style to
// style are the process's, shared by every thread under a lock, so that each
// such value is held once however many threads analyse. A value lives on in
// its records when its cache forgets it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "local_style_library/value.h"

namespace local_style_library {

template <class K, class Hash = std::hash<K>>
class SharedValueCache {
 public:
  // The most values held; a full cache forgets them all and starts again.
  static constexpr std::size_t MAX_ENTRIES = 4096;

  // The shared value for `key`, made by make() the first time: a copy, which
  // costs a reference count.
  template <class Make>
  Value get(const K& key, Make&& make) {
    std::lock_guard lock(mutex_);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (values_.size() >= MAX_ENTRIES) values_.clear();
    Value value = Value::shared(std::forward<Make>(make)());
    values_.emplace(key, value);
    return value;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<K, Value, Hash> values_;
};

// The shard of the calling thread among `shards`: threads take the shards in
// turn, so that up to that many threads each have one of their own. The slot
// is trivially destructible, as a thread's own storage must be here: the
// Windows runtime frees it before it runs the destructors of what it holds.
inline std::size_t thread_shard(std::size_t shards) {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t slot = next.fetch_add(1, std::memory_order_relaxed);
  return slot % shards;
}

// `text` from `texts`, made there the first time; a text of up to 14 bytes
// lives inside its value, so sharing it would only cost a lookup.
inline Value text_from(SharedValueCache<std::string>& texts, std::string_view text) {
  if (text.size() <= 14) return Value(text);
  return texts.get(std::string(text), [&] { return Value(text); });
}

// `text` as a value shared with the values made of the same text before, for
// the fixed texts of a record (its source, statuses, the profile's words) and
// those that all records of a scan hold alike (the scan root). Every record
// takes several, so the threads of a scan each take them from a shard of
// their own: one lock and one reference count for all of them would make the
// threads wait for each other. The shards are the process's and never
// destroyed; each holds a few hundred short texts at most.
inline Value shared_text(std::string_view text) {
  static constexpr std::size_t SHARDS = 32;
  static auto* const texts = new std::array<SharedValueCache<std::string>, SHARDS>;
  return text_from((*texts)[thread_shard(SHARDS)], text);
}

// `text` as a value shared with the values made of the same text before on
// any thread: for the texts that differ from style to style but that many
// styles have alike (the arrangement focus of a set of instruments), held
// once however many threads analyse.
inline Value commonly_shared_text(std::string_view text) {
  static auto* const texts = new SharedValueCache<std::string>;
  return text_from(*texts, text);
}

// One shared empty list for every record (the profile's best_for_songs and
// best_for_artists): a copy costs a reference count, not an allocation.
inline Value shared_empty_list() {
  static const Value* const empty = new Value(Value::shared(Value::list()));
  return *empty;
}

}  // namespace local_style_library
