// The section audit of many style files at once: the files given and the
// style files below the folders given, audited on all cores and handed back
// in order, for `pelmora-scan sections`. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "local_style_library/section_audit.h"

namespace app_logic {

// One style file's audit, or the message of its failure.
struct SectionOutcome {
  std::filesystem::path path;  // as given, or as the walk made it
  std::size_t input = 0;       // the position of the input it comes from
  std::optional<local_style_library::SectionAudit> audit;
  std::string error;  // when there is no audit
};

// Audits `inputs` in their order: a folder (or a link to one) stands for the
// style files below it in the scan's walk order, anything else for itself.
// Once every folder is walked, `counted` is told the number of files; then
// `keep` gets each outcome in order with its number from 1. `jobs` threads
// (0: one per core) audit at once, from the first file found on. A file that
// fails becomes an outcome with its message; a folder given that cannot be
// listed (std::filesystem::filesystem_error) or a failure of the process
// itself (memory, file descriptors) is thrown, and nothing follows it. Blocks
// until done; any thread may call it.
void audit_in_order(const std::vector<std::filesystem::path>& inputs, unsigned jobs,
                    const std::function<void(std::int64_t total)>& counted,
                    const std::function<void(SectionOutcome outcome, std::int64_t done)>& keep);

}  // namespace app_logic
