// The scanned folder is only read: after a scan, both reports and a clean
// library beside it, every entry below it has the same bytes, the same
// modification time and the same permission bits as before.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/logic/clean_library.h"
#include "app/logic/file_output.h"
#include "app/logic/fixed_texts.h"
#include "app/logic/report.h"
#include "app/logic/scan_job.h"
#include "fixtures/style_builder.h"
#include "support/links.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;

// Records what can be observed about a folder tree, lets the application work on it, then records
// it again and demands equal results. The facts sit in a map keyed by relative path, and the
// defaulted comparison makes one equality check cover added, lost and altered entries alike. The
// order matters: the tree is built and given old times first, the first record is taken next, and
// only then do the scan, the reports and the copy run. Their output goes beside the scanned
// folder, so it cannot disturb the comparison.
struct EntryFacts {
  fs::file_type type;
  fs::perms permissions;
  fs::file_time_type modified;
  std::string content;  // the bytes of a file, the target of a link
  bool operator==(const EntryFacts&) const = default;
};

// The walk does not descend through links to folders and does not report the root itself, which is
// why the test keeps the root's time separately.
std::map<std::string, EntryFacts> facts_below(const fs::path& root) {
  std::map<std::string, EntryFacts> facts;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    // Looks at a link itself; plain status would describe its target instead.
    const fs::file_status status = fs::symlink_status(path);
    EntryFacts entry{status.type(), status.permissions(), {}, {}};
    // A link's time stays at its default value, because last_write_time would follow the link and
    // return the target's time.
    if (status.type() == fs::file_type::symlink) {
      entry.content = fs::read_symlink(path).string();
    } else {
      entry.modified = fs::last_write_time(path);
      if (status.type() == fs::file_type::regular) {
        std::ifstream in(path, std::ios::binary);
        entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    facts.emplace(path.lexically_relative(root).string(), entry);
  }
  return facts;
}

TEST(ScannedFolder, UnchangedAfterScanReportsAndCleanLibrary) {
  // The clock count gives each run a folder of its own.
  const fs::path base =
      fs::canonical(fs::temp_directory_path()) /
      ("pelmora-unchanged-" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  const fs::path root = base / "Styles";
  fixtures::StyleOptions limited;
  limited.mains = 2;
  fixtures::write_file(root / "Complete.sty", fixtures::complete_style());
  fixtures::write_file(root / "Copy.sty", fixtures::complete_style());
  fixtures::write_file(root / "Latin" / "Limited.prs", fixtures::make_style(limited));
  fixtures::write_file(root / "Latin" / "Broken.sst", fixtures::text_bytes("no style here"));
  fixtures::write_file(root / "notes.txt", fixtures::text_bytes("not a style"));
  fs::create_directories(root / "Empty");
  if (fixtures::symbolic_links_supported())
    fs::create_symlink(root / "Complete.sty", root / "Link.sty");
  // Comes after the file is written, since a read-only file would refuse the content.
  fs::permissions(root / "Latin" / "Limited.prs", fs::perms::owner_read, fs::perm_options::replace);
  // Old times, so that a rewrite of any entry would show.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  // Windows takes no new times for folders through std::filesystem: there
  // they keep their own, which must not change either.
  std::error_code folder_times;
  // Backdating follows the last creation, as adding an entry renews its folder's time. Links are
  // skipped because the call would reach through to their target.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_symlink()) fs::last_write_time(entry.path(), old, folder_times);
  fs::last_write_time(root, old, folder_times);
  const auto before = facts_below(root);
  const auto root_time = fs::last_write_time(root);

  List records;
  Record summary;
  run_scan(
      root,
      [&](WorkerMessage message) {
        if (auto* done = std::get_if<DoneMessage>(&message)) {
          records = std::move(done->records);
          summary = std::move(done->summary);
        }
      },
      2);
  // Complete, Copy, Limited and Broken give four records; notes.txt and the link add none.
  ASSERT_EQ(records.size(), 4u);
  fs::create_directories(base / "Reports");
  const List rows = report_rows(records, "nl");
  write_file_bytes(
      base / "Reports" / "scan.json",
      json_report_text(rows, summary, root.string(), "2026-03-01T13:25:30+00:00", LineEnd::lf));
  write_file_bytes(base / "Reports" / "scan.csv", csv_report_text(rows));
  const CleanLibraryPlan plan =
      plan_clean_library(root, base, "complete_limited", "20260301_142530");
  std::vector<WorkerMessage> messages;
  copy_clean_library_worker(plan.source_root, plan.destination,
                            clean_library_candidates(records, "complete_limited"), records,
                            "complete_limited",
                            [&](WorkerMessage message) { messages.push_back(std::move(message)); });
  ASSERT_TRUE(std::holds_alternative<CopyDoneMessage>(messages.back()));
  // Complete.sty and Copy.sty hold the same bytes and count once; Limited.prs is the second copy.
  EXPECT_EQ(std::get<CopyDoneMessage>(messages.back()).result.int_or(key::COPIED), 2);

  EXPECT_EQ(facts_below(root), before);
  // Creating or removing an entry directly in the root would show here.
  EXPECT_EQ(fs::last_write_time(root), root_time);
  std::error_code ignored;
  // Gives write permission back first, because a read-only file can resist deletion on some
  // platforms.
  fs::permissions(root / "Latin" / "Limited.prs", fs::perms::owner_all, ignored);
  fs::remove_all(base, ignored);
}

}  // namespace
}  // namespace app_logic
