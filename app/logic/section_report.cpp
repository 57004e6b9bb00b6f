// Problem texts and JSON records of the section audit.
#include "app/logic/section_report.h"

#include <utility>

#include "app/logic/catalogue.h"
#include "app/logic/fixed_texts.h"

namespace app_logic {

namespace lsl = local_style_library;
using local_style_library::Object;
using local_style_library::Value;

std::string_view section_problem_key(std::string_view problem) {
  namespace found = local_style_library::section_problem;
  if (problem == found::EMPTY) return "section_problem_empty";
  if (problem == found::SHORT) return "section_problem_short";
  if (problem == found::PARTIAL_BAR) return "section_problem_partial_bar";
  if (problem == found::MARKED_TWICE) return "section_problem_marked_twice";
  if (problem == found::NOTES_BEFORE_FIRST) return "section_problem_notes_before_first";
  if (problem == found::NO_MARKERS) return "section_problem_no_markers";
  return problem;
}

std::string section_problem_text(const lsl::SectionAudit& audit, const lsl::SectionProblem& problem,
                                 std::string_view language) {
  return catalogue::tr(language, section_problem_key(problem.problem),
                       {{"notes", audit.notes_before_first}});
}

std::string channels_text(std::uint16_t channels) {
  std::string text;
  for (const int channel : lsl::channel_numbers(channels)) {
    if (!text.empty()) text += ' ';
    text += std::to_string(channel);
  }
  return text;
}

lsl::Record section_audit_record(std::string_view path, const lsl::SectionAudit& audit,
                                 std::string_view language) {
  lsl::List sections;
  sections.reserve(audit.sections.size());
  for (const lsl::SectionSpan& span : audit.sections) {
    Object section;
    section.reserve(8);
    section.append(key::SECTION, span.section);
    section.append(key::MARKER, span.marker);
    section.append(key::START_TICK, span.start_tick);
    section.append(key::END_TICK, span.end_tick);
    section.append(key::BARS, span.bars);
    section.append(key::TIME_SIGNATURE, span.time_signature);
    section.append(key::NOTES, span.notes);
    lsl::List channels;
    for (const int channel : lsl::channel_numbers(span.channels)) channels.emplace_back(channel);
    section.append(key::CHANNELS, std::move(channels));
    sections.emplace_back(std::move(section));
  }
  lsl::List problems;
  problems.reserve(audit.problems.size());
  for (const lsl::SectionProblem& problem : audit.problems) {
    Object entry;
    entry.reserve(3);
    entry.append(key::SECTION, problem.section
                                   ? std::string_view(audit.sections[*problem.section].section)
                                   : std::string_view());
    entry.append(key::PROBLEM, problem.problem);
    entry.append(key::TEXT, section_problem_text(audit, problem, language));
    problems.emplace_back(std::move(entry));
  }
  Object record;
  record.reserve(4);
  record.append(key::PATH, path);
  record.append(key::TICKS_PER_QUARTER, audit.ticks_per_quarter);
  record.append(key::SECTIONS, std::move(sections));
  record.append(key::PROBLEMS, std::move(problems));
  return Value(std::move(record));
}

lsl::Record section_failure_record(std::string_view path, std::string_view message) {
  Object record;
  record.reserve(2);
  record.append(key::PATH, path);
  record.append(key::ERROR_MESSAGE, message);
  return Value(std::move(record));
}

}  // namespace app_logic
