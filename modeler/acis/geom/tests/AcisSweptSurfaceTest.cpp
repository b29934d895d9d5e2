#include "modeler/acis/geom/Spl_sur.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/ABc_NURBSSurface.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/nurbs/OdGeNurbSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ACIS;

// A subtype whose section at t is the segment from the path point at t to one unit above it, or
// whatever the hook answers.
class SweptSubtype : public Spl_sur {
public:
  explicit SweptSubtype(File* file) : Spl_sur(file) {}
  std::unique_ptr<ABc_NURBSCurve> crossSection(const ABc_NURBSCurve& path,
                                               double t) const override {
    ++calls;
    if (hook)
      return hook(path, t, calls);
    OdGePoint3d point;
    path.pointAt(t, point);
    return ABc_NURBSCurve::line(point + OdGeVector3d(0, 1, 0), point + OdGeVector3d(0, 1, 1));
  }
  mutable int calls = 0;
  std::function<std::unique_ptr<ABc_NURBSCurve>(const ABc_NURBSCurve&, double, int)> hook;
};

ABc_NURBSCurve pathThrough(int degree, const std::vector<OdGePoint3d>& points,
                           const std::vector<double>& knots) {
  OdGePoint3dArray array;
  for (const OdGePoint3d& point : points)
    array.append(point);
  return ABc_NURBSCurve(
      OdGeNurbCurve3d(degree, OdGeKnotVector(static_cast<OdInt32>(knots.size()), knots.data()),
                      array, OdGeDoubleArray()));
}

OdGePoint3d netPoint(const ABc_NURBSSurface& surface, int i, int j) {
  OdGePoint3d point;
  surface.controlPoint(i, j)->toPoint(point);
  return point;
}

TEST(SweptSurface, DegreeOnePathRowsAreTheSections) {
  File file;
  // The file owns its subtype objects.
  const SweptSubtype& subtype = *new SweptSubtype(&file);
  const ABc_NURBSCurve path = pathThrough(1, {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, {0, 0, 1, 2, 2});
  const auto surface = subtype.sweptSurfaceFromSections(path);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(subtype.calls, 3);
  ASSERT_EQ(surface->numControlPointsU(), 2);
  ASSERT_EQ(surface->numControlPointsV(), 3);
  const OdGePoint3d rows[] = {{0, 1, 0}, {2, 1, 0}, {2, 4, 0}};
  for (int r = 0; r < 3; ++r) {
    EXPECT_TRUE(netPoint(*surface, 0, r).isEqualTo(rows[r])) << r;
    EXPECT_TRUE(netPoint(*surface, 1, r).isEqualTo(rows[r] + OdGeVector3d(0, 0, 1))) << r;
  }
}

TEST(SweptSurface, CollinearPathBlendsOnThePerpendicularPlane) {
  File file;
  // The file owns its subtype objects.
  const SweptSubtype& subtype = *new SweptSubtype(&file);
  // Quadratic through three collinear points: the inner row is the section moved to the middle
  // point, on the plane perpendicular to the path there.
  const ABc_NURBSCurve path = pathThrough(2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1});
  const auto surface = subtype.sweptSurfaceFromSections(path);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->numControlPointsV(), 3);
  EXPECT_TRUE(netPoint(*surface, 0, 1).isEqualTo(OdGePoint3d(1, 1, 0)));
  EXPECT_TRUE(netPoint(*surface, 1, 1).isEqualTo(OdGePoint3d(1, 1, 1)));
  EXPECT_DOUBLE_EQ(surface->controlPoint(0, 1)->weight, 1.0);
  OdGeNurbSurface nurbs;
  EXPECT_TRUE(surface->toNurbSurface(nurbs));
}

TEST(SweptSurface, MissingOrMismatchedSectionsGiveNull) {
  File file;
  const ABc_NURBSCurve path = pathThrough(1, {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, {0, 0, 1, 2, 2});
  SweptSubtype& missing = *new SweptSubtype(&file);
  missing.hook = [](const ABc_NURBSCurve&, double, int call) -> std::unique_ptr<ABc_NURBSCurve> {
    if (call == 2)
      return nullptr;
    return ABc_NURBSCurve::line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
  };
  EXPECT_EQ(missing.sweptSurfaceFromSections(path), nullptr);

  // A later section with more points than the first would write past the net.
  SweptSubtype& larger = *new SweptSubtype(&file);
  larger.hook = [](const ABc_NURBSCurve&, double, int call) -> std::unique_ptr<ABc_NURBSCurve> {
    if (call == 1)
      return ABc_NURBSCurve::line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 1));
    return std::make_unique<ABc_NURBSCurve>(
        pathThrough(1, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, {0, 0, 0.5, 1, 1}));
  };
  EXPECT_EQ(larger.sweptSurfaceFromSections(path), nullptr);

  // The base has no sections.
  const Spl_sur& base = *new Spl_sur(&file);
  EXPECT_EQ(base.sweptSurfaceFromSections(path), nullptr);
}

} // namespace
