/*
 * Converts between UTF-8 bytes and the UTF-16 text a DWFString holds, replacing malformed input
 * instead of failing.
 */
#include "platform/dwf/DwfString.h"

#include "platform/win32/WinFileName.h"

DWFString DWFString::fromUtf8(std::string_view utf8) {
  std::u16string text;
  if (lumdex::utf16FromUtf8(utf8, text))
    return DWFString(std::move(text));
  // Not UTF-8: each byte that does not start a valid sequence becomes U+FFFD.
  text.clear();
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = start + 1;
    // Gathers at most three continuation bytes. For E2 82 41, the pair E2 82 fails, so each of the
    // two becomes U+FFFD and 41 is kept as "A".
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80 &&
           end - start < 4)
      ++end;
    std::u16string part;
    if (lumdex::utf16FromUtf8(utf8.substr(start, end - start), part)) {
      text += part;
    } else {
      text += u'\uFFFD';
      end = start + 1;
    }
    start = end;
  }
  return DWFString(std::move(text));
}

std::string DWFString::toUtf8() const {
  return lumdex::utf8FromUtf16(m_text);
}
