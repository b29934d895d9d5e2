#pragma once
// OdFontServices: the font resolution that text styles call. The font library implements it and
// registers one object in the system registry under odrxFontServicesKey() ("OdDbFontServices");
// callers below it reach fonts only through that object.

#include "graphics/vectorise/OdFont.h"
#include "runtime/text/OdString.h"

class OdGiTextStyle;

class OdFontServices : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdFontServices);

public:
  // Resolves and loads the style's font, font path, big font and big-font path for the database
  // (a database object, or null). The caller marks the style loaded afterwards.
  virtual void loadStyleFonts(OdGiTextStyle& style, OdRxObject* database) = 0;
  // The full path of the style's font file, or empty.
  virtual OdString findFontFile(const OdGiTextStyle& style, OdRxObject* database) = 0;
  // The full path of the style's big-font file, or empty.
  virtual OdString findBigFontFile(const OdGiTextStyle& style, OdRxObject* database) = 0;
  // The font every new style starts with.
  virtual OdFontPtr defaultFont() = 0;
  // The family names and the bold and italic style of a TrueType file or collection: on success
  // the descriptor's typeface and its bold and italic bits; false (descriptor untouched) else.
  virtual bool typefaceFromFile(const OdString& path, OdFontDescriptor& descriptor) = 0;
};
using OdFontServicesPtr = OdSmartPtr<OdFontServices>;

// The registered font services; null when none is registered. OdError_NotThatKindOfClass when the
// object under the key is of another class.
OdFontServicesPtr odgiFontServices();
