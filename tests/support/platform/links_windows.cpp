// Windows makes symbolic links only with a privilege or in developer mode,
// and wine makes none: the tests make no links here.
#include "support/links.h"

namespace fixtures {

bool symbolic_links_supported() { return false; }

}  // namespace fixtures
