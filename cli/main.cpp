// pelmora-scan: argv in, library call, text out, exit code.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("pelmora-scan v0.1.5");
    return 0;
  }
  std::fputs("usage: pelmora-scan COMMAND ...\n", stderr);
  return 2;
}
