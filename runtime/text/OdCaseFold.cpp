/*
 * Compares and converts UTF-16 text without regard to case through the lumdex case functions;
 * comparisons take null as empty text.
 */
#include "runtime/text/OdCaseFold.h"

#include "platform/win32/text/WinCase.h"

int odrxCompareNoCase(const OdChar* first, const OdChar* second) {
  return lumdex::compareNoCase(first ? first : u"", -1, second ? second : u"", -1);
}

int odrxCompareNoCase(const OdChar* first, OdUInt32 firstLength, const OdChar* second,
                      OdUInt32 secondLength) {
  // A null text gets length 0 whatever length came with it, so nothing past the empty literal is
  // read.
  return lumdex::compareNoCase(first ? first : u"", first ? firstLength : 0, second ? second : u"",
                               second ? secondLength : 0);
}

bool odrxEndsWithNoCase(const OdChar* text, OdUInt32 textLength, const OdChar* suffix) {
  OdUInt32 suffixLength = 0;
  while (suffix && suffix[suffixLength] != 0)
    ++suffixLength;
  // The length test guards the unsigned subtraction from wrapping. A null or empty suffix matches
  // any non-null text.
  return text && textLength >= suffixLength &&
         odrxCompareNoCase(text + (textLength - suffixLength), suffixLength, suffix,
                           suffixLength) == 0;
}

OdChar odrxToUpper(OdChar unit) {
  return lumdex::caseUpper(unit);
}

OdChar odrxToLower(OdChar unit) {
  return lumdex::caseLower(unit);
}
