#pragma once
// ExHostAppServices: the host services that the application object derives from (beside the
// system services). To the database layer's services it adds the progress meter printed to the
// standard output (its own second base), warnings handed to the system services, and the look-up
// of TrueType font files in the system's font registry.

#include "database/services/OdDbHostAppServices2.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

class OdTtfFaceDescriptor;

// The "MtMode" bits of the program's hosts (the viewer's and the tools', which set both): bit 0
// reads 2004 and later DWG files on the threads of the "ThreadPool" module, bit 1 regenerates on
// them (the display devices' "EnableMultithread").
inline constexpr OdInt16 kExMtModeLoad = 1;
inline constexpr OdInt16 kExMtModeRegen = 2;
// What every host of the program sets.
inline constexpr OdInt16 kExMtModeProgram = kExMtModeLoad | kExMtModeRegen;

class ExHostAppServices : public OdDbHostAppServices2, public ExHostAppProgressMeter {
public:
  ExHostAppServices() = default;

  // The services' own meter part.
  virtual OdDbHostAppProgressMeter* progressMeter();
  // The meter part, for each long operation.
  OdDbHostAppProgressMeter* newProgressMeter() override;

  // To the system services' warning with the group; nothing without system services.
  void warning(const char* group, const OdString& text) override;
  using OdDbHostAppServices::warning;

  // The file of the face: see exFindTrueTypeFile (runtime/system/ExFontLookup.h).
  virtual bool findTrueTypeFile(const OdTtfFaceDescriptor& descriptor, OdString& fileName);

  // The program's fonts for what the font search (the font map, then the file search, the
  // drawing's folder included) cannot find: a font file (kind 1) becomes "txt.shx", a big font
  // (kind 4) "hztxt.shx"; "gdt" keeps the built-in one and a TrueType face (kind 2) the alternate
  // font. Text styles, MText font changes and every program on these services get the same
  // replacement.
  OdString substituteFontName(const OdString& fontName, OdInt32 fontKind) override;
  // The program's font that stands in for a font file (or big font) the file search does not
  // find; empty when it is found, for TrueType files (left to the font services), for "gdt"
  // (the built-in one) and for an empty name.
  OdString missingFontReplacement(const OdString& fontName, bool bigFont);
};
