// generate-collection: writes a realistic, seeded test collection of style
// files for benchmarks and by-hand trials.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "fixtures/collection.h"

namespace {

constexpr const char* kUsage =
    "usage: generate-collection DIR [--files N] [--seed S] [--large K] [--size KB]\n"
    "                           [--threads T] [--no-links]\n"
    "  Writes N style files (default 1000) into DIR, which must be missing or empty:\n"
    "  nested folders with non-ASCII names, about 10% exact copies, 10% musical\n"
    "  variants, 5% CASM variants, 5% damaged files, a few text files named .sty,\n"
    "  other files and symbolic links. K of the N files are 10 to 60 MB large;\n"
    "  the others are 22 to 119 KB, or about KB kilobytes each with --size.\n"
    "  The same seed (default 1) gives the same tree, whatever T is; --no-links\n"
    "  leaves out the links and nothing else.\n";

// Accepts only a text that is a whole decimal number from end to end: "12k" fails because parsing
// stops at the k, and an empty text, a sign, a leading space or a value beyond 64 bits fails too.
bool parse_number(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  fixtures::CollectionOptions options;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--no-links") {
      options.links = false;
      continue;
    }
    if (arg == "--files" || arg == "--seed" || arg == "--large" || arg == "--threads" ||
        arg == "--size") {
      std::uint64_t value = 0;
      if (i + 1 >= argc || !parse_number(argv[i + 1], value)) {
        std::fprintf(stderr, "generate-collection: %s needs a whole number\n%s", argv[i], kUsage);
        return 2;
      }
      ++i;
      if (arg == "--files") options.style_files = value;
      if (arg == "--seed") options.seed = value;
      if (arg == "--large") options.large_files = value;
      if (arg == "--size") options.style_kb = value;
      if (arg == "--threads") options.threads = static_cast<unsigned>(value);
      continue;
    }
    if (arg.starts_with("-") || !root.empty()) {
      std::fprintf(stderr, "generate-collection: unexpected argument %s\n%s", argv[i], kUsage);
      return 2;
    }
    root = arg;
  }
  if (root.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    const fixtures::CollectionSummary s = fixtures::generate_collection(root, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%zu style files in %zu folders: %zu originals (%zu large), %zu exact copies, "
        "%zu musical variants, %zu CASM variants, %zu damaged, %zu text files; "
        "%zu other files, %zu links; %.1f MB of style files in %.2f s\n",
        s.style_files, s.folders, s.originals + s.large_files, s.large_files, s.exact_copies,
        s.musical_variants, s.casm_variants, s.damaged, s.text_files, s.other_files, s.links,
        static_cast<double>(s.style_bytes) / 1e6, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate-collection: %s\n", e.what());
    return 1;
  }
  return 0;
}
