// The table geometry objects of corpus drawings: read as their class, written back at the
// drawing's release, and a damaged one contained.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/tables/OdDbTableGeometry.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using namespace dwg_test;

// The geometry objects by handle: every value, or "proxy" for one kept as a proxy.
std::map<OdUInt64, std::string> tableGeometries(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    const OdUInt64 handle = OdUInt64(object->objectId().getHandle());
    OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
    if (original && original->name() == u"AcDbTableGeometry")
      found[handle] = "proxy";
    const OdDbTableGeometryPtr geometry = OdDbTableGeometry::cast(object.get());
    if (geometry.isNull())
      continue;
    std::ostringstream text;
    text << geometry->numRows() << "x" << geometry->numColumns();
    for (OdInt32 row = 0; row < geometry->numRows(); ++row) {
      for (OdInt32 column = 0; column < geometry->numColumns(); ++column) {
        const OdTableCellGeometry cell = geometry->getCell(row, column);
        text << ";" << cell.flags << " " << cell.firstSize << " " << cell.secondSize << " "
             << OdUInt64(cell.objectId.getHandle()) << " " << cell.contents.length();
        for (const OdTableContentGeometry& content : cell.contents) {
          text << " " << content.firstVector.x << " " << content.firstVector.y << " "
               << content.firstVector.z << " " << content.secondVector.x << " "
               << content.secondVector.y << " " << content.secondVector.z;
          for (const double size : content.sizes)
            text << " " << size;
        }
      }
    }
    found[handle] = text.str();
  }
  return found;
}

TEST(DwgTableGeometry, CorpusObjectReadsWholeAndWritesBack) {
  CorpusScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
            }),
            eOk);
  const std::map<OdUInt64, std::string> read = tableGeometries(database);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.begin()->second.substr(0, 5), "20x9;");
  EXPECT_TRUE(scope.host().m_warnings.empty());

  const OdStreamBufPtr stream = memoryStream({});
  database->writeDrawing(stream, OdDb::kDwg, database->originalFileVersion());
  stream->rewind();
  OdDbDatabasePtr back;
  ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream); }), eOk);
  EXPECT_EQ(tableGeometries(back), read);
}

// The independent reader reports the R13 drawing's table geometry as damaged; the drawing opens
// and the object reads without running past its data.
TEST(DwgTableGeometry, DamagedObjectOfAnR13DrawingIsContained) {
  CorpusScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database = scope.host().readDrawingStream(corpusStream("libredwg/example_r13.dwg"));
            }),
            eOk);
  const std::map<OdUInt64, std::string> read = tableGeometries(database);
  // It reads whole: the zeroed grid a table makes for an older release.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.begin()->second.substr(0, 15), "20x9;0 0 0 0 0;");
  EXPECT_TRUE(scope.host().m_warnings.empty());
}

// Releases before 2010 carry a table's geometry in its round-trip record: the cell values the
// drawing read go there as they are (other readers reject zeroed cells).
TEST(DwgTableGeometry, OlderReleasesKeepTheCellValues) {
  CorpusScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] {
              database =
                  scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1024.dwg"));
            }),
            eOk);
  const std::map<OdUInt64, std::string> read = tableGeometries(database);
  ASSERT_EQ(read.size(), 2u);
  for (const auto& [handle, text] : read)
    EXPECT_EQ(text.find(";0 0 0 0 0"), std::string::npos) << text;
  for (const OdDb::DwgVersion release :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(int(release));
    const OdStreamBufPtr stream = memoryStream({});
    database->writeDrawing(stream, OdDb::kDwg, release);
    stream->rewind();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream); }), eOk);
    EXPECT_EQ(tableGeometries(back), read);
  }
}

} // namespace
