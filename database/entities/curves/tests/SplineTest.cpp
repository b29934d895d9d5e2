/*
 * Checks OdDbSpline in its two forms, fit data and control data: curve queries, splitting,
 * planarity, DWG and DXF filing, audit, saving to older releases, and drawing. Splines come from
 * fitSpline or controlSpline, and expectSameControlData compares the resulting curves after a
 * round trip. Where a test needs state such as the flags or the knot parameterisation, it works on
 * OdDbSplineImpl directly. The implementation holds that state beside the curve it derives from,
 * so a test that changes the parameterisation of a fit spline also changes the curve's knot rule
 * to match.
 */
#include "database/entities/curves/OdDbCurves.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class SplineTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Lets the tests and row tables write points as nested braces.
  static OdGePoint3dArray points(std::initializer_list<OdGePoint3d> list) {
    OdGePoint3dArray result;
    for (const OdGePoint3d& point : list)
      result.append(point);
    return result;
  }

  // The degree is 3 and the fit tolerance 1e-10. A zero vector, the default for both tangents,
  // means that no tangent is given at that end.
  static OdDbSplinePtr fitSpline(const OdGePoint3dArray& fit,
                                 const OdGeVector3d& start = OdGeVector3d(),
                                 const OdGeVector3d& end = OdGeVector3d()) {
    OdDbSplinePtr spline = OdDbSpline::createObject();
    spline->setFitData(fit, 3, 1e-10, start, end);
    return spline;
  }

  // A clamped cubic with four control points, optionally rational.
  static OdDbSplinePtr controlSpline(const OdGePoint3dArray& control, bool rational = false) {
    // Eight knots fit four control points of degree 3, as 4 + 3 + 1 = 8, so control must hold
    // exactly four points. The knots repeated four times at each end make the curve start at the
    // first control point and end at the last, with parameters from 0 to 1.
    OdDbSplinePtr spline = OdDbSpline::createObject();
    OdGeDoubleArray knots;
    for (const double knot : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0})
      knots.append(knot);
    // Stays empty for a spline that is not rational.
    OdGeDoubleArray weights;
    if (rational) {
      for (const double weight : {1.0, 2.0, 0.5, 1.0})
        weights.append(weight);
    }
    spline->setNurbsData(3, rational, false, false, control, knots, weights, 1e-10, 1e-9);
    return spline;
  }

  // The result code is dropped, so a caller should first know that there is fit data, or check the
  // length before it indexes the array.
  static OdGePoint3dArray fitPointsOf(const OdDbSpline* spline) {
    OdGePoint3dArray fit;
    int degree = 0;
    double tolerance = 0.0;
    bool tangents = false;
    OdGeVector3d start;
    OdGeVector3d end;
    spline->getFitData(fit, degree, tolerance, tangents, start, end);
    return fit;
  }

  static void expectSameControlData(const OdDbSpline* a, const OdDbSpline* b) {
    int degreeA = 0, degreeB = 0;
    bool rationalA = false, rationalB = false, closedA = false, closedB = false;
    bool periodicA = false, periodicB = false;
    OdGePoint3dArray pointsA, pointsB;
    OdGeDoubleArray knotsA, knotsB, weightsA, weightsB;
    double ctrlTolA = 0, ctrlTolB = 0, knotTolA = 0, knotTolB = 0;
    a->getNurbsData(degreeA, rationalA, closedA, periodicA, pointsA, knotsA, weightsA, ctrlTolA,
                    knotTolA);
    b->getNurbsData(degreeB, rationalB, closedB, periodicB, pointsB, knotsB, weightsB, ctrlTolB,
                    knotTolB);
    EXPECT_EQ(degreeA, degreeB);
    EXPECT_EQ(rationalA, rationalB);
    EXPECT_EQ(closedA, closedB);
    // The lengths are asserted before each loop, since the loop indexes both arrays. A failed
    // assertion leaves only this helper; the calling test carries on.
    ASSERT_EQ(pointsA.length(), pointsB.length());
    for (OdUInt32 i = 0; i < pointsA.length(); ++i)
      EXPECT_TRUE(pointsA[i].isEqualTo(pointsB[i])) << i;
    ASSERT_EQ(knotsA.length(), knotsB.length());
    for (OdUInt32 i = 0; i < knotsA.length(); ++i)
      EXPECT_NEAR(knotsA[i], knotsB[i], 1e-12) << i;
    ASSERT_EQ(weightsA.length(), weightsB.length());
    for (OdUInt32 i = 0; i < weightsA.length(); ++i)
      EXPECT_DOUBLE_EQ(weightsA[i], weightsB[i]);
    EXPECT_EQ(ctrlTolA, ctrlTolB);
  }
};

TEST_F(SplineTest, NewSplineIsTheLinearFitThroughTwoPoints) {
  // The data of a new object is a fit through (0, 0, 0) and (1, 0, 0), so it can be queried at
  // once.
  const OdDbSplinePtr spline = OdDbSpline::createObject();
  EXPECT_TRUE(spline->hasFitData());
  EXPECT_EQ(spline->numFitPoints(), 2);
  EXPECT_EQ(spline->degree(), 3);
  OdGePoint3d end;
  ASSERT_EQ(spline->getEndPoint(end), eOk);
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(1, 0, 0)));
  // Planar in the XY plane until a change of its data asks for the planarity again.
  EXPECT_TRUE(spline->isPlanar());
  OdGePlane plane;
  // -1 is no planarity value, so the checks show that getPlane writes its result.
  OdInt32 planarity = -1;
  EXPECT_EQ(spline->getPlane(plane, planarity), eOk);
  EXPECT_EQ(planarity, 1);
  EXPECT_EQ(plane.normal(), OdGeVector3d::kZAxis);
  // Set again, the same points are found linear: no plane.
  spline->setFitData(points({{0, 0, 0}, {1, 0, 0}}), 3, 1e-10, OdGeVector3d(1, 0, 0),
                     OdGeVector3d(1, 0, 0));
  // A straight spline still counts as planar, yet getPlane fails, because no single plane belongs
  // to it. Callers cannot take isPlanar as a promise that getPlane succeeds.
  EXPECT_TRUE(spline->isPlanar());
  EXPECT_EQ(spline->getPlane(plane, planarity), eDegenerateGeometry);
  EXPECT_EQ(planarity, 2);
}

TEST_F(SplineTest, FitDataIsCheckedAndTangentsNormalised) {
  // first and second are followed by a fixed third point, (3, 0, 0). In the last row the points
  // are far closer to the origin than 2e31, but the two neighbours lie 1.2e16 apart, so it is
  // their distance that gets the set refused.
  struct Row {
    OdGePoint3d first;
    OdGePoint3d second;
    OdResult result;
  };
  // clang-format off
  const Row rows[] = {
      {{0, 0, 0}, {1, 1, 0}, eOk},
      {{2e31, 0, 0}, {1, 1, 0}, eGeneralModelingFailure},   // far from the origin
      {{-6e15, 0, 0}, {6e15, 0, 0}, eGeneralModelingFailure}, // too far from its predecessor
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first.x);
    const OdDbSplinePtr spline = OdDbSpline::createObject();
    EXPECT_EQ(odTestCodeOf([&] {
                spline->setFitData(points({row.first, row.second, OdGePoint3d(3, 0, 0)}), 3, 1e-10,
                                   OdGeVector3d(0, 5, 0), OdGeVector3d());
              }),
              row.result);
    // A refused set keeps the old data.
    EXPECT_EQ(spline->numFitPoints(), row.result == eOk ? 3 : 2);
  }
  const OdDbSplinePtr spline =
      fitSpline(points({{0, 0, 0}, {1, 1, 0}, {3, 0, 0}}), OdGeVector3d(0, 5, 0));
  OdGePoint3dArray fit;
  int degree = 0;
  double tolerance = 0.0;
  bool tangents = false;
  OdGeVector3d start;
  // Starts as a nonzero vector to show that getFitData writes a zero vector for a missing end
  // tangent and does not merely leave the argument alone.
  OdGeVector3d end(9, 9, 9);
  ASSERT_EQ(spline->getFitData(fit, degree, tolerance, tangents, start, end), eOk);
  // The tangent was given as (0, 5, 0); only its direction is kept.
  EXPECT_EQ(start, OdGeVector3d(0, 1, 0));
  EXPECT_TRUE(end.isZeroLength());
}

TEST_F(SplineTest, CurveQueriesOnControlData) {
  // The control points mirror each other about x = 2, which the checks at the middle of the curve
  // rely on.
  const OdDbSplinePtr spline = controlSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
  double start = -1.0;
  double end = -1.0;
  ASSERT_EQ(spline->getStartParam(start), eOk);
  ASSERT_EQ(spline->getEndParam(end), eOk);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(end, 1.0);
  OdGePoint3d point;
  EXPECT_EQ(spline->getPointAtParam(0.5, point), eOk);
  // At 0.5 the control points weigh 1, 3, 3 and 1 eighths: x = (0 + 3 + 9 + 4) / 8 = 2 and y = (0
  // + 6 + 6 + 0) / 8 = 1.5.
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(2, 1.5, 0)));
  // A step of 1e-6 past the end is already more than the tolerance allows.
  EXPECT_EQ(spline->getPointAtParam(1.0 + 1e-6, point), eInvalidInput);

  double param = -1.0;
  EXPECT_EQ(spline->getParamAtPoint(OdGePoint3d(2, 1.5, 0), param), eOk);
  EXPECT_NEAR(param, 0.5, 1e-9);
  // 0.001 above the curve is too far away to count as a point on it.
  EXPECT_EQ(spline->getParamAtPoint(OdGePoint3d(2, 1.501, 0), param), eInvalidInput);

  double whole = 0.0;
  double beyond = 0.0;
  ASSERT_EQ(spline->getDistAtParam(end, whole), eOk);
  // Unlike the point query, the distance query accepts a parameter past the end and stops at the
  // full length.
  ASSERT_EQ(spline->getDistAtParam(end + 5.0, beyond), eOk);
  // The ends are 4 apart and the curve bulges, so its length must be greater.
  EXPECT_GT(whole, 4.0);
  EXPECT_DOUBLE_EQ(beyond, whole);
  ASSERT_EQ(spline->getParamAtDist(whole / 2, param), eOk);
  EXPECT_NEAR(param, 0.5, 1e-6); // symmetric curve

  OdGeVector3d deriv;
  ASSERT_EQ(spline->getFirstDeriv(0.0, deriv), eOk);
  // At the start of a clamped cubic over 0 to 1 the derivative is three times the first leg of the
  // control polygon: 3 * (1, 2, 0).
  EXPECT_TRUE(deriv.isEqualTo(OdGeVector3d(3, 6, 0)));
  EXPECT_EQ(spline->getSecondDeriv(-0.5, deriv), eInvalidInput);

  // Split at two parameters (one outside, one repeated): three pieces joined end to end.
  OdGeDoubleArray params;
  // The list is deliberately unsorted. 2.0 lies outside the range and 0.25 + 1e-12 counts as 0.25
  // again, which leaves cuts at 0.25 and 0.75 and pieces over 0 to 0.25, 0.25 to 0.75 and 0.75 to
  // 1.
  for (const double p : {0.75, 0.25, 0.25 + 1e-12, 2.0})
    params.append(p);
  OdDbEntityPtrArray pieces;
  // Set before the split, so that the pieces can be checked for taking over the entity properties.
  spline->setColorIndex(3);
  ASSERT_EQ(spline->getSplitCurves(params, pieces), eOk);
  ASSERT_EQ(pieces.length(), 3u);
  // Begins at the start of the whole spline. Each piece must start where the one before ended,
  // which also proves that the pieces come in curve order.
  OdGePoint3d previousEnd(0, 0, 0);
  for (const OdDbEntityPtr& piece : pieces) {
    const OdDbSplinePtr part = OdDbSpline::cast(piece);
    ASSERT_FALSE(part.isNull());
    EXPECT_EQ(part->colorIndex(), 3);
    OdGePoint3d partStart;
    OdGePoint3d partEnd;
    part->getStartPoint(partStart);
    part->getEndPoint(partEnd);
    EXPECT_TRUE(partStart.isEqualTo(previousEnd));
    previousEnd = partEnd;
  }
  EXPECT_TRUE(previousEnd.isEqualTo(OdGePoint3d(4, 0, 0)));

  // Changes the spline in place, so its start is now the former end. The checks above depend on
  // the old direction and have to come first.
  spline->reverseCurve();
  spline->getStartPoint(point);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(4, 0, 0)));

  // No control points: 147 for the queries.
  const OdDbSplinePtr empty = OdDbSpline::createObject();
  // The qualified call assigns only the curve base of the implementation, replacing it with an
  // empty curve and leaving the spline's other fields as they were.
  OdDbSplineImpl::getImpl(empty.get())->OdGeNurbCurve3d::operator=(OdGeNurbCurve3d());
  EXPECT_EQ(empty->getStartParam(start), eDegenerateGeometry);
  EXPECT_EQ(empty->getEndPoint(point), eDegenerateGeometry);
}

TEST_F(SplineTest, PlanarityOfTheSpline) {
  // planar is what isPlanar answers, result what getPlane returns. They differ for the collinear
  // row, which is planar without having a definite plane.
  struct Row {
    OdGePoint3dArray control;
    OdInt32 planarity;
    OdResult result;
    bool planar;
  };
  // The first set lies in z = 0 and the second on one diagonal. The third steps along x, then y,
  // then z, so no plane holds all four points.
  const Row rows[] = {
      {points({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}), 1, eOk, true},
      {points({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), 2, eDegenerateGeometry, true},
      {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}), 0, eNonCoplanarGeometry, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.planarity);
    const OdDbSplinePtr spline = controlSpline(row.control);
    OdGePlane plane;
    OdInt32 planarity = -1;
    EXPECT_EQ(spline->getPlane(plane, planarity), row.result);
    // The planarity is written even when getPlane fails, so a caller can tell a straight spline,
    // 2, from a spatial one, 0.
    EXPECT_EQ(planarity, row.planarity);
    EXPECT_EQ(spline->isPlanar(), row.planar);
    if (row.result == eOk) {
      // Parallel is enough, because the normal may point either way.
      EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));
    }
  }
  // A transform marks the planarity for recomputation.
  const OdDbSplinePtr spline = controlSpline(rows[0].control);
  ASSERT_EQ(spline->transformBy(OdGeMatrix3d::rotation(1.0, OdGeVector3d::kXAxis)), eOk);
  OdGePlane plane;
  OdInt32 planarity = -1;
  ASSERT_EQ(spline->getPlane(plane, planarity), eOk);
  // Turning the z axis by 1 radian about x gives (0, -sin 1, cos 1). A planarity kept from before
  // the transform would still yield the z axis.
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d(0, -std::sin(1.0), std::cos(1.0))));
}

TEST_F(SplineTest, DwgRoundTripByRelease) {
  // scenario is 2 where the stream holds fit data in the old form and 1 otherwise. From AC1027 on
  // it is 1 for fit splines too, so there it does not tell whether fit data follows.
  struct Row {
    OdDb::FilerType filerType;
    OdDb::DwgVersion version;
    bool fit;
    OdInt32 parameterization;
    OdInt32 scenario; // first value written
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1014, true, 0, 2},
      {OdDb::kFileFiler, OdDb::kAC1014, false, 15, 1},
      {OdDb::kFileFiler, OdDb::kAC1018, true, 1, 1},  // other parameterisations: control data
      {OdDb::kFileFiler, OdDb::kAC1027, true, 0, 1},
      {OdDb::kFileFiler, OdDb::kAC1027, false, 0, 1},
      {OdDb::kCopyFiler, OdDb::kAC1027, true, 2, 1},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.version) + (row.fit ? " fit " : " control ") +
                 std::to_string(row.parameterization));
    const OdDbSplinePtr spline =
        row.fit
            ? fitSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {5, 4, 0}}), OdGeVector3d(1, 0, 0))
            : controlSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 1}}), true);
    OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(spline.get());
    impl->m_knotParameterization = row.parameterization;
    if (row.fit) {
      impl->m_splineFlags = OdDbSpline::kFitMethod;
      // The number in m_knotParameterization and the knot rule of the curve are separate state.
      // Both are set to the row's value, since the number is also the FitKnotRule value.
      impl->changeFitKnotRule(OdGeNurbCurve3d::FitKnotRule(row.parameterization));
    }
    if (!row.fit)
      impl->m_controlPtTol = 1e-8; // filed with control data only
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(row.filerType, row.version, drawing.database);
    spline->writeDwgFields(filer.get());
    filer->rewind();
    const OdDbSplinePtr copy = OdDbSpline::createObject();
    ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    // The reader must take exactly as many values as were written. One too few or too many would
    // shift whatever is read next, even if the spline itself looked right.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    // With scenario 2 no control points are in the stream, so the reader has to compute the same
    // curve again from the fit points.
    expectSameControlData(spline.get(), copy.get());
    // Before AC1027 fit data survives only with parameterisation 0. The AC1018 row has 1, so it
    // comes back as control data with the same shape but no fit points.
    const bool keepsFit = row.fit && (row.version >= OdDb::kAC1027 || row.parameterization == 0);
    EXPECT_EQ(copy->hasFitData(), keepsFit);
    if (keepsFit) {
      const OdGePoint3dArray fit = fitPointsOf(copy.get());
      ASSERT_EQ(fit.length(), 4u);
      EXPECT_EQ(fit[3], OdGePoint3d(5, 4, 0));
    }
    if (row.version >= OdDb::kAC1027) {
      // A control spline reads back as 15 whatever it held before: the AC1027 control row starts
      // with 0.
      EXPECT_EQ(OdDbSplineImpl::getImpl(copy.get())->m_knotParameterization,
                row.fit ? row.parameterization : 15);
      // Only the fit bit is compared, so the other flags are masked out.
      EXPECT_EQ(OdDbSplineImpl::getImpl(copy.get())->m_splineFlags & OdDbSpline::kFitMethod,
                row.fit ? OdDbSpline::kFitMethod : 0);
    }
    // The first value after the entity's data is the scenario.
    filer->rewind();
    const OdDbSplinePtr probe = OdDbSpline::createObject();
    // The qualified call reads just the data of the base class and leaves the filer at the first
    // value of the spline's own part.
    probe->OdDbCurve::readDwgFields(filer.get());
    EXPECT_EQ(filer->readInt32(), row.scenario);
  }
}

TEST_F(SplineTest, FailedDwgReadErasesTheSpline) {
  // count is the number of fit points the stream claims and point is the second of the two points
  // really present.
  struct Row {
    const char* what;
    OdInt32 count;
    OdGePoint3d point;
  };
  const Row rows[] = {
      {"count beyond the data", 0x7fffffff, {1, 1, 1}},
      {"negative count", -3, {1, 1, 1}},
      {"far fit point", 2, {3e31, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdDbSplinePtr source = OdDbSpline::createObject();
    // The spline is put into the database so that there is an id on which the erasure can be seen.
    const OdDbObjectId id = drawing.database->addObject(source.get(), drawing.modelSpaceId);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1018, drawing.database);
    // Only the base class part is written by real code. The spline part is put together by hand
    // below, since the spline's own writer would not produce these values.
    source->OdDbCurve::writeDwgFields(filer.get());
    filer->writeInt32(2); // scenario: fit data
    // The degree, followed by the fit tolerance and the two end tangents, in the order the reader
    // expects them before the point count.
    filer->writeInt32(3);
    filer->writeDouble(1e-10);
    filer->writeVector3d(OdGeVector3d());
    filer->writeVector3d(OdGeVector3d());
    // Two points follow whatever this says. With 0x7fffffff the reader has to notice that the data
    // cannot hold so many, and -3 must not be used as a length.
    filer->writeInt32(row.count);
    filer->writePoint3d(OdGePoint3d(0, 0, 0));
    filer->writePoint3d(row.point);
    filer->rewind();
    // The failure reaches the caller as eObjectWasErased and not as a reason for the bad data; the
    // spline is erased instead of being left half read.
    EXPECT_EQ(source->readDwgFields(filer.get()), eObjectWasErased);
    EXPECT_TRUE(id.isErased());
    source->downgradeToRead();
  }
}

TEST_F(SplineTest, DxfGroupsAndRoundTrip) {
  // A closed planar fit spline: flags 8 + 2 + 1.
  const OdDbSplinePtr spline =
      fitSpline(points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}));
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  spline->writeDxfFields(filer.get());
  const std::vector<int> codes = filer->groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  ASSERT_NE(marker, codes.end());
  // The first marker opens the common entity data and the second the spline's own, so the search
  // starts again after the first. The eight codes behind the second marker are the fixed head,
  // before any knots or points.
  const std::vector<int> head(std::find(marker + 1, codes.end(), 100) + 1,
                              std::find(marker + 1, codes.end(), 100) + 9);
  EXPECT_EQ(head, (std::vector<int>{210, 70, 71, 72, 73, 74, 42, 43}));
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == 70) {
      EXPECT_EQ(item.integer, 11);
    }
  }
  // The closing fit point repeats the first one and is still written, which makes five.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 11), 5);

  filer->rewind();
  const OdDbSplinePtr copy = OdDbSpline::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  // Only neighbouring repeats are dropped on reading. The equal first and last points of a closed
  // fit spline both stay.
  EXPECT_EQ(copy->numFitPoints(), 5);
  EXPECT_TRUE(copy->isClosed());
  expectSameControlData(spline.get(), copy.get());

  // Groups of another writer: a repeated fit point is dropped, tolerances take their defaults.
  const OdTestDxfFilerPtr other =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  // Written by hand with only a few groups. None of them gives a tolerance, so the reader has to
  // fall back on its defaults.
  other->writeSubclassMarker(u"AcDbEntity");
  other->writeString(8, u"0");
  other->writeSubclassMarker(u"AcDbSpline");
  other->writeInt16(70, 8);
  other->writeInt16(71, 3);
  other->writeInt32(74, 2000000000); // a count is a hint only
  for (const OdGePoint3d& point :
       {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 0, 0)})
    other->writePoint3d(11, point);
  other->rewind();
  const OdDbSplinePtr read = OdDbSpline::createObject();
  ASSERT_EQ(read->readDxfFields(other.get()), eOk);
  // Four points were written, and the second and third are equal.
  EXPECT_EQ(read->numFitPoints(), 3);
  int degree = 0;
  bool rational = false, closed = false, periodic = false;
  OdGePoint3dArray control;
  OdGeDoubleArray knots, weights;
  double controlTol = 0.0, knotTol = 0.0;
  read->getNurbsData(degree, rational, closed, periodic, control, knots, weights, controlTol,
                     knotTol);
  EXPECT_EQ(controlTol, 1e-7);
}

TEST_F(SplineTest, AuditErasesCoincidentControlPoints) {
  // All four control points coincide, so the curve has no extent.
  const OdDbSplinePtr spline = controlSpline(points({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}));
  const OdDbObjectId id = drawing.database->addObject(spline.get(), drawing.modelSpaceId);
  // The spline was still open from being added; the audit below opens it again through its id.
  spline->downgradeToRead();
  OdTestAuditInfo check;
  // Without fix mode the audit may only report. The spline must still be there afterwards, even
  // though the message already names the remedy, "Removed".
  id.openObjectOrThrow()->audit(&check);
  // Asserted, because the checks below index the first error.
  ASSERT_EQ(check.m_errors.size(), 1u);
  EXPECT_EQ(check.m_errors[0].value, OdString(u"Control points of spline are coincident"));
  EXPECT_EQ(check.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(check.m_errors[0].defaultValue, OdString(u"Removed"));
  EXPECT_FALSE(id.isErased());

  OdTestAuditInfo fix;
  fix.setFixMode(true);
  // This time the object is opened for writing, since the repair erases it.
  id.openObjectOrThrow(OdDb::kForWrite)->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 1);
  EXPECT_TRUE(id.isErased());

  // A sound spline passes.
  const OdDbSplinePtr sound = controlSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
  const OdDbObjectId soundId = drawing.database->addObject(sound.get(), drawing.modelSpaceId);
  sound->downgradeToRead();
  OdTestAuditInfo none;
  soundId.openObjectOrThrow()->audit(&none);
  EXPECT_EQ(none.errorsFound(), 0);
}

TEST_F(SplineTest, FlagsTravelThroughOlderReleasesInExtendedData) {
  const OdDbSplinePtr spline = fitSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {5, 4, 0}}));
  drawing.database->addObject(spline.get(), drawing.modelSpaceId);
  OdDbSplineImpl* impl = OdDbSplineImpl::getImpl(spline.get());
  impl->m_splineFlags = OdDbSpline::kFitMethod | OdDbSpline::kShowControlFrame;
  // With a value other than 0 an AC1018 file cannot keep the fit data, so the extended data has to
  // carry what is needed to bring it back.
  impl->m_knotParameterization = 1;
  impl->changeFitKnotRule(OdGeNurbCurve3d::kFitSqrtChord);

  impl->decomposeForSave(spline.get(), OdDb::kDwg, OdDb::kAC1018);
  const OdResBufPtr data = spline->getXData(u"ACAD_SPLINE_DATA");
  ASSERT_FALSE(data.isNull());
  std::vector<OdInt16> values;
  // Starts at the second item, because the first holds the application name and not a 16-bit
  // value.
  for (OdResBufPtr item = data->next(); item; item = item->next())
    values.push_back(item->getInt16());
  // Each of the tags 100, 101 and 102 is followed by its value.
  EXPECT_EQ(values, (std::vector<OdInt16>{100, 0, 101, 1, 102, 1}));
  EXPECT_TRUE(spline->getXData(u"ACAD_SPLINE_DATA2").isNull());

  // The file of that release holds control data only.
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  spline->writeDwgFields(filer.get());
  filer->rewind();
  const OdDbSplinePtr read = OdDbSpline::createObject();
  drawing.database->addObject(read.get(), drawing.modelSpaceId);
  ASSERT_EQ(read->readDwgFields(filer.get()), eOk);
  EXPECT_FALSE(read->hasFitData());
  // The file alone loses the parameterisation: reading control data sets it to 15. The record put
  // on the spline below is what restores 1.
  EXPECT_EQ(OdDbSplineImpl::getImpl(read.get())->m_knotParameterization, 15);
  // The record is attached by hand, so composeForLoad has its input here whatever the reading
  // brought along.
  read->setXData(data.get());

  OdDbSplineImpl::getImpl(read.get())
      ->composeForLoad(read.get(), OdDb::kDwg, OdDb::kAC1018, nullptr);
  const OdDbSplineImpl* readImpl = OdDbSplineImpl::getImpl(read.get());
  EXPECT_EQ(readImpl->m_knotParameterization, 1);
  EXPECT_EQ(readImpl->m_splineFlags, OdDbSpline::kFitMethod | OdDbSpline::kShowControlFrame);
  // The record is used up on loading. Otherwise it would stay on the spline as stale extended
  // data.
  EXPECT_TRUE(read->getXData(u"ACAD_SPLINE_DATA").isNull());
  // The file held control data only, so the fit data is back because of composeForLoad.
  EXPECT_TRUE(read->hasFitData());
  OdGePoint3d end;
  read->getEndPoint(end);
  EXPECT_TRUE(end.isEqualTo(OdGePoint3d(5, 4, 0)));

  // A closed spline also gets the second record; releases from AC1027 on get none.
  impl->m_splineFlags |= OdDbSpline::kClosedSpline;
  // A list holding nothing but the application name removes that application's data, so the second
  // save does not start with the record left by the first.
  spline->setXData(OdResBuf::newRbFromOdString(1001, u"ACAD_SPLINE_DATA").get());
  impl->decomposeForSave(spline.get(), OdDb::kDwg, OdDb::kAC1024);
  EXPECT_FALSE(spline->getXData(u"ACAD_SPLINE_DATA2").isNull());
  // A fresh spline, so that no record from the earlier saves can be present. Its closed flag would
  // call for records in an older release, which makes their absence at AC1027 meaningful.
  const OdDbSplinePtr current = fitSpline(points({{0, 0, 0}, {1, 2, 0}}));
  drawing.database->addObject(current.get(), drawing.modelSpaceId);
  OdDbSplineImpl::getImpl(current.get())->m_splineFlags = OdDbSpline::kClosedSpline;
  OdDbSplineImpl::getImpl(current.get())
      ->decomposeForSave(current.get(), OdDb::kDwg, OdDb::kAC1027);
  EXPECT_TRUE(current->getXData(u"ACAD_SPLINE_DATA").isNull());
}

TEST_F(SplineTest, SavedForRelease12ItIsReplacedByWhatItExplodesInto) {
  // Each pass needs a spline of its own for each release, because saving for release 12 takes the
  // object out of the database.
  const auto addSpline = [&] {
    const OdDbSplinePtr spline = fitSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {5, 4, 0}}));
    drawing.database->addObject(spline.get(), drawing.modelSpaceId);
    spline->setColorIndex(3);
    return spline;
  };
  for (const OdDb::SaveType format : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(format));
    // From release 13 on the spline stays itself.
    const OdDbSplinePtr kept = addSpline();
    OdDbSplineImpl::getImpl(kept.get())->decomposeForSave(kept.get(), format, OdDb::kAC1012);
    // Opened through the id and not tested through kept, because a replacement would show only in
    // what the id leads to.
    EXPECT_FALSE(OdDbSpline::cast(kept->objectId().openObjectOrThrow()).isNull());

    const OdDbSplinePtr spline = addSpline();
    // Taken before the save, because afterwards the spline no longer knows its id while the
    // replacement answers to it.
    const OdDbObjectId id = spline->objectId();
    OdDbSplineImpl::getImpl(spline.get())->decomposeForSave(spline.get(), format, OdDb::kAC1009);
    EXPECT_TRUE(spline->objectId().isNull());
    const OdDbEntityPtr replacement = OdDbEntity::cast(id.openObjectOrThrow());
    ASSERT_FALSE(replacement.isNull());
    // The id stays valid but now opens another class, so references to the entity still find
    // something at its place.
    EXPECT_TRUE(OdDbSpline::cast(replacement).isNull());
    // Colour and owner have to be carried over to the new entity; 3 was set in addSpline for this
    // check.
    EXPECT_EQ(replacement->colorIndex(), 3);
    EXPECT_EQ(replacement->ownerId(), drawing.modelSpaceId);
    // The curve that stands in for it runs between the spline's ends.
    const OdDbCurvePtr curve = OdDbCurve::cast(replacement);
    ASSERT_FALSE(curve.isNull());
    OdGePoint3d start;
    OdGePoint3d end;
    ASSERT_EQ(curve->getStartPoint(start), eOk);
    ASSERT_EQ(curve->getEndPoint(end), eOk);
    // The replacement is another kind of curve, so its ends are compared to within 1e-6 and not
    // with the default tolerance.
    EXPECT_TRUE(start.isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-6))) << start.x << " " << start.y;
    EXPECT_TRUE(end.isEqualTo(OdGePoint3d(5, 4, 0), OdGeTol(1e-6))) << end.x << " " << end.y;
  }
}

TEST_F(SplineTest, DrawsTheCurveAndItsControlFrame) {
  const OdDbSplinePtr spline = controlSpline(points({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}));
  OdTestGiRecorder plain;
  plain.draw(spline.get());
  // Without the flag the control frame adds nothing, and the curve goes out as one NURBS
  // primitive.
  EXPECT_EQ(plain.primitives(), std::vector<std::string>{"nurbs"});
  ASSERT_EQ(plain.nurbsCurves().size(), 1u);
  EXPECT_EQ(plain.nurbsCurves()[0].numControlPoints(), 4);

  // The flag is set on the implementation after the first drawing, so the two recordings differ
  // only by the frame.
  OdDbSplineImpl::getImpl(spline.get())->m_splineFlags = OdDbSpline::kShowControlFrame;
  OdTestGiRecorder framed;
  framed.draw(spline.get());
  // Asserted before entry 1 is used; the number equals that of the control points.
  ASSERT_EQ(framed.polylines().size(), 4u);
  // A control point is drawn as a polyline whose two vertices coincide. Entry 1 is the second
  // control point, (1, 2, 0), given twice.
  EXPECT_EQ(framed.polylines()[1], (std::vector<OdGePoint3d>{{1, 2, 0}, {1, 2, 0}}));
  EXPECT_EQ(framed.polylineMarkers()[1], -1);
}

} // namespace
