// The command line's only per-OS parts: how the arguments are read
// (entry_*.cpp), how standard output takes text, whether standard error is a
// terminal for live progress, how wide it is, and how a write that failed
// on a closed pipe ends.
#pragma once

#include <cstdio>

namespace pelmora_cli::platform {

// Puts standard output and standard error into binary mode, so that the
// platform's line ends, which the program writes itself, pass unchanged, and
// makes a console show the program's UTF-8 text as it is.
void prepare_output();

// Whether standard error is a terminal that can redraw a line in place (a
// carriage return and the erase-line sequence ESC [ K).
bool standard_error_is_terminal();

// The width in columns of the terminal that standard error shows on, as the
// terminal tells it; 0 when it does not say (no terminal, or a width of 0).
int terminal_columns();

// Whether `stream` (stdout or stderr) is a terminal, where a person reads it.
bool is_terminal(std::FILE* stream);

// Gives standard output and standard error that are closed a descriptor on
// which every write fails (the null device opened for reading), so that no
// file opened later takes their number.
void guard_standard_streams();

// Whether the write error `error` says that the reader of a pipe has gone.
bool is_broken_pipe(int error);

// Ends the program as a write to a pipe without a reader does by default:
// killed by SIGPIPE on POSIX (status 141 in a shell), exit status 141 on
// Windows; nothing is said. For a program that inherited SIGPIPE ignored.
[[noreturn]] void end_as_broken_pipe();

}  // namespace pelmora_cli::platform
