// Hatch loops: chaining and closure, transformation, the binary loop form and loops built from
// boundary objects.

#include "database/entities/hatches/OdDbHatchBoundary.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace hatch_test;
using Loop = OdDbHatchImpl::Loop;

namespace {

constexpr double kPi = std::numbers::pi;

// Holds just the common setup; tests that need a drawing create their own.
class HatchLoopGeometry : public ::testing::Test {
protected:
  HatchScope m_scope;
};

// A curve without a start point is reported as a failure but does not stop the test, which goes on
// with a default point.
OdGePoint2d startOf(const OdGeCurve2d& edge) {
  OdGePoint2d point;
  EXPECT_TRUE(edge.hasStartPoint(point));
  return point;
}

OdGePoint2d endOf(const OdGeCurve2d& edge) {
  OdGePoint2d point;
  EXPECT_TRUE(edge.hasEndPoint(point));
  return point;
}

// The tolerance applies to x and y separately and not to the distance. Callers widen it to 1e-9
// where curves were turned round or transformed.
void expectNear(const OdGePoint2d& actual, const OdGePoint2d& expected, double tolerance = 1e-12) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Takes ownership of the edges and leaves the loop type at its default of 0, so the result is an
// edge loop.
Loop edgeLoop(std::vector<std::unique_ptr<OdGeCurve2d>> edges) {
  Loop loop;
  loop.edges = std::move(edges);
  return loop;
}

// Writes the loop in the binary form to a bit stream and reads it back into a new loop.
Loop throughStream(const Loop& loop, bool fullForm, OdBinaryData& bytes) {
  // The caller owns the bytes, which both streams work on, so they remain available after the
  // return.
  OdStaticRxObject<OdDwgStream> out;
  out.openForWrite(&bytes);
  loop.dwgOut(&out, fullForm);
  // The end is counted in bits. The data may stop in the middle of a byte, so the byte length
  // alone would not tell the reader where to end.
  const OdUInt32 end = out.endBit();
  OdStaticRxObject<OdDwgStream> in;
  in.openForRead(&bytes);
  in.setEndBit(end);
  Loop read;
  // The form is not taken from the data, so reading must use the same flag as writing.
  read.dwgIn(&in, fullForm);
  // Reading must use up exactly what was written. A field too many or too few shows here even when
  // the loop itself looks right.
  EXPECT_EQ(in.position(), end);
  return read;
}

} // namespace

TEST_F(HatchLoopGeometry, EdgesAreChainedAndReversed) {
  std::vector<std::unique_ptr<OdGeCurve2d>> edges;
  // The first edge sets the start and the direction. The chain then needs the fourth edge as
  // drawn, the second reversed and the third reversed.
  edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 0), OdGePoint2d(10, 0)));
  edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 10), OdGePoint2d(10, 10)));
  edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 0), OdGePoint2d(0, 10)));
  edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(10, 0), OdGePoint2d(10, 10)));
  Loop loop = edgeLoop(std::move(edges));
  loop.sortEdges();
  // Edge i must run from corner i to the next one, with the modulo leading edge 3 from (0, 10)
  // back to (0, 0).
  const OdGePoint2d chain[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    expectNear(startOf(*loop.edges[std::size_t(i)]), chain[i]);
    expectNear(endOf(*loop.edges[std::size_t(i)]), chain[(i + 1) % 4]);
  }

  // Elliptic arcs and splines are turned round as well: a half ellipse drawn backwards and a
  // spline across the diameter.
  std::vector<std::unique_ptr<OdGeCurve2d>> curved;
  // Runs from (4, 0) over the top to (-4, 0), with radii 4 and 2.
  curved.push_back(std::make_unique<OdGeEllipArc2d>(OdGePoint2d(0, 0), OdGeVector2d(1, 0),
                                                    OdGeVector2d(0, 1), 4.0, 2.0, 0.0, kPi));
  OdGeKnotVector knots;
  // Six knots with triple ends suit degree 2 and three control points: a single span that starts
  // and ends on its outer control points.
  const double values[] = {0, 0, 0, 1, 1, 1};
  knots.set(6, values);
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : {OdGePoint2d(4, 0), OdGePoint2d(0, -1), OdGePoint2d(-4, 0)})
    points.append(point);
  // Starts at (4, 0) like the ellipse, so it can follow the ellipse only after being reversed.
  curved.push_back(std::make_unique<OdGeNurbCurve2d>(2, knots, points));
  Loop arcs = edgeLoop(std::move(curved));
  arcs.sortEdges();
  ASSERT_EQ(arcs.edges[1]->type(), kNurbCurve2d);
  expectNear(startOf(*arcs.edges[1]), OdGePoint2d(-4, 0), 1e-9);
  expectNear(endOf(*arcs.edges[1]), OdGePoint2d(4, 0), 1e-9);
  // The middle is the same from either direction: a quarter of each outer point plus half of (0,
  // -1) gives (0, -0.5). This shows that the shape survived the reversal and not just the ends.
  expectNear(arcs.edges[1]->evalPoint(0.5), OdGePoint2d(0, -0.5), 1e-9);

  // The ellipse first backwards: it is kept, the spline follows from its end.
  std::vector<std::unique_ptr<OdGeCurve2d>> turned;
  // With the spline in first place it keeps its direction from (4, 0) to (-4, 0), and the ellipse
  // behind it is the edge to be turned.
  turned.push_back(std::make_unique<OdGeNurbCurve2d>(2, knots, points));
  turned.push_back(std::make_unique<OdGeEllipArc2d>(OdGePoint2d(0, 0), OdGeVector2d(1, 0),
                                                    OdGeVector2d(0, 1), 4.0, 2.0, 0.0, kPi));
  Loop reversed = edgeLoop(std::move(turned));
  reversed.sortEdges();
  ASSERT_EQ(reversed.edges[1]->type(), kEllipArc2d);
  const auto& ellipse = static_cast<const OdGeEllipArc2d&>(*reversed.edges[1]);
  expectNear(startOf(ellipse), OdGePoint2d(-4, 0), 1e-9);
  expectNear(endOf(ellipse), OdGePoint2d(4, 0), 1e-9);
  // The arc was built with rising angles from 0 to pi, counterclockwise, so running it the other
  // way makes it clockwise.
  EXPECT_TRUE(ellipse.isClockwise());
}

TEST_F(HatchLoopGeometry, ClosureToleranceFollowsTheSize) {
  struct Row {
    const char* what;
    double size;
    double gap;
    OdResult expected;
  };
  // The gap of 1e-5 passes at size 10 and fails at 0.1, which no fixed tolerance could give.
  // Measured against the size, the accepted gaps are 1e-6 and 5e-6 and both refused ones are 1e-4.
  const Row rows[] = {
      {"10 by 10, gap 1e-5", 10.0, 1e-5, eOk},
      {"0.1 by 0.1, gap 1e-5", 0.1, 1e-5, eInvalidInput},
      {"0.1 by 0.1, gap 5e-7", 0.1, 5e-7, eOk},
      {"10 by 10, gap 1e-3", 10.0, 1e-3, eInvalidInput},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const double s = row.size;
    std::vector<std::unique_ptr<OdGeCurve2d>> edges;
    edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, 0), OdGePoint2d(s, 0)));
    edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(s, 0), OdGePoint2d(s, s)));
    edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(s, s), OdGePoint2d(0, s)));
    // Ends beside the origin instead of on it, so the gap is the distance from here to the start
    // of the first edge.
    edges.push_back(std::make_unique<OdGeLineSeg2d>(OdGePoint2d(0, s), OdGePoint2d(row.gap, 0)));
    Loop loop = edgeLoop(std::move(edges));
    EXPECT_EQ(errorOf([&] { loop.sortEdges(); }), row.expected);
  }
  Loop empty;
  // A loop without edges counts as an error and not as trivially closed.
  EXPECT_EQ(errorOf([&] { empty.sortEdges(); }), eInvalidInput);
  // One edge must close on itself.
  std::vector<std::unique_ptr<OdGeCurve2d>> circle;
  // Without angles the arc is a full circle, so its start and end coincide.
  circle.push_back(std::make_unique<OdGeCircArc2d>(OdGePoint2d(1, 1), 2.0));
  Loop round = edgeLoop(std::move(circle));
  EXPECT_EQ(errorOf([&] { round.sortEdges(); }), eOk);
  std::vector<std::unique_ptr<OdGeCurve2d>> open;
  // An arc of one radian leaves its ends apart, and there is no second edge to bridge them.
  open.push_back(std::make_unique<OdGeCircArc2d>(OdGePoint2d(1, 1), 2.0, 0.0, 1.0));
  Loop arc = edgeLoop(std::move(open));
  EXPECT_EQ(errorOf([&] { arc.sortEdges(); }), eInvalidInput);
  // A polyline closes by its flag or by its ends.
  Loop polyline = polylineLoop({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_EQ(errorOf([&] { polyline.sortEdges(); }), eOk);
  // With the flag gone the ends decide, and (0, 0) and (1, 1) are apart.
  polyline.polyline->setClosed(false);
  EXPECT_EQ(errorOf([&] { polyline.sortEdges(); }), eInvalidInput);
}

TEST_F(HatchLoopGeometry, Transform) {
  // A bulged polyline under a non-uniform scale becomes lines and elliptic arcs.
  Loop loop = polylineLoop({{0, 0}, {2, 0}, {2, 2}}, {1.0, 0.0, 0.0});
  OdGeMatrix2d stretch;
  // Doubles x and leaves y alone. A circular arc turns into an elliptic one, which a bulge cannot
  // express.
  stretch(0, 0) = 2.0;
  loop.transformBy(stretch);
  // The loop type and the polyline itself must change together, otherwise the loop would claim a
  // form it no longer holds.
  EXPECT_FALSE(loop.isPolyline());
  EXPECT_FALSE(loop.polyline);
  // Three vertices of a closed polyline give three edges, the closing segment included.
  ASSERT_EQ(loop.edges.size(), 3u);
  EXPECT_EQ(loop.edges[0]->type(), kEllipArc2d);
  EXPECT_EQ(loop.edges[1]->type(), kLineSeg2d);
  expectNear(startOf(*loop.edges[0]), OdGePoint2d(0, 0), 1e-9);
  // The half circle from (0, 0) to (2, 0) becomes half an ellipse with its end at x = 2 * 2 = 4.
  expectNear(endOf(*loop.edges[0]), OdGePoint2d(4, 0), 1e-9);
  expectNear(endOf(*loop.edges[2]), OdGePoint2d(0, 0), 1e-9);

  // Under a similarity, or kept for the context data, the polyline stays.
  Loop kept = polylineLoop({{0, 0}, {2, 0}, {2, 2}}, {1.0, 0.0, 0.0});
  // With the second argument true the stretch is not applied to the vertices: the second one stays
  // at (2, 0) instead of moving to (4, 0).
  kept.transformBy(stretch, true);
  ASSERT_TRUE(kept.polyline);
  EXPECT_EQ(kept.polyline->vertices()[1], OdGePoint2d(2, 0));
  // Equal scaling keeps arcs circular, so the vertices can be scaled in place: (2, 0) becomes (6,
  // 0).
  kept.transformBy(OdGeMatrix2d::scaling(3.0));
  ASSERT_TRUE(kept.polyline);
  EXPECT_EQ(kept.polyline->vertices()[1], OdGePoint2d(6, 0));
}

TEST_F(HatchLoopGeometry, BinaryForm) {
  // Full form: an edge loop of every kind and a polyline loop come back the same.
  Loop edges = lineLoop({{0, 0}, {4, 0}, {4, 4}});
  // The arc does not join the ends of the lines. It must still come back at index 3, so neither
  // writing nor reading sorts the edges or demands closure.
  edges.edges.push_back(std::make_unique<OdGeCircArc2d>(OdGePoint2d(2, 2), 1.0, 0.5, 2.0));
  edges.loopType = OdDbHatchImpl::kExternalLoop;
  OdBinaryData bytes;
  Loop read = throughStream(edges, true, bytes);
  EXPECT_EQ(read.loopType, OdDbHatchImpl::kExternalLoop);
  ASSERT_EQ(read.edges.size(), 4u);
  EXPECT_EQ(read.edges[3]->type(), kCircArc2d);
  EXPECT_TRUE(read.edges[3]->isEqualTo(*edges.edges[3]));

  const Loop polyline = polylineLoop({{0, 0}, {3, 0}, {3, 3}}, {0.5, 0.0, 0.0});
  OdBinaryData polylineBytes;
  read = throughStream(polyline, true, polylineBytes);
  ASSERT_TRUE(read.polyline);
  EXPECT_EQ(read.polyline->vertices().length(), 3u);
  // Exact comparison is fine, since 0.5 has an exact binary value and the stream is to return it
  // unchanged.
  EXPECT_EQ(read.polyline->bulges()[0], 0.5);

  // Compact form: a loop without edges is its bits and a true flag only.
  Loop none;
  // Clearing bit 2 from 7 leaves 5, so the loop counts as an edge loop and the other bits still
  // have to be written.
  none.loopType = 7 & ~OdDbHatchImpl::kPolylineLoop;
  OdBinaryData noneBytes;
  read = throughStream(none, false, noneBytes);
  EXPECT_TRUE(read.isEmpty());
  // Writes the same loop once more to measure it, because throughStream does not hand out the
  // number of bits.
  OdStaticRxObject<OdDwgStream> bits;
  OdBinaryData sized;
  bits.openForWrite(&sized);
  none.dwgOut(&bits, false);
  // Builds the expected form by hand from its two fields. The comparison below is of the lengths
  // in bits, which any additional field would change.
  OdStaticRxObject<OdDwgStream> reference;
  OdBinaryData referenceBytes;
  reference.openForWrite(&referenceBytes);
  reference.writeInt32(none.loopType);
  reference.writeBool(true);
  EXPECT_EQ(bits.endBit(), reference.endBit());
  // A polyline loop is kept as a polyline only with bit 512; otherwise as its edges.
  OdBinaryData compactBytes;
  // The loop that kept its polyline in the full form loses it here. Its bulge of 0.5 returns as a
  // circular arc, followed by two lines.
  read = throughStream(polyline, false, compactBytes);
  EXPECT_FALSE(read.isPolyline());
  ASSERT_EQ(read.edges.size(), 3u);
  EXPECT_EQ(read.edges[0]->type(), kCircArc2d);
  // The loop type carries the bit that lets the compact form keep the polyline. The bulge list is
  // left empty here.
  Loop kept = polylineLoop({{0, 0}, {3, 0}, {3, 3}}, {}, OdDbHatchImpl::kCompactPolylineLoop);
  OdBinaryData keptBytes;
  read = throughStream(kept, false, keptBytes);
  EXPECT_TRUE(read.isPolyline());
  ASSERT_TRUE(read.polyline);
}

TEST_F(HatchLoopGeometry, UnknownAndRefusedEdgesAreDropped) {
  // Four codes, 7, 1, 1 and 3: two lines; the elliptic arc without axes fails with 5 and is
  // left out too.
  OdBinaryData again;
  OdStaticRxObject<OdDwgStream> second;
  second.openForWrite(&again);
  // Written by hand in the full form: the loop type first, then the number of edges.
  second.writeInt32(0);
  second.writeInt32(4);
  // A kind the reader does not know. No data follows it, so the next byte is already the next
  // code.
  second.writeUInt8(7);
  for (int i = 0; i < 2; ++i) {
    second.writeUInt8(1);
    // Uses the library's own writer for the data, so that just the code before it is made up by
    // the test.
    oddbWriteHatchLineEdge(&second, OdGeLineSeg2d(OdGePoint2d(i, 0), OdGePoint2d(i + 1, 0)));
  }
  second.writeUInt8(3);
  second.writePoint2d(OdGePoint2d(0, 0));
  // The zero vector is what makes this edge fail: an ellipse cannot be built without a direction
  // for its axis.
  second.writeVector2d(OdGeVector2d(0, 0));
  // The rest of the edge is complete. The reader has to consume it although the edge is refused,
  // or it would stop short of the end.
  second.writeDouble(0.5);
  second.writeDouble(0.0);
  second.writeDouble(1.0);
  second.writeBool(true);
  OdStaticRxObject<OdDwgStream> in;
  in.openForRead(&again);
  in.setEndBit(second.endBit());
  Loop loop;
  loop.dwgIn(&in, true);
  // Of the four announced edges two remain; a dropped edge does not end the reading of the others.
  ASSERT_EQ(loop.edges.size(), 2u);
  EXPECT_EQ(loop.edges[0]->type(), kLineSeg2d);
  // Confirms that the refused arc was read to its last bit.
  EXPECT_EQ(in.position(), second.endBit());

  // An unknown curve kind is written as 255 without data and read back without it.
  Loop other = lineLoop({{0, 0}, {1, 0}, {1, 1}});
  // Placed between the lines on purpose: if the reader expected data for it, the lines behind it
  // would be read from the wrong position.
  other.edges.insert(other.edges.begin() + 1, std::make_unique<OdGeSegmentChain2d>());
  OdBinaryData otherBytes;
  const Loop read = throughStream(other, true, otherBytes);
  // Four edges go out and three come back, because the kind without data is lost on the way.
  EXPECT_EQ(read.edges.size(), 3u);
}

TEST_F(HatchLoopGeometry, DamagedEdgeCountFailsCleanly) {
  OdBinaryData bytes;
  OdStaticRxObject<OdDwgStream> out;
  out.openForWrite(&bytes);
  out.writeInt32(0);
  // Announces 2147483647 edges while a single code byte follows. The reader has to fail with a
  // read error when the data runs out, and not by trying to provide room for that many edges.
  out.writeInt32(0x7FFFFFFF);
  out.writeUInt8(1);
  OdStaticRxObject<OdDwgStream> in;
  in.openForRead(&bytes);
  in.setEndBit(out.endBit());
  Loop loop;
  EXPECT_EQ(errorOf([&] { loop.dwgIn(&in, true); }), eObjectImproperlyRead);
}

TEST_F(HatchLoopGeometry, LoopsFromBoundaryObjects) {
  OdTestEntityDatabase drawing;
  // With its origin at zero and its normal along z, the tests can compare the plane's coordinates
  // directly with the x and y of the entities.
  const OdGePlane plane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);

  // A circle gives one closed arc, which the chaining accepts.
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(5, 5, 0));
  circle->setRadius(2.0);
  OdDbObjectIdArray ids;
  ids.append(drawing.database->addObject(circle.get(), drawing.modelSpaceId));
  Loop round;
  // The polyline bit is passed in deliberately. The loop is built from edges, so the bit must be
  // gone from the stored type while the external one stays.
  round.setFromObjects(ids, plane, OdDbHatchImpl::kExternalLoop | OdDbHatchImpl::kPolylineLoop,
                       false, OdDbObjectId(), true);
  ASSERT_EQ(round.edges.size(), 1u);
  EXPECT_EQ(round.edges[0]->type(), kCircArc2d);
  EXPECT_EQ(round.loopType, OdDbHatchImpl::kExternalLoop);
  // The loop was not asked to be associative, so it keeps no ids of the circle.
  EXPECT_TRUE(round.sourceIds.isEmpty());

  // A closed polyline of three vertices with bulge 1 on the first: a half circle and two lines.
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  // A bulge of 1 is a half circle, since the sweep is four times the arc tangent of the bulge. The
  // chord from (0, 0) to (4, 0) is then the diameter and the radius is 2.
  polyline->addVertexAt(0, OdGePoint2d(0, 0), 1.0);
  polyline->addVertexAt(1, OdGePoint2d(4, 0));
  polyline->addVertexAt(2, OdGePoint2d(2, -3));
  polyline->setClosed(true);
  // The conversion is called directly, and it works on an entity that has not been added to a
  // database.
  const OdGeCurve2dList edges = oddbEntityToHatchEdges(polyline.get(), plane);
  ASSERT_EQ(edges.size(), 3u);
  ASSERT_EQ(edges[0]->type(), kCircArc2d);
  const auto& half = static_cast<const OdGeCircArc2d&>(*edges[0]);
  EXPECT_NEAR(half.radius(), 2.0, 1e-12);
  // The absolute value leaves it open whether the arc is stored with rising or falling angles; its
  // ends are checked separately below.
  EXPECT_NEAR(std::fabs(half.endAng() - half.startAng()), kPi, 1e-12);
  expectNear(startOf(half), OdGePoint2d(0, 0), 1e-12);
  expectNear(endOf(half), OdGePoint2d(4, 0), 1e-12);
  EXPECT_EQ(edges[1]->type(), kLineSeg2d);
  EXPECT_EQ(edges[2]->type(), kLineSeg2d);
  // No vertices: degenerate geometry.
  const OdDbPolylinePtr empty = OdDbPolyline::createObject();
  // A polyline without vertices is reported as an error and does not yield an empty list.
  EXPECT_EQ(errorOf([&] { oddbEntityToHatchEdges(empty.get(), plane); }), eDegenerateGeometry);

  // In a plane turned over the circle keeps its radius.
  const OdGePlane flipped(OdGePoint3d::kOrigin, OdGeVector3d(0, 0, -1));
  // The plane looks at the circle from behind. The result must still be a circular arc and not a
  // general curve.
  const OdGeCurve2dList mirrored = oddbEntityToHatchEdges(circle.get(), flipped);
  ASSERT_EQ(mirrored.size(), 1u);
  ASSERT_EQ(mirrored[0]->type(), kCircArc2d);
  EXPECT_NEAR(static_cast<const OdGeCircArc2d&>(*mirrored[0]).radius(), 2.0, 1e-12);
  // Four lines, the two at the back drawn backwards, ordered into one chain; associative loops
  // keep the ids.
  OdDbObjectIdArray sides;
  // The second and third lines run against the chain that starts with the first, so both have to
  // be reversed.
  const OdGePoint3d corners[][2] = {{{0, 0, 0}, {10, 0, 0}},
                                    {{0, 10, 0}, {10, 10, 0}},
                                    {{0, 0, 0}, {0, 10, 0}},
                                    {{10, 0, 0}, {10, 10, 0}}};
  for (const auto& corner : corners) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(corner[0]);
    line->setEndPoint(corner[1]);
    sides.append(drawing.database->addObject(line.get(), drawing.modelSpaceId));
  }
  Loop chained;
  chained.setFromObjects(sides, plane, 0, true, OdDbObjectId(), true);
  ASSERT_EQ(chained.edges.size(), 4u);
  // The right side, given last, must have moved to second place; the top then follows from (10,
  // 10), reversed.
  expectNear(startOf(*chained.edges[1]), OdGePoint2d(10, 0));
  expectNear(startOf(*chained.edges[2]), OdGePoint2d(10, 10));
  // The ids are kept next to the edges, one for each line.
  EXPECT_EQ(chained.sourceIds.length(), 4u);
  // Nothing to build from: the loop stays; a polyline loop refuses; no edges: 5.
  Loop untouched;
  untouched.setFromObjects(OdDbObjectIdArray(), plane, 1, false, OdDbObjectId(), true);
  // Type 1 was passed but the loop still has 0, so an empty list of objects is handled before
  // anything is stored.
  EXPECT_EQ(untouched.loopType, 0);
  Loop polylineKind = polylineLoop({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_EQ(
      errorOf([&] { polylineKind.setFromObjects(ids, plane, 0, false, OdDbObjectId(), false); }),
      eInvalidInput);
}

// What measuring a text needs beyond the database's own classes: the text's context data, field
// and scale classes and the file services.
class TextClasses {
public:
  // The members are constructed before this body runs, so the services are already in place when
  // the classes are registered.
  TextClasses() {
    OdDbField::registerClass();
    OdDbScale::registerClass();
    OdDbTextObjectContextData::rxInit();
  }
  // Undoes the registrations in reverse order, while the services still exist.
  ~TextClasses() {
    OdDbTextObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
    OdDbField::unregisterClass();
  }
  // Copying is ruled out because each copy would unregister the classes again when destroyed.
  TextClasses(const TextClasses&) = delete;
  TextClasses& operator=(const TextClasses&) = delete;

private:
  // Must come before the scope object, which takes its address; members are destroyed in reverse,
  // so the scope goes first.
  ExSystemServices m_services;
  OdTestServicesScope m_files{&m_services};
};

TEST_F(HatchLoopGeometry, TextBoxes) {
  // Declared before the drawing, so the classes outlive the drawing and the text in it.
  const TextClasses classes;
  OdTestEntityDatabase drawing;
  drawing.addTextStyleTable();
  const OdGePlane plane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  const OdDbTextPtr text = OdDbText::createObject();
  text->setTextString(OdString(u"AB"));
  text->setPosition(OdGePoint3d(1, 1, 0));
  text->setHeight(3.0);
  // A quarter turn makes the text run upwards, so a box computed without the rotation would not
  // match.
  text->setRotation(kPi / 2);
  OdDbObjectIdArray ids;
  ids.append(drawing.database->addObject(text.get(), drawing.modelSpaceId));
  OdGePoint3dArray corners;
  // The text's own corners serve as the reference, which keeps the test independent of the width
  // of the letters in a font.
  text->getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4u);
  Loop box;
  box.setFromObjects(ids, plane, OdDbHatchImpl::kExternalLoop, false, OdDbObjectId(), true);
  // The type passed in is kept, and the bit for a text box is added to it.
  EXPECT_EQ(box.loopType, OdDbHatchImpl::kExternalLoop | OdDbHatchImpl::kTextboxLoop);
  ASSERT_EQ(box.edges.size(), 4u);
  // The text runs up: its box, grown by a third of the height, in x and y swapped.
  OdGeExtents2d expected;
  // Dropping z is enough here, as the text lies in the plane of the loop.
  for (const OdGePoint3d& corner : corners)
    expected.addPoint(OdGePoint2d(corner.x, corner.y));
  OdGeExtents2d found;
  for (const auto& edge : box.edges) {
    EXPECT_EQ(edge->type(), kLineSeg2d);
    // The starts suffice: in a closed box the end of one edge is the start of the next.
    found.addPoint(startOf(*edge));
  }
  // The margin is the height of 3 divided by 3, so 1 on every side.
  expectNear(found.minPoint(), expected.minPoint() - OdGeVector2d(1, 1), 1e-9);
  expectNear(found.maxPoint(), expected.maxPoint() + OdGeVector2d(1, 1), 1e-9);
}

TEST_F(HatchLoopGeometry, BlockReferencesThroughTheirPieces) {
  OdTestEntityDatabase drawing;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(OdString(u"B"));
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(drawing.database.get());
  // The start is left at its default, the origin, so the block holds a line of length 1 along x.
  line->setEndPoint(OdGePoint3d(1, 0, 0));
  block->appendEntity(line.get());
  const OdGePlane plane(OdGePoint3d::kOrigin, OdGeVector3d::kZAxis);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(drawing.database.get());
  reference->setBlockTableRecord(blockId);
  // Shifts the block's line by (5, 5), so the expected edge runs from (5, 5) to (6, 5).
  reference->setPosition(OdGePoint3d(5, 5, 0));
  const OdGeCurve2dList edges = oddbEntityToHatchEdges(reference.get(), plane);
  ASSERT_EQ(edges.size(), 1u);
  expectNear(startOf(*edges[0]), OdGePoint2d(5, 5));
  expectNear(endOf(*edges[0]), OdGePoint2d(6, 5));

  // A block that holds a reference to itself (a damaged drawing) ends at a nesting depth of 32.
  const OdDbBlockReferencePtr inner = OdDbBlockReference::createObject();
  // Refers to the same block that it is about to join, which closes the circle.
  inner->setDatabaseDefaults(drawing.database.get());
  inner->setBlockTableRecord(blockId);
  block->appendEntity(inner.get());
  // Each level adds the block's line once, so 32 levels give 32 edges. Reaching the limit ends the
  // descent without an error, and the edges gathered so far are returned.
  EXPECT_EQ(oddbEntityToHatchEdges(reference.get(), plane).size(), 32u);
}
