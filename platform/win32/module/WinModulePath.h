#pragma once
// The path of the program's own module.

#include "platform/win32/WinTypes.h"
#include "platform/win32/module/WinModule.h"

#include <string>
#include <string_view>

// For a null module or the program's own (`GetModuleHandleW(nullptr)`), the executable's full path
// ("/" separators) in a buffer of `size` code units: its length without the terminator, or, when it
// does not fit, the path cut to size - 1 units, the answer `size` and ERROR_INSUFFICIENT_BUFFER. 0
// with ERROR_MOD_NOT_FOUND for any other module.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

namespace lumdex {

// The program's data folder ("Fonts", "Plot Styles", "Resource" …): `share/lumdex` beside the
// folder that holds the executable, the layout of an install (bin/ and share/ under one prefix)
// and of the build tree, whose programs go to bin/. With `name`, that folder inside it. No "/" at
// the end; empty when the executable's path is unknown.
std::u16string programDataFolder(std::u16string_view name = {});

// The same rule for an executable's full path ("/" separators).
std::u16string programDataFolderOf(std::u16string_view executable, std::u16string_view name = {});

} // namespace lumdex
