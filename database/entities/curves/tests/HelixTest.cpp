/*
 * Checks how a helix entity builds, transforms, files and explodes the spline that it is also
 * stored as. The tests set parameters such as start point, end radius, turns and turn height on
 * the implementation object, let it rebuild the curve, then compare the resulting control points
 * and fit points with values worked out by hand. Parameters and spline are two descriptions of one
 * shape, so most tests check both after an operation. A shared fixture keeps the helix class
 * registered while each test runs and supplies a scope and a drawing.
 */
#include "database/entities/curves/OdDbHelix.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Members are built before the constructor body and destroyed after the destructor body, so the
// class is registered and unregistered while scope and drawing both exist.
class HelixEntity : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  HelixEntity() { OdDbHelix::registerClass(); }
  ~HelixEntity() override { OdDbHelix::unregisterClass(); }

  // A helix as read from a file: parameters set and marked loaded, spline rebuilt.
  static OdDbHelixPtr loadedHelix(const OdGePoint3d& start, double endRadius, double turns,
                                  double height, bool ccw = true) {
    OdDbHelixPtr helix = OdDbHelix::createObject();
    OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(helix.get());
    impl->m_startPoint = start;
    impl->m_endRadius = endRadius;
    impl->m_turns = turns;
    impl->m_turnHeight = height;
    impl->setCounterClockwise(ccw);
    // The loaded mark and all parameters are set before rebuildCurve, which derives the spline
    // from them; a parameter changed later leaves the spline as it was until something rebuilds
    // it.
    impl->setParamsLoaded();
    impl->rebuildCurve();
    return helix;
  }

  // Asks the implementation for the points it computes from the parameters, not for fit data
  // stored in the spline. The end tangents are dropped. A failure is recorded but does not stop
  // the caller, so callers assert the length before indexing.
  static OdGePoint3dArray fitPoints(const OdDbHelix* helix) {
    OdGePoint3dArray points;
    OdGeVector3d start, end;
    EXPECT_TRUE(OdDbHelixImpl::getImpl(helix)->fitData(points, start, end));
    return points;
  }

  static std::vector<OdGePoint3d> controlPoints(const OdDbSpline* spline) {
    std::vector<OdGePoint3d> points;
    for (int i = 0; i < spline->numControlPoints(); ++i) {
      OdGePoint3d point;
      spline->controlPointAt(i, point);
      points.push_back(point);
    }
    return points;
  }

  // Only the returned status matters: eOk means that the curve found a parameter for the point.
  // The coordinates are printed on failure because callers run this in loops.
  static void expectOnCurve(const OdDbSpline* spline, const OdGePoint3d& point) {
    double param = 0.0;
    EXPECT_EQ(spline->getParamAtPoint(point, param), eOk)
        << point.x << " " << point.y << " " << point.z;
  }
};

TEST_F(HelixEntity, RegistersOnceWithItsClassRow) {
  OdRxClass* descriptor = OdDbHelix::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->name(), OdString(u"AcDbHelix"));
  EXPECT_EQ(descriptor->dxfClassName(), OdString(u"HELIX"));
  EXPECT_EQ(descriptor->applicationName(), OdString(u"ObjectDBX Classes"));
  EXPECT_EQ(descriptor->parentClass(), OdDbSpline::classDescriptor());
  int maintenance = 0;
  EXPECT_EQ(descriptor->classVersion(&maintenance), 27);
  EXPECT_EQ(maintenance, 1);
  EXPECT_EQ(descriptor->proxyFlags(), 4095);
  EXPECT_EQ(descriptor->customFlags(), 131);
  // The fixture constructor has already registered the class, so this second call has to throw.
  // Any other outcome reaches FAIL or shows up as a wrong error code.
  try {
    OdDbHelix::registerClass();
    FAIL() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

TEST_F(HelixEntity, RebuildsFitPointsFromItsParameters) {
  // One counter-clockwise turn of radius 1 rising to 2: eight steps of 45 degrees.
  const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
  const OdGePoint3dArray points = fitPoints(helix.get());
  ASSERT_EQ(points.length(), 9u);
  for (OdUInt32 k = 0; k < points.length(); ++k) {
    // Step k turns 45 degrees and rises 2 / 8 = 0.25. For k = 2 the angle is 90 degrees and the
    // expected point is (0, 1, 0.5).
    const double angle = k * kPi / 4;
    EXPECT_NEAR(points[k].distanceTo(OdGePoint3d(std::cos(angle), std::sin(angle), k * 0.25)), 0.0,
                1e-12)
        << k;
  }
  OdGeVector3d start, end;
  OdGePoint3dArray unused;
  ASSERT_TRUE(OdDbHelixImpl::getImpl(helix.get())->fitData(unused, start, end));
  // With t running over the single turn the curve is (cos 2πt, sin 2πt, 2t), whose derivative at t
  // = 0 is (0, 2π, 2). Both sides are compared as directions, hence the normalize.
  EXPECT_TRUE(start.isEqualTo(OdGeVector3d(0, 2 * kPi, 2).normalize()));
  // The spline holds control data only and passes through every fit point.
  EXPECT_FALSE(helix->hasFitData());
  EXPECT_GT(helix->numControlPoints(), 0);
  for (const OdGePoint3d& point : points)
    expectOnCurve(helix.get(), point);

  struct Case {
    const char* name;
    OdGePoint3d start;
    double endRadius;
    double turns;
    bool ccw;
  } const cases[] = {
      {"clockwise", {1, 0, 0}, 1.0, 1.0, false},
      {"clockwise from 90 degrees", {0, 1, 0}, 1.0, 1.0, false},
      {"cone", {2, 0, 0}, 1.0, 2.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbHelixPtr other = loadedHelix(c.start, c.endRadius, c.turns, 1.0, c.ccw);
    const OdGePoint3dArray fit = fitPoints(other.get());
    // Eight steps per turn plus the starting point: one turn gives 9 points, the two-turn cone 17.
    ASSERT_EQ(fit.length(), OdUInt32(c.turns * 8 + 1));
    EXPECT_TRUE(fit[0].isEqualTo(c.start));
    const double a0 = std::atan2(c.start.y, c.start.x);
    const double a1 = std::atan2(fit[1].y, fit[1].x);
    // The first step must be 45 degrees in the direction of the twist. Starting clockwise at 90
    // degrees, the next point lies at 45, a difference of -45. The remainder folds the difference
    // into -π to π, so a jump in atan2 at 180 degrees would not matter.
    EXPECT_NEAR(std::remainder(a1 - a0, 2 * kPi), c.ccw ? kPi / 4 : -kPi / 4, 1e-12);
    const double r0 = c.start.asVector().length();
    for (OdUInt32 k = 0; k < fit.length(); ++k) {
      const double radius = std::hypot(fit[k].x, fit[k].y);
      // The radius changes linearly with the step: the cone goes from 2 to 1 in 16 steps, so k = 8
      // expects 1.5. Multiplying by the double before dividing matters, since k / (length - 1)
      // alone would be an integer division.
      EXPECT_NEAR(radius, r0 + (c.endRadius - r0) * k / (fit.length() - 1), 1e-12) << k;
    }
  }
}

TEST_F(HelixEntity, TransformsItsParametersAndRebuilds) {
  {
    SCOPED_TRACE("scale by 2");
    const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.5, 1.0, 2.0);
    ASSERT_EQ(helix->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
    // Lengths scale with the matrix, 1.5 to 3 and 2 to 4, while the axis vector must stay a unit
    // vector.
    EXPECT_DOUBLE_EQ(helix->endRadius(), 3.0);
    EXPECT_DOUBLE_EQ(helix->turnHeight(), 4.0);
    EXPECT_DOUBLE_EQ(helix->axisVector().length(), 1.0);
    EXPECT_EQ(helix->startPoint(), OdGePoint3d(2, 0, 0));
    expectOnCurve(helix.get(), OdGePoint3d(2, 0, 0));
  }
  {
    SCOPED_TRACE("mirror in the XZ plane");
    const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
    OdGeMatrix3d mirror;
    // The plane y = 0 contains the start point, which therefore stays put; the reversed twist is
    // what reveals the mirroring.
    mirror.setToMirroring(OdGePlane(OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis));
    ASSERT_EQ(helix->transformBy(mirror), eOk);
    EXPECT_FALSE(helix->twist());
    OdGePoint3d start;
    ASSERT_EQ(helix->getStartPoint(start), eOk);
    EXPECT_TRUE(start.isEqualTo(OdGePoint3d(1, 0, 0)));
    // The mirrored curve turns the other way: through (cos -45°, sin -45°, 0.25).
    expectOnCurve(helix.get(), OdGePoint3d(std::sqrt(0.5), -std::sqrt(0.5), 0.25));
  }
  {
    SCOPED_TRACE("a 90 degree rotation about the axis");
    const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
    ASSERT_EQ(helix->transformBy(OdGeMatrix3d::rotation(kPi / 2, OdGeVector3d::kZAxis)), eOk);
    OdGePoint3d start;
    ASSERT_EQ(helix->getStartPoint(start), eOk);
    EXPECT_TRUE(start.isEqualTo(OdGePoint3d(0, 1, 0)));
    EXPECT_TRUE(helix->twist());
  }
  {
    SCOPED_TRACE("non-uniform scaling");
    const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
    const std::vector<OdGePoint3d> before = controlPoints(helix.get());
    OdGeMatrix3d stretch;
    stretch.entry[0][0] = 2.0;
    EXPECT_EQ(helix->transformBy(stretch), eCannotTransformByNonUniformScalingMatrix);
    EXPECT_EQ(helix->startPoint(), OdGePoint3d(1, 0, 0));
    // A refused transform must leave both the parameters and the spline untouched, so the control
    // points are compared exactly with the copy taken before the call.
    EXPECT_EQ(controlPoints(helix.get()), before);
  }
  {
    SCOPED_TRACE("no turns keeps the spline");
    const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
    // The turns are cleared after loadedHelix has built a one-turn spline, so the transform meets
    // a curve that its parameters no longer describe. Its control points must stay finite.
    OdDbHelixImpl::getImpl(helix.get())->m_turns = 0.0;
    ASSERT_EQ(helix->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 5))), eOk);
    for (const OdGePoint3d& point : controlPoints(helix.get()))
      EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
  }
}

TEST_F(HelixEntity, FilesItsParametersAfterTheSpline) {
  const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(3, 0, 1), 2.0, 2.5, 0.75, false);
  OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(helix.get());
  // These two are set after the spline was built and without rebuilding it. They differ from the
  // values loadedHelix leaves, so a reader that skipped them would be noticed.
  impl->m_axisBasePoint = OdGePoint3d(0, 0, 1);
  impl->m_helixOption = 2;
  // Shared by the DWG and DXF round trips. Exact comparison works because both are expected to
  // return the very doubles that were written.
  const auto expectSame = [&](const OdDbHelix* copy) {
    EXPECT_EQ(copy->axisPoint(), OdGePoint3d(0, 0, 1));
    EXPECT_EQ(copy->startPoint(), OdGePoint3d(3, 0, 1));
    EXPECT_EQ(copy->axisVector(), OdGeVector3d::kZAxis);
    EXPECT_EQ(copy->endRadius(), 2.0);
    EXPECT_EQ(copy->turns(), 2.5);
    EXPECT_EQ(copy->turnHeight(), 0.75);
    EXPECT_FALSE(copy->twist());
    EXPECT_EQ(OdDbHelixImpl::getImpl(copy)->m_helixOption, 2);
    EXPECT_TRUE(OdDbHelixImpl::getImpl(copy)->paramsLoaded());
    EXPECT_EQ(controlPoints(copy), controlPoints(helix.get()));
  };
  {
    SCOPED_TRACE("DWG");
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
    helix->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbHelixPtr copy = OdDbHelix::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The reader must consume exactly what the writer produced; a field missed on either side
    // would leave the position short of the end or shift later values.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    expectSame(copy.get());
  }
  {
    SCOPED_TRACE("DXF");
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
    helix->writeDxfFields(filer.get());
    const std::vector<int> codes = filer->groupCodes();
    // The helix writes its eleven groups last, starting with the subclass marker 100, after
    // everything the spline has written.
    const std::vector<int> tail(codes.end() - 11, codes.end());
    EXPECT_EQ(tail, (std::vector<int>{100, 90, 91, 10, 11, 12, 40, 41, 42, 290, 280}));
    filer->rewind();
    const OdDbHelixPtr copy = OdDbHelix::createObject();
    ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
    expectSame(copy.get());
  }
  {
    SCOPED_TRACE("DXF without the helix marker");
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
    // The qualified call bypasses virtual dispatch and writes the spline part alone, without the
    // helix marker and its values.
    helix->OdDbSpline::writeDxfFields(filer.get());
    filer->rewind();
    const OdDbHelixPtr copy = OdDbHelix::createObject();
    ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
    // Reading still succeeds: the helix keeps one counter-clockwise turn and is not marked as
    // having loaded parameters.
    EXPECT_EQ(copy->turns(), 1.0);
    EXPECT_TRUE(copy->twist());
    EXPECT_FALSE(OdDbHelixImpl::getImpl(copy.get())->paramsLoaded());
  }
}

TEST_F(HelixEntity, ExplodesAndSavesToOlderDxfAsASpline) {
  const OdDbHelixPtr helix = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
  helix->setColorIndex(5);
  OdRxObjectPtrArray pieces;
  ASSERT_EQ(helix->explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const OdDbSplinePtr spline = OdDbSpline::cast(pieces[0]);
  ASSERT_FALSE(spline.isNull());
  // A helix also casts to a spline, so only this failed cast proves that the piece is a plain
  // spline.
  EXPECT_TRUE(OdDbHelix::cast(spline).isNull());
  EXPECT_EQ(spline->colorIndex(), 5);
  EXPECT_EQ(controlPoints(spline.get()), controlPoints(helix.get()));

  struct Case {
    const char* name;
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    // True where saving must leave a plain spline under the object's id. In these cases that
    // happens for DXF before kAC1015, and not for DWG even at kAC1014.
    bool replaced;
  } const cases[] = {
      {"R14 DXF", OdDb::kDxf, OdDb::kAC1014, true},
      {"R13 DXF", OdDb::kDxf, OdDb::kAC1012, true},
      {"2000 DXF", OdDb::kDxf, OdDb::kAC1015, false},
      {"R14 DWG", OdDb::kDwg, OdDb::kAC1014, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OdDbHelixPtr saved = loadedHelix(OdGePoint3d(1, 0, 0), 1.0, 1.0, 2.0);
    const OdDbObjectId id = drawing.database->addObject(saved.get(), drawing.modelSpaceId);
    saved->setColorIndex(3);
    OdDbHelixImpl::getImpl(saved.get())->decomposeForSave(saved.get(), c.format, c.version);
    // The object is opened again through its id because saved still points to the original helix,
    // even when another object has taken its place.
    const OdDbSplinePtr now = OdDbSpline::cast(id.openObjectOrThrow());
    ASSERT_FALSE(now.isNull());
    EXPECT_EQ(OdDbHelix::cast(now).isNull(), c.replaced);
    EXPECT_EQ(now->colorIndex(), 3);
    EXPECT_EQ(controlPoints(now.get()), controlPoints(helix.get()));
  }
}

} // namespace
