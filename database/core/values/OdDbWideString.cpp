/*
 * Moves UTF-16 text between strings and byte buffers one little-endian unit at a time, advancing
 * the caller's cursor.
 */
#include "database/core/values/OdDbWideString.h"

#include <string>

void oddbReadWideString(OdString& result, const OdUInt8*& cursor, int length, const OdUInt8* end) {
  std::u16string units;
  // A lone last byte is never taken as a unit; without `end` nothing but the terminator or the
  // length stops the reading.
  const auto available = [&] { return end == nullptr || end - cursor >= 2; };
  if (length < 0) {
    while (available()) {
      const OdChar unit = static_cast<OdChar>(cursor[0] | (cursor[1] << 8));
      cursor += 2;
      if (unit == 0)
        break;
      units.push_back(unit);
    }
  } else {
    // Unlike above, a zero unit is kept as text.
    for (int i = 0; i < length && available(); ++i) {
      units.push_back(static_cast<OdChar>(cursor[0] | (cursor[1] << 8)));
      cursor += 2;
    }
  }
  result = units.empty() ? OdString() : OdString(units.data(), static_cast<int>(units.size()));
}

void oddbWriteWideString(const OdString& text, OdUInt8*& cursor) {
  const OdChar* units = text.wideChars();
  for (int i = 0; i < text.length(); ++i) {
    *cursor++ = static_cast<OdUInt8>(units[i] & 0xFF);
    *cursor++ = static_cast<OdUInt8>(units[i] >> 8);
  }
}
