// The command line's only per-OS parts: how the arguments are read
// (entry_*.cpp), how standard output takes text, and whether standard error
// is a terminal for live progress.
#pragma once

namespace pelmora_cli::platform {

// Puts standard output into binary mode, so that the platform's line ends,
// which the program writes itself, pass unchanged, and makes a console show
// the program's UTF-8 text as it is.
void prepare_output();

// Whether standard error is a terminal that can redraw a line in place (a
// carriage return and the erase-line sequence ESC [ K).
bool standard_error_is_terminal();

}  // namespace pelmora_cli::platform
