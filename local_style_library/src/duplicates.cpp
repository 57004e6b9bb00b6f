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

// A digest joins a group only when it is a non-empty text.
std::string_view digest_of(const Value& record, std::string_view key) {
  const Value* value = record.find(key);
  return value != nullptr && value->is_string() ? value->as_string() : std::string_view();
}

// Groups the records by the text under `key`. The views into the records stay
// valid because nothing changes the records while this runs.
Groups group_by(const List& styles, std::string_view key) {
  Groups groups;
  groups.group_of.assign(styles.size(), NO_GROUP);
  std::unordered_map<std::string_view, std::uint32_t> lookup;
  lookup.reserve(styles.size());
  std::vector<std::uint32_t> sizes;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const std::string_view digest = digest_of(styles[i], key);
    if (digest.empty()) continue;
    auto [it, added] = lookup.try_emplace(digest, static_cast<std::uint32_t>(sizes.size()));
    if (added) sizes.push_back(0);
    groups.group_of[i] = it->second;
    ++sizes[it->second];
  }
  groups.offsets.resize(sizes.size() + 1, 0);
  for (std::size_t g = 0; g < sizes.size(); ++g)
    groups.offsets[g + 1] = groups.offsets[g] + sizes[g];
  groups.members.resize(groups.offsets.back());
  std::vector<std::uint32_t> fill(groups.offsets.begin(), groups.offsets.end() - 1);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (groups.group_of[i] != NO_GROUP)
      groups.members[fill[groups.group_of[i]]++] = static_cast<std::uint32_t>(i);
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
  Value& held = record["variant_count"];
  if (!held.is_number() || held.as_float() < static_cast<double>(count)) held = count;
}

// Path length in code points: every byte that does not continue a UTF-8 sequence.
std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

Record mark_duplicates(List& styles) {
  for (Value& record : styles) {
    if (!record.is_object()) continue;
    record.erase("duplicate_of");
    record.erase("duplicate_kind");
    record.erase("duplicate_primary_path");
    record.set("duplicate_count", 0);
    record.set("variant_count", 0);
  }

  const Groups exact = group_by(styles, "sha256");
  const Groups behaviour = group_by(styles, "behavior_sha256");
  const Groups musical = group_by(styles, "musical_sha256");
  const std::vector<std::int64_t> sha_identity = value_identities(styles, "sha256", exact);
  const std::vector<std::int64_t> behaviour_identity =
      value_identities(styles, "behavior_sha256", behaviour);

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
      const std::string_view path = styles[*i].text_or("path");
      sorted.push_back({*i, code_points(path), lower_case(path)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Member& a, const Member& b) {
      if (a.length != b.length) return a.length < b.length;
      return a.lowered < b.lowered;  // byte order of UTF-8 is code-point order
    });
    Value& primary = styles[sorted.front().index];
    primary.set("duplicate_count", static_cast<std::int64_t>(sorted.size() - 1));
    const Value* id = primary.find("id");
    const Value* path = primary.find("path");
    const Value primary_id = id != nullptr ? *id : Value();
    const Value primary_path = path != nullptr ? *path : Value();
    for (std::size_t m = 1; m < sorted.size(); ++m) {
      Value& copy = styles[sorted[m].index];
      copy.set("duplicate_of", primary_id);
      copy.set("duplicate_kind", "exact");
      copy.set("duplicate_primary_path", primary_path);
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
      if (!styles[*i].contains("variant_kind"))
        styles[*i].set("variant_kind", "same_music_and_casm");
    }
  }
  for (std::uint32_t g = 0; g < musical.count(); ++g) {
    if (!mixed(musical, g, behaviour_identity)) continue;
    ++variant_groups;
    const std::int64_t others = musical.size(g) - 1;
    for (const std::uint32_t* i = musical.begin(g); i != musical.end(g); ++i) {
      raise_variant_count(styles[*i], others);
      styles[*i].set("variant_kind", "same_midi_pattern");
    }
  }

  return Value(Object{{"exact_groups", exact_groups},
                      {"exact_duplicates", exact_duplicates},
                      {"musical_variant_groups", variant_groups}});
}

void mark_variant_paths(List& styles) {
  // Owned copies: setting variant_paths may move a record's inline texts.
  std::vector<std::string> paths(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) paths[i] = std::string(styles[i].text_or("path"));
  const Groups behaviour = group_by(styles, "behavior_sha256");
  const Groups musical = group_by(styles, "musical_sha256");

  // Records in the same pair of groups share one sorted set of paths.
  std::unordered_map<std::uint64_t, std::vector<std::string_view>> shared;
  std::vector<std::string_view> peers;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (!styles[i].is_object()) continue;
    const std::uint32_t b = behaviour.group_of[i];
    const std::uint32_t m = musical.group_of[i];
    const bool alone =
        (b == NO_GROUP || behaviour.size(b) < 2) && (m == NO_GROUP || musical.size(m) < 2);
    List result;
    if (!alone) {
      const std::uint64_t pair = (static_cast<std::uint64_t>(b) << 32) | m;
      auto [it, added] = shared.try_emplace(pair);
      std::vector<std::string_view>& all = it->second;
      if (added) {
        if (b != NO_GROUP) {
          for (const std::uint32_t* j = behaviour.begin(b); j != behaviour.end(b); ++j)
            all.push_back(paths[*j]);
        }
        if (m != NO_GROUP) {
          for (const std::uint32_t* j = musical.begin(m); j != musical.end(m); ++j)
            all.push_back(paths[*j]);
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
      }
      result.reserve(all.size());
      for (std::string_view path : all) {
        if (path != paths[i]) result.emplace_back(path);
      }
    }
    styles[i].set("variant_paths", Value(std::move(result)));
  }
}

}  // namespace local_style_library
