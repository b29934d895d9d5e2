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
  std::string out;
  odrxAppendUtf8(out, text);
  return out;
}

void odrxAppendUtf8(std::string& out, const OdString& text) {
  if (text.isEmpty())
    return;
  const OdChar* wide = text.wideChars();
  const int length = text.length();
  // ASCII, the usual case, is copied unit by unit; the text ends at its first zero unit.
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length));
  char* bytes = out.data() + start;
  for (int i = 0; i < length; ++i) {
    const OdChar unit = wide[i];
    if (unit == 0) {
      out.resize(start + static_cast<std::size_t>(i));
      return;
    }
    if (unit >= 0x80) {
      out.resize(start);
      OdAnsiCharArray utf8;
      odrxWideToUtf8(wide, length, utf8);
      out.append(utf8.asArrayPtr());
      return;
    }
    bytes[i] = static_cast<char>(unit);
  }
}
