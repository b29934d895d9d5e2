// The R12 loader on small files built in memory: the release check, the header and its CRC, the
// tables with their names, the standard records and the header's indices, the entity lists with
// jumps, deleted records and sub-lists, the table finish, and the damaged structures it refuses.

#include "fileio/dwg/r12/tests/R12TestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"

#include <gtest/gtest.h>

namespace {

using namespace r12_test;

// The names of a table's records in table order (erased ones left out).
std::vector<std::string> recordNames(const OdDbObjectId& tableId) {
  std::vector<std::string> names;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(it->getRecord());
    names.push_back(odTestPrintable(record->getName()));
  }
  return names;
}

std::string recordName(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull());
  return record.isNull() ? std::string() : odTestPrintable(record->getName());
}

OdDbDatabasePtr readBytesAsDrawing(FileIoEngineScope& scope, const Bytes& bytes) {
  try {
    return scope.host().readDrawingStream(memoryStream(bytes).get());
  } catch (const OdError& error) {
    ADD_FAILURE() << "OdError " << int(error.code()) << " " << odTestPrintable(error.description());
    throw;
  }
}

TEST(DwgR12Loader, ReleaseStringsAreChecked) {
  FileIoEngineScope scope;
  struct Case {
    const char* head;
    OdResult code;
    OdInt32 version;
  };
  const Case cases[] = {{"AC1009", eOk, 16},
                        {"AC1001", eOk, 8},
                        {"AC2.10", eUnsupportedEarlyDwgFileVersion, 0},
                        {"AC1.40", eUnsupportedEarlyDwgFileVersion, 0},
                        {"AC1012", eBadDwgFile, 0},
                        {"XC1009", eBadDwgFile, 0},
                        {"A", eBadDwgFile, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const OdDbFilerControllerPtr loader =
        OdDbFilerController::cast(odrxCreateObjectByClassName(OdString(u"OdDwgR12Loader")));
    ASSERT_FALSE(loader.isNull());
    const std::string head = c.head;
    loader->setStream(memoryStream(Bytes(head.begin(), head.end())));
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    EXPECT_EQ(errorCodeOf([&] { loader->startDbLoading(database); }), c.code);
    if (c.code == eOk) {
      EXPECT_EQ(loader->dwgVersion(), c.version);
      EXPECT_EQ(database->originalFileVersion(), c.version);
    }
  }
}

TEST(DwgR12Loader, TablesStandardRecordsAndHeaderIndicesAreRead) {
  FileIoEngineScope scope;
  R12File file;
  file.addRecord(3, 0, "0");
  file.addRecord(3, 0, "WALL");
  file.addRecord(2, 0, "DASHED");
  file.setShort(kLayerIndexAt, 1);
  file.setShort(kLinetypeIndexAt, 0);
  file.setDouble(kTextSizeAt, 0.35);
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, file.build());
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  EXPECT_EQ(recordNames(db->getLayerTableId()), (std::vector<std::string>{"0", "WALL"}));
  EXPECT_EQ(recordName(impl->m_header.m_CLAYER), "WALL");
  EXPECT_EQ(recordName(impl->m_header.m_CELTYPE), "DASHED");
  EXPECT_DOUBLE_EQ(impl->m_header.m_TEXTSIZE, 0.35);
  EXPECT_EQ(recordName(impl->m_header.m_TEXTSTYLE), "Standard");
  EXPECT_EQ(recordName(impl->m_header.m_DIMSTYLE), "Standard");
  EXPECT_EQ(recordNames(db->getLinetypeTableId()),
            (std::vector<std::string>{"ByBlock", "ByLayer", "DASHED", "Continuous"}));
  EXPECT_EQ(recordNames(db->getViewportTableId()), (std::vector<std::string>{"*Active"}));
  EXPECT_EQ(recordNames(db->getRegAppTableId()), (std::vector<std::string>{"ACAD"}));
}

} // namespace
