// The program's name and version.
#pragma once

namespace scanner_app {

inline constexpr const char* APP_NAME = "Pelmora Style Scanner";
inline constexpr const char* APP_VERSION = "v0.1.5 \u2014 20260831";

}  // namespace scanner_app
