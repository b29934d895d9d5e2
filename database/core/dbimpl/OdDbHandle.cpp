/*
 * Turns 64-bit handles into hexadecimal text and back. Both parse entry points run one digit loop
 * that takes four bits a digit, and both writers go through one buffer routine.
 */
#include "database/core/dbimpl/OdDbHandle.h"

#include "runtime/text/OdString.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

template <class Char>
OdDbHandle parseDigits(const Char* text) noexcept {
  if (!text)
    return OdDbHandle();
  OdUInt64 value = 0;
  for (; *text; ++text) {
    const OdInt32 digit = oddbHexDigitValue(static_cast<OdUInt32>(*text));
    // One stray character spoils the whole text.
    if (digit < 0)
      return OdDbHandle();
    // "1F" gives 1, then 1 * 16 + 15 = 31. From the 17th digit on, the shift pushes the oldest
    // digit out of the 64 bits.
    value = (value << 4) + static_cast<OdUInt64>(digit);
  }
  return OdDbHandle(value);
}

} // namespace

OdInt32 oddbHexDigitValue(OdUInt32 character) noexcept {
  if (character >= '0' && character <= '9')
    return static_cast<OdInt32>(character - '0');
  if (character >= 'A' && character <= 'F')
    return static_cast<OdInt32>(character - 'A' + 10);
  if (character >= 'a' && character <= 'f')
    return static_cast<OdInt32>(character - 'a' + 10);
  return -1;
}

void OdDbHandle::toHexBuffer(OdChar* buffer) const {
  int shift = 60;
  // Stopping at shift 0 keeps one digit for a zero value. 0x2A skips from 60 down to 4 and writes
  // "2A".
  while (shift > 0 && ((m_value >> shift) & 0xF) == 0)
    shift -= 4;
  OdChar* out = buffer;
  for (; shift >= 0; shift -= 4)
    *out++ = static_cast<OdChar>(kHexDigits[(m_value >> shift) & 0xF]);
  *out = 0;
}

OdString OdDbHandle::toHexString() const {
  // Sixteen digits of four bits each, and the terminating zero.
  OdChar buffer[17];
  toHexBuffer(buffer);
  return OdString(buffer);
}

OdDbHandle OdDbHandle::parseHex(const OdChar* text) noexcept {
  return parseDigits(text);
}

OdDbHandle OdDbHandle::parseHexNarrow(const char* text) noexcept {
  return parseDigits(reinterpret_cast<const unsigned char*>(text));
}
