#pragma once
// OdFontTable: the process-wide cache of loaded fonts, keyed by a text built from a style's font
// descriptor, and the three fonts built into the engine (default text font, GDT symbol font,
// blank font). Entries are never replaced. Every operation takes the table's re-entrant lock;
// the font services hold it across a whole style resolution.

#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdFontDescriptor.h"
#include "runtime/objects/RxObject.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdString.h"

#include <map>

class OdDbHostAppServices;

class OdFontTable : public OdRxObject {
public:
  // An empty table; each built-in font is read when it is first asked for.
  OdFontTable();

  // "%ls%ls%ls%03d%03d": the typeface (or the file name when it is empty), bold and italic as
  // "1" or "0", the character set and pitch and family. Case and spaces are kept.
  static OdString fontKey(const OdFontDescriptor& descriptor);

  // The font and its path under the key; null (path unchanged) when absent.
  OdFontPtr lookup(const OdString& key, OdString& path);
  bool has(const OdString& key);
  // Adds the entry unless the key is present.
  void add(const OdString& key, OdFont* font, const OdString& path);

  // The built-in fonts, read on the first call (OdError_NotThatKindOfClass when the data is no
  // font).
  OdFontPtr defaultFont();
  OdFontPtr defaultGdtFont();
  OdFontPtr blankFont();

  // An SHX font for a path ending in ".SHX" (any case), else a TrueType font of the file.
  OdFontPtr loadFont(const OdString& path);
  // The default font for an unreadable file or a read error; null for a file that is no SHX.
  OdFontPtr loadShxFont(const OdString& path);
  // A TrueType font through the engine registered as "TT_FONT_ENGINE"; null when none is
  // registered or no face matches.
  OdFontPtr createTrueTypeFont(const OdFontDescriptor& descriptor, const OdString& path);

  OdMutex& mutex() { return m_mutex; }

private:
  struct Entry {
    OdString path;
    OdFontPtr font;
  };

  OdMutex m_mutex;
  OdFontPtr m_defaultFont;
  OdFontPtr m_defaultGdtFont;
  OdFontPtr m_blankFont;
  // Ordinal order by UTF-16 code units.
  std::map<OdString, Entry> m_fonts;
};
using OdFontTablePtr = OdSmartPtr<OdFontTable>;

// The process-wide table: made by odInitFontTable when there is none, released by
// odUninitFontTable; odGetFontTable answers null in between.
void odInitFontTable();
OdFontTable* odGetFontTable();
void odUninitFontTable();

// True the first time a name is given (the name is then remembered), false afterwards.
bool odFontReportedOnce(const OdString& fontName);
// Unless `replacedName` is empty or was reported: the host's warnings "FNTSUBST" with message 832
// (replaced name, substitute) and message 833 (path).
void odReportFontSubstitution(OdDbHostAppServices* host, const OdString& replacedName,
                              const OdString& substitute, const OdString& path);
// Forgets every reported name.
void odClearReportedFonts();
