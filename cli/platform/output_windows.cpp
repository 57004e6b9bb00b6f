// On Windows, a standard stream in text mode would turn every CR LF that the
// program writes into CR CR LF, and a console shows bytes in its own code
// page unless told that they are UTF-8. A pipe or a file gets the bytes as
// they are, on both streams.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "output.h"

namespace pelmora_cli::platform {

void prepare_output() {
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

// A console draws the erase-line sequence only with virtual-terminal
// processing on; where it cannot be turned on, no progress is drawn.
bool standard_error_is_terminal() {
  if (_isatty(_fileno(stderr)) == 0) return false;
  HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int terminal_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

// The C runtime gives a closed standard stream no descriptor: writes to it
// fail already, and nothing opened later takes its place.
void guard_standard_streams() {}

// The C runtime reports a pipe without a reader as EPIPE, or EINVAL where it
// passes ERROR_NO_DATA on.
bool is_broken_pipe(int error) {
  return error == EPIPE || (error == EINVAL && ::GetLastError() == ERROR_NO_DATA);
}

void end_as_broken_pipe() { std::_Exit(141); }

}  // namespace pelmora_cli::platform
