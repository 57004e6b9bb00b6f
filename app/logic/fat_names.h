// Names that a FAT or exFAT USB stick cannot hold, for the word that a clean
// library gives after the copy: most keyboards read only such sticks, and
// copying the library onto one loses these names. Qt-free; pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app_logic {

// Whether the one name `name` (a file or a folder, UTF-8) cannot be held on
// FAT or exFAT: it holds a control character or one of < > : " / \ | ? *,
// ends in a dot or a space, or is a reserved device name (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9), in any letter case and with any extension.
bool is_fat_unsafe_name(std::string_view name);

// The entries of `relative_paths` ("/" or "\" between the names; the copied
// files of a library, relative to its folder) that a FAT or exFAT stick
// cannot hold: every file or folder with a name of is_fat_unsafe_name, and
// every one whose name differs only in letter case from one met before it in
// the same folder. Each as its path up to that name, once, in the order met.
std::vector<std::string> fat_unsafe_paths(const std::vector<std::string>& relative_paths);

// The word after a copy whose `names` (fat_unsafe_paths) a FAT or exFAT stick
// cannot hold, in `language`: the `fat_unsafe_names` text with their count,
// then the first `shown` of them, one per line, and "…" for the rest.
std::string fat_notice_text(std::string_view language, const std::vector<std::string>& names,
                            std::size_t shown);

}  // namespace app_logic
