// The section audit of a style as people and scripts read it: the problem
// texts in the chosen language and the JSON record of one style, shared by
// the command line and the window. Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "local_style_library/section_audit.h"
#include "local_style_library/value.h"

namespace app_logic {

// The catalogue key of the text of the problem `problem` (a key of
// section_problem): "section_problem_" and that key.
std::string_view section_problem_key(std::string_view problem);

// The text of `problem` of `audit` in `language` (notes_before_first tells
// how many notes).
std::string section_problem_text(const local_style_library::SectionAudit& audit,
                                 const local_style_library::SectionProblem& problem,
                                 std::string_view language);

// The channel numbers of a span's `channels`, ascending, split by spaces
// ("9 10 16"); empty for none.
std::string channels_text(std::uint16_t channels);

// One style's record of the section report: `path` as given,
// `ticks_per_quarter`, `sections` (each `section`, `marker`, `start_tick`,
// `end_tick`, `bars`, `time_signature`, `notes`, `channels`) and `problems`
// (each `section`, the canonical text of its span or "" for the whole style,
// `problem` its key and `text` in `language`).
local_style_library::Record section_audit_record(std::string_view path,
                                                 const local_style_library::SectionAudit& audit,
                                                 std::string_view language);

// The record of a file whose audit failed: `path` and `error`, its message.
local_style_library::Record section_failure_record(std::string_view path, std::string_view message);

}  // namespace app_logic
