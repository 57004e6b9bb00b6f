// save_index killed at random points: a child process saves two large
// indexes in turn, again and again, and is killed with SIGKILL; every time,
// load_index then gives one of the two whole, never a torn or empty index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "fixtures/style_builder.h"
#include "local_style_library/style_analysis.h"
#include "local_style_library/style_index.h"
#include "local_style_library/vocabulary.h"
#include "support/temp_folder.h"

namespace local_style_library {
namespace {

namespace fs = std::filesystem;

// An index of `count` style records made from one analysed fixture, told apart
// by their paths and by `generation` in `roots`.
Record large_index(const Record& style, int generation, int count) {
  const std::string root = "/Styles/Generatie " + std::to_string(generation);
  List styles;
  for (int i = 0; i < count; ++i) {
    Record record = style;
    record.set(key::PATH, root + "/Stijl " + std::to_string(i) + ".sty");
    record.set(key::SCAN_ROOT, root);
    styles.push_back(std::move(record));
  }
  return Value(Object{{key::VERSION, 2},
                      {key::ROOTS, Value(List{Value(root)})},
                      {key::STYLES, Value(std::move(styles))}});
}

TEST(SaveIndexKilled, LoadGivesTheOldOrTheNewIndexWhole) {
  const fixtures::TempFolder folder("save_index_kill");
  fixtures::write_file(folder / "Ballad.sty", fixtures::complete_style());
  const Record style = analyze_style_file(folder / "Ballad.sty");
  const Record payloads[2] = {large_index(style, 1, 500), large_index(style, 2, 600)};
  const fs::path index_path = folder / "index" / "styles.json";

  const auto start = std::chrono::steady_clock::now();
  save_index(index_path, payloads[0]);
  const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  ASSERT_EQ(load_index(index_path), payloads[0]);

  std::mt19937 random(20260831);
  std::uniform_int_distribution<long> delay(0, 3 * one_save.count() + 1000);
  int seen[2] = {0, 0};
  constexpr int ROUNDS = 30;
  for (int round = 0; round < ROUNDS; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (int i = round;; ++i) save_index(index_path, payloads[i % 2]);
      } catch (...) {
      }
      _exit(3);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

    SCOPED_TRACE("round " + std::to_string(round));
    const Record loaded = load_index(index_path);
    const Value* styles = loaded.find(key::STYLES);
    ASSERT_NE(styles, nullptr);
    const int generation = styles->as_list().size() == 500 ? 0 : 1;
    ASSERT_EQ(loaded, payloads[generation]) << "a torn or empty index after the kill";
    ++seen[generation];
  }
  // Both indexes were found after some kill: the kills fell among the saves.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace local_style_library
