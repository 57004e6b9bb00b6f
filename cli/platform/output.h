// The command line's only per-OS part: how standard output takes text.
#pragma once

namespace pelmora_cli::platform {

// Puts standard output into binary mode, so that the platform's line ends,
// which the program writes itself, pass unchanged.
void use_binary_output();

}  // namespace pelmora_cli::platform
