// Draw-order tables of corpus drawings: the DWG and DXF twins load their SORTENTSTABLE objects as
// draw-order tables with the same pairs, sorted iteration visits every entity of their blocks
// once, and the pairs survive a DXF and a DWG write and read.

#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include "database/core/symboltables/OdDbSortentsTable.h"

#include <map>
#include <set>
#include <utility>

namespace {

using namespace dxf_test;

struct Twin {
  const char* dwg;
  const char* dxf;
};

const Twin kTwins[] = {
    {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1018_ascii.dxf"},
    {"libredwg/2000/TS1.dwg", "libredwg/2000/TS1.dxf"},
    {"libredwg/2000/PolyLine2D.dwg", "libredwg/2000/PolyLine2D.dxf"},
    {"libredwg/2004/Surface.dwg", "libredwg/2004/Surface.dxf"},
    {"libredwg/2010/gh209_1.dwg", "libredwg/2010/gh209_1.dxf"},
    {"libredwg/2013/gh109_1.dwg", "libredwg/2013/gh109_1.dxf"},
};

// The pairs of every draw-order table, by the handle of the block it orders.
using Pairs = std::set<std::pair<OdUInt64, OdUInt64>>;
using TablePairs = std::map<OdUInt64, Pairs>;

struct Tables {
  TablePairs pairs;
  int proxies = 0;
};

Tables tablesOf(OdDbDatabase* database) {
  Tables tables;
  for (const OdDbObjectId& id : dwg_test::allIds(database)) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (object.isNull())
      continue;
    const OdDbSortentsTablePtr table = OdDbSortentsTable::cast(object.get());
    if (table.isNull()) {
      const OdDbProxyObjectPtr proxy = OdDbProxyObject::cast(object.get());
      if (!proxy.isNull() && proxy->sourceDxfName() == OdString(u"SORTENTSTABLE"))
        ++tables.proxies;
      continue;
    }
    OdDbObjectIdArray entities;
    OdArray<OdDbHandle> handles;
    table->getPairs(entities, handles);
    Pairs& pairs = tables.pairs[OdUInt64(table->ownerBlockId().getHandle())];
    // A pair whose entity is not in the drawing orders nothing; the DXF twins leave such pairs out.
    for (OdUInt32 i = 0; i < entities.length(); ++i)
      if (!entities[i].isNull())
        pairs.emplace(OdUInt64(entities[i].getHandle()), OdUInt64(handles[i]));
  }
  return tables;
}

// Sorted iteration of each ordered block meets every entity that is not erased exactly once.
void expectEveryEntityOnce(OdDbDatabase* database, const TablePairs& tables) {
  for (const auto& [blockHandle, pairs] : tables) {
    SCOPED_TRACE(testing::Message() << "block " << std::hex << blockHandle);
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
        database->getObjectIdByHandle(OdDbHandle(blockHandle)).openObjectOrNull());
    ASSERT_FALSE(block.isNull());
    std::multiset<OdUInt64> listed;
    for (OdDbObjectIteratorPtr it = block->newIterator(true, true, false); !it->done(); it->step())
      listed.insert(OdUInt64(it->objectId().getHandle()));
    std::multiset<OdUInt64> sorted;
    for (OdDbObjectIteratorPtr it = block->newIterator(true, true, true); !it->done(); it->step())
      sorted.insert(OdUInt64(it->objectId().getHandle()));
    // A table may order a block that holds no entities.
    EXPECT_EQ(sorted, listed);
  }
}

TEST(SortentsCorpus, TwinsLoadTheSamePairsAndKeepThemThroughWrites) {
  DxfEngineScope scope;
  for (const Twin& twin : kTwins) {
    SCOPED_TRACE(twin.dwg);
    const OdDbDatabasePtr fromDwg = scope.host().readDrawingStream(corpusStream(twin.dwg));
    const OdDbDatabasePtr fromDxf = scope.host().readDrawingStream(corpusStream(twin.dxf));
    const Tables dwgTables = tablesOf(fromDwg);
    const Tables dxfTables = tablesOf(fromDxf);
    EXPECT_EQ(dwgTables.proxies, 0);
    EXPECT_EQ(dxfTables.proxies, 0);
    ASSERT_FALSE(dwgTables.pairs.empty());
    EXPECT_EQ(dwgTables.pairs, dxfTables.pairs);
    expectEveryEntityOnce(fromDwg, dwgTables.pairs);
    expectEveryEntityOnce(fromDxf, dxfTables.pairs);

    // DXF written at the file's release and read back.
    const OdDb::DwgVersion release = fromDxf->originalFileVersion();
    const OdDbDatabasePtr dxfBack = loadDxf(scope.host(), checkedDxf(fromDxf, release));
    EXPECT_EQ(tablesOf(dxfBack).pairs, dxfTables.pairs) << "DXF at " << release;
    expectEveryEntityOnce(dxfBack, dxfTables.pairs);

    // DWG written at the file's release, and at 2000, and read back.
    for (const OdDb::DwgVersion version : {fromDwg->originalFileVersion(), OdDb::kAC1015}) {
      const OdStreamBufPtr stream = memoryStream(std::string());
      fromDwg->writeDrawing(stream, OdDb::kDwg, version);
      stream->rewind();
      const OdDbDatabasePtr dwgBack = scope.host().readDrawingStream(stream);
      EXPECT_EQ(tablesOf(dwgBack).pairs, dwgTables.pairs) << "DWG at " << version;
      expectEveryEntityOnce(dwgBack, dwgTables.pairs);
    }
  }
}

} // namespace
