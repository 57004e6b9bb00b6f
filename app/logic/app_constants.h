// Program constants of the scanner window: its name and version, the official
// website, and the colours of the dark-and-gold theme. Qt-free, so reports and
// the command line use the same name and version.
#pragma once

#include "app/logic/version.h"  // APP_VERSION, OFFICIAL_WEBSITE

namespace app_logic {

inline constexpr const char* APP_NAME = "Pelmora Style Scanner";

// The caption of the button of the official website (OFFICIAL_WEBSITE), which
// is the domain in capitals; it is never translated nor derived at run time.
inline constexpr const char* WEBSITE_CAPTION = "PELMORA.APP";

// Theme colours, "#rrggbb".
inline constexpr const char* BG = "#111111";
inline constexpr const char* PANEL = "#1d1d1d";
inline constexpr const char* ROW = "#272727";
inline constexpr const char* GOLD = "#d4af37";
inline constexpr const char* GOLD_DARK = "#8d6b16";
inline constexpr const char* WHITE = "#f4f4f4";
inline constexpr const char* MUTED = "#bdbdbd";
inline constexpr const char* RED = "#ff7b72";
inline constexpr const char* GREEN = "#7bd88f";

// The further fixed colours.
inline constexpr const char* SELECTED_ROW = "#4a3b16";   // background of the selected table row
inline constexpr const char* HEADING_HOVER = "#332b18";  // a table heading under the pointer
inline constexpr const char* BUTTON_ACTIVE_TEXT =
    "#111111";                                         // button text under the pointer or pressed
inline constexpr const char* ACTIVITY_BG = "#151515";  // background of the activity strip
inline constexpr const char* DUPLICATE = "#ffd166";    // rows tagged `duplicate`
inline constexpr const char* BUSY = "#20e3e3";         // activity colour of the busy state
inline constexpr const char* DISABLED = "#6e6e6e";     // text of a disabled button or selector
inline constexpr const char* DISABLED_BORDER = "#4d3d12";  // border of a disabled button

// Over the window while a folder is dragged over it: BG, 85 % opaque ("#AARRGGBB").
inline constexpr const char* DROP_VEIL = "#d8111111";
// A scrollbar's handle: GOLD_DARK on PANEL has a contrast of 3.4:1; GOLD
// while the pointer is on it.
inline constexpr const char* SCROLL_HANDLE = GOLD_DARK;

}  // namespace app_logic
