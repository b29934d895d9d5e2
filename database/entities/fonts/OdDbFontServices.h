#pragma once
// OdDbFontServices: the font services the engine registers under "OdDbFontServices". They turn a
// text style's font names into loaded fonts in a fixed order (the font table, the host's font
// map, the host's file search, the TrueType file registered for a face, the face itself (a
// TrueType file name that is not found stands for the face of its name without the extension),
// the host's alternate font, the built-in fonts), report each substitution once per font name
// under "FNTSUBST", and find font files and TrueType face names.

#include "graphics/vectorise/OdFontServices.h"

class OdDbHostAppServices;

class OdDbFontServices : public OdFontServices {
  OD_RX_DECLARE_CLASS(OdDbFontServices);

public:
  // Resolves the style's font, font path, big font and big-font path under the font table's lock.
  // An SHX style's fallback font is the host's alternate big font (kind 4), when it is found and
  // is not the style's big font.
  void loadStyleFonts(OdGiTextStyle& style, OdRxObject* database) override;
  OdString findFontFile(const OdGiTextStyle& style, OdRxObject* database) override;
  OdString findBigFontFile(const OdGiTextStyle& style, OdRxObject* database) override;
  // The font table's default font; OdError 254 while the font module is not started.
  OdFontPtr defaultFont() override;
  // Reads the 'name' table of a TrueType file ("ttcf" collections: every font, families joined
  // with " & "). Counts, offsets and lengths are checked against the file: a damaged file answers
  // false.
  bool typefaceFromFile(const OdString& path, OdFontDescriptor& descriptor) override;

  // The host services of the database (through its OdDbBaseDatabasePE), or the engine's default
  // host services when it has none.
  static OdDbHostAppServices* hostServices(OdRxObject* database);

private:
  void resolveStyleFonts(OdGiTextStyle& style, OdRxObject* database);
};
using OdDbFontServicesPtr = OdSmartPtr<OdDbFontServices>;
