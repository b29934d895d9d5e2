#include "geometry/hatch/OdGeSolidFillShell.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/hatch/OdGeSweepLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Region {
  OdGeLineSeg2dArray segments;
  OdGeIntArray segmentLoops;
  OdGeIntArray loopFlags;

  void addLoop(const std::vector<OdGePoint2d>& points, OdInt32 flags) {
    const OdInt32 loop = OdInt32(loopFlags.length());
    loopFlags.append(flags);
    for (std::size_t i = 0; i < points.size(); ++i) {
      segments.append(OdGeLineSeg2d(points[i], points[(i + 1) % points.size()]));
      segmentLoops.append(loop);
    }
  }
};

struct Triangle {
  OdGePoint3d corner[3];
  OdUInt8 flag[3];
  double area() const {
    const OdGePoint3d &a = corner[0], &b = corner[1], &c = corner[2];
    return 0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
};

std::vector<Triangle> fill(const Region& region, OdGeSolidFillShell& shell,
                           bool flagBoundary = true) {
  OdGeEqualStepHatchStrokes unused(0.0, 1.0);
  OdGeLineSeg2dArray strokes;
  const OdGeTol tol;
  odgeComputeHatchStrokesX(region.segments, region.segmentLoops, region.loopFlags, unused, 0, true,
                           strokes, tol, nullptr, &shell);
  EXPECT_EQ(0u, strokes.length());
  if (flagBoundary)
    odgeFlagShellBoundaryEdges(region.segments, shell, tol);
  std::vector<Triangle> triangles;
  EXPECT_EQ(shell.faceList.length(), 4 * shell.edgeFlags.length() / 3);
  for (OdUInt32 f = 0, e = 0; f < shell.faceList.length(); f += 4, e += 3) {
    EXPECT_EQ(3, shell.faceList[f]);
    Triangle t{};
    for (OdUInt32 k = 0; k < 3; ++k) {
      t.corner[k] = shell.vertices[OdUInt32(shell.faceList[f + 1 + k])];
      t.flag[k] = shell.edgeFlags[e + k];
    }
    triangles.push_back(t);
  }
  return triangles;
}

// Sum of the lengths of visible edges.
double visibleLength(const std::vector<Triangle>& triangles) {
  double length = 0.0;
  for (const Triangle& t : triangles)
    for (int k = 0; k < 3; ++k)
      if (t.flag[k])
        length += t.corner[k].distanceTo(t.corner[(k + 1) % 3]);
  return length;
}

double totalArea(const std::vector<Triangle>& triangles) {
  double area = 0.0;
  for (const Triangle& t : triangles)
    area += t.area();
  return area;
}

TEST(SolidFillShell, RectangleHasFourVisibleSides) {
  Region region;
  region.addLoop({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, 1);
  OdGeSolidFillShell shell;
  const std::vector<Triangle> triangles = fill(region, shell);
  ASSERT_EQ(2u, triangles.size());
  EXPECT_EQ(4u, shell.vertices.length());
  // Left cut, diagonal, lower edge; diagonal, upper edge, right cut: the cuts lie on the
  // vertical sides and become visible.
  const OdUInt8 expected[2][3] = {{1, 0, 1}, {0, 1, 1}};
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(expected[t][k], triangles[std::size_t(t)].flag[k]) << t << "," << k;
  EXPECT_DOUBLE_EQ(12.0, visibleLength(triangles));
  EXPECT_DOUBLE_EQ(8.0, totalArea(triangles));

  // Without the boundary pass the cut flags stay as the strips set them.
  OdGeSolidFillShell raw;
  const std::vector<Triangle> unflagged = fill(region, raw, false);
  EXPECT_EQ(0, unflagged[0].flag[0]);
  EXPECT_EQ(0, unflagged[1].flag[2]);
}

TEST(SolidFillShell, TriangleWithItsApexLeft) {
  Region region;
  region.addLoop({{0, 1}, {3, 0}, {3, 2}}, 1);
  OdGeSolidFillShell shell;
  const std::vector<Triangle> triangles = fill(region, shell);
  ASSERT_EQ(1u, triangles.size());
  EXPECT_EQ(1, triangles[0].flag[0]);
  EXPECT_EQ(1, triangles[0].flag[1]);
  EXPECT_EQ(1, triangles[0].flag[2]); // the right cut lies on the vertical side
  OdGeSolidFillShell raw;
  const std::vector<Triangle> unflagged = fill(region, raw, false);
  EXPECT_EQ(0, unflagged[0].flag[2]);
}

TEST(SolidFillShell, HoleStaysOpenAndBordersAreShared) {
  Region region;
  region.addLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1);
  region.addLoop({{3, 3}, {7, 3}, {7, 7}, {3, 7}}, 0);
  OdGeSolidFillShell shell;
  const std::vector<Triangle> triangles = fill(region, shell);
  EXPECT_NEAR(84.0, totalArea(triangles), 1e-9);
  for (const Triangle& t : triangles) {
    const double cx = (t.corner[0].x + t.corner[1].x + t.corner[2].x) / 3;
    const double cy = (t.corner[0].y + t.corner[1].y + t.corner[2].y) / 3;
    EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7) << cx << "," << cy;
  }
  // The outer sides and the hole's sides across the sweep are drawn. The hole's sides along the
  // sweep lines are steps like the L shape's: no cut ends at both of their ends.
  EXPECT_NEAR(40.0 + 8.0, visibleLength(triangles), 1e-9);
  // Three strips; the vertices at x = 3 and x = 7 are shared by the strips that meet there.
  EXPECT_EQ(4u + 4u + 4u, shell.vertices.length());
}

TEST(SolidFillShell, StepCutStaysInvisible) {
  // L shape: the step at x = 2 runs from y = 2 to 6 and is a boundary segment; the cut there
  // runs from 0 to 6 in the strip left of it and matches no segment end to end.
  Region region;
  region.addLoop({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}, 1);
  OdGeSolidFillShell shell;
  const std::vector<Triangle> triangles = fill(region, shell);
  EXPECT_NEAR(20.0, totalArea(triangles), 1e-9);
  // Visible: bottom 6, right 2, top of the foot 4, left 6, top 2 and the outer sides' cuts.
  // The step (2, 2)-(2, 6) is not drawn: it never appears as an edge of its own.
  EXPECT_NEAR(6 + 2 + 4 + 6 + 2, visibleLength(triangles), 1e-9);
}

TEST(SolidFillShell, BoundaryPassBuckets) {
  // 120 separate rectangles: 240 vertical sides in 4 buckets of the boundary pass; each side
  // matches the cut at its place.
  Region region;
  for (int k = 0; k < 120; ++k) {
    const double x = 2.0 * k, h = 1.0 + k % 3;
    region.addLoop({{x, 0}, {x + 1, 0}, {x + 1, h}, {x, h}}, 1);
  }
  OdGeSolidFillShell shell;
  const std::vector<Triangle> triangles = fill(region, shell);
  double perimeter = 0.0;
  for (OdUInt32 s = 0; s < region.segments.length(); ++s)
    perimeter += region.segments[s].startPoint().distanceTo(region.segments[s].endPoint());
  EXPECT_NEAR(perimeter, visibleLength(triangles), 1e-9);
}

} // namespace
