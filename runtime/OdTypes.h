#pragma once
// Basic types of the engine. Sizes are fixed: the engine's data and file layouts never depend on
// the width of long or wchar_t.

#include <cstddef>
#include <cstdint>

using OdInt8 = std::int8_t;
using OdUInt8 = std::uint8_t;
using OdInt16 = std::int16_t;
using OdUInt16 = std::uint16_t;
using OdInt32 = std::int32_t;
using OdUInt32 = std::uint32_t;
using OdInt64 = std::int64_t;
using OdUInt64 = std::uint64_t;
using OdIntPtr = std::intptr_t;
using OdUIntPtr = std::uintptr_t;

// One UTF-16 code unit: lengths, indexes and checksums of text count these.
using OdChar = char16_t;

using OdBool = bool;

// Upper bound of a 32-bit element or character count.
inline constexpr OdUInt32 kOdMaxCount32 = 0x7FFFFFFFu;
