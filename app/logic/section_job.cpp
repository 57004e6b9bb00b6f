// The section audit of many files on the scan's walk and its pool of threads.
#include "app/logic/section_job.h"

#include <exception>
#include <system_error>
#include <utility>

#include "app/logic/fixed_texts.h"
#include "app/logic/scan_job.h"
#include "local_style_library/errors.h"
#include "local_style_library/file_pool.h"

namespace app_logic {

namespace fs = std::filesystem;

namespace {

// A failure of the process itself is no fault of the file: it passes on.
SectionOutcome audit_one(const fs::path& file) {
  SectionOutcome outcome;
  outcome.path = file;
  try {
    outcome.audit = local_style_library::audit_sections(file);
  } catch (const std::exception& e) {
    if (local_style_library::is_out_of_resources(e)) throw;
    outcome.error = e.what();
  } catch (...) {
    outcome.error = UNKNOWN_FAILURE;
  }
  return outcome;
}

}  // namespace

void audit_in_order(const std::vector<fs::path>& inputs, unsigned jobs,
                    const std::function<void(std::int64_t total)>& counted,
                    const std::function<void(SectionOutcome outcome, std::int64_t done)>& keep) {
  local_style_library::FilePool<SectionOutcome> pool(audit_one, scan_thread_count(jobs));
  // What the threads finish while the folders are walked waits here, within
  // the pool's window, until the count is known.
  std::vector<SectionOutcome> ready;
  std::int64_t total = 0;
  // The number of files up to and with each input.
  std::vector<std::int64_t> ends;
  const ScanSteps steps = library_scan_steps();
  for (const fs::path& input : inputs) {
    std::error_code error;
    if (!fs::is_directory(input, error)) {
      pool.add(input);
      ++total;
    } else {
      steps.walk(input, [&](const fs::path& file, std::size_t) {
        pool.add(file);
        if (++total % 64 == 0) pool.take_ready(ready);  // room for the threads
        return true;
      });
    }
    ends.push_back(total);
  }
  pool.walk_done();
  counted(total);
  std::int64_t done = 0;
  std::size_t input = 0;
  while (done < total) {
    if (ready.empty()) pool.take_next(ready);
    for (SectionOutcome& outcome : ready) {
      while (ends[input] <= done) ++input;
      outcome.input = input;
      keep(std::move(outcome), ++done);
    }
    ready.clear();
  }
}

}  // namespace app_logic
