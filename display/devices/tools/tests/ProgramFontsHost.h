#pragma once
// A host that finds the program's fonts and shape files by name (in LUMDEX_FONT_DIR) where the
// search paths do not, as the viewer's host does; its progress meter reports nowhere. And the
// text style of the program's line-type shapes.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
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

// Adds the shape-file text style "Shapes" of ltypeshp.shx and returns its id.
inline OdDbObjectId odTestAddLinetypeShapeStyle(OdDbDatabase& database) {
  const OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(
      database.getTextStyleTableId().openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
  style->setName(u"Shapes");
  style->setIsShapeFile(true);
  style->setFileName(u"ltypeshp.shx");
  return styles->add(style.get());
}
