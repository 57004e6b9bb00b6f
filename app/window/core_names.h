// The window is a thin layer over the app core: its files name the core's
// types, texts and colours unqualified, as their own.
#pragma once

namespace app_logic {}

namespace app_window {
using namespace app_logic;
}  // namespace app_window
