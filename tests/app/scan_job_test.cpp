// The scan job on fixture trees: message order and content, error records,
// the summary, and the analysis pool keeping walk order.
#include "app/logic/scan_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/fixed_texts.h"
#include "fixtures/style_builder.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace app_logic {
namespace {

namespace fs = std::filesystem;
using fixtures::TempFolder;
using local_style_library::Object;
using local_style_library::Value;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Everything a scan posted, each message also as one line of text.
struct Recorder {
  // Guards the list while messages are added. lines() and done() read it without the lock, so call
  // them only once run_scan has returned.
  std::mutex mutex;
  std::vector<WorkerMessage> messages;
  // The returned function keeps a pointer to this recorder, so the recorder must stay in place and
  // outlive the scan. Functions from separate calls append to the same list.
  PostMessage post() {
    return [this](WorkerMessage message) {
      std::lock_guard lock(mutex);
      messages.push_back(std::move(message));
    };
  }
  // Reduces a message to its kind and a number or text, so that a whole scan compares as a list of
  // strings. A "done" line holds only the number of records; tests that care about their content
  // compare the records and the summary as well.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const WorkerMessage& message : messages) {
      if (auto* m = std::get_if<CountMessage>(&message)) {
        out.push_back("count " + std::to_string(m->total));
      } else if (auto* m = std::get_if<ProgressMessage>(&message)) {
        out.push_back("progress " + std::to_string(m->done) + "/" + std::to_string(m->total));
      } else if (auto* m = std::get_if<PhaseMessage>(&message)) {
        out.push_back("phase " + m->key);
      } else if (auto* m = std::get_if<DoneMessage>(&message)) {
        out.push_back("done " + std::to_string(m->records.size()));
      } else if (auto* m = std::get_if<FatalMessage>(&message)) {
        out.push_back("fatal " + m->message);
      } else if (std::holds_alternative<StoppedMessage>(message)) {
        out.push_back("stopped");
      } else if (auto* m = std::get_if<WalkProgressMessage>(&message)) {
        out.push_back("walk " + std::to_string(m->found));
      } else if (auto* m = std::get_if<CurrentFileMessage>(&message)) {
        out.push_back("file " + m->filename);
      } else {
        // A message kind without a branch above still gives a line, so it breaks an exact
        // comparison instead of slipping by.
        out.push_back("other");
      }
    }
    return out;
  }
  // Looks at the last message only, so a scan that posts anything after its result fails here too.
  // At least one message must have been recorded, since back() needs a non-empty list. The
  // reference points into the list and holds until another message is added.
  const DoneMessage& done() const {
    const auto* done = std::get_if<DoneMessage>(&messages.back());
    if (done == nullptr) throw std::logic_error("the scan did not end with done");
    return *done;
  }
};

std::vector<std::string> paths_of(const List& records) {
  std::vector<std::string> paths;
  for (const Record& record : records) paths.emplace_back(record.text_or(key::PATH));
  return paths;
}

// The leading zero makes names sort as text in number order up to 99: 7 becomes "07", while 120
// stays "120".
std::string two_digits(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// `count` different complete styles s00.sty, s01.sty ... in `folder`.
void write_distinct_styles(const fs::path& folder, int count) {
  for (int i = 0; i < count; ++i) {
    fixtures::StyleOptions options;
    // A different seed per file gives each style its own notes. Without it the files would be
    // copies of one another, and the summary would count fewer usable styles than files.
    options.note_seed = i + 1;
    fixtures::write_file(folder / ("s" + two_digits(i) + ".sty"), fixtures::make_style(options));
  }
}

// A 14-byte file that parses: no tracks, so the style is status::DAMAGED.
fixtures::Bytes empty_midi() { return fixtures::StyleBuilder().division(96).build(); }

// Progress is posted after every tenth file and after the last one. So 25 files give 10, 20 and
// 25, while 30 files give the last line once, although file 30 meets both conditions. An empty
// folder has no last file and posts no progress at all.
TEST(ScanJob, PostsCountProgressPhaseAndDoneByFileCount) {
  struct Case {
    const char* name;
    int files;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"an empty folder", 0, {"count 0", "phase processing", "done 0"}},
      {"fewer than ten files", 9, {"count 9", "progress 9/9", "phase processing", "done 9"}},
      {"a last file that is not a tenth",
       25,
       {"count 25", "progress 10/25", "progress 20/25", "progress 25/25", "phase processing",
        "done 25"}},
      {"a last file that is a tenth posts once",
       30,
       {"count 30", "progress 10/30", "progress 20/30", "progress 30/30", "phase processing",
        "done 30"}},
  };
  for (const Case& c : cases) {
    // One thread and a pool must give exactly the same lines, so both run against the same
    // expectation.
    for (unsigned jobs : {1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
      TempFolder tree;
      write_distinct_styles(tree.path(), c.files);
      Recorder recorder;
      run_scan(tree.path(), recorder.post(), jobs);
      EXPECT_THAT(recorder.lines(), ElementsAreArray(c.expected));
      const Record& summary = recorder.done().summary;
      // The default of -1 lets a missing key fail in the empty folder too, where a default of 0
      // would equal the expected count.
      EXPECT_EQ(summary.int_or(key::FOUND, -1), c.files);
      EXPECT_EQ(summary.int_or(key::READABLE, -1), c.files);
      EXPECT_EQ(summary.int_or(key::USABLE, -1), c.files);
    }
  }
}

TEST(ScanJob, EveryFileFailingGivesOnlyErrorRecords) {
  TempFolder tree;
  // Four bytes fail on size alone. The longer text in b.sty gets past that check and is refused
  // for its content, so the two files cover two different messages.
  fixtures::write_file(tree.path() / "a.sty", fixtures::text_bytes("tiny"));
  fixtures::write_file(tree.path() / "b.sty", fixtures::text_bytes("this is no MIDI file at all"));
  fixtures::write_file(tree.path() / "sub" / "My.Style.prs", fixtures::text_bytes("short"));
  Recorder recorder;
  run_scan(tree.path(), recorder.post(), 2);

  const DoneMessage& done = recorder.done();
  ASSERT_EQ(done.records.size(), 3u);
  const Record& first = done.records[0];
  // The matcher compares the keys in order, so moving a field in the error record fails here as
  // well as adding or dropping one.
  EXPECT_THAT(first.as_object().keys(),
              ElementsAre("record_type", "filename", "name", "path", "error", "quality_status"));
  EXPECT_EQ(first.text_or(key::RECORD_TYPE), "error");
  EXPECT_EQ(first.text_or(key::FILENAME), "a.sty");
  EXPECT_EQ(first.text_or(key::NAME), "a");
  EXPECT_EQ(first.text_or(key::PATH), (tree.path() / "a.sty").string());
  EXPECT_EQ(first.text_or(key::ERROR_MESSAGE), "bestand is te klein");
  EXPECT_EQ(first.text_or(key::QUALITY_STATUS), status::DAMAGED);
  EXPECT_EQ(done.records[1].text_or(key::ERROR_MESSAGE), "geen geldig Yamaha/MIDI-stylebestand");
  // Only the last extension is taken off, so a dot inside the name stays.
  EXPECT_EQ(done.records[2].text_or(key::NAME), "My.Style");
  EXPECT_EQ(done.records[2].text_or(key::PATH), (tree.path() / "sub" / "My.Style.prs").string());

  const Record& summary = done.summary;
  EXPECT_EQ(summary.int_or(key::FOUND), 3);
  EXPECT_EQ(summary.int_or(key::READABLE), 0);
  EXPECT_EQ(summary.int_or(key::FAILED), 3);
  // An error record counts under both FAILED and BAD, which is why the three files appear in both.
  EXPECT_EQ(summary.int_or(key::BAD), 3);
  EXPECT_EQ(summary.int_or(key::USABLE), 0);
}

// Six files cover the outcomes: a complete style, its exact copy, a variant at another tempo, a
// limited style, a damaged one that still parses and a file that does not. The expected counts
// below follow from this list.
TEST(ScanJob, SummaryOfAMixedTreeHoldsItsIdentities) {
  TempFolder tree;
  const fs::path& root = tree.path();
  fixtures::write_file(root / "complete.sty", fixtures::complete_style());
  fixtures::write_file(root / "copies" / "complete.sty", fixtures::complete_style());
  fixtures::write_file(root / "limited.sty", fixtures::limited_style());
  fixtures::write_file(root / "empty.sty", empty_midi());
  fixtures::write_file(root / "broken.sty", fixtures::text_bytes("0123456789abcdef"));
  fixtures::StyleOptions faster;
  faster.tempo_us = 400000;  // the same music at another tempo: a variant of complete.sty
  fixtures::write_file(root / "faster.sty", fixtures::make_style(faster));
  Recorder recorder;
  run_scan(root, recorder.post(), 3);

  // Readable styles are expected under their canonical path, the error record under the path the
  // walk gave. The two differ when the temporary folder is reached through a link, so the
  // expectations build them differently.
  const DoneMessage& done = recorder.done();
  // Style records in walk order, then the error records.
  EXPECT_THAT(paths_of(done.records),
              ElementsAre(fs::canonical(root / "complete.sty").string(),
                          fs::canonical(root / "empty.sty").string(),
                          fs::canonical(root / "faster.sty").string(),
                          fs::canonical(root / "limited.sty").string(),
                          fs::canonical(root / "copies" / "complete.sty").string(),
                          (root / "broken.sty").string()));
  EXPECT_EQ(done.records[1].text_or(key::QUALITY_STATUS), status::DAMAGED);
  // The files in the root come before those in the folder "copies", so the root's complete.sty is
  // the primary and the record at index 4 is marked as its copy.
  EXPECT_EQ(done.records[4].text_or(key::DUPLICATE_KIND), "exact");

  const Record& s = done.summary;
  EXPECT_THAT(s.as_object().keys(),
              ElementsAre("root", "found", "readable", "complete", "limited", "bad", "failed",
                          "duplicate_copies", "duplicate_groups", "variant_groups", "usable"));
  EXPECT_EQ(s.text_or(key::ROOT), root.string());
  EXPECT_EQ(s.int_or(key::FOUND), 6);
  EXPECT_EQ(s.int_or(key::READABLE), 5);
  EXPECT_EQ(s.int_or(key::COMPLETE), 3);
  EXPECT_EQ(s.int_or(key::LIMITED), 1);
  EXPECT_EQ(s.int_or(key::BAD), 2);  // the damaged but readable style and the error record
  EXPECT_EQ(s.int_or(key::FAILED), 1);
  EXPECT_EQ(s.int_or(key::DUPLICATE_COPIES), 1);
  EXPECT_EQ(s.int_or(key::DUPLICATE_GROUPS), 1);
  EXPECT_EQ(s.int_or(key::VARIANT_GROUPS), 1);
  // The three are complete.sty in the root, faster.sty and limited.sty: five readable styles less
  // the damaged one and the copy. A variant is no copy, so faster.sty counts in full.
  EXPECT_EQ(s.int_or(key::USABLE), 3);  // the primary counts, its copy does not
  EXPECT_EQ(s.int_or(key::FOUND), s.int_or(key::READABLE) + s.int_or(key::FAILED));
  // BAD also holds the error records, which are not readable, so FAILED is taken off again: 3 + 1
  // + 2 - 1 = 5.
  EXPECT_EQ(s.int_or(key::READABLE), s.int_or(key::COMPLETE) + s.int_or(key::LIMITED) +
                                         s.int_or(key::BAD) - s.int_or(key::FAILED));
  // Every style record carries its variant peers.
  for (std::size_t i = 0; i + 1 < done.records.size(); ++i) {
    EXPECT_TRUE(done.records[i].find(key::VARIANT_PATHS) != nullptr) << i;
  }
  // Index 5 is the error record, which the loop above leaves out. It has no such field at all, not
  // even an empty one.
  EXPECT_EQ(done.records[5].find(key::VARIANT_PATHS), nullptr);
}

TEST(ScanJob, ParallelScanOfRealFilesEqualsTheScanOnOneThread) {
  TempFolder tree;
  for (int i = 0; i < 60; ++i) {
    // The folders take turns by i % 4 and the seeds repeat after 25, so equal styles land in
    // different folders: files 0 and 25 have the same content but lie in set0 and set1.
    const fs::path folder = tree.path() / ("set" + std::to_string(i % 4));
    fixtures::StyleOptions options;
    options.note_seed = i % 25;  // copies and variants among them
    // Files 0 to 49 share one tempo, so equal seeds among them give exact copies. Files 50 to 59
    // repeat the seeds 0 to 9 at another tempo and so give variants.
    options.tempo_us = i < 50 ? 400000 : 500000;
    // This picks files 4, 13, 22, 31, 40, 49 and 58, which spreads the failures over the whole
    // walk.
    if (i % 9 == 4) {
      fixtures::write_file(folder / ("f" + two_digits(i) + ".sty"), fixtures::text_bytes("kapot"));
    } else {
      fixtures::write_file(folder / ("f" + two_digits(i) + ".sty"), fixtures::make_style(options));
    }
  }
  Recorder one;
  run_scan(tree.path(), one.post(), 1);
  Recorder many;
  run_scan(tree.path(), many.post(), 7);
  EXPECT_EQ(many.lines(), one.lines());
  EXPECT_TRUE(many.done().records == one.done().records);
  EXPECT_TRUE(many.done().summary == one.done().summary);
  // These three checks show that the tree really held copies, variants and failures. Without them
  // the comparisons above could pass on a tree that exercises none of the grouping.
  EXPECT_GT(one.done().summary.int_or(key::DUPLICATE_COPIES), 0);
  EXPECT_GT(one.done().summary.int_or(key::VARIANT_GROUPS), 0);
  EXPECT_GT(one.done().summary.int_or(key::FAILED), 0);
}

TEST(ScanJob, SummaryRootHasNativeSeparatorsAndNoTrailingOne) {
  TempFolder tree;
  Recorder recorder;
  run_scan(tree.path().string() + "//", recorder.post(), 1);
  EXPECT_EQ(recorder.done().summary.text_or(key::ROOT), tree.path().string());
  // For the bare root the trailing separator is also the whole path, so stripping must not leave
  // an empty text.
  EXPECT_EQ(summary_root_text("/"), fixtures::native_path("/"));
}

TEST(ScanJob, FailedWalkPostsOnlyFatal) {
  // Only the walk is replaced. Its exception must end the scan before a count is posted, and its
  // text must arrive unchanged in the fatal message.
  ScanSteps steps = library_scan_steps();
  steps.walk = [](const fs::path&, const WalkFound&) -> std::vector<fs::path> {
    throw std::runtime_error("de map kon niet worden gelezen");
  };
  Recorder recorder;
  run_scan("/nowhere", recorder.post(), 4, steps);
  EXPECT_THAT(recorder.lines(), ElementsAre("fatal de map kon niet worden gelezen"));
}

TEST(ScanJob, AFailureOfAnyKindBecomesAnErrorRecord) {
  ScanSteps steps;
  // This walk never calls `found`, so the scan learns of the files only from the returned list.
  // The scan must work for both kinds of walk.
  steps.walk = [](const fs::path&, const WalkFound&) {
    std::vector<fs::path> files;
    for (int i = 0; i < 40; ++i) files.push_back("/r/f" + two_digits(i) + ".sty");
    return files;
  };
  steps.analyze = [](const fs::path& file, const fs::path&) -> Record {
    // An int carries no message text, so the record gets the fixed text checked below.
    if (file.filename() == "f25.sty") throw 42;  // not a std::exception: error record
    Object record;
    record.append(key::PATH, file.string());
    record.append(key::QUALITY_STATUS, status::COMPLETE);
    return Value(std::move(record));
  };
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    Recorder recorder;
    run_scan("/r", recorder.post(), jobs, steps);
    ASSERT_EQ(recorder.lines().back(), "done 40");
    // f25.sty is the 26th file of the walk, yet its record is the last of the 40, because error
    // records follow the style records.
    EXPECT_EQ(recorder.done().records[39].text_or(key::ERROR_MESSAGE), "onbekende fout");
    EXPECT_EQ(recorder.done().records[39].text_or(key::PATH), fixtures::native_path("/r/f25.sty"));
  }
}

// The record of a file named by a number: every seventh fails, every third
// is limited, the others complete.
Record numbered_record(const fs::path& file) {
  const int n = std::stoi(file.stem().string());
  // Seven is tested before three, so 1008, a multiple of both, fails. Of the first names, 1001
  // fails, 1002 is limited and 1003 is complete.
  if (n % 7 == 0) throw std::runtime_error("kapot " + std::to_string(n));
  Object record;
  record.append(key::PATH, file.string());
  record.append(key::QUALITY_STATUS, n % 3 == 0 ? status::LIMITED : status::COMPLETE);
  return Value(std::move(record));
}

TEST(ScanJob, ParallelScanKeepsWalkOrderWhateverFinishesFirst) {
  // Files finish in random order; failures are spread through the list.
  constexpr int FILES = 300;
  ScanSteps steps;
  steps.walk = [](const fs::path&, const WalkFound&) {
    std::vector<fs::path> files;
    // Starting at 1000 keeps the names at four digits, so their order as text is also their order
    // as numbers.
    for (int i = 0; i < FILES; ++i) files.push_back("/r/" + std::to_string(1000 + i) + ".sty");
    return files;
  };
  steps.analyze = [](const fs::path& file, const fs::path&) -> Record {
    // Each thread has its own generator, so there is no shared state to race on, and the thread's
    // id as seed keeps the threads from sleeping in step.
    thread_local std::minstd_rand random(std::hash<std::thread::id>()(std::this_thread::get_id()));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    return numbered_record(file);
  };
  Recorder sequential;
  run_scan("/r", sequential.post(), 1, steps);
  Recorder parallel;
  run_scan("/r", parallel.post(), 8, steps);

  // The lines show equal message order and progress; the records and summary below show equal
  // content.
  EXPECT_EQ(parallel.lines(), sequential.lines());
  const List& records = parallel.done().records;
  ASSERT_EQ(records.size(), static_cast<std::size_t>(FILES));
  EXPECT_TRUE(records == sequential.done().records);
  EXPECT_TRUE(parallel.done().summary == sequential.done().summary);
  // Style records ascend, then the error records ascend.
  int last_style = 0, last_error = 0;
  for (const Record& record : records) {
    const int n = std::stoi(fs::path(std::string(record.text_or(key::PATH))).stem().string());
    // Styles and errors need separate counters because the numbers drop back where the errors
    // begin: after style 1299 comes error 1001.
    int& last = record.text_or(key::RECORD_TYPE) == "error" ? last_error : last_style;
    EXPECT_GT(n, last);
    last = n;
  }
}

// With several threads the files are analysed while the walk still finds
// more; the messages stay those of one thread, whatever finishes first.
TEST(ScanJob, AnalysisStartsWhileTheWalkGoesOn) {
  constexpr int FILES = 300;
  // The walk sets this flag and the analyses read it, possibly on other threads, so both it and
  // the counter must be atomic.
  std::atomic<bool> walking{false};
  std::atomic<int> during_walk{0};
  // On several threads the walk waits after its tenth file until an analysis
  // has begun, so that a loaded machine that is slow to start the threads
  // cannot make the walk end first; a scan that never overlaps the walk
  // fails after the wait.
  bool wait_for_analysis = false;
  ScanSteps steps;
  steps.walk = [&](const fs::path&, const WalkFound& found) {
    walking = true;
    std::vector<fs::path> files;
    for (int i = 0; i < FILES; ++i) {
      files.push_back("/r/" + std::to_string(1000 + i) + ".sty");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // A false answer from `found` means that the scan wants no more files, so the walk ends
      // early with what it has.
      if (!found(files.back(), files.size())) break;
      if (wait_for_analysis && i == 9) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (during_walk == 0 && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    // Cleared before the list is returned, so that analyses begun after the walk do not count as
    // overlapping it.
    walking = false;
    return files;
  };
  steps.analyze = [&](const fs::path& file, const fs::path&) -> Record {
    if (walking) ++during_walk;
    return numbered_record(file);
  };
  Recorder sequential;
  run_scan("/r", sequential.post(), 1, steps);
  // One thread finishes the walk before the first analysis. This also confirms that the counter,
  // which is not reset, still stands at 0 when the parallel scan starts.
  EXPECT_EQ(during_walk, 0);
  Recorder parallel;
  wait_for_analysis = true;
  run_scan("/r", parallel.post(), 4, steps);
  EXPECT_GT(during_walk, 0);
  EXPECT_EQ(parallel.lines(), sequential.lines());
  EXPECT_TRUE(parallel.done().records == sequential.done().records);
  EXPECT_TRUE(parallel.done().summary == sequential.done().summary);
}

TEST(ScanJob, PoolAnalysesOnlyAFewFilesAheadOfTheConsumer) {
  constexpr unsigned JOBS = 3;
  std::atomic<int> furthest_started{-1};
  ScanSteps steps;
  steps.walk = [](const fs::path&, const WalkFound&) {
    std::vector<fs::path> files;
    for (int i = 0; i < 1000; ++i) files.push_back(std::to_string(i));
    return files;
  };
  steps.analyze = [&](const fs::path& file, const fs::path&) -> Record {
    const int n = std::stoi(file.string());
    int seen = furthest_started.load();
    while (n > seen && !furthest_started.compare_exchange_weak(seen, n)) {
    }
    Object record;
    record.append(key::PATH, file.string());
    return Value(std::move(record));
  };
  std::vector<int> ahead;
  PostMessage post = [&](WorkerMessage message) {
    if (auto* progress = std::get_if<ProgressMessage>(&message)) {
      // A slow consumer: give the threads every chance to run ahead.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ahead.push_back(furthest_started.load() - static_cast<int>(progress->done));
    }
  };
  run_scan("/r", post, JOBS, steps);
  ASSERT_FALSE(ahead.empty());
  // A ring of outcomes per thread may wait, and as many again may be taken
  // and not yet kept.
  for (int n : ahead)
    EXPECT_LT(n, static_cast<int>(2 * JOBS * local_style_library::PENDING_PER_THREAD));
}

TEST(ScanJob, PoolHoldsFewLargeFilesAtOnce) {
  // Sparse files: large to the pool, nothing on disk.
  TempFolder tree;
  constexpr std::uintmax_t LARGE = 60u << 20;
  for (int i = 0; i < 12; ++i) {
    const fs::path file = tree.path() / ("big" + two_digits(i) + ".sty");
    fixtures::write_file(file, {});
    fs::resize_file(file, LARGE);
  }
  std::mutex mutex;
  std::uintmax_t in_flight = 0;
  std::uintmax_t most = 0;
  ScanSteps steps = library_scan_steps();
  steps.analyze = [&](const fs::path& file, const fs::path&) -> Record {
    {
      std::lock_guard lock(mutex);
      in_flight += fs::file_size(file);
      most = std::max(most, in_flight);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
      std::lock_guard lock(mutex);
      in_flight -= fs::file_size(file);
    }
    Object record;
    record.append(key::PATH, file.string());
    return Value(std::move(record));
  };
  Recorder recorder;
  run_scan(tree.path(), recorder.post(), 8, steps);
  EXPECT_EQ(recorder.done().records.size(), 12u);
  EXPECT_LE(most, local_style_library::MAX_BYTES_IN_FLIGHT);
  EXPECT_GE(most, 2 * LARGE);  // still several at once
}

// A walk of `count` files "/r/f000.sty" ... that tells `found` of each, as
// the library's walk does, waiting `pause` after each file; and an analysis
// that calls `on_file` first and then rates the file complete.
ScanSteps counted_steps(int count, std::chrono::milliseconds pause,
                        std::function<void(const fs::path&)> on_file = {}) {
  ScanSteps steps;
  steps.walk = [count, pause](const fs::path&, const WalkFound& found) {
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
      // Pads to three digits in two steps: 7 becomes "0" + "07", 42 becomes "0" + "42" and 123
      // gets no extra zero. The names therefore sort in walk order up to 999.
      files.push_back("/r/f" + std::string(i < 100 ? "0" : "") + two_digits(i) + ".sty");
      std::this_thread::sleep_for(pause);
      if (!found(files.back(), files.size())) break;
    }
    return files;
  };
  steps.analyze = [on_file = std::move(on_file)](const fs::path& file, const fs::path&) -> Record {
    // The default is an empty function, and calling that would throw, which the scan would turn
    // into an error record.
    if (on_file) on_file(file);
    Object record;
    record.append(key::PATH, file.string());
    record.append(key::QUALITY_STATUS, status::COMPLETE);
    return Value(std::move(record));
  };
  return steps;
}

TEST(ScanJob, AStopDuringTheWalkPostsOnlyStopped) {
  StopFlag stop;
  int walked = 0;
  ScanSteps steps = counted_steps(1000, std::chrono::milliseconds(0));
  // A copy of the original walk is needed: the new walk calls it, and going through steps.walk
  // there would call itself without end.
  const auto walk = steps.walk;
  steps.walk = [&](const fs::path& root, const WalkFound& found) {
    return walk(root, [&](const fs::path& file, std::size_t count) {
      walked = static_cast<int>(count);
      // The stop is requested before the fifth file is passed on, so `found` already answers false
      // for that file and the walk ends at 5 instead of 1000.
      if (count == 5) stop.request();
      return found(file, count);
    });
  };
  Recorder recorder;
  run_scan("/r", recorder.post(), 1, steps, {&stop});
  EXPECT_THAT(recorder.lines(), ElementsAre("stopped"));
  EXPECT_EQ(walked, 5);

  // The library's walk too ends on the flag.
  TempFolder tree;
  write_distinct_styles(tree.path(), 3);
  Recorder library;
  // The flag is still set from the scan above, so this scan begins with the stop already
  // requested.
  run_scan(tree.path(), library.post(), 1, {&stop});
  EXPECT_THAT(library.lines(), ElementsAre("stopped"));
}

TEST(ScanJob, AStopDuringTheAnalysisEndsItBeforeTheNextFile) {
  for (unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    StopFlag stop;
    std::atomic<int> analysed{0};
    const ScanSteps steps = counted_steps(400, std::chrono::milliseconds(0), [&](const fs::path&) {
      // The atomic increment gives the value 15 to exactly one analysis, so the stop is requested
      // once, whatever the number of threads.
      if (++analysed == 15) stop.request();
      // With a millisecond per file, four threads need at least 100 ms for 400 files, which leaves
      // the stop time to take effect before the list runs out.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Recorder recorder;
    run_scan("/r", recorder.post(), jobs, steps, {&stop});
    const std::vector<std::string> lines = recorder.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "count 400");
    EXPECT_EQ(lines.back(), "stopped");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "stopped"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "phase processing"), 0);
    // One thread stops at the next file; a pool finishes the files it holds.
    if (jobs == 1) {
      // The fifteenth analysis runs to its end and the flag is seen before the sixteenth starts,
      // so the number is exact on one thread.
      EXPECT_EQ(analysed, 15);
    } else {
      EXPECT_LT(analysed, 400);
    }
  }
}

TEST(ScanJob, AStopDuringTheMarkingPostsStoppedInsteadOfDone) {
  StopFlag stop;
  Recorder recorder;
  PostMessage post = [&](WorkerMessage message) {
    // The phase message is posted before the marking starts, so a stop requested from inside this
    // call is already set when the marking begins. The message itself is still recorded.
    if (std::holds_alternative<PhaseMessage>(message)) stop.request();
    recorder.post()(std::move(message));
  };
  run_scan("/r", post, 1, counted_steps(3, std::chrono::milliseconds(0)), {&stop});
  EXPECT_THAT(recorder.lines(),
              ElementsAre("count 3", "progress 3/3", "phase processing", "stopped"));
}

TEST(ScanJob, LiveUpdatesCountTheWalkAndNameTheFileUnderWay) {
  Recorder recorder;
  // About five updates of each kind, one per LIVE_UPDATE_INTERVAL.
  const std::chrono::milliseconds pause = LIVE_UPDATE_INTERVAL / 4;
  // The walk pauses after each of its 20 files and the analysis takes as long per file, so both
  // last 20 quarter intervals, or five whole ones.
  const ScanSteps steps =
      counted_steps(20, pause, [&](const fs::path&) { std::this_thread::sleep_for(pause); });
  // No stop flag, and live updates switched on. The other tests leave them off, which is why their
  // expected lines hold no "walk" or "file".
  run_scan("/r", recorder.post(), 1, steps, {nullptr, true});

  std::vector<int> found;
  std::vector<std::string> files;
  std::vector<std::string> order;  // the kind of each line
  for (const std::string& line : recorder.lines()) {
    // A line without a space, such as "stopped", is kept whole, because substr then runs to the
    // end of the text.
    order.push_back(line.substr(0, line.find(' ')));
    if (line.starts_with("walk ")) found.push_back(std::stoi(line.substr(5)));
    if (line.starts_with("file ")) files.push_back(line.substr(5));
  }
  // The number of updates depends on timing, so only a low minimum is required, well under the
  // five expected.
  ASSERT_GE(found.size(), 2u);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  EXPECT_LE(found.back(), 20);
  ASSERT_GE(files.size(), 2u);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));  // walk order
  // std::regex: GoogleTest's own regular expressions on Windows know no [] or {}.
  for (const std::string& file : files) {
    EXPECT_TRUE(std::regex_match(file, std::regex("f0[0-9]{2}\\.sty"))) << file;
  }
  // Walk counts come before `count`, file names between it and the phase.
  const auto count_at = std::find(order.begin(), order.end(), "count") - order.begin();
  const auto phase_at = std::find(order.begin(), order.end(), "phase") - order.begin();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == "walk") {
      EXPECT_LT(static_cast<std::ptrdiff_t>(i), count_at);
    }
    if (order[i] == "file") {
      EXPECT_GT(static_cast<std::ptrdiff_t>(i), count_at);
      EXPECT_LT(static_cast<std::ptrdiff_t>(i), phase_at);
    }
  }
  EXPECT_EQ(recorder.lines().back(), "done 20");
}

}  // namespace
}  // namespace app_logic
