// The places where no scan report goes.
#include "app/logic/report_path.h"

#include <system_error>

#include "local_style_library/style_analysis.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;

// `path` absolute with its links and dot components resolved as far as it
// exists; where that fails, absolute and lexically normal.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return path.lexically_normal();
  fs::path canonical = fs::weakly_canonical(absolute, error);
  if (error) return absolute.lexically_normal();
  return canonical;
}

bool is_style_file(const fs::path& path) {
  std::error_code error;
  return local_style_library::has_style_extension(
             local_style_library::path_text(path.filename())) &&
         fs::exists(path, error);
}

}  // namespace

bool is_forbidden_report_path(const fs::path& report_path, const fs::path& scanned_root,
                              local_style_library::PathRule rule) {
  const fs::path report = resolved(report_path);
  if (local_style_library::is_same_or_inside(local_style_library::path_text(report),
                                             local_style_library::path_text(resolved(scanned_root)),
                                             rule)) {
    return true;
  }
  return is_style_file(report_path) || is_style_file(report);
}

}  // namespace app_logic
