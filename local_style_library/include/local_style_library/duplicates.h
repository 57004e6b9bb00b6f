// Exact duplicates and musical variants across a list of style records.
// The caller owns the list during a call; no lock is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "local_style_library/value.h"

namespace local_style_library {

// Recomputes the duplicate and variant marks of every record in place (the
// list keeps its length and order) and returns the duplicate statistics:
// {"exact_groups", "exact_duplicates", "musical_variant_groups"}.
Record mark_duplicates(List& styles);

// Sets `variant_paths` on every record: the paths of the records that share
// its behaviour or musical fingerprint, without its own, sorted by code points.
void mark_variant_paths(List& styles);

// What the marking reads of one record: its three digests and its path, as
// views into the record, and the digests' hashes. The views stay valid while
// the record is moved, and while its members are neither changed nor removed.
struct MarkFacts {
  std::string_view sha, behaviour, musical, path;
  std::size_t sha_hash = 0, behaviour_hash = 0, musical_hash = 0;
  // The place of `variant_paths` among the record's members, or NOT_HELD.
  std::uint32_t variant_paths_at = NOT_HELD;
  // True when prepare_marks put an empty `variant_paths` last in its place.
  bool variant_paths_added = false;
  static constexpr std::uint32_t NOT_HELD = 0xFFFFFFFF;
};

// Resets the duplicate and variant marks of one record as mark_duplicates
// does, gives it an empty `variant_paths` when it holds none, with room for
// the marks to come, and reads its facts. Any thread may call it on a record
// of its own: a scan does it as each file's analysis ends, while the record
// is in cache, so that the marking touches only the records that it marks.
MarkFacts prepare_marks(Record& record);

struct MarkResult {
  Record statistics;                        // as mark_duplicates returns it
  std::vector<std::uint32_t> exact_copies;  // positions of the records marked exact copies
};

// mark_duplicates and then mark_variant_paths over records that prepare_marks
// has prepared, fed one by one as they come (a scan feeds each as its
// analysis is kept), so that the grouping is done when the last one is in.
// The same records as the two calls on records that were never prepared,
// without reading every record again: only the records in a group of two or
// more are read or changed. One thread uses it at a time.
class PreparedMarking {
 public:
  // `expected`: the number of records to come, if known (room is made once).
  explicit PreparedMarking(std::size_t expected = 0);
  PreparedMarking(const PreparedMarking&) = delete;
  PreparedMarking& operator=(const PreparedMarking&) = delete;
  ~PreparedMarking();

  // The facts that prepare_marks gave for the next record in list order.
  void add(const MarkFacts& facts);

  // Marks `styles`, whose record i is the one of the i-th add(), unchanged
  // since prepare_marks (moving the records is fine). `threads` threads (the
  // caller's among them) share the work; 1 does it all on the caller's.
  // Throws std::logic_error when `styles` has another length than was fed.
  // Called once.
  MarkResult mark(List& styles, unsigned threads = 1);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace local_style_library
