// POSIX lets every user make symbolic links.
#include "support/links.h"

namespace fixtures {

bool symbolic_links_supported() { return true; }

}  // namespace fixtures
