/*
 * Renders point trackers over an empty drawing and checks which pixels they light. Each case
 * creates a tracker, moves its cursor with trackPoint and passes it to draw; expectSegments then
 * compares the pixels with the expected segments in both directions. Expected ends come from at in
 * the default view, or from the view's own matrix once the camera is turned. A tracker given a
 * point list reads the test's own array, so appending to that array changes its next picture.
 */
#include "app/drawing/PointTrackers.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

// Projects the point onto the segment and clamps the foot to its ends. For (0, 0) to (10, 0),
// point (3, 4) gives t = 0.3 and distance 4; point (13, 4) gives 1.3, clamped to 1, and distance
// 5.
double distanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // A segment of zero length takes t = 0, which avoids dividing by zero and measures to its single
  // point.
  const double t =
      length2 > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// An empty drawing on a 400 × 300 bitmap view, one unit to a pixel, the origin at (200, 150).
class PointTrackers : public ::testing::Test {
protected:
  PointTrackers()
      : database(apptest::startedApp().createDatabase(true, 1)), picture(database.get()) {}

  // The tracker's picture: the pixels it drew.
  std::vector<Pixel> draw(OdEdPointTracker* tracker) {
    // The picture must be rendered while the tracker is attached. Detaching it afterwards keeps it
    // out of the next picture, as one test draws several times on the same view.
    EXPECT_EQ(tracker->addToView(picture.view()), 1);
    const ExRenderedImage image = picture.render();
    tracker->removeFromView(picture.view());
    std::vector<Pixel> pixels;
    for (OdUInt32 y = 0; y < image.height; ++y)
      for (OdUInt32 x = 0; x < image.width; ++x)
        if (image.pixel(x, y) != 0)
          pixels.emplace_back(int(x), int(y));
    return pixels;
  }
  // Pixel of a world point.
  static Pixel at(double x, double y) {
    // World y runs up and pixel rows run down, hence the minus: (50, 30) becomes pixel (250, 120).
    return {int(std::lround(200 + x)), int(std::lround(150 - y))};
  }
  // Every pixel lies within 1.5 pixels of one of the segments, and each segment's middle is drawn.
  static void expectSegments(const std::vector<Pixel>& pixels,
                             const std::vector<std::pair<Pixel, Pixel>>& segments) {
    // The loop below would accept an empty picture. A failure here leaves only this helper; the
    // calling test goes on.
    ASSERT_FALSE(pixels.empty());
    for (const Pixel& p : pixels) {
      double nearest = 1e9;
      for (const auto& [a, b] : segments)
        nearest = std::min(
            nearest, distanceToSegment(p.first, p.second, a.first, a.second, b.first, b.second));
      EXPECT_LE(nearest, 1.5) << p.first << ", " << p.second;
    }
    // The loop above rejects stray ink only; this one catches a segment that was not drawn.
    for (const auto& [a, b] : segments) {
      const double mx = (a.first + b.first) / 2.0;
      const double my = (a.second + b.second) / 2.0;
      EXPECT_TRUE(std::any_of(
          pixels.begin(), pixels.end(),
          [&](const Pixel& p) { return std::hypot(p.first - mx, p.second - my) <= 1.5; }))
          << "segment middle " << mx << ", " << my;
    }
  }

  // Must stay declared before picture, whose constructor takes this pointer: members are
  // initialised in declaration order.
  OdDbDatabasePtr database;
  apptest::BitmapDrawingView picture;
};

TEST_F(PointTrackers, RubberBandRunsFromItsBaseToTheCursor) {
  const OdEdPointTrackerPtr band =
      OdRxObjectImpl<RubberBand, OdEdPointTracker>::createObject(OdGePoint3d(-50, 0, 0));
  band->trackPoint(OdGePoint3d(50, 30, 0));
  expectSegments(draw(band.get()), {{at(-50, 0), at(50, 30)}});
  EXPECT_TRUE(
      OdEdPointDefTracker::cast(band.get())->anchorPoint().isEqualTo(OdGePoint3d(-50, 0, 0)));
}

TEST_F(PointTrackers, RectFrameStaysAlignedWithTheScreenInARotatedView) {
  // The camera turned by 30 degrees: world axes run slanted across the picture.
  picture.view()->setView(OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0),
                          OdGeVector3d(std::sin(0.5236), std::cos(0.5236), 0), 400, 300);
  // Read after setView, so that it includes the rotation.
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();
  const OdGePoint3d base(-40, -20, 0);
  const OdGePoint3d current(50, 35, 0);
  const OdEdPointTrackerPtr frame = OdRxObjectImpl<RectFrame, OdEdPointTracker>::createObject(base);
  frame->trackPoint(current);
  const OdGePoint3d a = toDevice * base;
  const OdGePoint3d c = toDevice * current;
  const Pixel p0{int(std::lround(a.x)), int(std::lround(a.y))};
  const Pixel p2{int(std::lround(c.x)), int(std::lround(c.y))};
  // Mixing the corners' pixel coordinates gives upright and level edges; a frame along the world
  // axes would slant away from them and fail.
  const Pixel p1{p0.first, p2.second};
  const Pixel p3{p2.first, p0.second};
  expectSegments(draw(frame.get()), {{p0, p1}, {p1, p2}, {p2, p3}, {p3, p0}});
}

TEST_F(PointTrackers, AreaOutlineClosesThroughTheCursorOncePointsAreGiven) {
  OdArray<OdGePoint3d> points;
  const OdEdPointTrackerPtr polygon =
      OdRxObjectImpl<PolygonSelectionTracker, OdEdPointTracker>::createObject(
          &points, OdGePoint3d(-60, -40, 0));
  ASSERT_EQ(points.length(), 1u) << "the start point joins the list";
  polygon->trackPoint(OdGePoint3d(40, 50, 0));
  // One point: only the line to the cursor.
  expectSegments(draw(polygon.get()), {{at(-60, -40), at(40, 50)}});
  // The tracker is not told of the new point, and its cursor stays at (40, 50).
  points.append(OdGePoint3d(60, -40, 0));
  expectSegments(
      draw(polygon.get()),
      {{at(-60, -40), at(60, -40)}, {at(60, -40), at(40, 50)}, {at(40, 50), at(-60, -40)}});
  EXPECT_TRUE(
      OdEdPointDefTracker::cast(polygon.get())->anchorPoint().isEqualTo(OdGePoint3d(-60, -40, 0)));
}

TEST_F(PointTrackers, PenStrokeDrawsItsPointsOnly) {
  OdArray<OdGePoint3d> points;
  const OdEdPointTrackerPtr pen =
      OdRxObjectImpl<PenSelectionTracker, OdEdPointTracker>::createObject(&points,
                                                                          OdGePoint3d(0, 0, 0));
  // The cursor lies well off the later stroke, so a line drawn to it would fail both checks below.
  pen->trackPoint(OdGePoint3d(80, 80, 0));
  EXPECT_TRUE(draw(pen.get()).empty()) << "a single point draws nothing";
  points.append(OdGePoint3d(30, 20, 0));
  expectSegments(draw(pen.get()), {{at(0, 0), at(30, 20)}});

  // A list that is empty or missing has the origin as its base.
  points.clear();
  EXPECT_TRUE(OdEdPointDefTracker::cast(pen.get())->anchorPoint().isEqualTo(OdGePoint3d::kOrigin));
  // Without a list the start point (5, 5) is not kept as the anchor.
  const OdEdPointTrackerPtr detached =
      OdRxObjectImpl<PenSelectionTracker, OdEdPointTracker>::createObject(nullptr,
                                                                          OdGePoint3d(5, 5, 0));
  EXPECT_TRUE(
      OdEdPointDefTracker::cast(detached.get())->anchorPoint().isEqualTo(OdGePoint3d::kOrigin));
}

} // namespace
