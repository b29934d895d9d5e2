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
  OdAnsiCharArray utf8;
  odrxWideToUtf8(text.wideChars(), text.length(), utf8);
  return std::string(utf8.asArrayPtr());
}
