// Checked output by length, and names safe for a terminal.
#include "text_output.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/logic/catalogue.h"
#include "commands.h"
#include "local_style_library/json_text.h"
#include "local_style_library/paths.h"
#include "local_style_library/text.h"
#include "platform/output.h"

namespace pelmora_cli {
namespace {

std::string chosen_language = "en";
bool quiet_output = false;
// The first error of each stream (0: none so far).
int out_error = 0;
int err_error = 0;

int& error_of(std::FILE* stream) { return stream == stderr ? err_error : out_error; }

// `text` with each line feed as the platform's line end.
std::string with_line_ends(std::string_view text) {
  if (local_style_library::platform_line_end() == local_style_library::LineEnd::lf)
    return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void note_failure(std::FILE* stream) {
  const int error = errno != 0 ? errno : EIO;
  if (platform::is_broken_pipe(error)) platform::end_as_broken_pipe();
  int& kept = error_of(stream);
  if (kept == 0) kept = error;
}

}  // namespace

void write_bytes(std::FILE* stream, std::string_view bytes) {
  if (bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::ferror(stream))
    note_failure(stream);
}

void write_text(std::FILE* stream, std::string_view text) {
  write_bytes(stream, with_line_ends(text));
}

void flush_text(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) != 0) note_failure(stream);
}

std::string shown_name(std::string_view name, std::FILE* stream) {
  if (!platform::is_terminal(stream)) return std::string(name);
  return local_style_library::terminal_safe_text(
      name, local_style_library::platform_path_rule() == local_style_library::PathRule::windows);
}

void set_output_language(std::string_view language) { chosen_language = std::string(language); }

std::string_view output_language() { return chosen_language; }

void set_quiet(bool quiet) { quiet_output = quiet; }

bool quiet() { return quiet_output; }

void guard_standard_streams() { platform::guard_standard_streams(); }

int finish_output(int status) {
  for (std::FILE* stream : {stdout, stderr}) {
    flush_text(stream);
    if (std::ferror(stream) && error_of(stream) == 0) error_of(stream) = EIO;
  }
  if (out_error == 0 && err_error == 0) return status;
  if (out_error != 0 && err_error == 0) {
    const std::string message = with_line_ends(
        std::string(PROGRAM) + ": " +
        app_logic::catalogue::tr(chosen_language, "output_failed",
                                 {{"error", std::string(std::strerror(out_error))}}) +
        "\n");
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
  }
  return EXIT_FAILED;
}

}  // namespace pelmora_cli
