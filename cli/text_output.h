// Everything pelmora-scan writes to standard output and standard error goes
// through here: by length, so that a NUL in a name cuts nothing, with every
// failure kept, so that output that did not arrive never ends in success, and
// with names made safe for a terminal where a person reads them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pelmora_cli {

// Writes the lines `text` to `stream` (stdout or stderr) by its length, each
// line feed as the platform's text line end (CR LF on Windows, on both
// streams alike). A failure is kept for finish_output; a closed pipe ends the
// program as SIGPIPE does.
void write_text(std::FILE* stream, std::string_view text);

// Writes `bytes` to `stream` as they are, as write_text does otherwise: for
// a report or a JSON value that has its line ends already (so that a report
// on standard output has the bytes of its file), and for NUL-ended fields.
void write_bytes(std::FILE* stream, std::string_view bytes);

// Flushes `stream`; a failure is kept as write_text keeps it.
void flush_text(std::FILE* stream);

// `name` (a path, or a message that may hold one) as it is to be written to
// `stream`: made terminal_safe_text when the stream is a terminal, exact for a
// pipe or a file.
std::string shown_name(std::string_view name, std::FILE* stream);

// The language of the message with which finish_output reports failed
// output: the command's --language, English until a command sets one.
void set_output_language(std::string_view language);
std::string_view output_language();

// Whether the command was asked for --quiet: then it writes only its errors
// and what was asked for (a list, a report), no counts and no notices. Off
// until a command sets it.
void set_quiet(bool quiet);
bool quiet();

// Makes sure that standard output and standard error are open descriptors,
// so that no file the program opens takes their place: one that is closed
// gets a descriptor on which every write fails. Call first.
void guard_standard_streams();

// Flushes both streams and returns the exit status: `status` when all output
// arrived, else EXIT_FAILED, with the `output_failed` text on standard error
// when standard output failed and standard error still takes it.
int finish_output(int status);

}  // namespace pelmora_cli
