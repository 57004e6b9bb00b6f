// fuzz-seeds TARGET FOLDER: writes the seed inputs of a fuzz target, made by
// the fixture builders, into FOLDER (created when missing).
#include "fixtures/fuzz_seeds.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fuzz-seeds TARGET FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::create_directories(folder);
  const auto seeds = fixtures::fuzz_seeds(argv[1]);
  for (const fixtures::Seed& seed : seeds) fixtures::write_file(folder / seed.name, seed.bytes);
  std::cout << seeds.size() << " seeds written to " << folder.string() << "\n";
  return 0;
}
