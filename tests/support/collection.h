// Realistic test collections: thousands of style files of real sizes in nested
// folders with non-ASCII names, with exact copies, musical variants, CASM
// variants, damaged files, text files posing as styles, other files and
// symbolic links. The same seed always gives the same tree, byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/style_builder.h"

namespace fixtures {

// One realistic style: a format-0 file with a set-up part (track name, meter,
// tempo, SysEx, bank selects and program changes) and sections of repeated bar
// patterns on channels 9 to 16, running status and note-offs as zero-velocity
// note-ons, then an optional CASM chunk and an OTS chunk. Files made with the
// same `music_seed` and `target_bytes` share their normalised event stream
// whatever the other fields say.
struct CollectionStyle {
  std::uint64_t music_seed = 1;
  std::size_t target_bytes = 40 * 1024;  // the size aimed at, within a few per cent
  std::uint32_t tempo_us = 500000;
  std::uint64_t setup_seed = 1;  // programs, track name and SysEx
  bool casm = true;
  std::uint64_t casm_seed = 1;
  bool sff2 = false;
  // Bulk SysEx data in the set-up part, for files of many megabytes that stay
  // below the event limit.
  std::size_t bulk_sysex_bytes = 0;
};
Bytes make_collection_style(const CollectionStyle& style);

struct CollectionOptions {
  std::size_t style_files = 1000;  // files that the style walk yields
  std::uint64_t seed = 1;
  std::size_t large_files = 0;  // of them, files of 10 to 60 MB
  unsigned threads = 0;         // 0: one per core; the output never depends on it
};

// What a generated tree holds. `style_files` counts every file with a style
// extension that is not a link: originals + exact_copies + musical_variants +
// casm_variants + damaged + text_files.
struct CollectionSummary {
  std::size_t style_files = 0;
  std::size_t originals = 0;
  std::size_t exact_copies = 0;
  std::size_t musical_variants = 0;
  std::size_t casm_variants = 0;
  std::size_t damaged = 0;
  std::size_t text_files = 0;
  std::size_t large_files = 0;
  std::size_t other_files = 0;
  std::size_t links = 0;
  std::size_t folders = 0;
  std::uint64_t style_bytes = 0;
};

// Writes the collection into `root`, which must be missing or an empty folder
// (std::runtime_error otherwise); file-system errors pass unchanged.
CollectionSummary generate_collection(const std::filesystem::path& root,
                                      const CollectionOptions& options);

}  // namespace fixtures
