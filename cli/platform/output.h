// The command line's only per-OS parts: how the arguments are read
// (entry_*.cpp), how standard output takes text, whether standard error is a
// terminal for live progress, and how wide it is.
#pragma once

namespace pelmora_cli::platform {

// Puts standard output into binary mode, so that the platform's line ends,
// which the program writes itself, pass unchanged, and makes a console show
// the program's UTF-8 text as it is.
void prepare_output();

// Whether standard error is a terminal that can redraw a line in place (a
// carriage return and the erase-line sequence ESC [ K).
bool standard_error_is_terminal();

// The width in columns of the terminal that standard error shows on, as the
// terminal tells it; 0 when it does not say (no terminal, or a width of 0).
int terminal_columns();

}  // namespace pelmora_cli::platform
