#include "runtime/text/OdUtf8Text.h"

#include "runtime/containers/OdArray.h"
#include "runtime/text/OdCodePage.h"

OdString odrxStringFromUtf8(const char* text) {
  if (!text || !*text)
    return OdString();
  OdWideCharArray wide;
  odrxUtf8ToWide(text, 0, wide);
  return OdString(wide.asArrayPtr());
}

std::string odrxUtf8FromString(const OdString& text) {
  if (text.isEmpty())
    return std::string();
  const OdChar* wide = text.wideChars();
  const int length = text.length();
  // ASCII, the usual case, is copied unit by unit; the text ends at its first zero unit.
  std::string ascii(static_cast<std::size_t>(length), '\0');
  for (int i = 0; i < length; ++i) {
    const OdChar unit = wide[i];
    if (unit == 0) {
      ascii.resize(static_cast<std::size_t>(i));
      return ascii;
    }
    if (unit >= 0x80) {
      OdAnsiCharArray utf8;
      odrxWideToUtf8(wide, length, utf8);
      return std::string(utf8.asArrayPtr());
    }
    ascii[static_cast<std::size_t>(i)] = static_cast<char>(unit);
  }
  return ascii;
}
