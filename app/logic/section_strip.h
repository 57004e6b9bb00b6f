// The section strip of the window's details: for each slot of a style's
// structure (the 3 intros, 4 mains, the fills and break, the 3 endings) the
// length of the section that plays in it, or that it is missing or empty,
// with what it holds for a tooltip. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Qt's keyword macros (`slots`) would break local_style_library/section_audit.h
// in the window's sources: this header names its audit only by declaration.
namespace local_style_library {
struct SectionAudit;
}

namespace app_logic {

// Styles up to this size are audited on the window thread when their row is
// selected; larger ones on a thread of their own.
inline constexpr std::uintmax_t STRIP_ON_WINDOW_THREAD_BYTES = 1024 * 1024;

// The number of slots of each group of the strip, in its order: the 3
// intros, the 4 mains, the 4 fills, the break and the 3 endings.
inline constexpr int STRIP_GROUP_SIZES[] = {3, 4, 4, 1, 3};

struct StripSlot {
  enum class Kind { bars, empty, missing };
  Kind kind = Kind::missing;
  std::string text;  // the length in bars, the word for empty, or a dash
  std::string tip;   // what the slot's section holds, in the language
};

// One group of slots under its name.
struct StripGroup {
  std::string name;
  std::vector<StripSlot> cells;  // its slots, in order
};

// The sections of the style file at `path` (path text) by audit_sections;
// null where the file cannot be read or the audit rejects it. Never
// throws; any thread may call it.
std::shared_ptr<const local_style_library::SectionAudit> audit_for_strip(std::string_view path);

// The strip of `audit` in `language`: its groups as STRIP_GROUP_SIZES counts them. Each slot shows
// the first span other than the set-up one whose canonical text sets the slot's flag by the
// structure rule.
std::vector<StripGroup> section_strip(const local_style_library::SectionAudit& audit,
                                      std::string_view language);

}  // namespace app_logic
