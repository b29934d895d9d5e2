#pragma once
// A host that finds the program's fonts and shape files by name (in LUMDEX_FONT_DIR) where the
// search paths do not, as the viewer's host does; its progress meter reports nowhere.

#include "database/services/ExHostAppServices.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexProgramFonts.h"

struct OdTestProgramFontsHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
    const OdString found = ExHostAppServices::findFile(fileName, database, hint);
    if (!found.isEmpty() || (hint != kFontFile && hint != kCompiledShapeFile))
      return found;
    const OdString candidate = OdString(OdAnsiString(LUMDEX_FONT_DIR)) + u"/" + fileName;
    OdRxSystemServices* services = odrxSystemServices();
    return services && services->accessFile(candidate, OdFile::kRead) ? candidate : found;
  }
};
