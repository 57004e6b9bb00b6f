// Whether the tests may make symbolic links here: on POSIX always; on Windows
// only with rights that a test run cannot count on (and wine has none).
#pragma once

namespace fixtures {

bool symbolic_links_supported();

}  // namespace fixtures
