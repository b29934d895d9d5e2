#pragma once
// GUID creation and its registry text form.

#include "platform/win32/WinTypes.h"

#include <cstddef>

using LPOLESTR = WCHAR*;

// Memory handed across the COM boundary; CoTaskMemFree(nullptr) does nothing.
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);

// A random (version 4, RFC 4122 variant) GUID from the kernel's random source. E_POINTER for a
// null argument, E_FAIL when no random bytes can be had.
HRESULT CoCreateGuid(GUID* guid);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, in memory from CoTaskMemAlloc that the
// caller frees with CoTaskMemFree. E_POINTER for a null result pointer, E_OUTOFMEMORY when no
// memory can be had.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
