#pragma once
// Byte-level text rules shared by the SAT reader, the kept tokens and the tables: locale-free.

#include "runtime/OdTypes.h"

#include <cstddef>

namespace ACIS {

// SAT white space: the bytes 0 to 32 and 127; bytes from 128 up are ordinary characters.
inline bool acisIsWhiteSpace(OdUInt8 byte) {
  return byte <= 32 || byte == 127;
}

// Leading decimal digits with an optional sign, saturated to 32 bits; 0 when there are none.
// `whole` (when given) says whether the text was exactly such a number.
OdInt32 acisParseLong(const char* text, std::size_t length, bool* whole = nullptr);
OdInt32 acisParseLong(const char* text, bool* whole = nullptr);

// ASCII letters compared without regard to case.
bool acisEqualNoCase(const char* a, const char* b);

} // namespace ACIS
