#pragma once
// The path of the program's own module.

#include "platform/win32/WinTypes.h"
#include "platform/win32/module/WinModule.h"

// For a null module or the program's own (`GetModuleHandleW(nullptr)`), the executable's full path
// ("/" separators) in a buffer of `size` code units: its length without the terminator, or, when it
// does not fit, the path cut to size - 1 units, the answer `size` and ERROR_INSUFFICIENT_BUFFER. 0
// with ERROR_MOD_NOT_FOUND for any other module.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
