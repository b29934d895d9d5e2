// The prism intersector as a conveyor node: each kind of primitive clipped against the prism,
// whole primitives passed on where nothing was cut, and a property test against an independent
// computation of lengths and areas.

#include "graphics/vectorise/clip/tests/PrismTestSupport.h"

#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/testsupport/OdTestBoxFont.h"

#include <algorithm>
#include <random>

namespace {

class GiPrismIntersector : public OdTestPrismFixture {};

TEST_F(GiPrismIntersector, SetGetAndTheLinkFollowThePrism) {
  // A new node bounds nothing and takes itself out.
  EXPECT_EQ(&m_source.destGeometry(), &m_destination);
  setPrism(odTestPoints2d({{0, 0}, {4, 3}}), false, 0.0, true, 2.0);
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(&impl()));
  OdGiClip::Point2dArray points;
  bool lower = true;
  bool upper = false;
  double lowerZ = 0.0;
  double upperZ = 0.0;
  m_node->get(points, lower, lowerZ, upper, upperZ);
  EXPECT_EQ(points.length(), 2u) << "two corners stay two";
  EXPECT_FALSE(lower);
  EXPECT_EQ(lowerZ, -1.7976931348623157e308);
  EXPECT_TRUE(upper);
  EXPECT_EQ(upperZ, 2.0);
  EXPECT_EQ(impl().environment().relativeTolerance(), 1e-9);
  EXPECT_EQ(impl().clipOutline().length(), 4u);
  EXPECT_EQ(impl().clipOutline()[1], OdGePoint2d(0, 3));

  // One point is refused and nothing changes.
  const OdGePoint2d single(1, 1);
  try {
    m_node->set(1, &single, false, 0.0, false, 0.0);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  m_node->get(points, lower, lowerZ, upper, upperZ);
  EXPECT_EQ(points.length(), 2u);
  EXPECT_TRUE(upper);

  // Nothing again: transparent.
  setPrism(OdGiClip::Point2dArray());
  EXPECT_EQ(&m_source.destGeometry(), &m_destination);
  OdTestConveyorRecorder other;
  m_node->output().setDestGeometry(other);
  EXPECT_EQ(&m_source.destGeometry(), &other);
  m_node->output().setDestGeometry(m_destination);
}

TEST_F(GiPrismIntersector, CurvesPassWholeUnlessTheTessellationWasCut) {
  setPrism(odTestPoints2d({{-10, -10}, {10, 10}}));
  input().circleProc({0, 0, 0}, 2.0, {0, 0, 1});
  ASSERT_EQ(m_destination.calls().size(), 1u) << m_destination.describe();
  EXPECT_EQ(m_destination.calls()[0].name, "circleProc");
  EXPECT_EQ(m_destination.calls()[0].radius, 2.0);

  m_destination.clear();
  input().circleProc({9, 0, 0}, 2.0, {0, 0, 1});
  ASSERT_FALSE(m_destination.calls().empty());
  for (const OdTestConveyorCall& call : m_destination.calls()) {
    EXPECT_EQ(call.name, "polylineProc");
    for (const OdGePoint3d& point : call.points)
      EXPECT_LE(point.x, 10 + 1e-9);
  }

  // A filled circle becomes a polygon, and polygons with a boundary always go through the
  // clipper: pieces even wholly inside.
  m_destination.clear();
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  m_node->setDrawContext(&m_drawContext);
  input().circleProc({0, 0, 0}, 2.0, {0, 0, 1});
  EXPECT_TRUE(m_destination.callsNamed("circleProc").empty()) << m_destination.describe();
  EXPECT_FALSE(m_destination.calls().empty());
}

TEST_F(GiPrismIntersector, TextPassesWholeUnlessAGlyphWasCut) {
  OdStaticRxObject<OdTestBoxFont> font;
  font.m_logging = false;
  OdGiTextStyle style;
  style.setFont(&font);
  style.setTextSize(1.0);
  style.setIsShxFont(true);
  // "AB": A's box spans x 0..0.5, B's 0.5..1.1.
  const OdChar text[] = u"AB";
  setPrism(odTestPoints2d({{-1, -1}, {5, 5}}));
  input().textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, text, 2, false, &style);
  ASSERT_EQ(m_destination.calls().size(), 1u) << m_destination.describe();
  EXPECT_EQ(m_destination.calls()[0].name, "textProc");

  // Spaces draw nothing, so nothing is passed on.
  m_destination.clear();
  input().textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"  ", 2, false, &style);
  EXPECT_TRUE(m_destination.calls().empty()) << m_destination.describe();

  // The first glyph is cut, the last one lies inside: the pieces are drawn, not the text.
  setPrism(odTestPoints2d({{0.25, -1}, {5, 5}}));
  m_destination.clear();
  m_drawContext.m_events.clear();
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  input().textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, text, 2, false, &style);
  EXPECT_TRUE(m_destination.callsNamed("textProc").empty()) << m_destination.describe();
  EXPECT_FALSE(m_destination.callsNamed("polylineProc").empty());
  for (const OdTestConveyorCall& call : m_destination.calls())
    for (const OdGePoint3d& point : call.points)
      EXPECT_GE(point.x, 0.25 - 1e-12);
  // The pieces of file-font text are replayed unfilled in render mode 0, then the fill is back.
  EXPECT_EQ(m_drawContext.m_record.m_fillType, kOdGiFillAlways);
  EXPECT_GE(std::count(m_drawContext.m_events.begin(), m_drawContext.m_events.end(),
                       std::string("onTraitsModified")),
            2);
}

TEST_F(GiPrismIntersector, XlinesAndRaysBecomeTheirPartsInside) {
  // The notched U: a line at y 7 meets it twice.
  setPrism(odTestPoints2d({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 5}, {4, 5}, {4, 10}, {0, 10}}));
  input().xlineProc({-3, 7, 0}, {-2, 7, 0});
  const std::vector<OdTestConveyorCall> pieces = m_destination.callsNamed("polylineProc");
  ASSERT_EQ(pieces.size(), 2u) << m_destination.describe();
  EXPECT_EQ(pieces[0].points.size(), 2u);
  EXPECT_TRUE(pieces[0].points[0].isEqualTo({0, 7, 0}));
  EXPECT_TRUE(pieces[0].points[1].isEqualTo({4, 7, 0}));
  EXPECT_TRUE(pieces[1].points[0].isEqualTo({6, 7, 0}));
  EXPECT_TRUE(pieces[1].points[1].isEqualTo({10, 7, 0}));
  // Missing the boundary: nothing.
  m_destination.clear();
  input().xlineProc({-3, 20, 0}, {-2, 20, 0});
  EXPECT_TRUE(m_destination.calls().empty());

  // A ray from inside a rectangle ends where it leaves.
  setPrism(odTestPoints2d({{0, 0}, {10, 10}}));
  m_destination.clear();
  input().rayProc({5, 5, 0}, {6, 5, 0});
  ASSERT_EQ(m_destination.calls().size(), 1u);
  EXPECT_EQ(m_destination.calls()[0].name, "polylineProc");
  EXPECT_TRUE(m_destination.calls()[0].points[1].isEqualTo({10, 5, 0}));

  // No boundary, a lower plane below the start: an upward ray stays a ray in its direction;
  // an xline through the plane becomes a ray from it.
  setPrism(OdGiClip::Point2dArray(), true, -5.0);
  m_destination.clear();
  input().rayDirProc({1, 2, 0}, {0, 0, 1});
  input().xlineDirProc({1, 2, 0}, {0, 0, 1});
  ASSERT_EQ(m_destination.calls().size(), 2u) << m_destination.describe();
  EXPECT_EQ(m_destination.calls()[0].name, "rayDirProc");
  EXPECT_EQ(m_destination.calls()[0].points[0], OdGePoint3d(1, 2, 0));
  EXPECT_EQ(m_destination.calls()[0].vectors[0], OdGeVector3d(0, 0, 1));
  EXPECT_EQ(m_destination.calls()[1].name, "rayDirProc");
  EXPECT_TRUE(m_destination.calls()[1].points[0].isEqualTo({1, 2, -5}));
}

TEST_F(GiPrismIntersector, ALineStillInsideAfterItsLastCrossingEndsAtPointPlusDirection) {
  // A square of side 1e-3 whose right side has a step of 5e-8 across y = 5e-4: the edge is so
  // short that its crossing is not seen (the edge counts as parallel), so the line at y = 5e-4
  // crosses the boundary once.
  const double h = 2.5e-8;
  setPrism(odTestPoints2d(
      {{0, 0}, {1e-3, 0}, {1e-3, 5e-4 - h}, {1e-3 + 1e-12, 5e-4 + h}, {1e-3, 1e-3}, {0, 1e-3}}));
  input().xlineDirProc({5e-4, 5e-4, 0}, {1e-4, 0, 0});
  ASSERT_EQ(m_destination.calls().size(), 1u) << m_destination.describe();
  const OdTestConveyorCall& piece = m_destination.calls()[0];
  ASSERT_EQ(piece.points.size(), 2u);
  EXPECT_TRUE(piece.points[0].isEqualTo({0, 5e-4, 0}, OdGeTol(1e-15)));
  EXPECT_TRUE(piece.points[1].isEqualTo({6e-4, 5e-4, 0}, OdGeTol(1e-15)));
}

TEST_F(GiPrismIntersector, ImagesAndExtrudedPolylines) {
  // An image inside the boundary keeps all of itself, with its frame given as a boundary.
  setPrism(odTestPoints2d({{-100, -100}, {100, 100}}));
  OdStaticRxObject<OdTestRasterImage> image(10, 20);
  input().rasterImageProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &image, nullptr, 0);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  const OdTestConveyorCall& whole = m_destination.calls()[0];
  ASSERT_EQ(whole.boundary.size(), 4u);
  std::vector<OdGePoint3d> frame;
  for (const OdGePoint2d& point : whole.boundary)
    frame.emplace_back(point.x, point.y, 0.0);
  EXPECT_NEAR(std::fabs(odTestTwiceArea(frame)) / 2, 200.0, 1e-9);
  // Its left part inside: pixel x from 0 to 4.5 (pixel x 0 lies at x 0.5).
  setPrism(odTestPoints2d({{-100, -100}, {5, 100}}));
  m_destination.clear();
  input().rasterImageProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &image, nullptr, 0);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  frame.clear();
  for (const OdGePoint2d& point : m_destination.calls()[0].boundary)
    frame.emplace_back(point.x, point.y, 0.0);
  EXPECT_NEAR(std::fabs(odTestTwiceArea(frame)) / 2, 90.0, 1e-6);

  // A flat polyline extruded up through the upper plane: its extrusion ends at the plane.
  setPrism(OdGiClip::Point2dArray(), false, 0.0, true, 3.0);
  m_destination.clear();
  const OdGePoint3d flat[] = {{0, 0, 1}, {5, 0, 1}};
  const OdGeVector3d extrusion(0, 0, 4);
  input().polylineProc(2, flat, nullptr, &extrusion, -1);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  ASSERT_TRUE(m_destination.calls()[0].extrusion);
  EXPECT_NEAR(m_destination.calls()[0].extrusion->z, 2.0, 1e-12);
  // Its base below the lower plane: moved up to where the extrusion enters the slab.
  setPrism(OdGiClip::Point2dArray(), true, 2.0, true, 3.0);
  m_destination.clear();
  input().polylineProc(2, flat, nullptr, &extrusion, -1);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  EXPECT_DOUBLE_EQ(m_destination.calls()[0].points[0].z, 2.0);
  EXPECT_NEAR(m_destination.calls()[0].extrusion->z, 1.0, 1e-12);
  // Wholly above: nothing.
  m_destination.clear();
  const OdGePoint3d high[] = {{0, 0, 5}, {5, 0, 5}};
  input().polylineProc(2, high, nullptr, &extrusion, -1);
  EXPECT_TRUE(m_destination.calls().empty());
}

// --- property test ---

using Ring = std::vector<OdGePoint2d>;

bool insideRing(const OdGePoint2d& p, const Ring& ring) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const OdGePoint2d& a = ring[i];
    const OdGePoint2d& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

double distanceToRing(const OdGePoint2d& p, const Ring& ring) {
  double best = 1e300;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const OdGePoint2d& a = ring[i];
    const OdGePoint2d& b = ring[(i + 1) % ring.size()];
    const OdGeVector2d ab = b - a;
    const double t = std::clamp((p - a).dotProduct(ab) / ab.lengthSquared(), 0.0, 1.0);
    best = std::min(best, p.distanceTo(a + ab * t));
  }
  return best;
}

// The parameter intervals of the segment a-b (3d) inside the ring and between the limits.
std::vector<std::pair<double, double>> insideIntervals(const OdGePoint3d& a, const OdGePoint3d& b,
                                                       const Ring& ring, double lower,
                                                       double upper) {
  std::vector<double> cuts = {0.0, 1.0};
  const OdGeVector3d d = b - a;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const OdGePoint2d& p = ring[i];
    const OdGePoint2d& q = ring[(i + 1) % ring.size()];
    const double den = d.x * (q.y - p.y) - d.y * (q.x - p.x);
    if (den == 0.0)
      continue;
    const double t = ((p.x - a.x) * (q.y - p.y) - (p.y - a.y) * (q.x - p.x)) / den;
    const double s = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / den;
    if (t > 0.0 && t < 1.0 && s >= 0.0 && s <= 1.0)
      cuts.push_back(t);
  }
  for (const double z : {lower, upper})
    if (d.z != 0.0 && std::isfinite(z)) {
      const double t = (z - a.z) / d.z;
      if (t > 0.0 && t < 1.0)
        cuts.push_back(t);
    }
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<double, double>> intervals;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double t = (cuts[i] + cuts[i + 1]) / 2;
    const OdGePoint3d m = a + d * t;
    if (insideRing({m.x, m.y}, ring) && m.z > lower && m.z < upper)
      intervals.emplace_back(cuts[i], cuts[i + 1]);
  }
  return intervals;
}

// ∫ x dy over the parts of the ring's edges inside the other ring (both counter-clockwise).
double boundaryIntegral(const Ring& ring, const Ring& other) {
  double sum = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const OdGePoint3d a(ring[i].x, ring[i].y, 0.0);
    const OdGePoint2d& next = ring[(i + 1) % ring.size()];
    const OdGePoint3d b(next.x, next.y, 0.0);
    for (const auto& [t0, t1] : insideIntervals(a, b, other, -1e300, 1e300))
      sum += (b.y - a.y) * (a.x * (t1 - t0) + (b.x - a.x) * (t1 * t1 - t0 * t0) / 2);
  }
  return sum;
}

Ring counterClockwise(Ring ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i)
    twice += ring[i].x * ring[(i + 1) % ring.size()].y - ring[(i + 1) % ring.size()].x * ring[i].y;
  if (twice < 0)
    std::reverse(ring.begin(), ring.end());
  return ring;
}

TEST_F(GiPrismIntersector, ClippedLengthsAndAreasMatchAnIndependentComputation) {
  std::mt19937 random(20240611);
  auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  // Vertices around a centre at increasing angles, no gap reaching half a turn: a simple
  // polygon, convex when the radius is constant.
  auto star = [&](double cx, double cy, int count, double rMin, double rMax) {
    const double start = uniform(0.0, 6.283185307179586);
    Ring ring;
    for (int i = 0; i < count; ++i) {
      const double angle = start + 6.283185307179586 * (i + uniform(0.0, 0.4)) / count;
      const double r = uniform(rMin, rMax);
      ring.emplace_back(cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    return ring;
  };
  for (int round = 0; round < 240; ++round) {
    SCOPED_TRACE(round);
    // The boundary: a rectangle by two corners, a convex or a concave star, either winding.
    const int kind = round % 3;
    OdGiClip::Point2dArray boundary;
    Ring ring;
    if (kind == 0) {
      const OdGePoint2d a(uniform(-8, 0), uniform(-8, 0));
      const OdGePoint2d b(uniform(0, 8), uniform(0, 8));
      const bool swapX = random() % 2;
      const bool swapY = random() % 2;
      const OdGePoint2d p0(swapX ? b.x : a.x, swapY ? b.y : a.y);
      const OdGePoint2d p1(swapX ? a.x : b.x, swapY ? a.y : b.y);
      boundary.append(p0);
      boundary.append(p1);
      ring = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    } else {
      ring = kind == 1 ? star(0, 0, 7, 6.0, 6.0) : star(0, 0, 9, 2.0, 8.0);
      if (random() % 2)
        std::reverse(ring.begin(), ring.end());
      for (const OdGePoint2d& point : ring)
        boundary.append(point);
    }
    const int limits = int(random() % 4);
    const bool lowerOn = limits & 1;
    const bool upperOn = limits & 2;
    const double lowerZ = uniform(-3, 0);
    const double upperZ = uniform(0, 3);
    setPrism(boundary, lowerOn, lowerZ, upperOn, upperZ);
    const double lower = lowerOn ? lowerZ : -1e300;
    const double upper = upperOn ? upperZ : 1e300;
    const double tolerance = 1e-8;
    auto inPrism = [&](const OdGePoint3d& p) {
      const OdGePoint2d flat(p.x, p.y);
      return (insideRing(flat, ring) || distanceToRing(flat, ring) <= tolerance) &&
             p.z >= lower - tolerance && p.z <= upper + tolerance;
    };
    m_destination.clear();

    if (round % 2 == 0) {
      // A polyline with points in and around the prism.
      std::vector<OdGePoint3d> polyline;
      const int count = 2 + int(random() % 5);
      for (int i = 0; i < count; ++i)
        polyline.emplace_back(uniform(-12, 12), uniform(-12, 12), uniform(-5, 5));
      input().polylineProc(OdInt32(polyline.size()), polyline.data());
      double expected = 0.0;
      for (std::size_t i = 0; i + 1 < polyline.size(); ++i)
        for (const auto& [t0, t1] :
             insideIntervals(polyline[i], polyline[i + 1], ring, lower, upper))
          expected += (t1 - t0) * polyline[i].distanceTo(polyline[i + 1]);
      double actual = 0.0;
      for (const OdTestConveyorCall& call : m_destination.calls()) {
        ASSERT_EQ(call.name, "polylineProc");
        for (std::size_t i = 0; i < call.points.size(); ++i) {
          EXPECT_TRUE(inPrism(call.points[i]))
              << call.points[i].x << ", " << call.points[i].y << ", " << call.points[i].z;
          if (i + 1 < call.points.size())
            actual += call.points[i].distanceTo(call.points[i + 1]);
        }
      }
      EXPECT_NEAR(actual, expected, 1e-6) << m_destination.describe();
    } else {
      // A horizontal star polygon at some height.
      const Ring polygon = star(uniform(-4, 4), uniform(-4, 4), 3 + int(random() % 7), 1.0, 7.0);
      const double z = uniform(-4, 4);
      std::vector<OdGePoint3d> points;
      for (const OdGePoint2d& point : polygon)
        points.emplace_back(point.x, point.y, z);
      if (random() % 2)
        std::reverse(points.begin(), points.end());
      input().polygonProc(OdInt32(points.size()), points.data());
      double expected = 0.0;
      if (z > lower && z < upper)
        expected = boundaryIntegral(counterClockwise(polygon), counterClockwise(ring)) +
                   boundaryIntegral(counterClockwise(ring), counterClockwise(polygon));
      double actual = 0.0;
      for (const OdTestConveyorCall& call : m_destination.calls()) {
        for (const OdGePoint3d& point : call.points)
          EXPECT_TRUE(inPrism(point)) << point.x << ", " << point.y << ", " << point.z;
        if (call.name == "shellProc")
          actual += odTestShellArea(call);
        else if (call.name == "polygonProc")
          actual += std::fabs(odTestTwiceArea(call.points)) / 2;
        else
          ADD_FAILURE() << call;
      }
      EXPECT_NEAR(actual, expected, 1e-6) << m_destination.describe();
    }
  }
}

} // namespace
