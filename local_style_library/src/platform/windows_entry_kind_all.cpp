// The Windows folder entry rule, the same code everywhere.
#include "folder_listing.h"

namespace local_style_library::platform {

namespace {
constexpr std::uint32_t ATTRIBUTE_DIRECTORY = 0x10;       // FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t ATTRIBUTE_REPARSE_POINT = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
}  // namespace

EntryKind windows_entry_kind(std::uint32_t attributes) {
  // Links, junctions and the other reparse points alike lead elsewhere or are
  // no plain files: none of them adds to the walk, whatever its tag.
  if ((attributes & ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::skipped;
  return (attributes & ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::folder : EntryKind::file;
}

}  // namespace local_style_library::platform
