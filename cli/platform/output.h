// The command line's only per-OS part: how standard output takes text, and
// whether standard error is a terminal for live progress.
#pragma once

namespace pelmora_cli::platform {

// Puts standard output into binary mode, so that the platform's line ends,
// which the program writes itself, pass unchanged.
void use_binary_output();

// Whether standard error is a terminal that can redraw a line in place (a
// carriage return and the erase-line sequence ESC [ K).
bool standard_error_is_terminal();

}  // namespace pelmora_cli::platform
