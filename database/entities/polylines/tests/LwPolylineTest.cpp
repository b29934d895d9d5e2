/*
 * Pins down how OdDbPolyline classifies its segments, which per-vertex arrays it stores, how its
 * 2D vertices map to world space, what it draws and what box it reports. Each test builds its own
 * polyline, directly or through the fixture's helper, and then changes it step by step, so later
 * expectations in a test rest on the setters called before them. Rejected calls run inside
 * odTestCodeOf, which turns the raised error into a code that can be compared.
 */
#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class LwPolylineTest : public ::testing::Test {
protected:
  // A fixture member outlives the test body, so the polylines and recorders local to a test are
  // released before this scope ends.
  OdTestEntityScope scope;

  // Inserting at numVerts() appends, so vertex i of the result is the i-th point of the list.
  static OdDbPolylinePtr newPolyline(std::initializer_list<OdGePoint2d> points) {
    OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
    for (const OdGePoint2d& point : points)
      polyline->addVertexAt(polyline->numVerts(), point);
    return polyline;
  }
  // Gives the tests the stored arrays, since the public getters return the same zeros whether an
  // array is empty or padded.
  static OdDbPolylineImpl* impl(const OdDbPolyline* polyline) {
    return OdDbPolylineImpl::getImpl(polyline);
  }
};

TEST_F(LwPolylineTest, SegmentTypes) {
  const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
  EXPECT_EQ(polyline->segmentType(0), OdDbPolyline::kEmpty);
  polyline->addVertexAt(0, OdGePoint2d(0, 0));
  polyline->addVertexAt(1, OdGePoint2d(10, 0));
  EXPECT_EQ(polyline->segmentType(0), OdDbPolyline::kLine);
  // While the polyline is open its last vertex starts no segment and counts as a point; an index
  // past the last vertex is kEmpty, not an error.
  EXPECT_EQ(polyline->segmentType(1), OdDbPolyline::kPoint);
  EXPECT_EQ(polyline->segmentType(2), OdDbPolyline::kEmpty);
  OdGeLineSeg2d segment;
  EXPECT_EQ(odTestCodeOf([&] { polyline->getLineSegment2d(1, segment); }), eInvalidIndex);
  // Closing gives the last vertex a segment that returns to vertex 0, so the index refused just
  // above becomes valid.
  polyline->setClosed(true);
  polyline->getLineSegment2d(1, segment);
  EXPECT_EQ(segment.startPoint(), OdGePoint2d(10, 0));
  EXPECT_EQ(segment.endPoint(), OdGePoint2d(0, 0));

  // A tiny stored bulge counts for hasBulges, not for the segment's kind.
  polyline->setBulgeAt(0, 1e-12);
  EXPECT_TRUE(polyline->hasBulges());
  EXPECT_EQ(polyline->segmentType(0), OdDbPolyline::kLine);
  OdGeCircArc2d arc;
  EXPECT_EQ(odTestCodeOf([&] { polyline->getArcSegment2d(0, arc); }), eInvalidInput);
  // A bulge is the tangent of a quarter of the arc's included angle, so 1.0 is a half circle, far
  // above the tolerance that 1e-12 stays under.
  polyline->setBulgeAt(0, 1.0);
  EXPECT_EQ(polyline->segmentType(0), OdDbPolyline::kArc);

  const OdDbPolylinePtr coincident = newPolyline({OdGePoint2d(1, 1), OdGePoint2d(1, 1)});
  EXPECT_EQ(coincident->segmentType(0), OdDbPolyline::kCoincident);
}

TEST_F(LwPolylineTest, AddVertexPadsOnlyWhatItStores) {
  const OdDbPolylinePtr polyline = OdDbPolyline::createInstance();
  polyline->addVertexAt(0, OdGePoint2d(0, 0), 0.0, 0.0, 0.0, 0);
  // Values equal to the defaults must not allocate the optional arrays, even when they are passed
  // explicitly.
  EXPECT_TRUE(impl(polyline.get())->m_bulges.isEmpty());
  EXPECT_TRUE(impl(polyline.get())->m_widths.isEmpty());
  EXPECT_TRUE(impl(polyline.get())->m_vertexIds.isEmpty());
  polyline->addVertexAt(1, OdGePoint2d(1, 0), 0.0, 0.0, 0.0, 0);
  polyline->addVertexAt(2, OdGePoint2d(2, 0), 0.0, 0.0, 0.0, 0);
  // The first nonzero bulge brings the array into being, padded with 0.0 for the three earlier
  // vertices, which makes its length 4.
  polyline->addVertexAt(3, OdGePoint2d(3, 0), 0.5, 0.0, 0.0, 0);
  EXPECT_EQ(impl(polyline.get())->m_bulges.length(), 4u);
  EXPECT_EQ(polyline->getBulgeAt(2), 0.0);
  EXPECT_EQ(polyline->getBulgeAt(3), 0.5);

  polyline->setConstantWidth(1.5);
  // The negative start width is stored as 0.0, while the identifier 7 makes the four earlier
  // vertices read back 0.
  polyline->addVertexAt(4, OdGePoint2d(4, 0), 0.0, -1.0, 2.0, 7);
  double start = 0.0;
  double end = 0.0;
  polyline->getWidthsAt(4, start, end);
  EXPECT_EQ(start, 0.0);
  EXPECT_EQ(end, 2.0);
  polyline->getWidthsAt(1, start, end);
  EXPECT_EQ(start, 1.5); // padded with the constant width
  EXPECT_EQ(polyline->getVertexIdentifierAt(4), 7);
  EXPECT_EQ(polyline->getVertexIdentifierAt(0), 0);
  // Five vertices exist, so 5 would be the highest insertion index and 9 is out of range.
  EXPECT_EQ(odTestCodeOf([&] { polyline->addVertexAt(9, OdGePoint2d(0, 0)); }), eInvalidIndex);
}

TEST_F(LwPolylineTest, WidthsAndNormal) {
  const OdDbPolylinePtr polyline = newPolyline({OdGePoint2d(0, 0), OdGePoint2d(1, 0)});
  double start = -1.0;
  double end = -1.0;
  polyline->getWidthsAt(0, start, end);
  EXPECT_EQ(start, 0.0);
  EXPECT_FALSE(polyline->hasWidth());
  polyline->setWidthsAt(1, 0.5, 0.25);
  EXPECT_TRUE(polyline->hasWidth());
  // A constant width replaces the per-vertex ones: hasWidth() turns false and vertex 1 reads 2.0
  // instead of its 0.25.
  polyline->setConstantWidth(2.0);
  EXPECT_FALSE(polyline->hasWidth());
  polyline->getWidthsAt(1, start, end);
  EXPECT_EQ(end, 2.0);
  EXPECT_EQ(odTestCodeOf([&] { polyline->setConstantWidth(-1.0); }), eInvalidInput);

  // The normal is stored at unit length, so (0,0,5) reads back as the Z axis; a zero vector has no
  // direction and is refused.
  polyline->setNormal(OdGeVector3d(0, 0, 5));
  EXPECT_EQ(polyline->normal(), OdGeVector3d::kZAxis);
  EXPECT_EQ(odTestCodeOf([&] { polyline->setNormal(OdGeVector3d(0, 0, 0)); }), eInvalidInput);
}

TEST_F(LwPolylineTest, WorldGeometryFollowsNormalAndElevation) {
  const OdDbPolylinePtr polyline = newPolyline({OdGePoint2d(0, 0), OdGePoint2d(2, 0)});
  // With the normal along -Z, the OCS X axis becomes world -X and Y stays, so (2,0) at elevation 3
  // lands on (-2,0,-3).
  polyline->setNormal(OdGeVector3d(0, 0, -1));
  polyline->setElevation(3.0);
  OdGePoint3d point;
  polyline->getPointAt(1, point);
  EXPECT_TRUE(point.isEqualTo(OdGePoint3d(-2, 0, -3)));
  OdGeLineSeg3d segment;
  polyline->getLineSegment3d(0, segment);
  EXPECT_TRUE(segment.endPoint().isEqualTo(OdGePoint3d(-2, 0, -3)));

  // A half circle from (0,0) to (2,0), counter-clockwise in the OCS.
  polyline->setBulgeAt(0, 1.0);
  OdGeCircArc3d arc;
  polyline->getArcSegment3d(0, arc);
  // The OCS centre (1,0) is mirrored like the vertices, giving x = -1, and the elevation again
  // becomes z = -3.
  EXPECT_TRUE(arc.center().isEqualTo(OdGePoint3d(-1, 0, -3)));
  EXPECT_DOUBLE_EQ(arc.radius(), 1.0);
  EXPECT_TRUE(arc.startPoint().isEqualTo(OdGePoint3d(0, 0, -3)));
  EXPECT_TRUE(arc.endPoint().isEqualTo(OdGePoint3d(-2, 0, -3)));
}

TEST_F(LwPolylineTest, DrawsThroughThePolylineView) {
  OdTestEntityDatabase drawing;
  const OdDbPolylinePtr polyline =
      newPolyline({OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)});
  {
    OdTestGiRecorder recorder;
    recorder.draw(polyline.get());
    EXPECT_EQ(recorder.primitives(), std::vector<std::string>{"pline(0,0)"});
    EXPECT_EQ(recorder.traits().m_fillType, kOdGiFillAlways);
    EXPECT_EQ(recorder.lastPlineSource().get(), polyline.get());
    EXPECT_EQ(recorder.lastPlineVertexCount(), 3u);
  }
  // Fill follows the FILLMODE of the database given to the recorder; the recorder above had none
  // and filled.
  drawing.database->setFILLMODE(0);
  OdTestGiRecorder recorder(drawing.database.get());
  recorder.draw(polyline.get());
  EXPECT_EQ(recorder.traits().m_fillType, kOdGiFillNever);
}

TEST_F(LwPolylineTest, ExtentsFollowTheArcSegments) {
  OdTestEntityDatabase drawing;
  // A half circle below the chord from (0,0) to (2,0), then a line up to (2,3).
  const OdDbPolylinePtr polyline =
      newPolyline({OdGePoint2d(0, 0), OdGePoint2d(2, 0), OdGePoint2d(2, 3)});
  // The arc has centre (1,0) and radius 1, so it dips to y = -1; a box of the vertices alone would
  // stop at y = 0.
  polyline->setBulgeAt(0, 1.0);
  polyline->setElevation(0.5);
  OdGeExtents3d extents;
  ASSERT_EQ(polyline->getGeomExtents(extents), eOk);
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(0, -1, 0.5)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(2, 3, 0.5)));
}

} // namespace
