// The table contents and cell style maps of corpus drawings: read as their classes and written
// back at the drawing's release; the drawings' tables themselves stay proxies.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/tables/OdDbCellStyleMap.h"
#include "database/entities/tables/OdDbTableContent.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// Every value an object files (ids by handle), for comparing two objects.
std::string recordOf(const OdDbObject* object, OdDb::DwgVersion version) {
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, version, object->database());
  object->writeDwgFields(filer);
  std::ostringstream text;
  for (const OdTestFilerValue& value : filer->values()) {
    text << int(value.kind) << ":" << value.integer << "," << value.reals[0] << ","
         << value.reals[1] << "," << value.reals[2] << "," << value.text.ansiChars() << ","
         << OdUInt64(value.id.getHandle()) << ";";
  }
  return text.str();
}

struct TableObjects {
  // By handle: the record of each table content and cell style map read as its class.
  std::map<OdUInt64, std::string> records;
  std::vector<std::string> grids;
  std::vector<std::string> firstStyles;
  int proxyContents = 0;
  int tables = 0;
  int proxyTables = 0;
};

TableObjects tableObjects(OdDbDatabase* database) {
  TableObjects found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
    OdRxClass* original = impl->proxyOriginalClass();
    const OdString name = (original ? original : object->getRxClass())->name();
    const OdUInt64 handle = OdUInt64(object->objectId().getHandle());
    if (name == u"AcDbTable") {
      ++found.tables;
      found.proxyTables += impl->isProxy() ? 1 : 0;
    } else if (const OdDbTableContentPtr content = OdDbTableContent::cast(object.get());
               !content.isNull()) {
      found.grids.push_back(std::to_string(content->numRows()) + "x" +
                            std::to_string(content->numColumns()));
      found.records[handle] = recordOf(content, database->originalFileVersion());
    } else if (const OdDbCellStyleMapPtr styleMap = OdDbCellStyleMap::cast(object.get());
               !styleMap.isNull()) {
      const OdArray<OdCellStyle>& styles = styleMap->cellStyles();
      found.firstStyles.push_back(styles.isEmpty() ? std::string()
                                                   : styles[0].cellStyleName.ansiChars());
      found.records[handle] = recordOf(styleMap, database->originalFileVersion());
    } else if (name == u"AcDbTableContent") {
      ++found.proxyContents;
    }
  }
  return found;
}

TEST(DwgTableData, CorpusContentsAndStyleMapsReadWholeAndWriteBack) {
  CorpusScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
            }),
            eOk);
  const TableObjects read = tableObjects(database);
  EXPECT_EQ(read.grids, (std::vector<std::string>{"20x9"}));
  EXPECT_EQ(read.proxyContents, 0);
  for (const std::string& first : read.firstStyles)
    EXPECT_EQ(first, "_TITLE");
  // The table entity has no reader yet: it stays a proxy.
  EXPECT_GE(read.tables, 1);
  EXPECT_EQ(read.proxyTables, read.tables);
  EXPECT_TRUE(scope.host().m_warnings.empty());

  const OdStreamBufPtr stream = memoryStream({});
  database->writeDrawing(stream, OdDb::kDwg, database->originalFileVersion());
  stream->rewind();
  OdDbDatabasePtr back;
  ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream); }), eOk);
  const TableObjects written = tableObjects(back);
  EXPECT_EQ(written.records, read.records);
  EXPECT_EQ(written.proxyTables, read.tables);
}

} // namespace
