/*
 * Checks how curve definitions evaluate, convert, read and write, and how edges derive their
 * parameter range and engine curve from them. Definitions are either parsed from a single SAT
 * record or built in memory, with small test classes for cases that are awkward to reach through a
 * record. Refused calls are checked by the code of the exception they throw. An edge depends on
 * its curve's paramOf, period and parameter range, so when edge tests fail together with
 * definition tests, the definitions are the place to look first.
 */
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/curves/NullCurveDefs.h"
#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Vertex.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>

namespace {

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readSatRecord;
using acistest::satRecord;
using std::numbers::pi;

// A cubic through (0, 0, 0) .. (3, 0, 0) over the knots 0 .. 1.
OdGeNurbCurve3d cubic() {
  // Eight knots are four points plus degree 3 plus 1. The fourfold end knots make the curve start
  // and end exactly on the outer points, and the evenly spaced x values give x = 3t, so (3, 0, 0)
  // lies at parameter 1.
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  OdGePoint3dArray points;
  for (int i = 0; i < 4; ++i)
    points.append(OdGePoint3d(i, i == 1 || i == 2 ? 1.0 : 0.0, 0));
  return OdGeNurbCurve3d(3, OdGeKnotVector(8, knots), points);
}

// An intersection curve subtype that always has a B-spline, which lets IntcurveDef be tested
// without reading a real block.
class FakeIntCur : public Int_cur {
public:
  explicit FakeIntCur(File* file) : Int_cur(file), curve(cubic()) {}
  // The pointer leads into this object: callers must not delete it, and it is valid only as long
  // as the subtype lives.
  const OdGeNurbCurve3d* approximatingCurve() const override { return &curve; }
  OdGeNurbCurve3d curve;
};

// Reads one record and casts it to the expected class. A record of another class gives null, so
// the tests check the result before using it.
template <class Record>
Record* readCurve(File& file, const std::string& text, OdInt32 version = 21800) {
  return dynamic_cast<Record*>(readSatRecord(file, text, version));
}

TEST(AcisCurveDefs, StraightsKeepTheirDirectionAsTheParameterUnit) {
  File file;
  auto* straight = readCurve<Straight>(file, "straight-curve $-1 -1 $-1 1 1 0 2 0 0 I I #");
  ASSERT_NE(straight, nullptr);
  const StraightDef& line = straight->straightDef();
  // The direction (2, 0, 0) is not normalised: one parameter unit moves 2 along x, from (1, 1, 0)
  // to (3, 1, 0).
  EXPECT_EQ(line.evalPoint(1.0), OdGePoint3d(3, 1, 0));
  // The point is off the line and is projected onto it: (4, 3, 0) · (2, 0, 0) / 4 = 2, so the
  // offset in y has no effect.
  EXPECT_DOUBLE_EQ(line.paramOf(OdGePoint3d(5, 4, 0)), 2.0);
  EXPECT_EQ(line.startParam(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(line.endParam(), std::numeric_limits<double>::infinity());
  EXPECT_FALSE(line.isPeriodic());
  EXPECT_EQ(satRecord(straight, 21800), "straight-curve $-1 -1 $-1 1 1 0 2 0 0 I I #\r\n");
  EXPECT_EQ(abExceptionCode([&] { line.nurbsCurve(); }), 5);

  // Engine curves: the interval only when bounded on both sides.
  std::unique_ptr<OdGeCurve3d> whole(line.createGeCurve(OdGeInterval()));
  OdGeInterval range;
  whole->getInterval(range);
  EXPECT_EQ(range.lowerBound(), 0.0);
  EXPECT_EQ(range.upperBound(), 1.0);
  // The bounded piece keeps the line's own parameters: -1 gives x = 1 - 2 = -1 and 2 gives x = 1 +
  // 4 = 5.
  std::unique_ptr<OdGeCurve3d> piece(line.createGeCurve(OdGeInterval(-1, 2)));
  EXPECT_EQ(piece->evalPoint(-1), OdGePoint3d(-1, 1, 0));
  OdGePoint3d end;
  ASSERT_TRUE(piece->hasEndPoint(end));
  EXPECT_EQ(end, OdGePoint3d(5, 1, 0));
  OdGeNurbCurve3d nurbs;
  ASSERT_TRUE(line.toNurbs(nurbs, OdGeInterval(-1, 2)));
  EXPECT_EQ(nurbs.startParam(), -1.0);
  // The B-spline keeps the parameters of the line as well, so parameter 2 gives the same end point
  // as the bounded piece.
  EXPECT_TRUE(nurbs.evalPoint(2).isEqualTo(OdGePoint3d(5, 1, 0)));
}

TEST(AcisCurveDefs, EllipsesAreParameterisedByAngle) {
  File file;
  auto* ellipse = readCurve<Ellipse>(file, "ellipse-curve $-1 -1 $-1 1 2 3 0 0 1 5 0 0 1 I I #");
  ASSERT_NE(ellipse, nullptr);
  const EllipseDef& circle = ellipse->ellipseDef();
  EXPECT_TRUE(circle.arc().isCircular());
  EXPECT_DOUBLE_EQ(circle.arc().majorRadius(), 5.0);
  // The centre is (1, 2, 3) and the major axis (5, 0, 0). A quarter turn about +z with ratio 1
  // adds (0, 5, 0), giving (1, 7, 3).
  EXPECT_TRUE(circle.evalPoint(pi / 2).isEqualTo(OdGePoint3d(1, 7, 3)));
  EXPECT_NEAR(circle.paramOf(OdGePoint3d(-4, 2, 3)), pi, 1e-12);
  EXPECT_TRUE(circle.isPeriodic());
  EXPECT_DOUBLE_EQ(circle.period(), 2 * pi);
  // The axis is a unit direction; the radius of 5 is not part of it.
  EXPECT_EQ(circle.minorAxis(), OdGeVector3d::kYAxis);
  EXPECT_EQ(satRecord(ellipse, 21800), "ellipse-curve $-1 -1 $-1 1 2 3 0 0 1 5 0 0 1 I I #\r\n");

  // The whole circle without an interval; the angles of a bounded one.
  std::unique_ptr<OdGeCurve3d> whole(circle.createGeCurve(OdGeInterval()));
  ASSERT_EQ(whole->type(), kEllipArc3d);
  EXPECT_TRUE(whole->isClosed());
  std::unique_ptr<OdGeCurve3d> arc(circle.createGeCurve(OdGeInterval(0, pi / 2)));
  EXPECT_DOUBLE_EQ(static_cast<OdGeEllipArc3d*>(arc.get())->endAng(), pi / 2);

  // The kept NURBS form spans -π..π, a conversion without an interval 0..2π.
  const OdGeNurbCurve3d* kept = circle.nurbsCurve();
  ASSERT_NE(kept, nullptr);
  EXPECT_DOUBLE_EQ(kept->startParam(), -pi);
  EXPECT_DOUBLE_EQ(kept->endParam(), pi);
  // The second call returns the same pointer: the definition keeps and owns this form, so callers
  // must not delete it, unlike the result of createGeCurve.
  EXPECT_EQ(circle.nurbsCurve(), kept);
  OdGeNurbCurve3d converted;
  ASSERT_TRUE(circle.toNurbs(converted, OdGeInterval()));
  EXPECT_DOUBLE_EQ(converted.startParam(), 0.0);
  EXPECT_DOUBLE_EQ(converted.endParam(), 2 * pi);
  EXPECT_TRUE(converted.evalPoint(pi).isEqualTo(OdGePoint3d(-4, 2, 3)));

  // A ratio below 1 and a tilted normal: minor axis normal × major.
  auto* tilted = readCurve<Ellipse>(file, "ellipse-curve $-1 -1 $-1 0 0 0 1 0 0 0 2 0 0.5 I I #");
  ASSERT_NE(tilted, nullptr);
  // Normal (1, 0, 0) × major (0, 2, 0) is (0, 0, 2), and the ratio 0.5 shortens it to (0, 0, 1).
  EXPECT_TRUE(tilted->ellipseDef().evalPoint(pi / 2).isEqualTo(OdGePoint3d(0, 0, 1)));
  // An ellipse without a major axis is refused.
  File bad;
  // Centre, normal (0, 0, 1), then a major axis of (0, 0, 0) with ratio 1: only the axis is at
  // fault here.
  acistest::SatTextReader reader(bad, "0 0 0 0 0 1 0 0 0 1 I I ", 700);
  EllipseDef degenerate(&bad);
  EXPECT_EQ(abExceptionCode([&] { degenerate.read(reader.in()); }), 2);
}

TEST(AcisCurveDefs, IntcurvesNeedAnIntersectionCurveSubtype) {
  File file;
  auto* kept =
      readCurve<Intcurve>(file, "intcurve-curve $-1 -1 $-1 forward { no_such_cur 1 2 } I I #");
  ASSERT_NE(kept, nullptr);
  const IntcurveDef& blockOnly = kept->intcurveDef();
  // An unregistered block is kept as a SubUnknown, so the record itself reads without error. It
  // has no B-spline, and only the calls that need one fail.
  EXPECT_NE(dynamic_cast<SubUnknown*>(blockOnly.subtype()), nullptr);
  EXPECT_EQ(abExceptionCode([&] { blockOnly.nurbsCurve(); }), 6);
  EXPECT_EQ(abExceptionCode([&] { blockOnly.startParam(); }), 6);
  EXPECT_EQ(abExceptionCode([&] { blockOnly.evalPoint(0); }), 5);
  // This definition already has a subtype and refuses another; the same call succeeds below on a
  // curve that has none.
  EXPECT_EQ(abExceptionCode([&] { kept->intcurveDef().setSubtype(new FakeIntCur(&file)); }), 6);
  // Versions 102 and below cannot carry one, neither on reading nor on writing.
  file.clearSubtypeNumbers();
  EXPECT_EQ(satRecord(kept, 103), "intcurve-curve $-1 0 { no_such_cur 1 2 } #\r\n");
  file.clearSubtypeNumbers();
  EXPECT_EQ(abExceptionCode([&] { satRecord(kept, 102); }), 6);
  acistest::SatTextReader reader(file, "forward { no_such_cur } ", 102);
  IntcurveDef old(&file);
  EXPECT_EQ(abExceptionCode([&] { old.read(reader.in()); }), 6);

  // With a B-spline: its knots, a reversed copy kept for the reversed curve, conversions.
  Intcurve curve(&file);
  curve.intcurveDef().setSubtype(new FakeIntCur(&file));
  // A reference to the same definition, so the reversal set through the curve below is visible
  // here.
  const IntcurveDef& definition = curve.intcurveDef();
  EXPECT_EQ(definition.startParam(), 0.0);
  EXPECT_EQ(definition.endParam(), 1.0);
  EXPECT_NEAR(definition.paramOf(OdGePoint3d(3, 0, 0)), 1.0, 1e-9);
  OdGeNurbCurve3d nurbs;
  // Cutting out a piece does not rescale it: the result starts at 0.25, not at 0.
  ASSERT_TRUE(definition.toNurbs(nurbs, OdGeInterval(0.25, 0.75)));
  EXPECT_DOUBLE_EQ(nurbs.startParam(), 0.25);
  curve.intcurveDef().setReversed(true);
  const OdGeNurbCurve3d* reversed = definition.nurbsCurve();
  ASSERT_NE(reversed, nullptr);
  // Repeated calls must give the same reversed copy and not build a new one each time.
  EXPECT_EQ(definition.nurbsCurve(), reversed);
  OdGePoint3d start;
  ASSERT_TRUE(reversed->hasStartPoint(start));
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(3, 0, 0)));
  // The parameter is fed back into the reversed curve instead of being compared with a number.
  // What counts is that paramOf and the curve from nurbsCurve use the same numbering after a
  // reversal.
  EXPECT_NEAR(reversed->evalPoint(definition.paramOf(OdGePoint3d(0, 0, 0)))
                  .distanceTo(OdGePoint3d(0, 0, 0)),
              0.0, 1e-9);
  std::unique_ptr<OdGeCurve3d> copy(definition.createGeCurve(OdGeInterval()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->type(), kNurbCurve3d);
}

TEST(AcisCurveDefs, NullAndDegenerateCurvesHaveNoCurve) {
  File file;
  const Null_curveDef null(&file);
  Degenerate_curveDef degenerate(&file);
  degenerate.setPosition(OdGePoint3d(1, 2, 3));
  OdGeNurbCurve3d nurbs;
  // A null curve still answers evaluation, with the origin, and counts as periodic with period 1.
  // Only the way back from a point to a parameter is refused.
  EXPECT_EQ(null.evalPoint(0.5), OdGePoint3d::kOrigin);
  EXPECT_EQ(null.endParam(), 1.0);
  EXPECT_TRUE(null.isPeriodic());
  EXPECT_EQ(null.period(), 1.0);
  EXPECT_EQ(abExceptionCode([&] { null.paramOf(OdGePoint3d()); }), 6);
  EXPECT_FALSE(degenerate.isPeriodic());
  for (const auto& action : std::initializer_list<std::function<void()>>{
           [&] { degenerate.evalPoint(0); }, [&] { degenerate.startParam(); },
           [&] { degenerate.endParam(); }, [&] { degenerate.period(); },
           [&] { degenerate.paramOf(OdGePoint3d()); }})
    EXPECT_EQ(abExceptionCode(action), 5);
  for (const CurveDef* definition :
       {static_cast<const CurveDef*>(&null), static_cast<const CurveDef*>(&degenerate)}) {
    // Conversions report a missing curve by false or null and do not throw, so a caller may try
    // them on any definition.
    EXPECT_FALSE(definition->toNurbs(nurbs, OdGeInterval()));
    EXPECT_EQ(definition->nurbsCurve(), nullptr);
    EXPECT_EQ(definition->createGeCurve(OdGeInterval()), nullptr);
  }
}

TEST(AcisCurveDefs, ReversedLineSegmentsKeepTheirParameterScale) {
  // From 1 to 3 the segment runs from x = 1 + 2 = 3 to x = 1 + 6 = 7. Reversal negates the
  // direction and the interval and leaves the base point alone, so -3 gives x = 7 and -1 gives x =
  // 3.
  OdGeLineSeg3d segment(OdGePoint3d(1, 0, 0), OdGeVector3d(2, 0, 0));
  segment.setInterval(OdGeInterval(1, 3));
  reverseGeLineSegment(segment);
  OdGeInterval range;
  segment.getInterval(range);
  EXPECT_EQ(range.lowerBound(), -3.0);
  EXPECT_EQ(range.upperBound(), -1.0);
  EXPECT_EQ(segment.pointOnLine(), OdGePoint3d(1, 0, 0));
  EXPECT_EQ(segment.evalPoint(-3), OdGePoint3d(7, 0, 0));
  EXPECT_EQ(segment.evalPoint(-1), OdGePoint3d(3, 0, 0));
}

// Records of a file built in memory: a curve and two vertices of an edge.
struct EdgeFixture {
  File file;
  Vertex* vertex(const OdGePoint3d& point) { return acisVertexFromPoint(&file, point); }
};

TEST(AcisCurveDefs, EdgesTakeTheirParametersFromTheCurve) {
  EdgeFixture fixture;
  File& file = fixture.file;
  // A line from B = (4, 0, 0) towards A = (0, 0, 0) with a direction of length 2; the edge runs
  // from A to B against it.
  auto* line = new Straight(&file);
  line->straightDef().set(OdGePoint3d(4, 0, 0), OdGeVector3d(-2, 0, 0));
  Vertex* a = fixture.vertex(OdGePoint3d(0, 0, 0));
  Vertex* b = fixture.vertex(OdGePoint3d(4, 0, 0));
  auto* edge = new Edge(line, a, b, true);
  // The Edge constructor also links both vertices back to the edge.
  EXPECT_EQ(a->edge(), edge);
  EXPECT_EQ(b->edge(), edge);
  EXPECT_TRUE(edge->parametersKnown());
  // On the line A has parameter 2 (4 - 2 · 2 = 0) and B has 0. The edge runs against the line, so
  // both are negated: -2 to 0 still increases from start to end.
  EXPECT_DOUBLE_EQ(edge->startParameter(), -2.0);
  EXPECT_DOUBLE_EQ(edge->endParameter(), -0.0);
  EXPECT_EQ(edge->curveKindCode(), 23);
  // Mode 0 runs with the line (B to A), mode 1 with the edge (A to B).
  for (const auto& [mode, first, last] :
       {std::tuple{0, OdGePoint3d(4, 0, 0), OdGePoint3d(0, 0, 0)},
        std::tuple{1, OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)}}) {
    SCOPED_TRACE(mode);
    std::unique_ptr<OdGeCurve3d> curve(edge->createGeCurve(mode));
    ASSERT_NE(curve, nullptr);
    OdGePoint3d start;
    OdGePoint3d end;
    ASSERT_TRUE(curve->hasStartPoint(start) && curve->hasEndPoint(end));
    EXPECT_TRUE(start.isEqualTo(first));
    EXPECT_TRUE(end.isEqualTo(last));
  }
  // Edges know modes 0 and 1 only; mode 2 gives null here and belongs to the coedge.
  EXPECT_EQ(edge->createGeCurve(2), nullptr);
  // The coedge's mode 2: the curve in the coedge's own direction.
  auto* coedge = new Coedge(edge, true);
  // The coedge is reversed against an edge that runs from A to B, so its own direction starts at
  // B, (4, 0, 0).
  std::unique_ptr<OdGeCurve3d> oriented(coedge->orientedCurve(2));
  OdGePoint3d start;
  ASSERT_TRUE(oriented->hasStartPoint(start));
  EXPECT_TRUE(start.isEqualTo(OdGePoint3d(4, 0, 0)));

  // A full circle through one vertex: its whole ellipse, in its own direction in every mode.
  auto* circle = new Ellipse(&file);
  circle->ellipseDef().setArc(
      OdGeEllipArc3d(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 1, 1));
  Vertex* onCircle = fixture.vertex(OdGePoint3d(0, 1, 0));
  auto* closed = new Edge(circle, onCircle, onCircle, true);
  // Both ends give the same angle. The range must become a full turn and not an empty one.
  EXPECT_DOUBLE_EQ(closed->endParameter() - closed->startParameter(), 2 * pi);
  std::unique_ptr<OdGeCurve3d> whole(closed->createGeCurve(1));
  ASSERT_EQ(whole->type(), kEllipArc3d);
  const auto* arc = static_cast<OdGeEllipArc3d*>(whole.get());
  EXPECT_DOUBLE_EQ(arc->endAng() - arc->startAng(), 2 * pi);
  // A flipped circle would have the normal -z, so +z shows that the reversed edge left the
  // circle's direction alone.
  EXPECT_EQ(arc->normal(), OdGeVector3d::kZAxis);

  // An arc edge from angle 3π/2 to π/2 gets the range shifted into one turn.
  Vertex* low = fixture.vertex(OdGePoint3d(0, -1, 0));
  auto* wrapped = new Edge(circle, low, onCircle, false);
  // From -π/2 to π/2 the edge is a half turn through angle 0, the side of (1, 0, 0). The end has
  // to stay above the start.
  EXPECT_NEAR(wrapped->startParameter(), -pi / 2, 1e-12);
  EXPECT_NEAR(wrapped->endParameter(), pi / 2, 1e-12);
  // Without a curve both are 0; the curve kind answers 56.
  auto* bare = new Edge(nullptr, low, onCircle, false);
  // Asking for the parameters explicitly must be harmless when there is no curve to take them
  // from.
  bare->ensureParameters();
  EXPECT_EQ(bare->startParameter(), 0.0);
  EXPECT_EQ(bare->endParameter(), 0.0);
  EXPECT_EQ(bare->curveKindCode(), 56);
  EXPECT_EQ(bare->getCurve(), nullptr);
}

// A periodic curve whose period is not positive: adding it never moves a parameter.
class StuckDef : public Null_curveDef {
public:
  using Null_curveDef::Null_curveDef;
  // The x coordinate is the parameter, so the tests choose parameters directly through the vertex
  // positions.
  double paramOf(const OdGePoint3d& point) const override { return point.x; }
  double period() const override { return 0.0; }
  double startParam() const override { return 5.0; }
  double endParam() const override { return 7.0; }
};

// The least a Curve needs: it holds its definition as a member and returns that one object from
// both overloads.
class StuckCurve : public Curve {
public:
  explicit StuckCurve(File* file) : Curve(file), m_definition(file) {}
  CurveDef& definition() override { return m_definition; }
  const CurveDef& definition() const override { return m_definition; }
  OdInt32 curveKind() const override { return 3; }

private:
  StuckDef m_definition;
};

TEST(AcisCurveDefs, AZeroPeriodEndsTheParameterAdjustment) {
  EdgeFixture fixture;
  auto* curve = new StuckCurve(&fixture.file);
  Vertex* start = fixture.vertex(OdGePoint3d(9, 0, 0));
  Vertex* end = fixture.vertex(OdGePoint3d(2, 0, 0));
  // The parameters are 9 and 2. For a periodic curve the edge would shift by the period until the
  // end lies above the start; with a period of 0 that would never happen, so the adjustment has to
  // give up.
  const auto* backwards = new Edge(curve, start, end, false);
  // Not periodic after all: the parameters as found, end before start.
  EXPECT_EQ(backwards->startParameter(), 9.0);
  EXPECT_EQ(backwards->endParameter(), 2.0);
  // The vertices differ, but both have x = 9 and so the same parameter. The edge counts as closed
  // and takes the whole range of the definition, 5 to 7.
  const auto* closed = new Edge(curve, start, fixture.vertex(OdGePoint3d(9, 1, 0)), false);
  EXPECT_EQ(closed->startParameter(), 5.0);
  EXPECT_EQ(closed->endParameter(), 7.0);
}

} // namespace
