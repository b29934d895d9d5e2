/*
 * Tests the generic algorithms of the curve base by giving them small hand-made implementations
 * with known geometry. Each implementation overrides a few virtual calls, such as interval, end
 * points and evaluation, and TestCurve wraps it in the public curve interface. A call on the
 * wrapper runs the base algorithm for sampling, length, closest point or planarity, which comes
 * back to those overrides for its data. Operations that the base does not provide must report an
 * error naming the method. The last test turns to eight library curve types and compares how they
 * size the derivative array.
 */
#include "geometry/curves/OdGeCachingCurve3d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCompositeCurve3d.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/curves/OdGeOffsetCurve3d.h"
#include "geometry/curves/OdGePolyline3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/entities/OdGePointOnCurve3d.h"
#include "geometry/internal/OdGeCurve3dImpl.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// A curve that only knows how to evaluate itself: straight pieces between corners given with
// their parameters, so that the generic algorithms of the curve base do all the rest.
class CornerCurveImpl : public OdGeCurve3dImpl {
public:
  // Needs at least two corners with strictly ascending parameters: evalPoint reads m_corners[1]
  // without a check and divides by the difference of neighbouring parameters.
  explicit CornerCurveImpl(std::vector<std::pair<double, OdGePoint3d>> corners)
      : m_corners(std::move(corners)) {}

  // Overriding one overload hides the others of the same name, so the using declaration after it
  // brings the base overloads back into scope. The same pairing recurs in the other
  // implementations here.
  void getInterval(OdGeInterval& interval) const override {
    interval.set(m_corners.front().first, m_corners.back().first);
  }
  using OdGeCurve3dImpl::getInterval;
  bool hasStartPoint(OdGePoint3d& point) const override {
    point = m_corners.front().second;
    return true;
  }
  bool hasEndPoint(OdGePoint3d& point) const override {
    point = m_corners.back().second;
    return true;
  }
  // Interpolates linearly within the piece that holds the parameter and leaves the derivative
  // array untouched. In the square, parameter 2.5 lies between the corners at 2 and 3, so the
  // result is halfway between (1, 1, 0) and (0, 1, 0), which is (0.5, 1, 0).
  OdGePoint3d evalPoint(double param, int, OdGeVector3dArray&) const override {
    std::size_t i = 1;
    // Stops at the first piece whose end is not below the parameter, so a corner belongs to the
    // piece that ends there. A parameter outside the interval stays on the first or last piece and
    // is extrapolated along it.
    while (i + 1 < m_corners.size() && param > m_corners[i].first)
      ++i;
    const auto& [from, fromPoint] = m_corners[i - 1];
    const auto& [to, toPoint] = m_corners[i];
    // Gives back the stored corner itself, free of the rounding of the interpolation, which lets
    // tests compare corners with exact equality.
    if (param == to)
      return toPoint;
    return fromPoint + (toPoint - fromPoint) * ((param - from) / (to - from));
  }
  using OdGeCurve3dImpl::evalPoint;

private:
  std::vector<std::pair<double, OdGePoint3d>> m_corners;
};

// The circle of the radius about the origin in the plane z = height, over [0, 2pi].
class CircleImpl : public OdGeCurve3dImpl {
public:
  explicit CircleImpl(double radius = 1.0, double height = 0.0)
      : m_radius(radius), m_height(height) {}

  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, 2.0 * kPi); }
  using OdGeCurve3dImpl::getInterval;
  bool hasStartPoint(OdGePoint3d& point) const override {
    // The one-argument evalPoint is a base overload, visible here through the using declaration
    // further down; the override alone would hide it and the call would not compile.
    point = evalPoint(0.0);
    return true;
  }
  bool hasEndPoint(OdGePoint3d& point) const override {
    point = evalPoint(2.0 * kPi);
    return true;
  }
  OdGePoint3d evalPoint(double param, int, OdGeVector3dArray&) const override {
    return OdGePoint3d(m_radius * std::cos(param), m_radius * std::sin(param), m_height);
  }
  using OdGeCurve3dImpl::evalPoint;
  // atan2 answers between -pi and pi, so negative angles are raised by one turn to match the
  // interval. For (0, -2, 1) it gives -pi/2, which becomes 3pi/2. Height and distance from the
  // axis play no part, so a point off the circle gets a parameter too.
  double paramOf(const OdGePoint3d& point, const OdGeTol&) const override {
    const double angle = std::atan2(point.y, point.x);
    return angle < 0.0 ? angle + 2.0 * kPi : angle;
  }
  // Compares with the exact bounds and ignores the tolerance.
  bool isOn(double param, const OdGeTol&) const override {
    return param >= 0.0 && param <= 2.0 * kPi;
  }
  using OdGeCurve3dImpl::isOn;

private:
  double m_radius;
  double m_height;
};

// A curve without bounds and without end points: (t, t², 0).
class ParabolaImpl : public OdGeCurve3dImpl {
public:
  void getInterval(OdGeInterval& interval) const override { interval.set(); }
  using OdGeCurve3dImpl::getInterval;
  // Denying both end points is what makes the curve count as open in isClosed, and it goes
  // together with the unbounded interval above.
  bool hasStartPoint(OdGePoint3d&) const override { return false; }
  bool hasEndPoint(OdGePoint3d&) const override { return false; }
  OdGePoint3d evalPoint(double param, int, OdGeVector3dArray&) const override {
    return OdGePoint3d(param, param * param, 0.0);
  }
  using OdGeCurve3dImpl::evalPoint;
};

// A curve whose sampler gives as many copies of one point as it is told.
class SampledPointImpl : public OdGeCurve3dImpl {
public:
  explicit SampledPointImpl(int samples) : m_samples(samples) {}
  void getInterval(OdGeInterval& interval) const override { interval.set(0.0, 1.0); }
  using OdGeCurve3dImpl::getInterval;
  // Replaces the sampler itself, so that a test decides how many points the closest point search
  // receives. The parameter array is not filled, and a count of 0 or below appends nothing.
  void appendSamplePoints(double, double, double, OdGePoint3dArray& points,
                          OdGeDoubleArray*) const override {
    for (int i = 0; i < m_samples; ++i)
      points.append(OdGePoint3d(4, 5, 6));
  }
  using OdGeCurve3dImpl::appendSamplePoints;

private:
  int m_samples;
};

// Gives tests a public way to put an implementation of their own behind the OdGeCurve3d interface.
// The tests keep no pointer to the implementation after handing it over.
class TestCurve : public OdGeCurve3d {
public:
  explicit TestCurve(OdGeCurve3dImpl* impl) : OdGeCurve3d(impl) {}
};

// Wraps the corners in a curve; the list must meet the conditions of the CornerCurveImpl
// constructor. The curve is built directly in the caller's variable, so returning it by value
// makes no copy.
TestCurve corners(std::vector<std::pair<double, OdGePoint3d>> points) {
  return TestCurve(new CornerCurveImpl(std::move(points)));
}

// The point at t is (2t, 0, 0), so a length along the curve is twice the parameter span. The
// expected values of the length tests rest on this.
TestCurve straight() {
  return corners({{0.0, {0, 0, 0}}, {1.0, {2, 0, 0}}});
}

// The unit square in the plane z = 0, once round from the origin.
TestCurve square() {
  // The fifth corner repeats the first, which closes the curve, and each side takes one unit of
  // parameter, so length and parameter agree.
  return corners(
      {{0.0, {0, 0, 0}}, {1.0, {1, 0, 0}}, {2.0, {1, 1, 0}}, {3.0, {0, 1, 0}}, {4.0, {0, 0, 0}}});
}

TEST(GeCurve3d, AdaptiveSamplingOfAStraightPieceGivesItsEnds) {
  const TestCurve curve = straight();
  // The midpoint of a straight span lies on its chord, so no tolerance, not even 0, may lead to a
  // further point.
  for (const double approxEps : {0.0, 1e-15, 1e-3}) {
    SCOPED_TRACE(approxEps);
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    curve.getSamplePoints(0.0, 1.0, approxEps, points, params);
    // Asserted rather than expected, because the lines below index into the arrays and must not
    // run on shorter ones.
    ASSERT_EQ(points.length(), 2u);
    EXPECT_EQ(points[0], OdGePoint3d(0, 0, 0));
    EXPECT_EQ(points[1], OdGePoint3d(2, 0, 0));
    EXPECT_EQ(params[1], 1.0);
  }
}

// A corner that no halving reaches keeps one span bent at every depth: the subdivision stops
// after level 20, one midpoint per level.
TEST(GeCurve3d, SubdivisionStopsAtDepthTwenty) {
  // The corner sits at 1/3, which repeated halving of [0, 1] does not reach within the depth
  // limit, so at each level one of the two halves still holds the bend.
  const TestCurve curve = corners({{0.0, {0, 0, 0}}, {1.0 / 3.0, {1, 0, 0}}, {1.0, {1, 1, 0}}});
  OdGePoint3dArray points;
  OdGeDoubleArray params;
  curve.getSamplePoints(0.0, 1.0, 0.0, points, params);
  // Two ends plus one midpoint for each of the levels 0 to 20 make 2 + 21 = 23.
  EXPECT_EQ(points.length(), 23u);
  // Strictly ascending parameters show that each midpoint was put between its neighbours and that
  // none was added twice.
  for (OdUInt32 i = 1; i < params.length(); ++i)
    EXPECT_LT(params[i - 1], params[i]);
  // Approximation tolerance 0 samples exactly as 1e-15.
  OdGePoint3dArray tiny;
  OdGeDoubleArray tinyParams;
  curve.getSamplePoints(0.0, 1.0, 1e-15, tiny, tinyParams);
  ASSERT_EQ(tiny.length(), points.length());
  for (OdUInt32 i = 0; i < tiny.length(); ++i)
    EXPECT_EQ(tinyParams[i], params[i]);
  // A corner at a halving point is found at once.
  OdGePoint3dArray squarePoints;
  // A null interval stands for the whole curve. The first halving of [0, 4] lands on the corner at
  // 2, the next ones on 1 and 3, and all spans are straight from there, which leaves the five
  // corners.
  square().getSamplePoints(nullptr, 0.0, squarePoints);
  EXPECT_EQ(squarePoints.length(), 5u);
}

TEST(GeCurve3d, SamplingByCount) {
  const TestCurve open = straight();
  const TestCurve closed = square();
  const TestCurve unbounded(new ParabolaImpl());
  // Holds references to the curves declared above, so the rows must not outlive them.
  struct Row {
    const char* name;
    const TestCurve& curve;
    int count;
    std::vector<double> params;
  };
  // An open curve divides its interval by count - 1, so 5 points over [0, 1] lie 0.25 apart. The
  // closed square steps by 4 / 4 = 1 and leaves out parameter 4, which would repeat the first
  // point. Counts below 1 and an unbounded interval give empty arrays.
  const Row rows[] = {
      {"open, 5", open, 5, {0, 0.25, 0.5, 0.75, 1}},
      {"closed, 5 (the end repeats the start)", closed, 5, {0, 1, 2, 3}},
      {"open, 1", open, 1, {0}},
      {"open, 0", open, 0, {}},
      {"open, -3", open, -3, {}},
      {"unbounded", unbounded, 5, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdGePoint3dArray points;
    OdGeDoubleArray params;
    // The leftover point must be gone after getSamplePoints; if the call appended instead, the
    // length check on points would be one too high.
    points.append(OdGePoint3d(9, 9, 9));
    row.curve.getSamplePoints(row.count, points, params);
    ASSERT_EQ(params.length(), row.params.size());
    ASSERT_EQ(points.length(), row.params.size());
    for (OdUInt32 i = 0; i < params.length(); ++i) {
      EXPECT_NEAR(params[i], row.params[i], 1e-15);
      expectNear(points[i], row.curve.evalPoint(params[i]));
    }
  }
  // The append form keeps what the array holds.
  OdGePoint3dArray points;
  points.append(OdGePoint3d(9, 9, 9));
  open.appendSamplePoints(2, points);
  EXPECT_EQ(points.length(), 3u);
}

TEST(GeCurve3d, LengthIsTheChordSum) {
  const TestCurve curve = square();
  EXPECT_NEAR(curve.length(), 4.0, 1e-15);
  EXPECT_NEAR(curve.length(0.5, 2.5), 2.0, 1e-15);
  EXPECT_EQ(curve.length(1.5, 1.5), 0.0);
  EXPECT_NEAR(curve.length(2.5, 0.5), 2.0, 1e-15);
  const TestCurve unbounded(new ParabolaImpl());
  expectGeNotImplemented([&] { unbounded.length(); }, u"OdGeCurve3dImpl::length", u"kCurve3d");
}

TEST(GeCurve3d, ParameterAtLength) {
  // (2t, 0, 0) over [0, 1], one chord.
  const TestCurve curve = straight();
  GeErrorRecorder recorder;
  struct Row {
    const char* name;
    double datum;
    double length;
    bool positive;
    double param;
  };
  // Each unit of length moves the parameter by 0.5: from 0.5 forward by 0.5 gives 0.5 + 0.25 =
  // 0.75. A negative length turns the direction round, and a forward length past the end stops at
  // the end without a report.
  const Row rows[] = {
      {"forward", 0.0, 1.0, true, 0.5},
      {"forward from the middle", 0.5, 0.5, true, 0.75},
      {"forward to the end exactly", 0.0, 2.0, true, 1.0},
      {"forward beyond the end", 0.0, 7.0, true, 1.0},
      {"forward by a negative length", 0.5, -0.5, true, 0.25},
      {"backward by nothing", 0.75, 0.0, false, 0.75},
      {"backward", 1.0, 0.5, false, 0.75},
      {"backward to the start exactly", 1.0, 2.0, false, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(curve.paramAtLength(row.datum, row.length, row.positive), row.param, 1e-15);
  }
  // Checked before the failing call, to show that the rows above, including the one beyond the
  // end, reported nothing.
  EXPECT_TRUE(GeErrorRecorder::codes().empty());
  // Backward beyond the start by more than the tolerance reports 5.
  EXPECT_EQ(curve.paramAtLength(1.0, 2.5, false), 0.0);
  EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
}

TEST(GeCurve3d, ClosestPointIsOnTheSamplePolyline) {
  const TestCurve vee = corners({{0.0, {0, 0, 0}}, {1.0, {1, 1, 0}}, {2.0, {2, 0, 0}}});
  // The projection falls exactly on the end of the first chord, (0.5 + 1.5) / 2 = 1, and is
  // clamped to the start of the second, so the peak is the answer.
  expectNear(vee.closestPointTo(OdGePoint3d(0.5, 1.5, 0)), OdGePoint3d(1, 1, 0));
  // The height of 7 does not move the foot point, because the polyline lies in the plane z = 0.
  expectNear(vee.closestPointTo(OdGePoint3d(2, 1, 7)), OdGePoint3d(1.5, 0.5, 0));
  EXPECT_NEAR(vee.distanceTo(OdGePoint3d(2, 1, 0)), std::sqrt(0.5), 1e-15);
  // Equally near to both chords: the earlier one wins.
  expectNear(vee.closestPointTo(OdGePoint3d(1, -1, 0)), OdGePoint3d(0, 0, 0));

  // One sample is the closest point; none reports degenerate geometry.
  const TestCurve single(new SampledPointImpl(1));
  EXPECT_EQ(single.closestPointTo(OdGePoint3d(0, 0, 0)), OdGePoint3d(4, 5, 6));
  GeErrorRecorder recorder;
  const TestCurve none(new SampledPointImpl(0));
  // With nothing to measure against, the origin comes back as a stand-by value and the recorded
  // code tells the failure apart from a real answer.
  EXPECT_EQ(none.closestPointTo(OdGePoint3d(1, 1, 1)), OdGePoint3d::kOrigin);
  const TestCurve unbounded(new ParabolaImpl());
  EXPECT_EQ(unbounded.closestPointTo(OdGePoint3d(1, 1, 1)), OdGePoint3d::kOrigin);
  // The codes stand in call order: the empty sampler first, then the curve without bounds.
  EXPECT_EQ(GeErrorRecorder::codes(),
            (std::vector<OdResult>{eDegenerateGeometry, eNotImplementedYet}));
}

TEST(GeCurve3d, OnCurveAndClosedness) {
  const TestCurve circle(new CircleImpl(2.0, 1.0));
  double param = -1.0;
  // The base takes the parameter from paramOf and compares the point evaluated there with the
  // given one. For (0, 2, 1) the angle is pi/2, and the circle of radius 2 at height 1 passes
  // through that point.
  EXPECT_TRUE(circle.isOn(OdGePoint3d(0, 2, 1), param));
  EXPECT_NEAR(param, kPi / 2, 1e-15);
  // The angle is the same pi/2 but the point lies 0.1 outside the circle, so the answer changes
  // while the parameter does not.
  EXPECT_FALSE(circle.isOn(OdGePoint3d(0, 2.1, 1), param));
  // The parameter is kept whatever the answer.
  EXPECT_NEAR(param, kPi / 2, 1e-15);
  EXPECT_TRUE(circle.isOn(OdGePoint3d(2, 0, 1)));
  // The sine of 2pi is not exactly 0 in floating point, so the two ends agree within the tolerance
  // rather than bit for bit.
  EXPECT_TRUE(circle.isClosed());
  EXPECT_FALSE(straight().isClosed());
  EXPECT_TRUE(square().isClosed());
  EXPECT_FALSE(TestCurve(new ParabolaImpl()).isClosed());
  // The parameter is asked for first, even of an end point.
  expectGeNotImplemented([] { straight().isOn(OdGePoint3d(2, 0, 0)); }, u"OdGeCurve3dImpl::paramOf",
                         u"kCurve3d");
  expectGeNotImplemented([] { straight().isOn(OdGePoint3d(1, 0, 0)); }, u"OdGeCurve3dImpl::paramOf",
                         u"kCurve3d");
}

TEST(GeCurve3d, ShapeThroughAPolyline) {
  const TestCurve flat = square();
  OdGePlane plane;
  ASSERT_TRUE(flat.isPlanar(plane));
  EXPECT_TRUE(plane.normal().isParallelTo(OdGeVector3d::kZAxis));
  EXPECT_TRUE(plane.isOn(OdGePoint3d(5, -5, 0)));
  double area = 0.0;
  ASSERT_TRUE(flat.area(0.0, 4.0, area));
  EXPECT_NEAR(area, 1.0, 1e-15);
  // The open part from 0 to 2 is closed by its chord: the triangle (0, 0), (1, 0), (1, 1) has area
  // 0.5.
  ASSERT_TRUE(flat.area(0.0, 2.0, area));
  EXPECT_NEAR(area, 0.5, 1e-15);
  OdGeLine3d line;
  EXPECT_FALSE(flat.isLinear(line));

  // The first three corners fix the plane z = 0 and the fourth leaves it at (1, 1, 1), so neither
  // a plane nor an area can be found.
  const TestCurve bent = corners(
      {{0.0, {0, 0, 0}}, {1.0, {1, 0, 0}}, {2.0, {1, 1, 0}}, {3.0, {1, 1, 1}}, {4.0, {2, 1, 1}}});
  EXPECT_FALSE(bent.isPlanar(plane));
  EXPECT_FALSE(bent.area(0.0, 4.0, area));
  OdGePoint3d minPoint;
  OdGePoint3d maxPoint;
  bent.orthoBoundBlock().getMinMaxPoints(minPoint, maxPoint);
  EXPECT_EQ(minPoint, OdGePoint3d(0, 0, 0));
  EXPECT_EQ(maxPoint, OdGePoint3d(2, 1, 1));

  ASSERT_TRUE(straight().isLinear(line));
  expectNear(line.pointOnLine(), OdGePoint3d(0, 0, 0));
  // The direction comes back with unit length although the chord is 2 long.
  expectNear(line.direction(), OdGeVector3d(1, 0, 0));

  const TestCurve lifted = corners({{0.0, {3, 3, 0}}, {1.0, {4, 3, 0}}, {2.0, {4, 5, 0}}});
  const TestCurve above = corners({{0.0, {3, 3, 1}}, {1.0, {4, 3, 1}}, {2.0, {4, 5, 1}}});
  // Coplanar means the same plane, not a parallel one: the first curve lies in z = 0 like the
  // square, the second has the same outline at z = 1.
  EXPECT_TRUE(flat.isCoplanar(lifted, plane));
  EXPECT_FALSE(flat.isCoplanar(above, plane));

  // An unbounded curve has no polyline.
  try {
    // The code here is eInvalidInput, unlike length, which reports an unbounded curve as not
    // implemented.
    TestCurve(new ParabolaImpl()).isPlanar(plane);
    ADD_FAILURE() << "an unbounded curve must report";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

// Goes through the operations that neither the base nor CornerCurveImpl provides and checks which
// method each error names. That name is the virtual call that finally fails, which can differ from
// the public call: translateBy ends in transformBy, and projClosestPointTo in
// getProjClosestPointTo.
TEST(GeCurve3d, OperationsTheBaseLeavesOut) {
  TestCurve curve = straight();
  const TestCurve other = straight();
  // The rows share these output arguments; their values do not matter, since each operation is
  // expected to fail.
  OdGePointOnCurve3d onThis;
  OdGePointOnCurve3d onOther;
  OdGePoint3d point;
  OdGeInterval interval;
  OdGeCurve3dPtrArray curves;
  OdGeIntArray flags;
  OdGeCurve3d* piece1 = nullptr;
  OdGeCurve3d* piece2 = nullptr;
  OdGeEntityKind kind = kEntity3d;
  double period = 0.0;
  OdGeVector3dArray derivatives;
  struct Row {
    const char16_t* method;
    std::function<void()> operation;
  };
  const Row rows[] = {
      {u"OdGeCurve3dImpl::copy", [&] { curve.copy(); }},
      {u"OdGeEntity3dImpl::isEqualTo", [&] { curve.isEqualTo(other); }},
      {u"OdGeEntity3dImpl::transformBy", [&] { curve.translateBy(OdGeVector3d(1, 0, 0)); }},
      {u"OdGeCurve3dImpl::getInterval", [&] { curve.getInterval(interval, point, point); }},
      {u"OdGeCurve3dImpl::reverseParam", [&] { curve.reverseParam(); }},
      {u"OdGeCurve3dImpl::setInterval", [&] { curve.setInterval(interval); }},
      {u"OdGeCurve3dImpl::distanceTo", [&] { curve.distanceTo(other); }},
      {u"OdGeCurve3dImpl::getClosestPointTo", [&] { curve.closestPointTo(other, point); }},
      {u"OdGeCurve3dImpl::getClosestPointTo", [&] { curve.getClosestPointTo(point, onThis); }},
      {u"OdGeCurve3dImpl::getProjClosestPointTo",
       [&] { curve.projClosestPointTo(point, OdGeVector3d::kZAxis); }},
      {u"OdGeCurve3dImpl::getNormalPoint", [&] { curve.getNormalPoint(point, onThis); }},
      {u"OdGeCurve3dImpl::boundBlock", [&] { curve.boundBlock(interval); }},
      {u"OdGeCurve3dImpl::orthoBoundBlock", [&] { curve.orthoBoundBlock(interval); }},
      {u"OdGeCurve3dImpl::project",
       [&] { curve.project(OdGePlane::kXYPlane, OdGeVector3d::kZAxis); }},
      {u"OdGeCurve3dImpl::orthoProject", [&] { curve.orthoProject(OdGePlane::kXYPlane); }},
      {u"OdGeCurve3dImpl::isOn", [&] { curve.isOn(0.5); }},
      {u"OdGeCurve3dImpl::paramOf", [&] { curve.paramOf(point); }},
      {u"OdGeCurve3dImpl::getTrimmedOffset",
       [&] { curve.getTrimmedOffset(1.0, OdGeVector3d::kZAxis, curves, 0); }},
      {u"OdGeCurve3dImpl::isPeriodic", [&] { curve.isPeriodic(period); }},
      {u"OdGeCurve3dImpl::isDegenerate", [&] { curve.isDegenerate(kind); }},
      {u"OdGeCurve3dImpl::getSplitCurves", [&] { curve.getSplitCurves(0.5, piece1, piece2); }},
      {u"OdGeCurve3dImpl::explode", [&] { curve.explode(curves, flags); }},
      {u"OdGeCurve3dImpl::getLocalClosestPoints",
       [&] { curve.getLocalClosestPoints(other, onThis, onOther); }},
  };
  for (const Row& row : rows) {
    // The trace gives the row index because a method name can occur twice, as getClosestPointTo
    // does. The pointer difference works since the loop takes each row by reference.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    expectGeNotImplemented(row.operation, row.method, u"kCurve3d");
  }
  // The bare base cannot even evaluate itself.
  const TestCurve bare(new OdGeCurve3dImpl());
  expectGeNotImplemented([&] { bare.evalPoint(0.5, 1, derivatives); },
                         u"OdGeCurve3dImpl::evalPoint", u"kCurve3d");
  expectGeNotImplemented([&] { bare.hasStartPoint(point); }, u"OdGeCurve3dImpl::hasStartPoint",
                         u"kCurve3d");
}

// Every curve answers a derivative count with exactly that many derivatives, and none at all for
// a count of 0 or below, whatever the array held before.
TEST(GeCurve3d, DerivativeCountSizesTheArrayAlike) {
  const OdGeLineSeg3d segment(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0));
  const OdGeCircArc3d circle(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, 2.0);
  const OdGeEllipArc3d ellipse(OdGePoint3d(0, 0, 0), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                               3.0, 1.0);
  // This local array hides the helper function of the same name for the rest of the test.
  const OdGePoint3d corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
  const OdGePolyline3d polyline(3, corners);
  // Degree 2 with three control points takes 3 + 2 + 1 = 6 knots; repeating each end value three
  // times clamps the curve to its first and last control point.
  OdGeKnotVector knots(1e-9);
  for (const double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
    knots.append(knot);
  OdGePoint3dArray controlPoints;
  for (const OdGePoint3d& corner : corners)
    controlPoints.append(corner);
  const OdGeNurbCurve3d nurbs(2, knots, controlPoints);
  const OdGeCurve3d* members[] = {&segment, &polyline};
  OdGeCompositeCurve3d composite;
  composite.setCurveList(members, 2);
  const OdGeOffsetCurve3d offset(circle, OdGeVector3d::kZAxis, 0.5);
  const OdGeCachingCurve3d caching(segment, 0.01);
  const struct {
    const char* name;
    const OdGeCurve3d& curve;
  } rows[] = {{"segment", segment},   {"circle", circle},  {"ellipse", ellipse},
              {"polyline", polyline}, {"nurbs", nurbs},    {"composite", composite},
              {"offset", offset},     {"caching", caching}};
  for (const auto& row : rows) {
    for (const int count : {-3, 0, 2}) {
      SCOPED_TRACE(testing::Message() << row.name << " " << count);
      OdGeVector3dArray derivatives;
      // Five old entries are more than any count asked for, so a curve that appends, or leaves the
      // array alone, shows up in the length.
      derivatives.resize(5, OdGeVector3d(7, 7, 7));
      row.curve.evalPoint(0.5, count, derivatives);
      // Negative counts are raised to 0 before the cast; cast directly, -3 would turn into a huge
      // unsigned number.
      EXPECT_EQ(derivatives.length(), static_cast<OdUInt32>(std::max(count, 0)));
    }
  }
}

} // namespace
