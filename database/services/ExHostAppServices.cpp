/*
 * Answers the host requests of the database layer. The object is its own progress meter, warnings
 * go on to the system services, and font requests end in one of two fixed shape fonts, the base
 * services' alternate, or an empty name meaning that nothing is replaced.
 */
#include "database/services/ExHostAppServices.h"

#include "runtime/system/ExFontLookup.h"
#include "runtime/system/OdRxSystemServices.h"

OdDbHostAppProgressMeter* ExHostAppServices::progressMeter() {
  return this;
}

OdDbHostAppProgressMeter* ExHostAppServices::newProgressMeter() {
  return this;
}

void ExHostAppServices::warning(const char* group, const OdString& text) {
  if (OdRxSystemServices* services = odrxSystemServices())
    services->warning(group, text);
}

bool ExHostAppServices::findTrueTypeFile(const OdTtfFaceDescriptor& descriptor,
                                         OdString& fileName) {
  return exFindTrueTypeFile(descriptor, fileName);
}

OdString ExHostAppServices::substituteFontName(const OdString& fontName, OdInt32 fontKind) {
  // Kind 4 never asks the base services, so the result is the same whatever alternate they know.
  if (fontKind == 4)
    return OdString(u"hztxt.shx");
  const OdString alternate = OdDbHostAppServices2::substituteFontName(fontName, fontKind);
  // For kind 1 the alternate only decides whether there is a replacement: any non-empty name
  // becomes "txt.shx", an empty one is returned empty.
  return fontKind == 1 && !alternate.isEmpty() ? OdString(u"txt.shx") : alternate;
}

OdString ExHostAppServices::missingFontReplacement(const OdString& fontName, bool bigFont) {
  OdString name = fontName;
  name.trimLeadingSpaces();
  if (name.isEmpty() || name.compareIgnoringCase(u"gdt") == 0 ||
      name.compareIgnoringCase(u"gdt.shx") == 0)
    return OdString();
  const OdString tail = name.rightPart(4);
  if (tail.compareIgnoringCase(u".ttf") == 0 || tail.compareIgnoringCase(u".ttc") == 0 ||
      tail.compareIgnoringCase(u".otf") == 0)
    return OdString();
  // The disk search comes last, after the names that need no replacement whatever it finds.
  if (!findFile(name, nullptr, kCompiledShapeFile).isEmpty())
    return OdString();
  return OdString(bigFont ? u"hztxt.shx" : u"txt.shx");
}
