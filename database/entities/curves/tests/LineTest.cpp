/*
 * Checks OdDbLine by its results: curve queries, transformation, drawing, extents, and its DWG and
 * DXF forms. Lines come from newLine with coordinates simple enough to work out by hand, and the
 * expected values are literals. The filing tests write a line into a recording filer, look at the
 * value kinds or group codes it kept, rewind it and read the same data into a fresh line, so
 * writer and reader have to agree. The fixture supplies the database those filers are created for.
 */
#include "database/entities/curves/OdDbCurves.h"

#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

class LineTest : public ::testing::Test {
protected:
  // Members are constructed in declaration order and destroyed in reverse, so scope is set up
  // before drawing and outlives it. Keep the two in this order.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  static OdDbLinePtr newLine(const OdGePoint3d& start, const OdGePoint3d& end) {
    OdDbLinePtr line = OdDbLine::createInstance();
    line->setStartPoint(start);
    line->setEndPoint(end);
    return line;
  }

  // The values the line's writer adds after the common entity data.
  static std::vector<Kind> ownKinds(const OdTestDwgFiler* filer, std::size_t count) {
    // Counting from the end keeps the tests independent of how many values the common entity data
    // puts in front. The count must not exceed the number of recorded values, or the start
    // iterator would lie before the beginning.
    const std::vector<Kind> kinds = filer->kinds();
    return std::vector<Kind>(kinds.end() - std::ptrdiff_t(count), kinds.end());
  }
};

TEST_F(LineTest, ParameterIsTheDistanceFromTheStart) {
  const OdDbLinePtr line = newLine(OdGePoint3d::kOrigin, OdGePoint3d(3, 4, 0));
  double param = 0.0;
  ASSERT_EQ(line->getEndParam(param), eOk);
  EXPECT_DOUBLE_EQ(param, 5.0);
  OdGePoint3d point;
  // The line is 5 long, so 2.5 is its midpoint, half of (3, 4, 0).
  EXPECT_EQ(line->getPointAtParam(2.5, point), eOk);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(1.5, 2, 0)));
  // Past the end: the point is written all the same.
  EXPECT_EQ(line->getPointAtParam(6.0, point), eInvalidInput);
  // 6 / 5 = 1.2 times (3, 4, 0) gives (3.6, 4.8, 0): the point is extrapolated along the line, not
  // clamped to its end.
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(3.6, 4.8, 0)));
  EXPECT_EQ(line->getParamAtPoint(OdGePoint3d(1.5, 2, 0), param), eOk);
  EXPECT_DOUBLE_EQ(param, 2.5);
  // The same point lifted by 1 in z is off the line, so it has no parameter.
  EXPECT_EQ(line->getParamAtPoint(OdGePoint3d(1.5, 2, 1), param), eInvalidInput);
  OdGeVector3d deriv;
  // The derivative is the whole vector from start to end, with length 5 and not 1. It is the same
  // everywhere, so 17 is accepted although the end parameter is 5.
  ASSERT_EQ(line->getFirstDeriv(17.0, deriv), eOk);
  EXPECT_EQ(deriv, OdGeVector3d(3, 4, 0));
  ASSERT_EQ(line->getSecondDeriv(1.0, deriv), eOk);
  EXPECT_TRUE(deriv.isZeroLength());
  double dist = 0.0;
  // Distance equals the parameter with its sign kept, and here no range is enforced.
  EXPECT_EQ(line->getDistAtParam(-7.0, dist), eOk);
  EXPECT_EQ(dist, -7.0);
}

TEST_F(LineTest, ZeroLengthLineIsDegenerate) {
  const OdDbLinePtr line = newLine(OdGePoint3d(1, 1, 1), OdGePoint3d(1, 1, 1));
  // The odd starting values, here and for param below, show that a refused query leaves its output
  // untouched, unlike the out-of-range query on a proper line.
  OdGePoint3d point(9, 9, 9);
  EXPECT_EQ(line->getPointAtParam(0.0, point), eDegenerateGeometry);
  EXPECT_EQ(point, OdGePoint3d(9, 9, 9));
  double param = 3.0;
  EXPECT_EQ(line->getParamAtPoint(OdGePoint3d(1, 1, 1), param), eDegenerateGeometry);
  EXPECT_EQ(param, 3.0);
  // The end parameter is just the length, so it still has an answer, 0, when the line has no
  // direction.
  EXPECT_EQ(line->getEndParam(param), eOk);
  EXPECT_EQ(param, 0.0);
}

TEST_F(LineTest, TransformAcceptsNonUniformScaling) {
  const OdDbLinePtr line = newLine(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 3, 0));
  line->setThickness(2.0);
  // The normal is the z axis, so scaling z by 3 turns thickness 2 into 6. Both points have z = 0
  // and stay where they are.
  ASSERT_EQ(line->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(1, 1, 3))), eOk);
  EXPECT_EQ(line->normal(), OdGeVector3d::kZAxis);
  EXPECT_DOUBLE_EQ(line->thickness(), 6.0);
  // Doubling x moves the end from (2, 3, 0) to (4, 3, 0).
  ASSERT_EQ(line->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1))), eOk);
  EXPECT_EQ(line->endPoint(), OdGePoint3d(4, 3, 0));

  OdGePlane plane;
  OdInt32 planarity = 0;
  // A line lies in infinitely many planes. One of them is still returned with eOk, and planarity 2
  // marks the entity as linear.
  EXPECT_EQ(line->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 2);
}

TEST_F(LineTest, DrawsOneTwoPointPolylineAndHasThickExtents) {
  const OdDbLinePtr line = newLine(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0));
  line->setThickness(3.0);
  OdTestGiRecorder recorder;
  recorder.draw(line.get());
  // Thickness does not add a second primitive: the recorder sees the one polyline with its two
  // vertices.
  EXPECT_EQ(recorder.primitives(), std::vector<std::string>{"polyline(2)"});
  EXPECT_EQ(recorder.lastPolyline()[1], OdGePoint3d(2, 1, 0));
  OdGeExtents3d extents;
  ASSERT_EQ(line->getGeomExtents(extents), eOk);
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0, 0, 0));
  // The thickness of 3 runs along the default normal, the z axis, and raises the upper z from 0 to
  // 3.
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(2, 1, 3));
}

TEST_F(LineTest, DwgCompactPointsOnlyOnABitStreamFromAC1500) {
  // Each row gives the tail of kinds expected for one release and stream type. In the compact
  // first row both z are 0, so only x and y follow the leading Bool, each as a RawDouble for the
  // start and a DefaultDouble for the end. The last two Bools stand for the default thickness and
  // normal, which AC1014 writes out in full.
  struct Row {
    OdDb::DwgVersion version;
    bool bitStream;
    std::vector<Kind> kinds;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kAC1015, true, {Kind::Bool, Kind::RawDouble, Kind::DefaultDouble, Kind::RawDouble,
                             Kind::DefaultDouble, Kind::Bool, Kind::Bool}},
      {OdDb::kAC1014, true, {Kind::Point3d, Kind::Point3d, Kind::Double, Kind::Vector3d}},
      {OdDb::kAC1015, false, {Kind::Point3d, Kind::Point3d, Kind::Bool, Kind::Bool}},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Version times ten plus the stream flag keeps the two AC1015 rows apart in a failure message.
    SCOPED_TRACE(int(row.version) * 10 + int(row.bitStream));
    const OdDbLinePtr line = newLine(OdGePoint3d(1, 2, 0), OdGePoint3d(4, 5, 0));
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, row.version, drawing.database);
    // Set before writing and left alone until the copy is read, because both directions must
    // choose the same layout.
    filer->setBitStream(row.bitStream);
    line->writeDwgFields(filer.get());
    EXPECT_EQ(ownKinds(filer.get(), row.kinds.size()), row.kinds);
    filer->rewind();
    const OdDbLinePtr copy = OdDbLine::createInstance();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(copy->startPoint(), OdGePoint3d(1, 2, 0));
    EXPECT_EQ(copy->endPoint(), OdGePoint3d(4, 5, 0));
    // Where the stream holds only a Bool for normal and thickness, the reader has to supply the z
    // axis and 0 itself.
    EXPECT_EQ(copy->normal(), OdGeVector3d::kZAxis);
    EXPECT_EQ(copy->thickness(), 0.0);
  }

  // Copy filers keep the plain form at any release.
  const OdDbLinePtr line = newLine(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, drawing.database);
  filer->setBitStream(true);
  line->writeDwgFields(filer.get());
  // The plain form ends with two points, thickness and normal, so the fourth value from the end is
  // a Point3d. In the compact form no Point3d would occur there.
  EXPECT_EQ(ownKinds(filer.get(), 4)[0], Kind::Point3d);
}

TEST_F(LineTest, DxfGroups) {
  const OdDbLinePtr line = newLine(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  line->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  // The comparison below steps back three places from the end, which is valid only with at least
  // three codes.
  ASSERT_GE(codes.size(), 3u);
  // Thickness 0 and the z axis normal are defaults and leave no 39 or 210 behind.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 10, 11}));

  line->setThickness(2.0);
  line->setNormal(OdGeVector3d(0, 0, -1));
  // Without this the second write would follow the first in the same filer, and the reading below
  // would start with the old groups.
  filer->clear();
  line->writeDxfFields(filer.get());
  const std::vector<int> thick = filer->groupCodes();
  EXPECT_EQ(std::vector<int>(thick.end() - 5, thick.end()),
            (std::vector<int>{100, 39, 10, 11, 210}));
  filer->rewind();
  const OdDbLinePtr copy = OdDbLine::createInstance();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(copy->endPoint(), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(copy->thickness(), 2.0);
  EXPECT_EQ(copy->normal(), OdGeVector3d(0, 0, -1));
}

TEST_F(LineTest, R12ElevationAppliesWithoutZ) {
  for (const bool withZ : {false, true}) {
    SCOPED_TRACE(withZ);
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
    filer->writeDouble(10, 1.0);
    filer->writeDouble(20, 2.0);
    if (withZ)
      filer->writeDouble(30, 1.0);
    filer->writeDouble(11, 3.0);
    filer->writeDouble(21, 4.0);
    // The elevation comes after the points, so the reader cannot settle z until it has seen all
    // the groups.
    filer->writeDouble(38, 5.0);
    filer->rewind();
    const OdDbLinePtr line = OdDbLine::createInstance();
    ASSERT_EQ(line->readDxfFieldsR12(filer.get()), eOk);
    // Without a 30 group both ends take the elevation 5. One z group on the start is enough to
    // switch the elevation off for both: the start keeps 1, and the end, which has no z of its
    // own, stays at 0.
    EXPECT_EQ(line->startPoint().z, withZ ? 1.0 : 5.0);
    EXPECT_EQ(line->endPoint().z, withZ ? 0.0 : 5.0);
  }
}

} // namespace
