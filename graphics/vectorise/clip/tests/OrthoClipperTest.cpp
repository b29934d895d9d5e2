// The ortho clipper: primitives routed through the spatial filter or straight to the prism
// intersector, the rectangle fast way, the switch-off while nothing is bounded, and a clipped
// scene checked pixel by pixel.

#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/clip/tests/PrismTestSupport.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"

#include <cmath>
#include <vector>

namespace {

class GiOrthoClipper : public ::testing::Test {
protected:
  GiOrthoClipper() {
    m_clipper = OdGiOrthoClipper::createObject();
    m_clipper->output().setDestGeometry(m_destination);
    m_clipper->input().addSourceNode(m_source);
    m_drawContext.m_pContext = &m_context;
    m_clipper->setDrawContext(&m_drawContext);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_clipper->setDeviation(deviations);
  }
  ~GiOrthoClipper() override {
    m_clipper->setDrawContext(nullptr);
    m_clipper->input().removeSourceNode(m_source);
  }

  OdGiOrthoClipperImpl& impl() { return dynamic_cast<OdGiOrthoClipperImpl&>(*m_clipper); }
  OdGiConveyorGeometry& input() { return m_source.destGeometry(); }
  void set(const OdGiClip::Point2dArray& points, bool lower = false, double lowerZ = 0.0,
           bool upper = false, double upperZ = 0.0) {
    m_clipper->set(points, lower, lowerZ, upper, upperZ);
    EXPECT_TRUE(odTestSourcesPointAtInput(impl()));
  }
  // The names of the calls that arrived, then forgets them.
  std::vector<std::string> arrived() {
    std::vector<std::string> names;
    for (const OdTestConveyorCall& call : m_destination.calls())
      names.push_back(call.name);
    m_destination.clear();
    return names;
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdTestConveyorContext m_drawContext;
  OdTestConveyorRecorder m_destination;
  OdGiConveyorEntryPoint m_source;
  OdGiOrthoClipperPtr m_clipper;
};

using Names = std::vector<std::string>;

const OdGePoint3d kInsideQuad[] = {{4, 4, 0}, {6, 4, 0}, {6, 5, 0}, {4, 5, 0}};

TEST_F(GiOrthoClipper, WithoutLimitsTheClipperStandsAside) {
  EXPECT_EQ(&m_source.destGeometry(), &m_destination);
  input().polygonProc(4, kInsideQuad);
  EXPECT_EQ(arrived(), Names{"polygonProc"});
  set(OdGiClip::Point2dArray());
  EXPECT_EQ(&m_source.destGeometry(), &m_destination);
  set(odTestPoints2d({{0, 0}, {10, 10}}));
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(&impl()));
}

TEST_F(GiOrthoClipper, AxisParallelRectanglesAreRecognisedInAnyOrder) {
  struct Row {
    const char* name;
    OdGiClip::Point2dArray points;
    bool rectangle;
  };
  const Row rows[] = {
      {"two corners", odTestPoints2d({{0, 0}, {10, 10}}), true},
      {"counter-clockwise", odTestPoints2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true},
      {"clockwise from another corner", odTestPoints2d({{10, 10}, {10, 0}, {0, 0}, {0, 10}}), true},
      {"starting along y", odTestPoints2d({{0, 10}, {0, 0}, {10, 0}, {10, 10}}), true},
      {"rotated square", odTestPoints2d({{5, 0}, {10, 5}, {5, 10}, {0, 5}}), false},
      {"five points", odTestPoints2d({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}}), false},
      {"trapezoid", odTestPoints2d({{0, 0}, {10, 0}, {8, 10}, {0, 10}}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    set(row.points);
    EXPECT_EQ(impl().isRectangle(), row.rectangle);
    // A polygon wholly inside: the fast way reaches the destination untouched; through the
    // intersector it arrives tessellated.
    input().polygonProc(4, kInsideQuad);
    EXPECT_EQ(arrived(), Names{row.rectangle ? "polygonProc" : "shellProc"});
  }
}

TEST_F(GiOrthoClipper, PrimitivesTakeTheirRoutes) {
  set(odTestPoints2d({{-100, -100}, {100, 100}}));
  const OdGePoint3d mesh[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const OdInt32 faces[] = {3, 0, 1, 2};
  OdStaticRxObject<OdTestRasterImage> image(4, 4);
  // Through the filter, inside the rectangle: untouched.
  input().meshProc(2, 2, mesh);
  input().circleProc({0, 0, 0}, 1.0, {0, 0, 1});
  EXPECT_EQ(arrived(), (Names{"meshProc", "circleProc"}));
  // Straight to the intersector: an image gets its frame as an explicit boundary, an xline its
  // part inside.
  input().rasterImageProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, &image, nullptr, 0);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  EXPECT_EQ(m_destination.calls()[0].boundary.size(), 4u);
  m_destination.clear();
  input().xlineProc({0, 0, 0}, {1, 0, 0});
  input().shellProc(4, mesh, 4, faces);
  EXPECT_EQ(arrived(), (Names{"polylineProc", "shellProc"}));
  // Wholly outside the box: the filter drops it; the extents always pass.
  const OdGePoint3d far[] = {{200, 200, 0}, {300, 300, 0}};
  input().polygonProc(2, far);
  input().setExtentsProc(far);
  EXPECT_EQ(arrived(), Names{"setExtentsProc"});
}

TEST_F(GiOrthoClipper, ARotatedSquareClipsWhatItsBoxWouldKeep) {
  set(odTestPoints2d({{5, 0}, {10, 5}, {5, 10}, {0, 5}}));
  // Inside the square's box, outside the square.
  const OdGePoint3d corner[] = {{0.5, 0.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {0.5, 1.5, 0}};
  input().polygonProc(4, corner);
  EXPECT_TRUE(arrived().empty());
}

TEST_F(GiOrthoClipper, ADropAllBoundaryLastsOnlyUntilTheNextSet) {
  set(odTestPoints2d({{0, 10}, {10, 0}}));
  EXPECT_TRUE(impl().dropsAll());
  const OdGePoint3d line[] = {{1, 1, 0}, {2, 2, 0}};
  input().polylineProc(2, line);
  input().polygonProc(4, kInsideQuad);
  input().setExtentsProc(line);
  EXPECT_EQ(arrived(), Names{"setExtentsProc"});

  // A valid boundary afterwards clips again instead of dropping.
  set(odTestPoints2d({{0, 0}, {10, 10}}));
  EXPECT_FALSE(impl().dropsAll());
  input().polylineProc(2, line);
  EXPECT_EQ(arrived(), Names{"polylineProc"});

  // And no boundary at all makes the clipper transparent.
  set(odTestPoints2d({{0, 10}, {10, 0}}));
  set(OdGiClip::Point2dArray());
  input().polylineProc(2, line);
  EXPECT_EQ(arrived(), Names{"polylineProc"});
  EXPECT_EQ(&m_source.destGeometry(), &m_destination);
}

TEST_F(GiOrthoClipper, AnUpperLimitAloneClipsByZ) {
  set(OdGiClip::Point2dArray(), false, 0.0, true, 5.0);
  EXPECT_EQ(&m_source.destGeometry(), static_cast<OdGiConveyorGeometry*>(&impl()));
  // The filter's box is empty: only z decides.
  const OdGePoint3d low[] = {{-1e6, 0, 1}, {1e6, 0, 1}, {0, 1e6, 1}};
  const OdGePoint3d high[] = {{0, 0, 6}, {1, 0, 6}, {0, 1, 6}};
  input().polygonProc(3, low);
  input().polygonProc(3, high);
  EXPECT_EQ(arrived(), Names{"polygonProc"});
  const OdGePoint3d rising[] = {{0, 0, 0}, {0, 0, 10}};
  input().polylineProc(2, rising);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  EXPECT_DOUBLE_EQ(m_destination.calls()[0].points[1].z, 5.0);
}

// A concave U in model units 0..100 on a 200 x 200 grid: a filled polygon, a circle and a wave
// clipped by it. No pixel lights outside the boundary (a pixel of tolerance along its edges),
// and every pixel of the unclipped drawing more than a pixel inside it is lit.
TEST_F(GiOrthoClipper, AClippedSceneLightsNoPixelOutsideAndKeepsTheInside) {
  const OdGiClip::Point2dArray boundary = odTestPoints2d(
      {{10, 10}, {90, 10}, {90, 90}, {60, 90}, {60, 40}, {40, 40}, {40, 90}, {10, 90}});
  OdGeDoubleArray deviations;
  deviations.resize(5, 0.001);
  m_clipper->setDeviation(deviations);
  m_drawContext.m_record.m_color = OdCmPackedColor(0xC2FFFFFFu);

  auto drawScene = [&](OdGiConveyorGeometry& geometry) {
    m_drawContext.m_record.m_fillType = kOdGiFillAlways;
    const OdGePoint3d polygon[] = {{20, 20, 0}, {80, 30, 0}, {70, 95, 0}, {30, 70, 0}};
    geometry.polygonProc(4, polygon);
    m_drawContext.m_record.m_fillType = kOdGiFillNever;
    geometry.circleProc({50, 55, 0}, 35.0, {0, 0, 1});
    std::vector<OdGePoint3d> wave;
    for (double x = 0.0; x <= 100.0; x += 0.4)
      wave.emplace_back(x, 50 + 30 * std::sin(x / 10), 0);
    geometry.polylineProc(OdInt32(wave.size()), wave.data());
  };
  OdTestRecordingSimplifier plain;
  plain.setDrawContext(&m_drawContext);
  plain.setDeviation(deviations);
  drawScene(plain);
  OdTestRecordingSimplifier clipped;
  clipped.setDrawContext(&m_drawContext);
  clipped.setDeviation(deviations);
  set(boundary);
  m_clipper->output().setDestGeometry(clipped);
  drawScene(input());
  m_clipper->output().setDestGeometry(m_destination);
  ASSERT_FALSE(clipped.primitives().empty());

  OdTestRasterizer before(200, 200);
  OdTestRasterizer after(200, 200);
  const OdGeExtents3d extents(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 100, 0));
  before.fitExtents(extents);
  after.fitExtents(extents);
  before.draw(plain.primitives());
  after.draw(clipped.primitives());

  std::vector<OdGePoint3d> ring;
  for (const OdGePoint2d& point : boundary)
    ring.push_back(after.toPixel(OdGePoint3d(point.x, point.y, 0)));
  auto distanceToBoundary = [&](int x, int y) {
    double best = 1e300;
    for (std::size_t i = 0; i < ring.size(); ++i)
      best =
          std::min(best, odTestPixelDistanceToSegment(x, y, ring[i], ring[(i + 1) % ring.size()]));
    return best;
  };
  auto insideBoundary = [&](int x, int y) {
    const double px = x + 0.5;
    const double py = y + 0.5;
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
      if ((ring[i].y > py) != (ring[j].y > py) &&
          px < (ring[j].x - ring[i].x) * (py - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
        inside = !inside;
    return inside;
  };
  int outside = 0;
  for (const auto& [x, y] : after.litPixels())
    if (!insideBoundary(x, y) && distanceToBoundary(x, y) > 1.5)
      ++outside;
  EXPECT_EQ(outside, 0);
  int lost = 0;
  int kept = 0;
  for (const auto& [x, y] : before.litPixels()) {
    if (!insideBoundary(x, y) || distanceToBoundary(x, y) <= 1.0)
      continue;
    ++kept;
    if (!after.isLit(x, y))
      ++lost;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_GT(kept, 2000) << "the scene covers much of the boundary's inside";
  EXPECT_LT(after.litPixels().size(), before.litPixels().size());
}

} // namespace
