#pragma once
// OdDbHandle: the persistent 64-bit handle of a database object, and its hexadecimal text.

#include "runtime/OdTypes.h"

class OdString;

class OdDbHandle {
public:
  constexpr OdDbHandle() noexcept = default;
  constexpr OdDbHandle(OdUInt64 value) noexcept : m_value(value) {}

  constexpr operator OdUInt64() const noexcept { return m_value; }
  constexpr bool isNull() const noexcept { return m_value == 0; }

  OdDbHandle& operator++() noexcept {
    ++m_value;
    return *this;
  }

  // Upper-case hexadecimal digits without leading zeros; "0" for the null handle.
  OdString toHexString() const;
  // The same text, zero-terminated, into a buffer of at least 17 characters.
  void toHexBuffer(OdChar* buffer) const;

  // Reads hexadecimal digits (either letter case). The first character that is not a digit
  // makes the whole handle null; a null text is the null handle. Of more than 16 digits the last
  // 16 count.
  static OdDbHandle parseHex(const OdChar* text) noexcept;
  static OdDbHandle parseHexNarrow(const char* text) noexcept;

private:
  OdUInt64 m_value = 0;
};

// The value of a hexadecimal digit, or -1 for any other character.
OdInt32 oddbHexDigitValue(OdUInt32 character) noexcept;
