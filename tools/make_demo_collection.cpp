// make-demo-collection FOLDER: writes the demo collection (a dozen small
// generated style files in nested folders, and one text file) into FOLDER.
// Files of the same names are replaced; nothing else in FOLDER is touched.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "fixtures/demo_collection.h"
#include "local_style_library/paths.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
    std::fputs("Usage: make-demo-collection FOLDER\n", stderr);
    return 2;
  }
  try {
    fixtures::write_demo_collection(local_style_library::path_from_text(argv[1]));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make-demo-collection: %s\n", failure.what());
    return 1;
  }
  return 0;
}
