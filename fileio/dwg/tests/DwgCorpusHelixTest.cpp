// Helices of real drawings: they load as helices with the parameters the writing program dumped,
// keep them and their spline through a save, and rebuild the spline when rotated.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/curves/OdDbHelix.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>
#include <vector>

namespace {

using namespace dwg_test;

constexpr OdUInt64 kHelixHandle = 0x1BF;

OdDbHelixPtr helixOf(OdDbDatabase* database, OdDb::OpenMode mode = OdDb::kForRead) {
  const OdDbObjectPtr object =
      database->getObjectIdByHandle(OdDbHandle(kHelixHandle)).openObjectOrNull(mode);
  if (object.isNull() || OdDbObjectImpl::getImpl(object)->isProxy())
    return OdDbHelixPtr();
  return OdDbHelix::cast(object);
}

std::vector<OdGePoint3d> controlPointsOf(const OdDbSpline* spline) {
  std::vector<OdGePoint3d> points;
  for (int i = 0; i < spline->numControlPoints(); ++i) {
    OdGePoint3d point;
    spline->controlPointAt(i, point);
    points.push_back(point);
  }
  return points;
}

TEST(DwgCorpusHelix, HelicesLoadKeepAndRebuildTheirParameters) {
  FileIoEngineScope scope;
  for (const char* file : {"libredwg/2000/Helix.dwg", "libredwg/2004/Helix.dwg",
                           "libredwg/2010/Helix.dwg", "libredwg/2013/Helix.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const OdDbHelixPtr helix = helixOf(database.get());
    ASSERT_FALSE(helix.isNull());
    // From the dump beside the drawing (six digits).
    EXPECT_NEAR(helix->axisPoint().distanceTo(OdGePoint3d(2.25405, 13.3778, 0.0)), 0.0, 1e-4);
    EXPECT_NEAR(helix->endRadius(), 6.82783, 1e-5);
    EXPECT_EQ(helix->turns(), 3.0);
    EXPECT_NEAR(helix->turnHeight(), 0.333333, 1e-6);
    // Counter-clockwise, as the DXF twin files it (290 1); the dump's "Twist = 0" says the same.
    EXPECT_TRUE(helix->twist());
    EXPECT_NEAR(helix->startPoint().distanceTo(helix->axisPoint()), 1.36885, 1e-5);
    ASSERT_GT(helix->numControlPoints(), 0);
    const std::vector<OdGePoint3d> filed = controlPointsOf(helix.get());
    const OdGePoint3d start = helix->startPoint();
    const OdGePoint3d axis = helix->axisPoint();

    const OdStreamBufPtr saved = memoryStream({});
    ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(saved.get(), OdDb::kDwg, OdDb::kAC1018); }),
              eOk);
    saved->rewind();
    OdDbDatabasePtr back;
    ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(saved.get()); }), eOk);
    const OdDbHelixPtr copy = helixOf(back.get(), OdDb::kForWrite);
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->startPoint(), start);
    EXPECT_EQ(copy->axisPoint(), axis);
    EXPECT_EQ(copy->endRadius(), helix->endRadius());
    EXPECT_EQ(copy->turns(), 3.0);
    EXPECT_EQ(copy->turnHeight(), helix->turnHeight());
    EXPECT_TRUE(copy->twist());
    EXPECT_EQ(controlPointsOf(copy.get()), filed);

    // A quarter turn about the axis: the spline is rebuilt through the rotated start point.
    const OdGeMatrix3d rotation =
        OdGeMatrix3d::rotation(1.5707963267948966, OdGeVector3d::kZAxis, OdGePoint3d(0, 0, 0));
    ASSERT_EQ(copy->transformBy(rotation), eOk);
    const OdGePoint3d rotated = rotation * start;
    EXPECT_TRUE(copy->startPoint().isEqualTo(rotated));
    OdGePoint3d first;
    ASSERT_EQ(copy->getStartPoint(first), eOk);
    EXPECT_NEAR(first.distanceTo(rotated), 0.0, 1e-9);
    EXPECT_NE(controlPointsOf(copy.get()).size(), 0u);
  }
}

} // namespace
