// The places where no scan report goes.
#include "app/logic/report_path.h"

#include <system_error>

#include "app/platform/final_path.h"
#include "local_style_library/style_analysis.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using local_style_library::path_text;

bool is_style_file(const fs::path& path) {
  std::error_code error;
  return local_style_library::has_style_extension(path_text(path.filename())) &&
         fs::exists(path, error);
}

}  // namespace

ReportRefusal report_refusal(const fs::path& report_path, const ReportInputs& inputs,
                             local_style_library::PathRule rule) {
  const std::string report = path_text(platform::final_path(report_path));
  for (const fs::path& folder : inputs.folders) {
    if (local_style_library::is_same_or_inside(report, path_text(platform::final_path(folder)),
                                               rule)) {
      return ReportRefusal::inside_scanned_folder;
    }
  }
  for (const fs::path& file : inputs.files)
    if (is_same_file_path(report_path, file, rule)) return ReportRefusal::over_input;
  if (is_style_file(report_path) || is_style_file(local_style_library::path_from_text(report)))
    return ReportRefusal::inside_scanned_folder;
  return ReportRefusal::none;
}

bool is_forbidden_report_path(const fs::path& report_path, const fs::path& scanned_root,
                              local_style_library::PathRule rule) {
  return report_refusal(report_path, {{scanned_root}, {}}, rule) != ReportRefusal::none;
}

bool is_same_file_path(const fs::path& a, const fs::path& b, local_style_library::PathRule rule) {
  return local_style_library::relative_inside(path_text(platform::final_path(a)),
                                              path_text(platform::final_path(b)),
                                              rule) == std::string();
}

}  // namespace app_logic
