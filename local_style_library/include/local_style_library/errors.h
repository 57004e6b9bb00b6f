// The one error kind with which the library rejects a file or a folder, and
// its fixed Dutch messages. File-system failures are never wrapped in it.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>

namespace local_style_library {

class StyleScanError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace msg {  // the fixed rejection texts, each defined once
inline constexpr const char* NOT_A_STYLE_FILE = "geen geldig Yamaha/MIDI-stylebestand";
inline constexpr const char* INVALID_HEADER = "ongeldige MIDI-header";
inline constexpr const char* UNSUPPORTED_DIVISION = "niet-ondersteunde MIDI-tijdindeling";
inline constexpr const char* MISSING_TRACK = "MTrk ontbreekt bij spoor ";  // + track number
inline constexpr const char* INCOMPLETE_TRACK = "onvolledig spoor ";       // + track number
inline constexpr const char* TOO_MANY_EVENTS = "te veel MIDI-events";
inline constexpr const char* UNEXPECTED_END_OF_DATA = "onverwacht einde van MIDI-data";
inline constexpr const char* INVALID_LENGTH = "ongeldige MIDI-lengte";
inline constexpr const char* INCOMPLETE_EVENT = "onvolledig MIDI-event";
inline constexpr const char* INVALID_RUNNING_STATUS = "ongeldige running status";
inline constexpr const char* INCOMPLETE_META_EVENT = "onvolledig meta-event";
inline constexpr const char* INCOMPLETE_META_DATA = "onvolledige meta-data";
inline constexpr const char* INCOMPLETE_SYSEX_DATA = "onvolledige SysEx-data";
inline constexpr const char* UNSUPPORTED_STATUS =
    "niet-ondersteunde MIDI-status 0x";  // + 2 hex digits
inline constexpr const char* INCOMPLETE_CHANNEL_EVENT = "onvolledig kanaalevent";
inline constexpr const char* TICK_TOO_LARGE = "MIDI-tijdpositie te groot";
inline constexpr const char* FILE_TOO_SMALL = "bestand is te klein";
inline constexpr const char* FILE_TOO_LARGE = "bestand is groter dan de veilige scanlimiet";
inline constexpr const char* FOLDER_MISSING = "de gekozen map bestaat niet";
// A style file that is a FIFO, a device, a folder or anything else that is not
// a regular file (also one that took a style file's place after the walk).
inline constexpr const char* NOT_A_REGULAR_FILE = "geen gewoon bestand";
// An index file that exists but is no readable index: it is never written over.
inline constexpr const char* INDEX_UNREADABLE =
    "het indexbestand is onleesbaar of ongeldig en blijft ongewijzigd";
}  // namespace msg

// True for an error code that says the process, not the file or folder, is at
// fault: file descriptors or memory exhausted.
inline bool is_out_of_resources(const std::error_code& code) {
  return code == std::errc::too_many_files_open ||
         code == std::errc::too_many_files_open_in_system || code == std::errc::not_enough_memory;
}

// True for such a failure (std::bad_alloc included). Whoever processes many
// files lets it end the whole job rather than rate one more file as failed.
inline bool is_out_of_resources(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return true;
  const auto* system = dynamic_cast<const std::system_error*>(&failure);
  return system != nullptr && is_out_of_resources(system->code());
}

}  // namespace local_style_library
