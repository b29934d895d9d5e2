#pragma once
// OdFontMapper: the font map the host names (OdDbHostAppServices::fontMapFileName): upper-case
// font names mapped to the fonts that stand in for them. One global map, loaded on first use and
// guarded by one lock across every mapping.
//
// File format: one "KEY;VALUE" pair a line (lines end at CR or LF; bytes are taken as the
// characters 0 to 255). Lines without ";" are skipped, further ";" are dropped from the value, the
// first line of a key wins, and a last line without a line break counts only when both sides are
// not empty.

#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

#include <map>

class OdDbHostAppServices;
class OdStreamBuf;

class OdFontMapper : public OdRxObject {
public:
  // Reads the pairs of the stream to its end and marks the map loaded.
  void load(OdStreamBuf* stream);
  bool isLoaded() const { return m_loaded; }
  // The value of the upper-cased name; empty when not loaded or without that key.
  OdString lookup(const OdString& name) const;
  // The name followed through the map: values without extension are looked up with ".SHX",
  // ".SHX" values are followed again, ".TTF" values end the search; a name not in the map is
  // tried by its last "\" component, with ".SHX", and by its stem ("ARIAL_.TTF" as "ARIAL").
  // Empty when nothing maps.
  OdString resolve(const OdString& name) const;

private:
  OdString resolveGuarded(const OdString& name, std::map<OdString, bool>& met) const;

  std::map<OdString, OdString> m_map;
  bool m_loaded = false;
};

using OdFontMapperPtr = OdSmartPtr<OdFontMapper>;

// The mapped name of a font (resolved when `resolve` is true, else looked up), or an empty text.
// Loads the host's font map first when no map is loaded yet and the file can be read.
OdString oddbMapFontName(const OdString& fontName, OdDbHostAppServices* services, bool resolve);
// Makes the global map when there is none and loads it from the stream.
void oddbLoadFontMap(OdStreamBuf* stream);
// Drops the global map (the database root module's stop).
void oddbReleaseFontMapper();
