// Exact duplicates and musical variants: one pass groups the records by their
// three digests, then each kind of group is judged in the order of its first
// member.
#include "local_style_library/duplicates.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "local_style_library/json_text.h"
#include "local_style_library/text.h"
#include "local_style_library/vocabulary.h"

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

// The three digests of a record, read in one walk over its members.
struct Digests {
  std::string_view sha, behaviour, musical;
  std::size_t sha_hash = 0, behaviour_hash = 0, musical_hash = 0;
};

// Keys made once: comparing two system keys compares two pointers.
struct KnownKeys {
  const Key sha{key::SHA256};
  const Key behaviour{key::BEHAVIOR_SHA256};
  const Key musical{key::MUSICAL_SHA256};
};

std::vector<Digests> read_digests(const List& styles, bool with_sha = true) {
  static const KnownKeys keys;
  std::vector<Digests> digests(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (!styles[i].is_object()) continue;
    Digests& d = digests[i];
    for (const Object::Member& member : styles[i].as_object()) {
      if (!member.value.is_string()) continue;
      const Key& name = member.key;
      std::string_view* slot = name == keys.sha         ? &d.sha
                               : name == keys.behaviour ? &d.behaviour
                               : name == keys.musical   ? &d.musical
                                                        : nullptr;
      if (slot != nullptr && slot->data() == nullptr) *slot = member.value.as_string();
    }
    // Hashed while the texts are in cache; the grouping never reads them again
    // unless two hashes agree.
    const std::hash<std::string_view> hasher;
    if (with_sha) d.sha_hash = hasher(d.sha);
    d.behaviour_hash = hasher(d.behaviour);
    d.musical_hash = hasher(d.musical);
  }
  return digests;
}

// Groups the records by one digest (a member pointer into Digests) with an
// open-addressing table of group numbers. The views into the records stay
// valid because nothing changes the records while this runs.
Groups group_by(const std::vector<Digests>& digests, std::string_view Digests::*digest,
                std::size_t Digests::*digest_hash) {
  const std::size_t n = digests.size();
  Groups groups;
  groups.group_of.assign(n, NO_GROUP);
  std::size_t capacity = 16;
  while (capacity < 2 * n) capacity *= 2;
  const std::size_t mask = capacity - 1;
  // Slots hold group numbers; each group keeps its hash, so a probe reads the
  // record's text only when the hashes agree.
  std::vector<std::uint32_t> slots(capacity, NO_GROUP);
  std::vector<std::string_view> texts;  // per group
  std::vector<std::size_t> hashes;      // per group
  std::vector<std::uint32_t> sizes;     // per group
  texts.reserve(n);
  hashes.reserve(n);
  sizes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view text = digests[i].*digest;
    if (text.empty()) continue;
    const std::size_t hash = digests[i].*digest_hash;
    std::size_t at = hash & mask;
    while (slots[at] != NO_GROUP && (hashes[slots[at]] != hash || texts[slots[at]] != text)) {
      at = (at + 1) & mask;
    }
    if (slots[at] == NO_GROUP) {
      slots[at] = static_cast<std::uint32_t>(texts.size());
      texts.push_back(text);
      hashes.push_back(hash);
      sizes.push_back(0);
    }
    groups.group_of[i] = slots[at];
    ++sizes[slots[at]];
  }
  groups.offsets.resize(sizes.size() + 1, 0);
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    groups.offsets[g + 1] = groups.offsets[g] + sizes[g];
  }
  groups.members.resize(groups.offsets.back());
  std::vector<std::uint32_t> fill(groups.offsets.begin(), groups.offsets.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (groups.group_of[i] != NO_GROUP) {
      groups.members[fill[groups.group_of[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
  return groups;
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
// the members of each record that is not an exact copy.
void reset_marks(List& styles) {
  // Keys made once: comparing two system keys compares two pointers.
  static const Key duplicate_of_key(key::DUPLICATE_OF);
  static const Key duplicate_kind_key(key::DUPLICATE_KIND);
  static const Key primary_path_key(key::DUPLICATE_PRIMARY_PATH);
  static const Key duplicate_count_key(key::DUPLICATE_COUNT);
  static const Key variant_count_key(key::VARIANT_COUNT);
  for (Value& record : styles) {
    if (!record.is_object()) continue;
    Object& members = record.as_object();
    bool copy_keys = false;
    Value* held_duplicates = nullptr;
    Value* held_variants = nullptr;
    for (Object::Member& member : members) {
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
      continue;
    }
    if (held_duplicates != nullptr) *held_duplicates = 0;
    if (held_variants != nullptr) *held_variants = 0;
    // Room for every mark at once (two counts, three copy keys, variant_kind,
    // variant_paths) instead of doubling: a record grows once and by little.
    if (held_duplicates == nullptr || held_variants == nullptr) members.reserve(members.size() + 7);
    if (held_duplicates == nullptr) members.append(key::DUPLICATE_COUNT, 0);
    if (held_variants == nullptr) members.append(key::VARIANT_COUNT, 0);
  }
}

}  // namespace

Record mark_duplicates(List& styles) {
  reset_marks(styles);

  const std::vector<Digests> digests = read_digests(styles);
  const Groups exact = group_by(digests, &Digests::sha, &Digests::sha_hash);
  const Groups behaviour = group_by(digests, &Digests::behaviour, &Digests::behaviour_hash);
  const Groups musical = group_by(digests, &Digests::musical, &Digests::musical_hash);
  const std::vector<std::int64_t> sha_identity = value_identities(styles, key::SHA256, exact);
  const std::vector<std::int64_t> behaviour_identity =
      value_identities(styles, key::BEHAVIOR_SHA256, behaviour);

  std::int64_t exact_groups = 0;
  std::int64_t exact_duplicates = 0;
  struct Member {
    std::uint32_t index;
    std::size_t length;
    std::string lowered;
  };
  std::vector<Member> sorted;
  for (std::uint32_t g = 0; g < exact.count(); ++g) {
    if (exact.size(g) < 2) continue;
    ++exact_groups;
    sorted.clear();
    for (const std::uint32_t* i = exact.begin(g); i != exact.end(g); ++i) {
      const std::string_view path = styles[*i].text_or(key::PATH);
      sorted.push_back({*i, code_points(path), lower_case(path)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) {
      if (a.length != b.length) return a.length < b.length;
      return a.lowered < b.lowered;  // byte order of UTF-8 is code-point order
    });
    Value& primary = styles[sorted.front().index];
    primary.set(key::DUPLICATE_COUNT, static_cast<std::int64_t>(sorted.size() - 1));
    const Value* id = primary.find(key::ID);
    const Value* path = primary.find(key::PATH);
    const Value primary_id = id != nullptr ? *id : Value();
    const Value primary_path = path != nullptr ? *path : Value();
    for (std::size_t m = 1; m < sorted.size(); ++m) {
      Value& copy = styles[sorted[m].index];
      copy.set(key::DUPLICATE_OF, primary_id);
      copy.set(key::DUPLICATE_KIND, duplicate_kind::EXACT);
      copy.set(key::DUPLICATE_PRIMARY_PATH, primary_path);
      ++exact_duplicates;
    }
  }

  std::int64_t variant_groups = 0;
  for (std::uint32_t g = 0; g < behaviour.count(); ++g) {
    if (!mixed(behaviour, g, sha_identity)) continue;
    ++variant_groups;
    const std::int64_t others = behaviour.size(g) - 1;
    for (const std::uint32_t* i = behaviour.begin(g); i != behaviour.end(g); ++i) {
      raise_variant_count(styles[*i], others);
      if (!styles[*i].contains(key::VARIANT_KIND))
        styles[*i].set(key::VARIANT_KIND, variant_kind::SAME_MUSIC_AND_CASM);
    }
  }
  for (std::uint32_t g = 0; g < musical.count(); ++g) {
    if (!mixed(musical, g, behaviour_identity)) continue;
    ++variant_groups;
    const std::int64_t others = musical.size(g) - 1;
    for (const std::uint32_t* i = musical.begin(g); i != musical.end(g); ++i) {
      raise_variant_count(styles[*i], others);
      styles[*i].set(key::VARIANT_KIND, variant_kind::SAME_MIDI_PATTERN);
    }
  }

  return Value(Object{{key::EXACT_GROUPS, exact_groups},
                      {key::EXACT_DUPLICATES, exact_duplicates},
                      {key::MUSICAL_VARIANT_GROUPS, variant_groups}});
}

void mark_variant_paths(List& styles) {
  const std::vector<Digests> digests = read_digests(styles, /*with_sha=*/false);
  const Groups behaviour = group_by(digests, &Digests::behaviour, &Digests::behaviour_hash);
  const Groups musical = group_by(digests, &Digests::musical, &Digests::musical_hash);
  std::vector<std::string_view> paths(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) paths[i] = styles[i].text_or(key::PATH);

  // A behaviour group whose members all lie in one musical group adds no path
  // to that group's: its members' peers are the musical group's paths. The
  // parser derives the behaviour fingerprint from the musical digest, so this
  // holds for every analysed record, and the records of one musical group then
  // share one list of its N paths, each leaving out its own, instead of each
  // holding N - 1 of them. Other records share one list per pair of groups.
  std::vector<std::uint32_t> inside(behaviour.count(), NO_GROUP);
  for (std::uint32_t g = 0; g < behaviour.count(); ++g) {
    const std::uint32_t m = musical.group_of[*behaviour.begin(g)];
    if (m != NO_GROUP && std::all_of(behaviour.begin(g), behaviour.end(g),
                                     [&](std::uint32_t i) { return musical.group_of[i] == m; })) {
      inside[g] = m;
    }
  }

  // All lists are made before any record changes, so the views into the
  // records stay valid.
  std::vector<Value> results(styles.size());
  std::unordered_map<std::uint64_t, SharedList> shared;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (!styles[i].is_object()) continue;
    std::uint32_t b = behaviour.group_of[i];
    const std::uint32_t m = musical.group_of[i];
    const bool alone =
        (b == NO_GROUP || behaviour.size(b) < 2) && (m == NO_GROUP || musical.size(m) < 2);
    if (alone) {
      results[i] = Value::list();
      continue;
    }
    if (b != NO_GROUP && inside[b] == m) b = NO_GROUP;
    const std::uint64_t pair = (static_cast<std::uint64_t>(b) << 32) | m;
    auto it = shared.find(pair);
    if (it == shared.end()) {
      std::vector<std::string_view> all;
      if (b != NO_GROUP) {
        for (const std::uint32_t* j = behaviour.begin(b); j != behaviour.end(b); ++j) {
          all.push_back(paths[*j]);
        }
      }
      if (m != NO_GROUP) {
        for (const std::uint32_t* j = musical.begin(m); j != musical.end(m); ++j) {
          all.push_back(paths[*j]);
        }
      }
      std::sort(all.begin(), all.end());
      all.erase(std::unique(all.begin(), all.end()), all.end());
      it = shared.emplace(pair, SharedList(List(all.begin(), all.end()))).first;
    }
    // The record's own path is in its list once at most (the list holds each
    // path once); the record's value leaves it out.
    const List& all = it->second.items();
    const auto own = std::lower_bound(
        all.begin(), all.end(), paths[i],
        [](const Value& item, std::string_view path) { return item.as_string() < path; });
    const std::size_t skip = own != all.end() && own->as_string() == paths[i]
                                 ? static_cast<std::size_t>(own - all.begin())
                                 : Value::npos;
    results[i] = Value::shared_list(it->second, skip);
  }
  static const Key variant_paths_key(key::VARIANT_PATHS);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (!styles[i].is_object()) continue;
    Object& members = styles[i].as_object();
    Value* held = nullptr;
    for (Object::Member& member : members) {
      if (member.key == variant_paths_key) {
        held = &member.value;
        break;
      }
    }
    if (held != nullptr) {
      *held = std::move(results[i]);
    } else {
      members.append(key::VARIANT_PATHS, std::move(results[i]));
    }
  }
}

}  // namespace local_style_library
