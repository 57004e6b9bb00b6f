// Exact duplicates and musical variants: one pass groups the records by their
// three digests, then each kind of group is judged in the order of its first
// member.
#include "local_style_library/duplicates.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/text.h"
#include "local_style_library/vocabulary.h"
#include "shared_values.h"

namespace local_style_library {
namespace {

constexpr std::uint32_t NO_GROUP = std::numeric_limits<std::uint32_t>::max();

// The groups of one kind: the group of every record, and the members of every
// group in list order, groups numbered in the order of their first member.
struct Groups {
  std::vector<std::uint32_t> group_of;  // per record; NO_GROUP when it has no digest
  std::vector<std::uint32_t> offsets;   // group g's members: members[offsets[g]..offsets[g+1])
  std::vector<std::uint32_t> members;

  std::size_t count() const { return offsets.empty() ? 0 : offsets.size() - 1; }
  std::uint32_t size(std::uint32_t g) const { return offsets[g + 1] - offsets[g]; }
  const std::uint32_t* begin(std::uint32_t g) const { return members.data() + offsets[g]; }
  const std::uint32_t* end(std::uint32_t g) const { return members.data() + offsets[g + 1]; }
};

using Digests = MarkFacts;

// Keys made once: comparing two system keys compares two pointers.
struct KnownKeys {
  const Key sha{key::SHA256};
  const Key behaviour{key::BEHAVIOR_SHA256};
  const Key musical{key::MUSICAL_SHA256};
  const Key path{key::PATH};
  const Key variant_paths{key::VARIANT_PATHS};
};

// The facts of one record in one walk over its members: the first text under
// each digest key, the path as text_or reads it (the first member under
// `path`, when it is a text), and the place of `variant_paths`.
MarkFacts read_facts(const Value& record, bool with_sha = true) {
  static const KnownKeys keys;
  MarkFacts d;
  if (!record.is_object()) return d;
  bool path_seen = false;
  std::uint32_t at = 0;
  for (const Object::ConstMember member : record.as_object()) {
    const Key& name = member.key;
    if (name == keys.path && !path_seen) {
      path_seen = true;
      if (member.value.is_string()) d.path = member.value.as_string();
    } else if (name == keys.variant_paths && d.variant_paths_at == MarkFacts::NOT_HELD) {
      d.variant_paths_at = at;
    } else if (member.value.is_string()) {
      std::string_view* slot = name == keys.sha         ? &d.sha
                               : name == keys.behaviour ? &d.behaviour
                               : name == keys.musical   ? &d.musical
                                                        : nullptr;
      if (slot != nullptr && slot->data() == nullptr) *slot = member.value.as_string();
    }
    ++at;
  }
  // Hashed while the texts are in cache; the grouping never reads them again
  // unless two hashes agree.
  const std::hash<std::string_view> hasher;
  if (with_sha) d.sha_hash = hasher(d.sha);
  d.behaviour_hash = hasher(d.behaviour);
  d.musical_hash = hasher(d.musical);
  return d;
}

std::vector<Digests> read_digests(const List& styles, bool with_sha = true) {
  std::vector<Digests> digests(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) digests[i] = read_facts(styles[i], with_sha);
  return digests;
}

// Groups records by one digest as they come, in list order, with an
// open-addressing table of group numbers that doubles when half full. Each
// group keeps its hash, so a probe reads a record's text only when the
// hashes agree. The texts are views into the records, which must stay
// unchanged until finish().
class GroupBuilder {
 public:
  explicit GroupBuilder(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, NO_GROUP);
    group_of_.reserve(expected);
  }

  // The next record's digest text (empty: it has none) and its hash.
  void add(std::string_view text, std::size_t hash) {
    if (text.empty()) {
      group_of_.push_back(NO_GROUP);
      return;
    }
    if (2 * (texts_.size() + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at] != NO_GROUP && (hashes_[slots_[at]] != hash || texts_[slots_[at]] != text)) {
      at = (at + 1) & mask;
    }
    if (slots_[at] == NO_GROUP) {
      slots_[at] = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back(text);
      hashes_.push_back(hash);
      sizes_.push_back(0);
    }
    group_of_.push_back(slots_[at]);
    ++sizes_[slots_[at]];
  }

  Groups finish() {
    Groups groups;
    groups.offsets.resize(sizes_.size() + 1, 0);
    for (std::size_t g = 0; g < sizes_.size(); ++g) {
      groups.offsets[g + 1] = groups.offsets[g] + sizes_[g];
    }
    groups.members.resize(groups.offsets.back());
    std::vector<std::uint32_t> fill(groups.offsets.begin(), groups.offsets.end() - 1);
    for (std::size_t i = 0; i < group_of_.size(); ++i) {
      if (group_of_[i] != NO_GROUP) {
        groups.members[fill[group_of_[i]]++] = static_cast<std::uint32_t>(i);
      }
    }
    groups.group_of = std::move(group_of_);
    return groups;
  }

 private:
  void grow() {
    std::vector<std::uint32_t> slots(slots_.size() * 2, NO_GROUP);
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t g = 0; g < hashes_.size(); ++g) {
      std::size_t at = hashes_[g] & mask;
      while (slots[at] != NO_GROUP) at = (at + 1) & mask;
      slots[at] = g;
    }
    slots_ = std::move(slots);
  }

  std::vector<std::uint32_t> slots_;
  std::vector<std::string_view> texts_;  // per group
  std::vector<std::size_t> hashes_;      // per group
  std::vector<std::uint32_t> sizes_;     // per group
  std::vector<std::uint32_t> group_of_;  // per record
};

// Groups the records by one digest (a member pointer into Digests).
Groups group_by(std::span<const Digests> digests, std::string_view Digests::*digest,
                std::size_t Digests::*digest_hash) {
  GroupBuilder builder(digests.size());
  for (const Digests& d : digests) builder.add(d.*digest, d.*digest_hash);
  return builder.finish();
}

// A number per record that is equal for two records exactly when their values
// under `key` are equal, absence being one value of its own: the group number
// for a non-empty text, and other numbers for the rare other values.
std::vector<std::int64_t> value_identities(const List& styles, std::string_view key,
                                           const Groups& groups) {
  constexpr std::int64_t ABSENT = -1;
  std::vector<std::int64_t> identity(styles.size(), ABSENT);
  std::unordered_map<std::string, std::int64_t> others;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (groups.group_of[i] != NO_GROUP) {
      identity[i] = groups.group_of[i];
      continue;
    }
    const Value* value = styles[i].find(key);
    if (value == nullptr) continue;
    auto [it, added] =
        others.try_emplace(to_json_text(*value), -2 - static_cast<std::int64_t>(others.size()));
    identity[i] = it->second;
  }
  return identity;
}

// True when the members of group `g` hold more than one distinct identity.
bool mixed(const Groups& groups, std::uint32_t g, const std::vector<std::int64_t>& identity) {
  const std::int64_t first = identity[*groups.begin(g)];
  return std::any_of(groups.begin(g), groups.end(g),
                     [&](std::uint32_t i) { return identity[i] != first; });
}

void raise_variant_count(Value& record, std::int64_t count) {
  Value& held = record[key::VARIANT_COUNT];
  if (!held.is_number() || held.as_float() < static_cast<double>(count)) held = count;
}

// Path length in code points: every byte that does not continue a UTF-8 sequence.
std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Removes the keys of an exact copy and zeroes both counts, in one walk over
// the members of a record that is not an exact copy.
void reset_marks(Value& record) {
  // Keys made once: comparing two system keys compares two pointers.
  static const Key duplicate_of_key(key::DUPLICATE_OF);
  static const Key duplicate_kind_key(key::DUPLICATE_KIND);
  static const Key primary_path_key(key::DUPLICATE_PRIMARY_PATH);
  static const Key duplicate_count_key(key::DUPLICATE_COUNT);
  static const Key variant_count_key(key::VARIANT_COUNT);
  if (!record.is_object()) return;
  Object& members = record.as_object();
  bool copy_keys = false;
  Value* held_duplicates = nullptr;
  Value* held_variants = nullptr;
  for (const Object::Member member : members) {
    const Key& name = member.key;
    if (name == duplicate_of_key || name == duplicate_kind_key || name == primary_path_key) {
      copy_keys = true;
    }
    if (name == duplicate_count_key) held_duplicates = &member.value;
    if (name == variant_count_key) held_variants = &member.value;
  }
  if (copy_keys) {
    members.erase(key::DUPLICATE_OF);
    members.erase(key::DUPLICATE_KIND);
    members.erase(key::DUPLICATE_PRIMARY_PATH);
    members.set(key::DUPLICATE_COUNT, 0);
    members.set(key::VARIANT_COUNT, 0);
    return;
  }
  if (held_duplicates != nullptr) *held_duplicates = 0;
  if (held_variants != nullptr) *held_variants = 0;
  // Room for the two counts at once, and for no more: most records get no
  // other mark, and those that do make room for theirs then.
  members.reserve(members.size() + (held_duplicates == nullptr ? 1 : 0) +
                  (held_variants == nullptr ? 1 : 0) + 2);
  if (held_duplicates == nullptr) members.append(key::DUPLICATE_COUNT, 0);
  if (held_variants == nullptr) members.append(key::VARIANT_COUNT, 0);
}

// The groups that both markings read.
struct Grouping {
  Groups exact, behaviour, musical;
};

// Runs work(begin, end) over [0, n) in blocks, on `threads` threads (the
// caller's among them), each taking the next block when it is done with one.
// The caller waits until every block that was taken is done, not for the
// helper threads to end: a helper that the system starts late, on a busy
// machine, finds no block left and ends without touching `work`, so it holds
// nothing up. Rethrows the first failure once the blocks taken are done.
void for_each_block(std::size_t n, unsigned threads,
                    const std::function<void(std::size_t, std::size_t)>& work) {
  constexpr std::size_t BLOCK = 256;
  const std::size_t blocks = (n + BLOCK - 1) / BLOCK;
  if (threads <= 1 || blocks <= 1) {
    if (n != 0) work(0, n);
    return;
  }
  struct Progress {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable done_changed;
    std::size_t done = 0;  // blocks done, or passed over after a failure
    std::exception_ptr failure;
  };
  const auto progress = std::make_shared<Progress>();
  const std::function<void(std::size_t, std::size_t)>* job = &work;
  auto run = [progress, job, blocks, n] {
    for (;;) {
      const std::size_t b = progress->next++;
      if (b >= blocks) return;
      std::exception_ptr failure;
      if (!progress->failed) {
        try {
          (*job)(b * BLOCK, std::min(n, (b + 1) * BLOCK));
        } catch (...) {
          failure = std::current_exception();
          progress->failed = true;
        }
      }
      {
        std::lock_guard lock(progress->mutex);
        if (failure != nullptr && progress->failure == nullptr) progress->failure = failure;
        ++progress->done;
      }
      progress->done_changed.notify_all();
    }
  };
  const std::size_t helpers = std::min<std::size_t>(threads, blocks) - 1;
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      std::thread(run).detach();
    } catch (...) {
      break;  // too few threads can start: the ones that did and this one do the work
    }
  }
  run();
  // Every block is taken by now; each one taken is counted when it is done.
  std::unique_lock lock(progress->mutex);
  progress->done_changed.wait(lock, [&] { return progress->done == blocks; });
  if (progress->failure != nullptr) std::rethrow_exception(progress->failure);
}

// What the marking decides per group before any record changes.
struct MarkPlan {
  // Per exact group of two or more: its primary, and the primary's id and
  // path as the copies take them.
  std::vector<std::uint32_t> primary;  // per exact group; NO_GROUP for a single record
  std::vector<Value> primary_id, primary_path;
  // Per behaviour and musical group: true when its members are variants.
  std::vector<char> behaviour_mixed, musical_mixed;
  std::int64_t exact_groups = 0, exact_duplicates = 0, variant_groups = 0;
};

MarkPlan plan_marks(const List& styles, std::span<const Digests> facts, const Grouping& groups,
                    unsigned threads) {
  const Groups& exact = groups.exact;
  const Groups& behaviour = groups.behaviour;
  const Groups& musical = groups.musical;
  MarkPlan plan;
  const std::vector<std::int64_t> sha_identity = value_identities(styles, key::SHA256, exact);
  const std::vector<std::int64_t> behaviour_identity =
      value_identities(styles, key::BEHAVIOR_SHA256, behaviour);
  plan.behaviour_mixed.resize(behaviour.count());
  for (std::uint32_t g = 0; g < behaviour.count(); ++g) {
    plan.behaviour_mixed[g] = mixed(behaviour, g, sha_identity);
    plan.variant_groups += plan.behaviour_mixed[g];
  }
  plan.musical_mixed.resize(musical.count());
  for (std::uint32_t g = 0; g < musical.count(); ++g) {
    plan.musical_mixed[g] = mixed(musical, g, behaviour_identity);
    plan.variant_groups += plan.musical_mixed[g];
  }

  // The primary of each exact group: the shortest path in code points, then
  // the first in lower-cased code-point order, then the first in list order.
  plan.primary.assign(exact.count(), NO_GROUP);
  plan.primary_id.resize(exact.count());
  plan.primary_path.resize(exact.count());
  for_each_block(exact.count(), threads, [&](std::size_t first, std::size_t last) {
    struct Member {
      std::uint32_t index;
      std::size_t length;
      std::string lowered;
    };
    std::vector<Member> sorted;
    for (std::size_t g = first; g < last; ++g) {
      const auto group = static_cast<std::uint32_t>(g);
      if (exact.size(group) < 2) continue;
      sorted.clear();
      for (const std::uint32_t* i = exact.begin(group); i != exact.end(group); ++i) {
        const std::string_view path = facts[*i].path;
        sorted.push_back({*i, code_points(path), lower_case(path)});
      }
      std::stable_sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) {
        if (a.length != b.length) return a.length < b.length;
        return a.lowered < b.lowered;  // byte order of UTF-8 is code-point order
      });
      const Value& primary = styles[sorted.front().index];
      plan.primary[g] = sorted.front().index;
      const Value* id = primary.find(key::ID);
      const Value* path = primary.find(key::PATH);
      if (id != nullptr) plan.primary_id[g] = *id;
      if (path != nullptr) plan.primary_path[g] = *path;
    }
  });
  for (std::uint32_t g = 0; g < exact.count(); ++g) {
    if (exact.size(g) < 2) continue;
    ++plan.exact_groups;
    plan.exact_duplicates += exact.size(g) - 1;
  }
  return plan;
}

// The marks of record `i` (whose marks are reset) as the plan decides them,
// in the order of the kinds: exact copy, then behaviour variant, then musical
// variant. Reads and changes that record alone.
void mark_record(Value& record, std::size_t i, const Grouping& groups, const MarkPlan& plan) {
  const std::uint32_t e = groups.exact.group_of[i];
  const std::uint32_t b = groups.behaviour.group_of[i];
  const std::uint32_t m = groups.musical.group_of[i];
  const bool copy = e != NO_GROUP && plan.primary[e] != NO_GROUP && plan.primary[e] != i;
  const bool variant =
      (b != NO_GROUP && plan.behaviour_mixed[b]) || (m != NO_GROUP && plan.musical_mixed[m]);
  // Room for the keys to come (three copy keys, variant_kind) at once: the
  // record grows once, to the size it needs.
  if (record.is_object() && (copy || variant)) {
    Object& members = record.as_object();
    members.reserve(members.size() + (copy ? 3 : 0) + (variant ? 1 : 0));
  }
  if (e != NO_GROUP && plan.primary[e] != NO_GROUP) {
    if (plan.primary[e] == i) {
      record.set(key::DUPLICATE_COUNT, static_cast<std::int64_t>(groups.exact.size(e) - 1));
    } else {
      record.set(key::DUPLICATE_OF, plan.primary_id[e]);
      record.set(key::DUPLICATE_KIND, shared_text(duplicate_kind::EXACT));
      record.set(key::DUPLICATE_PRIMARY_PATH, plan.primary_path[e]);
    }
  }
  if (b != NO_GROUP && plan.behaviour_mixed[b]) {
    raise_variant_count(record, groups.behaviour.size(b) - 1);
    if (!record.contains(key::VARIANT_KIND))
      record.set(key::VARIANT_KIND, shared_text(variant_kind::SAME_MUSIC_AND_CASM));
  }
  if (m != NO_GROUP && plan.musical_mixed[m]) {
    raise_variant_count(record, groups.musical.size(m) - 1);
    record.set(key::VARIANT_KIND, shared_text(variant_kind::SAME_MIDI_PATTERN));
  }
}

bool is_exact_copy(std::size_t i, const Grouping& groups, const MarkPlan& plan) {
  const std::uint32_t e = groups.exact.group_of[i];
  return e != NO_GROUP && plan.primary[e] != NO_GROUP && plan.primary[e] != i;
}

Record statistics(const MarkPlan& plan) {
  return Value(Object{{key::EXACT_GROUPS, plan.exact_groups},
                      {key::EXACT_DUPLICATES, plan.exact_duplicates},
                      {key::MUSICAL_VARIANT_GROUPS, plan.variant_groups}});
}

// A copy of the member under `path` that read_facts read as `path`, or a
// text of `path` when there is none.
Value path_value(const Value& record, std::string_view path) {
  const Value* member = record.find(key::PATH);
  if (member != nullptr && member->is_string() && member->as_string().data() == path.data()) {
    return *member;
  }
  return Value(path);
}

// The peer lists of the records. A behaviour group whose members all lie in
// one musical group adds no path to that group's: its members' peers are the
// musical group's paths. The parser derives the behaviour fingerprint from the
// musical digest, so this holds for every analysed record, and the records of
// one musical group then share one list of its N paths, each leaving out its
// own, instead of each holding N - 1 of them. Other records share one list per
// pair of groups. The lists are made from the facts' views before any record
// changes; value() gives each record's.
class PeerLists {
 public:
  PeerLists(const List& styles, std::span<const Digests> facts, const Groups& behaviour,
            const Groups& musical, unsigned threads)
      : facts_(facts), pair_of_(styles.size(), NONE) {
    std::vector<std::uint32_t> inside(behaviour.count(), NO_GROUP);
    for (std::uint32_t g = 0; g < behaviour.count(); ++g) {
      const std::uint32_t m = musical.group_of[*behaviour.begin(g)];
      if (m != NO_GROUP && std::all_of(behaviour.begin(g), behaviour.end(g),
                                       [&](std::uint32_t i) { return musical.group_of[i] == m; })) {
        inside[g] = m;
      }
    }
    // Each pair of groups once, numbered in the order of its first record.
    std::unordered_map<std::uint64_t, std::uint32_t> numbers;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (std::size_t i = 0; i < styles.size(); ++i) {
      if (!styles[i].is_object()) continue;
      std::uint32_t b = behaviour.group_of[i];
      const std::uint32_t m = musical.group_of[i];
      const bool alone =
          (b == NO_GROUP || behaviour.size(b) < 2) && (m == NO_GROUP || musical.size(m) < 2);
      if (alone) {
        pair_of_[i] = ALONE;
        continue;
      }
      if (b != NO_GROUP && inside[b] == m) b = NO_GROUP;
      const std::uint64_t key = (static_cast<std::uint64_t>(b) << 32) | m;
      auto [it, added] = numbers.try_emplace(key, static_cast<std::uint32_t>(pairs.size()));
      if (added) pairs.emplace_back(b, m);
      pair_of_[i] = it->second;
    }
    lists_.resize(pairs.size());
    for_each_block(pairs.size(), threads, [&](std::size_t first, std::size_t last) {
      for (std::size_t p = first; p < last; ++p) {
        const auto [b, m] = pairs[p];
        std::vector<std::uint32_t> all;
        if (b != NO_GROUP) all.insert(all.end(), behaviour.begin(b), behaviour.end(b));
        if (m != NO_GROUP) all.insert(all.end(), musical.begin(m), musical.end(m));
        const auto path_of = [&](std::uint32_t j) { return facts[j].path; };
        std::sort(all.begin(), all.end(),
                  [&](std::uint32_t x, std::uint32_t y) { return path_of(x) < path_of(y); });
        all.erase(
            std::unique(all.begin(), all.end(),
                        [&](std::uint32_t x, std::uint32_t y) { return path_of(x) == path_of(y); }),
            all.end());
        // Each item is a copy of its record's path, which costs a reference
        // count where the path is a shared text, not a copy of its bytes.
        List items;
        items.reserve(all.size());
        for (const std::uint32_t j : all) items.push_back(path_value(styles[j], path_of(j)));
        lists_[p].emplace(std::move(items));
      }
    });
  }

  // True when record `i` gets a list (it is a record, alone or not).
  bool has_value(std::size_t i) const { return pair_of_[i] != NONE; }

  // Record i's list: empty when alone, else its pair's shared list without
  // its own path, which is in it once at most (the list holds each path once).
  // Any thread may call it.
  Value value(std::size_t i) const {
    if (pair_of_[i] == ALONE) return Value::list();
    const SharedList& shared = *lists_[pair_of_[i]];
    const List& all = shared.items();
    const std::string_view path = facts_[i].path;
    const auto own = std::lower_bound(
        all.begin(), all.end(), path,
        [](const Value& item, std::string_view p) { return item.as_string() < p; });
    const std::size_t skip = own != all.end() && own->as_string() == path
                                 ? static_cast<std::size_t>(own - all.begin())
                                 : Value::npos;
    return Value::shared_list(shared, skip);
  }

 private:
  static constexpr std::uint32_t NONE = 0xFFFFFFFF;   // not a record
  static constexpr std::uint32_t ALONE = 0xFFFFFFFE;  // in no group of two or more

  std::span<const Digests> facts_;
  std::vector<std::uint32_t> pair_of_;  // per record: its pair, NONE or ALONE
  std::vector<std::optional<SharedList>> lists_;
};

// Puts each record's list in place: over a held variant_paths (at the place
// the facts name, when they name one), else last.
void set_variant_paths(List& styles, std::vector<Value>& results, std::span<const Digests> facts) {
  static const Key variant_paths_key(key::VARIANT_PATHS);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (!styles[i].is_object()) continue;
    Object& members = styles[i].as_object();
    Value* held = nullptr;
    const std::uint32_t at = facts[i].variant_paths_at;
    if (at != MarkFacts::NOT_HELD && at < members.size() &&
        (members.begin() + at)->key == variant_paths_key) {
      held = &(members.begin() + at)->value;
    } else if (at != MarkFacts::NOT_HELD) {
      for (const Object::Member member : members) {
        if (member.key == variant_paths_key) {
          held = &member.value;
          break;
        }
      }
    }
    if (held != nullptr) {
      *held = std::move(results[i]);
    } else {
      members.append(variant_paths_key, std::move(results[i]));
    }
    members.share_keys();
  }
}

// The same for one prepared record, which it touches only when the marking
// may have changed it (`grouped`: a member of a group of two or more) or its
// variant_paths was held before: an added empty one that other marks have
// followed goes last again, as mark_variant_paths would have appended it.
void set_prepared_variant_paths(Value& record, Value list, const MarkFacts& f, bool grouped) {
  static const Key variant_paths_key(key::VARIANT_PATHS);
  if (!record.is_object()) return;
  if (f.variant_paths_added && !grouped) return;  // the empty list stays
  Object& members = record.as_object();
  const std::size_t at = f.variant_paths_at;
  const bool in_place = at < members.size() && (members.begin() + at)->key == variant_paths_key;
  if (in_place && (!f.variant_paths_added || at + 1 == members.size())) {
    (members.begin() + at)->value = std::move(list);
  } else if (f.variant_paths_added) {
    members.erase(key::VARIANT_PATHS);
    members.append(variant_paths_key, std::move(list));
  } else {
    members.set(key::VARIANT_PATHS, std::move(list));
  }
  members.share_keys();  // after the marks' changes, if any
}

bool in_a_group(const Grouping& groups, std::size_t i) {
  auto grouped = [i](const Groups& kind) {
    const std::uint32_t g = kind.group_of[i];
    return g != NO_GROUP && kind.size(g) >= 2;
  };
  return grouped(groups.exact) || grouped(groups.behaviour) || grouped(groups.musical);
}

Grouping group_all(std::span<const Digests> digests) {
  Grouping groups;
  groups.exact = group_by(digests, &Digests::sha, &Digests::sha_hash);
  groups.behaviour = group_by(digests, &Digests::behaviour, &Digests::behaviour_hash);
  groups.musical = group_by(digests, &Digests::musical, &Digests::musical_hash);
  return groups;
}

}  // namespace

Record mark_duplicates(List& styles) {
  for (Value& record : styles) reset_marks(record);
  const std::vector<Digests> digests = read_digests(styles);
  const Grouping groups = group_all(digests);
  const MarkPlan plan = plan_marks(styles, digests, groups, 1);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    mark_record(styles[i], i, groups, plan);
    // Style records have their names alike: they share one list of them.
    if (styles[i].is_object()) styles[i].as_object().share_keys();
  }
  return statistics(plan);
}

void mark_variant_paths(List& styles) {
  const std::vector<Digests> digests = read_digests(styles, /*with_sha=*/false);
  const Groups behaviour = group_by(digests, &Digests::behaviour, &Digests::behaviour_hash);
  const Groups musical = group_by(digests, &Digests::musical, &Digests::musical_hash);
  const PeerLists peers(styles, digests, behaviour, musical, 1);
  std::vector<Value> results(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (peers.has_value(i)) results[i] = peers.value(i);
  }
  set_variant_paths(styles, results, digests);
}

MarkFacts prepare_marks(Record& record) {
  static const Key variant_paths_key(key::VARIANT_PATHS);
  reset_marks(record);
  // Room for the empty list first, so that the facts' views stay in place.
  if (record.is_object()) record.as_object().reserve(record.as_object().size() + 1);
  MarkFacts facts = read_facts(record);
  if (record.is_object() && facts.variant_paths_at == MarkFacts::NOT_HELD) {
    Object& members = record.as_object();
    facts.variant_paths_at = static_cast<std::uint32_t>(members.size());
    facts.variant_paths_added = true;
    members.append(variant_paths_key, Value::list());
  }
  // Style records have their names alike: they share one list of them (the
  // views in `facts` stay valid: the values do not move).
  if (record.is_object()) record.as_object().share_keys();
  return facts;
}

struct PreparedMarking::State {
  explicit State(std::size_t expected) : exact(expected), behaviour(expected), musical(expected) {
    facts.reserve(expected);
  }
  std::vector<MarkFacts> facts;
  GroupBuilder exact, behaviour, musical;
};

PreparedMarking::PreparedMarking(std::size_t expected)
    : state_(std::make_unique<State>(expected)) {}
PreparedMarking::~PreparedMarking() = default;

void PreparedMarking::add(const MarkFacts& facts) {
  state_->facts.push_back(facts);
  state_->exact.add(facts.sha, facts.sha_hash);
  state_->behaviour.add(facts.behaviour, facts.behaviour_hash);
  state_->musical.add(facts.musical, facts.musical_hash);
}

MarkResult PreparedMarking::mark(List& styles, unsigned threads) {
  if (styles.size() != state_->facts.size()) {
    throw std::logic_error("the marking was given other records than it was fed");
  }
  const std::span<const MarkFacts> facts = state_->facts;
  Grouping groups;
  groups.exact = state_->exact.finish();
  groups.behaviour = state_->behaviour.finish();
  groups.musical = state_->musical.finish();
  const MarkPlan plan = plan_marks(styles, facts, groups, threads);
  // The lists are made from the facts' views into the records before any
  // mark changes a record, and each record's list is taken before its own
  // marks. The marks change neither paths nor digests, so the lists are
  // those that mark_variant_paths makes after mark_duplicates.
  const PeerLists peers(styles, facts, groups.behaviour, groups.musical, threads);
  for_each_block(styles.size(), threads, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const bool grouped = in_a_group(groups, i);
      // The list is taken before the marks change the record: they may move
      // its values, and with them a path that the facts view inside it.
      const bool listed = peers.has_value(i) && (grouped || !facts[i].variant_paths_added);
      Value list = listed ? peers.value(i) : Value();
      if (grouped) mark_record(styles[i], i, groups, plan);
      if (listed) set_prepared_variant_paths(styles[i], std::move(list), facts[i], grouped);
    }
  });
  MarkResult result;
  result.statistics = statistics(plan);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (is_exact_copy(i, groups, plan))
      result.exact_copies.push_back(static_cast<std::uint32_t>(i));
  }
  return result;
}

}  // namespace local_style_library
