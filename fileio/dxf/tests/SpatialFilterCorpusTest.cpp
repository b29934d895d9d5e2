// Clipped block references of corpus drawings: the DWG and DXF twins load the SPATIAL_FILTER of
// the clipped reference as a spatial filter (no proxy) with its boundary, and its matrices
// survive a DXF write and a DWG 2000 write.

#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dxf/tests/DxfWriterTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/services/index/OdDbSpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace dxf_test;

// Two tests save a drawing, read it back and compare what returns with what was in memory. The
// first looks up one filter by its handle in each drawing, so it relies on the handle surviving
// the writes. The second puts a stored index into a new drawing and counts the entries left after
// each read. In each test the DXF and DWG copies start from the same drawing in memory, so neither
// depends on the other.
constexpr OdUInt64 kFilterHandle = 0xD32;

// The cast gives null for an object of another class, a proxy included, so callers assert the
// result before they use it.
OdDbSpatialFilterPtr filterOf(OdDbDatabase* database) {
  return OdDbSpatialFilter::cast(
      database->getObjectIdByHandle(OdDbHandle(kFilterHandle)).openObjectOrNull().get());
}

// Equal values, or within the relative precision of DXF text (`relative` 0: exactly).
void expectSameMatrices(const OdDbSpatialFilter* actual, const OdDbSpatialFilter* expected,
                        double relative) {
  for (unsigned row = 0; row < 3; ++row) {
    for (unsigned column = 0; column < 4; ++column) {
      const double toClip = expected->toClipSpaceMatrix()(row, column);
      const double inverse = expected->inverseBlockMatrix()(row, column);
      // The tolerance grows with values above 1 and has a floor below: at 1e-14, an entry of 250
      // may differ by 2.5e-12 and one of 0.5 by 1e-14. At 0 only equal values pass.
      EXPECT_NEAR(actual->toClipSpaceMatrix()(row, column), toClip,
                  relative * std::max(1.0, std::fabs(toClip)));
      EXPECT_NEAR(actual->inverseBlockMatrix()(row, column), inverse,
                  relative * std::max(1.0, std::fabs(inverse)));
    }
  }
}

TEST(SpatialFilterCorpus, TwinsLoadTheClipAndKeepItThroughWrites) {
  DxfEngineScope scope;
  for (const char* path : {"acadsharp/sample_AC1018.dwg", "acadsharp/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(path);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(path));
    const OdDbSpatialFilterPtr filter = filterOf(database);
    ASSERT_FALSE(filter.isNull());
    OdDbSpatialFilter::Points points;
    OdGeVector3d normal;
    double elevation = 0, front = 0, back = 0;
    bool enabled = false;
    filter->getBoundary(points, normal, elevation, front, back, enabled);
    // A wrong count has to stop the test here, since the lines below index both points.
    ASSERT_EQ(points.length(), 2u);
    EXPECT_NEAR(points[0].x, 46.42855644924885, 1e-9);
    EXPECT_NEAR(points[0].y, -35.9902029734044, 1e-9);
    EXPECT_NEAR(points[1].x, 49.20594578282998, 1e-9);
    EXPECT_NEAR(points[1].y, -32.68925562094364, 1e-9);
    EXPECT_EQ(normal, OdGeVector3d::kZAxis);
    EXPECT_TRUE(enabled);

    const OdDbDatabasePtr dxfBack =
        loadDxf(scope.host(), checkedDxf(database, database->originalFileVersion()));
    const OdDbSpatialFilterPtr fromDxf = filterOf(dxfBack);
    ASSERT_FALSE(fromDxf.isNull());
    expectSameMatrices(fromDxf, filter, 1e-14);

    const OdStreamBufPtr stream = memoryStream(std::string());
    database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1015);
    stream->rewind();
    const OdDbDatabasePtr dwgBack = scope.host().readDrawingStream(stream);
    const OdDbSpatialFilterPtr fromDwg = filterOf(dwgBack);
    ASSERT_FALSE(fromDwg.isNull());
    expectSameMatrices(fromDwg, filter, 0.0);
  }
}

// A drawing read from DWG or DXF keeps no stored spatial index: it drops itself from its
// dictionary, and the next write has none.
TEST(SpatialIndexObject, StoredIndexesAreDroppedWhenADrawingIsRead) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  {
    // The block ends before the counts and saves, so the dictionary opened for write is released
    // first.
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryPtr indexes = OdDbDictionary::createObject();
    named->setEntry(u"INDEXES", indexes.get());
    indexes->setEntry(u"SI", OdDbSpatialIndex::createObject().get());
  }
  // Gives -1 when the dictionary itself is gone and 0 when it is there but empty, so the later
  // checks for 0 also prove that the dictionary survives.
  const auto indexCount = [](OdDbDatabase* drawing) {
    const OdDbDictionaryPtr named =
        OdDbDictionary::cast(drawing->getNamedObjectsDictionaryId().openObjectOrThrow());
    const OdDbDictionaryPtr indexes =
        OdDbDictionary::cast(named->getEntryId(u"INDEXES").openObjectOrNull().get());
    return indexes.isNull() ? -1 : static_cast<int>(indexes->numEntries());
  };
  ASSERT_EQ(indexCount(database), 1);
  const std::string dxf = checkedDxf(database, OdDb::kAC1015);
  // The writer does file the index, so its absence after loading comes from the read.
  EXPECT_NE(dxf.find("SPATIAL_INDEX"), std::string::npos);
  const OdDbDatabasePtr fromDxf = loadDxf(scope.host(), dxf);
  ASSERT_FALSE(fromDxf.isNull());
  EXPECT_EQ(indexCount(fromDxf), 0);

  const OdStreamBufPtr stream = memoryStream(std::string());
  database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1015);
  stream->rewind();
  const OdDbDatabasePtr fromDwg = scope.host().readDrawingStream(stream);
  EXPECT_EQ(indexCount(fromDwg), 0);
  const std::string again = checkedDxf(fromDwg, OdDb::kAC1015);
  // The search starts here because the CLASSES section, earlier in the file, can name the class
  // although no such object exists.
  const std::size_t objects = again.find("OBJECTS");
  ASSERT_NE(objects, std::string::npos);
  EXPECT_EQ(again.find("SPATIAL_INDEX", objects), std::string::npos);
}

} // namespace
