// Composition root of the window program; the window itself is being built.
#include <cstdio>

int main() {
  std::puts("Pelmora Style Scanner: the window is not built yet.");
  return 0;
}
