#include "modeler/acis/surfaces/NullSurfaceDef.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/testsupport/AcisTestStreams.h"

#include "geometry/nurbs/OdGeNurbSurface.h"
#include "geometry/surfaces/OdGeCylinder.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "geometry/surfaces/OdGePlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Of 10 × 10 samples over the knot ranges, those farther than 1e-9 from the surface the distance
// function measures.
template <class Distance>
int samplesOffSurface(const OdGeNurbSurface& nurbs, Distance distance) {
  OdGeKnotVector u;
  OdGeKnotVector v;
  nurbs.getUKnots(u);
  nurbs.getVKnots(v);
  int off = 0;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const OdGePoint2d param(u.startParam() + (u.endParam() - u.startParam()) * i / 9.0,
                              v.startParam() + (v.endParam() - v.startParam()) * j / 9.0);
      if (distance(nurbs.evalPoint(param)) > 1e-9)
        ++off;
    }
  return off;
}

using namespace ACIS;
using acistest::abExceptionCode;
using acistest::readSatRecord;
using acistest::satModel;
using acistest::satRecord;
using std::numbers::pi;

template <class Record>
Record* readSurface(File& file, const std::string& text, OdInt32 version = 21800) {
  return dynamic_cast<Record*>(readSatRecord(file, text, version));
}

TEST(AcisSurfaceDefs, PlanesReadTheirUDirectionFrom103) {
  File file;
  // A zero u direction becomes one perpendicular to the normal, and is written back so.
  auto* plane =
      readSurface<Plane>(file, "plane-surface $-1 -1 $-1 0 0 2 0 0 1 0 0 0 forward_v I I I I #");
  ASSERT_NE(plane, nullptr);
  const PlaneDef& definition = plane->planeDef();
  EXPECT_TRUE(definition.uDirection().isPerpendicularTo(OdGeVector3d::kZAxis));
  EXPECT_FALSE(definition.uDirection().isZeroLength());
  EXPECT_EQ(satRecord(plane, 21800),
            "plane-surface $-1 -1 $-1 0 0 2 0 0 1 1 0 0 forward_v I I I I #\r\n");
  EXPECT_EQ(satRecord(plane, 102), "plane-surface $-1 0 0 2 0 0 1 #\r\n");
  EXPECT_EQ(definition.surfaceType(), 25);
  OdGePoint3d projected;
  ASSERT_TRUE(definition.projectPoint(OdGePoint3d(3, 4, 9), projected));
  EXPECT_EQ(projected, OdGePoint3d(3, 4, 2));
  // The engine plane: u along the u direction, v along normal × u.
  const OdGeSurface* surface = definition.geSurface();
  ASSERT_EQ(surface->type(), kPlane);
  EXPECT_TRUE(surface->evalPoint(OdGePoint2d(1, 2)).isEqualTo(OdGePoint3d(1, 2, 2)));
  // Unbounded ranges never convert.
  OdGeNurbSurface nurbs;
  EXPECT_FALSE(definition.toNurbs(nurbs, OdGeInterval(), OdGeInterval(0, 1)));

  // Damaged data (a zero normal, a u direction along the normal) still gives a plane with two
  // independent axes through the root.
  for (const char* damaged : {"plane-surface $-1 -1 $-1 1 2 3 0 0 0 1 0 0 forward_v I I I I #",
                              "plane-surface $-1 -1 $-1 1 2 3 0 0 1 0 0 4 forward_v I I I I #"}) {
    SCOPED_TRACE(damaged);
    auto* bad = readSurface<Plane>(file, damaged);
    ASSERT_NE(bad, nullptr);
    const OdGeSurface* badSurface = bad->planeDef().geSurface();
    ASSERT_NE(badSurface, nullptr);
    const OdGePoint3d origin = badSurface->evalPoint(OdGePoint2d(0, 0));
    const OdGeVector3d uStep = badSurface->evalPoint(OdGePoint2d(1, 0)) - origin;
    const OdGeVector3d vStep = badSurface->evalPoint(OdGePoint2d(0, 1)) - origin;
    EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(1, 2, 3)));
    EXPECT_FALSE(uStep.crossProduct(vStep).isZeroLength());
  }

  // A plane record made from an engine plane keeps its point and unit normal.
  const Plane made(&file, OdGePlane(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 5)));
  EXPECT_EQ(made.planeDef().root(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(made.planeDef().normal(), OdGeVector3d::kZAxis);
  EXPECT_TRUE(made.planeDef().uDirection().isPerpendicularTo(OdGeVector3d::kZAxis));
}

TEST(AcisSurfaceDefs, ConesChooseTheirKindWithin1e8) {
  struct Row {
    const char* sineCosine;
    const char* ratio;
    OdInt32 kind;
  };
  const Row rows[] = {
      {"0 1", "1", kCylinder},   {"0 -1", "1", kCylinder},       {"1e-9 1", "0.5", kEllipCylinder},
      {"0.6 0.8", "1", kCone},   {"0.6 0.8", "0.5", kEllipCone}, {"1 0", "1", kPlane},
      {"1 5e-9", "0.5", kPlane},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sineCosine);
    File file;
    const std::string text = std::string("cone-surface $-1 -1 $-1 0 0 1 0 0 1 2 0 0 ") + row.ratio +
                             " I I " + row.sineCosine + " 2 forward I I I I";
    auto* cone = readSurface<Cone>(file, text + " #");
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->coneDef().surfaceType(), row.kind);
    EXPECT_EQ(cone->coneDef().geSurface()->type(), row.kind);
    EXPECT_TRUE(acistest::satTokenEqual(satModel(21800, {text}),
                                        satModel(21800, {satRecord(cone, 21800)})));
  }
  // A cylinder's normals point outward for cosine 1 and inward for -1; a planar cone is the
  // plane through the base centre.
  File file;
  const auto* outward = readSurface<Cone>(
      file, "cone-surface $-1 -1 $-1 0 0 1 0 0 1 2 0 0 1 I I 0 1 2 forward I I I I #");
  const auto* inward = readSurface<Cone>(
      file, "cone-surface $-1 -1 $-1 0 0 1 0 0 1 2 0 0 1 I I 0 -1 2 forward I I I I #");
  EXPECT_TRUE(static_cast<const OdGeCylinder*>(outward->coneDef().geSurface())->isOuterNormal());
  EXPECT_FALSE(static_cast<const OdGeCylinder*>(inward->coneDef().geSurface())->isOuterNormal());
  const auto* flat = readSurface<Cone>(
      file, "cone-surface $-1 -1 $-1 0 0 1 0 0 1 2 0 0 1 I I 1 0 2 forward I I I I #");
  EXPECT_TRUE(flat->coneDef().geSurface()->isOn(OdGePoint3d(5, -3, 1)));
  OdGePoint3d projected;
  ASSERT_TRUE(outward->coneDef().projectPoint(OdGePoint3d(4, 0, 7), projected));
  EXPECT_TRUE(projected.isEqualTo(OdGePoint3d(2, 0, 7)));

  // Below 400 the u scale is the major radius and is not written; below 103 no reversal.
  const auto* old = readSurface<Cone>(file, "cone-surface $-1 0 0 1 0 0 1 3 0 0 1 0 1 #", 102);
  EXPECT_EQ(old->coneDef().uScale(), 3.0);
  EXPECT_EQ(satRecord(const_cast<Cone*>(old), 106),
            "cone-surface $-1 0 0 1 0 0 1 3 0 0 1 0 0 0 1 0 0 0 0 0 #\r\n");
}

TEST(AcisSurfaceDefs, ConesConvertToTwoRowsOfControlPoints) {
  File file;
  // Sine 0.6, cosine 0.8: radius 1 at x = 0, the apex at x = 1/sine (the working range is the
  // u range negated for a positive cosine).
  const double s = 0.6;
  auto* cone = readSurface<Cone>(
      file, "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0.6 0.8 1 forward I I I I #");
  ASSERT_NE(cone, nullptr);
  OdGeNurbSurface nurbs;
  EXPECT_FALSE(cone->coneDef().toNurbs(nurbs, OdGeInterval(), OdGeInterval()));
  ASSERT_TRUE(cone->coneDef().toNurbs(nurbs, OdGeInterval(-1.0 / s, 0.5), OdGeInterval()));
  EXPECT_EQ(nurbs.degreeInU(), 1);
  EXPECT_EQ(nurbs.degreeInV(), 2);
  EXPECT_EQ(nurbs.numControlPointsInU(), 2);
  EXPECT_EQ(nurbs.numControlPointsInV(), 9);
  const int rational = OdGeNurbSurface::kRational;
  EXPECT_EQ(nurbs.propertiesInU() & ~rational,
            OdGeNurbSurface::kOpen | OdGeNurbSurface::kPoleAtMax);
  EXPECT_EQ(nurbs.propertiesInV(), 30);
  OdGePoint3dArray points;
  nurbs.getControlPoints(points);
  // The lower row (x = -0.5) is the section of radius 1 + 0.5 · sine, 0.5 · cosine above the
  // base, from angle -π; the upper row collapses into the apex.
  EXPECT_TRUE(points[0].isEqualTo(OdGePoint3d(-1.3, 0, 0.4)));
  for (int j = 0; j < 9; ++j)
    EXPECT_TRUE(points[9 + j].isEqualTo(cone->coneDef().apex()));
  EXPECT_TRUE(cone->coneDef().apex().isEqualTo(OdGePoint3d(0, 0, -0.8 / 0.6)));
  OdGeKnotVector uKnots;
  nurbs.getUKnots(uKnots);
  EXPECT_DOUBLE_EQ(uKnots.startParam(), -0.5);
  EXPECT_DOUBLE_EQ(uKnots.endParam(), 1.0 / s);

  // A cylinder over a range away from any apex has no pole.
  auto* cylinder = readSurface<Cone>(
      file, "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I 0 -1 1 forward I I I I #");
  ASSERT_TRUE(cylinder->coneDef().toNurbs(nurbs, OdGeInterval(0, 4), OdGeInterval()));
  EXPECT_EQ(nurbs.propertiesInU() & ~rational, OdGeNurbSurface::kOpen | OdGeNurbSurface::kNoPoles);
}

TEST(AcisSurfaceDefs, SpheresReadTheirDirectionsFrom103) {
  File file;
  auto* sphere = readSurface<Sphere>(
      file, "sphere-surface $-1 -1 $-1 1 2 3 -4 0 2 0 0 0 3 reverse_v I I I I #");
  ASSERT_NE(sphere, nullptr);
  const SphereDef& definition = sphere->sphereDef();
  EXPECT_EQ(definition.surfaceType(), 30);
  EXPECT_EQ(definition.sphere().radius(), -4.0);
  EXPECT_EQ(satRecord(sphere, 21800),
            "sphere-surface $-1 -1 $-1 1 2 3 -4 0 1 0 0 0 1 reverse_v I I I I #\r\n");
  EXPECT_EQ(satRecord(sphere, 102), "sphere-surface $-1 1 2 3 -4 #\r\n");
  // The projection lies on the sphere whatever the sign of its radius; the centre has none.
  OdGePoint3d projected;
  ASSERT_TRUE(definition.projectPoint(OdGePoint3d(1, 2, 13), projected));
  EXPECT_TRUE(projected.isEqualTo(OdGePoint3d(1, 2, 7)));
  EXPECT_FALSE(definition.projectPoint(OdGePoint3d(1, 2, 3), projected));
  // The NURBS form is the exact surface of revolution: samples lie on the sphere.
  OdGeNurbSurface nurbs;
  ASSERT_TRUE(definition.toNurbs(nurbs, OdGeInterval(), OdGeInterval()));
  EXPECT_EQ(samplesOffSurface(nurbs,
                              [](const OdGePoint3d& p) {
                                return std::fabs(p.distanceTo(OdGePoint3d(1, 2, 3)) - 4.0);
                              }),
            0);
  auto* old = readSurface<Sphere>(file, "sphere-surface $-1 0 0 0 2 #", 102);
  EXPECT_EQ(old->sphereDef().sphere().radius(), 2.0);
}

TEST(AcisSurfaceDefs, TorusTubeRangesNarrowForSelfIntersectingTori) {
  struct Row {
    const char* radii;
    double low;
    double high;
  };
  const double d = std::acos(2.0 / 3.0);
  const Row rows[] = {
      {"-2 3", -d, d},         // lemon
      {"2 3", d - pi, pi - d}, // apple
      {"5 1", -pi, pi},        // doughnut
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.radii);
    File file;
    auto* torus = readSurface<Torus>(file, std::string("torus-surface $-1 -1 $-1 0 0 0 0 0 2 ") +
                                               row.radii + " 0 0 0 forward_v I I I I #");
    ASSERT_NE(torus, nullptr);
    double low = 0.0;
    double high = 0.0;
    torus->torusDef().torus().getAnglesInU(low, high);
    EXPECT_NEAR(low, row.low, 1e-12);
    EXPECT_NEAR(high, row.high, 1e-12);
    torus->torusDef().torus().getAnglesInV(low, high);
    EXPECT_NEAR(low, -pi, 1e-12);
    // The axis is written unit length and the zero reference direction as its replacement.
    const std::string written = satRecord(torus, 21800);
    EXPECT_EQ(written.find("torus-surface $-1 -1 $-1 0 0 0 0 0 1 "), 0u) << written;
    EXPECT_EQ(written.find(" 0 0 0 forward_v"), std::string::npos) << written;
  }
  File file;
  auto* torus = readSurface<Torus>(
      file, "torus-surface $-1 -1 $-1 0 0 0 0 0 1 5 1 1 0 0 forward_v I I I I #");
  OdGePoint3d projected;
  ASSERT_TRUE(torus->torusDef().projectPoint(OdGePoint3d(0, 8, 0), projected));
  EXPECT_TRUE(projected.isEqualTo(OdGePoint3d(0, 6, 0)));
  EXPECT_FALSE(torus->torusDef().projectPoint(OdGePoint3d(0, 0, 3), projected));
  EXPECT_FALSE(torus->torusDef().projectPoint(OdGePoint3d(5, 0, 0), projected));
  EXPECT_EQ(satRecord(torus, 102), "torus-surface $-1 0 0 0 0 0 1 5 1 #\r\n");
  // The NURBS form is exact: samples lie on the tube (distance 1 from the spine circle).
  OdGeNurbSurface nurbs;
  ASSERT_TRUE(torus->torusDef().toNurbs(nurbs, OdGeInterval(), OdGeInterval()));
  EXPECT_EQ(samplesOffSurface(nurbs,
                              [](const OdGePoint3d& p) {
                                return std::fabs(std::hypot(std::hypot(p.x, p.y) - 5.0, p.z) - 1.0);
                              }),
            0);
}

TEST(AcisSurfaceDefs, SplinesSkipALongBelow103) {
  File file;
  auto* old = readSurface<Spline>(file, "spline-surface $-1 7 { keptsur 1 } #", 102);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->unrecognisedPart(), nullptr);
  file.clearSubtypeNumbers();
  EXPECT_EQ(satRecord(old, 102), "spline-surface $-1 { keptsur 1 } #\r\n");
  file.clearSubtypeNumbers();
  EXPECT_EQ(satRecord(old, 700), "spline-surface $-1 -1 $-1 forward { keptsur 1 } I I I I #\r\n");
  // A kept block gives neither an engine surface nor a NURBS form.
  const SplineDef& definition = old->splineDef();
  EXPECT_NE(dynamic_cast<SubUnknown*>(definition.subtype()), nullptr);
  EXPECT_EQ(definition.surfaceType(), 51);
  EXPECT_EQ(definition.nurbsSurface(), nullptr);
  EXPECT_EQ(definition.createGeSurface(), nullptr);
  OdGeNurbSurface nurbs;
  EXPECT_FALSE(definition.toNurbs(nurbs, OdGeInterval(), OdGeInterval()));
  OdGePoint3d projected;
  EXPECT_FALSE(definition.projectPoint(OdGePoint3d(), projected));
  EXPECT_EQ(abExceptionCode([&] { old->splineDef().setSubtype(new SubUnknown(&file, "x")); }), 6);
  // The null surface has no fields and no geometry.
  const Null_surfaceDef null(&file);
  EXPECT_EQ(null.surfaceType(), 60);
  EXPECT_EQ(null.createGeSurface(), nullptr);
}

TEST(AcisSurfaceDefs, EngineSurfacesWrapACopyThroughTheAdapter) {
  File file;
  auto* sphere = readSurface<Sphere>(
      file, "sphere-surface $-1 -1 $-1 0 0 0 2 1 0 0 0 0 1 forward_v I I I I #");
  const std::unique_ptr<OdGeSurface> first(sphere->sphereDef().createGeSurface());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type(), kExternalSurface);
  const ABSurface_ExternalImpl* kept = sphere->sphereDef().adapter();
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->isSphere());
  // A second surface replaces the kept adapter; the first wrapper owns its own copy.
  const std::unique_ptr<OdGeSurface> second(sphere->sphereDef().createGeSurface());
  EXPECT_NE(sphere->sphereDef().adapter(), nullptr);
  EXPECT_TRUE(static_cast<OdGeExternalSurface*>(first.get())->isSphere());
  EXPECT_TRUE(first->evalPoint(OdGePoint2d(0, 0)).isEqualTo(OdGePoint3d(2, 0, 0)));
}

TEST(PlaneDefinition, PatchOverTheParameterBox) {
  File file;
  PlaneDef definition(&file, OdGePoint3d(1, 1, 0), OdGeVector3d(0, 0, 5));
  EXPECT_TRUE(definition.normal().isEqualTo(OdGeVector3d::kZAxis));
  definition.set(OdGePoint3d(1, 1, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis);
  OdGeNurbSurface nurbs;
  OdGeInterval lowOnly;
  lowOnly.setLower(0.0);
  EXPECT_FALSE(definition.toNurbs(nurbs, OdGeInterval(0, 2), lowOnly));
  ASSERT_TRUE(definition.toNurbs(nurbs, OdGeInterval(0, 2), OdGeInterval(0, 3)));
  // Corners (lo u, lo v), (lo u, hi v), (hi u, lo v), (hi u, hi v); knots mapped onto the ranges.
  OdGePoint3dArray points;
  nurbs.getControlPoints(points);
  ASSERT_EQ(points.length(), 4u);
  const OdGePoint3d corners[] = {{1, 1, 0}, {1, 4, 0}, {3, 1, 0}, {3, 4, 0}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(points[i].isEqualTo(corners[i])) << i;
  OdGeKnotVector u;
  OdGeKnotVector v;
  nurbs.getUKnots(u);
  nurbs.getVKnots(v);
  EXPECT_EQ(std::vector<double>(u.getPtr(), u.getPtr() + u.length()),
            (std::vector<double>{0, 0, 2, 2}));
  EXPECT_EQ(std::vector<double>(v.getPtr(), v.getPtr() + v.length()),
            (std::vector<double>{0, 0, 3, 3}));
  EXPECT_FALSE(nurbs.isRationalInU());
  EXPECT_TRUE(nurbs.evalPoint(OdGePoint2d(1, 1.5)).isEqualTo(OdGePoint3d(2, 2.5, 0)));
}

} // namespace
