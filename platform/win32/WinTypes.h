#pragma once
// Windows base types as the stand-in layer spells them. Widths are fixed: never long.

#include <cstdint>

using BOOL = std::int32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using WCHAR = char16_t;
using HRESULT = std::int32_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK
