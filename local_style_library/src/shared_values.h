// Values that many style records hold alike (a structure, a list of channels
// or programs, the families of a program set, the markers of a style family,
// the instruments of a profile, an empty list), made once and shared by the
// records made after (Value::shared): 100,000 records hold a few hundred of
// each instead of 100,000. The caches of values that differ from style to
// style are the process's, shared by every thread under a lock, so that each
// such value is held once however many threads analyse. A value lives on in
// its records when its cache forgets it.
#pragma once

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

// `text` as a value shared with the values made of the same text before, on
// any thread: for the fixed texts of a record (its source, statuses, the
// profile's words), those that all records of a scan hold alike (the scan
// root) and those that many styles have alike (the arrangement focus of a set
// of instruments). The cache is one for the process and never destroyed:
// per-thread caches would be destroyed at each thread's end, which the
// Windows runtime does after it has freed their storage.
inline Value shared_text(std::string_view text) {
  static auto* const texts = new SharedValueCache<std::string>;
  if (text.size() <= 14) return Value(text);  // lives inside the value
  return texts->get(std::string(text), [&] { return Value(text); });
}

// One shared empty list for every record (the profile's best_for_songs and
// best_for_artists): a copy costs a reference count, not an allocation.
inline Value shared_empty_list() {
  static const Value* const empty = new Value(Value::shared(Value::list()));
  return *empty;
}

}  // namespace local_style_library
