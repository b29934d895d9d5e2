// The texture mapper entry: every projection's coordinate rule, the resolution of a primary
// mapper against a fallback, automatic transforms, seam correction on cylinders, the fan normal
// and damaged face lists.
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiMapperItemEntry.h"
#include "graphics/vectorise/textures/OdGiMappingIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

OdGiMapperSettings settings(OdInt32 projection, OdInt32 autoTransform = 1,
                            const OdGeMatrix3d& transform = OdGeMatrix3d()) {
  OdGiMapperSettings s;
  s.m_projection = projection;
  s.m_autoTransform = autoTransform;
  s.m_transform = transform;
  return s;
}

class MapperItemEntry : public ::testing::Test {
protected:
  OdGiMapperItemEntryPtr entry(const OdGiMapperSettings& s) {
    OdGiMapperItemEntryPtr e = OdGiMapperItemEntry::createObject();
    e->setMapper(s);
    e->updateTransforms();
    return e;
  }
  // One point mapped with one normal.
  static OdGePoint2d mapPoint(OdGiMapperItemEntry& e, const OdGePoint3d& p, const OdGeVector3d& n) {
    OdGePoint2d uv(-99, -99);
    e.mapCoords(1, &p, &uv, 0, nullptr, OdGiMapperItemEntry::kIndexList, &n);
    return uv;
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

#define EXPECT_UV(actual, u, v)                                                                    \
  do {                                                                                             \
    const OdGePoint2d got = (actual);                                                              \
    EXPECT_NEAR(got.x, (u), 1e-9);                                                                 \
    EXPECT_NEAR(got.y, (v), 1e-9);                                                                 \
  } while (0)

TEST_F(MapperItemEntry, CoordinateRuleOfEveryProjection) {
  struct Row {
    OdInt32 projection;
    OdGePoint3d p;
    OdGeVector3d n;
    double u, v;
  };
  const OdGePoint3d q(0.2, 0.3, 0.4);
  const Row rows[] = {
      {1, {0.3, 0.4, 0.5}, {0, 0, 1}, 0.3, 0.4},
      // Box: the largest normal component picks the axis, ties to x over y over z.
      {2, q, {1, 1, 0}, 0.3, 0.4},
      {2, q, {-1, 0, 0}, 0.7, 0.4},
      {2, q, {0, 1, 0}, 0.8, 0.4},
      {2, q, {0, -1, 0}, 0.2, 0.4},
      {2, q, {0, 0, -1}, 0.8, 0.3},
      {2, q, {0, 0, 1}, 0.2, 0.3},
      {2, q, {1, 0, 1}, 0.3, 0.4},
      {2, q, {0, 0, 0}, 0.3, 0.4},
      {77, q, {1, 1, 0}, 0.3, 0.4},
      {0, q, {0, 0, -1}, 0.8, 0.3},
      // Cylinder: the angle about z; the axis gives 0.5; caps map planar.
      {3, {0, 0, 0.7}, {1, 0, 0}, 0.5, 0.7},
      {3, {0, 1, 0.2}, {0, 1, 0}, 0.25, 0.2},
      {3, {-1, 0, 0.2}, {-1, 0, 0}, 0.5, 0.2},
      {3, {0.3, 0.4, 1.0}, {0, 0, -1}, 0.3, 0.4},
      // Sphere.
      {4, {0, 0, 1}, {0, 0, 0}, 0.5, 1.0},
      {4, {1, 0, 0}, {0, 0, 0}, 0.0, 0.5},
      // Face aligned: the face plane turned onto XY.
      {51, {0, 0.3, 0.4}, {1, 0, 0}, 0.3, 0.4},
      {51, {0.3, 0.4, 9}, {0, 0, 1}, 0.3, 0.4},
      {50, {0.3, 0.4, 9}, {0, 0, 0}, 0.3, 0.4},
      // Unrolled cylinder, capped, unrolled sphere.
      {52, {0, 2, 0.5}, {0, 0, 1}, kPi, 0.5},
      {52, {0, 0, 0.5}, {0, 0, 1}, 0.0, 0.5},
      {53, {0.3, 0.4, 1}, {0, 0, -1}, 0.3, 0.4},
      {53, {0, 2, 0.5}, {1, 0, 0}, kPi, 0.5},
      {54, {0, 0, 2}, {0, 0, 0}, kPi, 2 * kPi},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.projection);
    OdGiMapperSettings s = settings(row.projection);
    if (row.projection == 0) {
      // Both mappers without a projection.
      OdGiMapperItemEntryPtr e = OdGiMapperItemEntry::createObject();
      e->setMapper(s, s);
      e->updateTransforms();
      EXPECT_UV(mapPoint(*e, row.p, row.n), row.u, row.v);
      continue;
    }
    EXPECT_UV(mapPoint(*entry(s), row.p, row.n), row.u, row.v);
  }
}

TEST_F(MapperItemEntry, PrimaryResolvedAgainstFallback) {
  const OdGeMatrix3d t1 = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  const OdGeMatrix3d t2 = OdGeMatrix3d::scaling(2.0);
  OdGiMapperSettings primary = settings(0, 0, t1);
  primary.m_uTiling = 0;
  primary.m_vTiling = 3;
  OdGiMapperSettings fallback = settings(3, 2, t2);
  fallback.m_uTiling = 2;
  fallback.m_vTiling = 4;

  OdGiMapperItemEntryPtr e = OdGiMapperItemEntry::createObject();
  e->setMapper(primary, fallback);
  const OdGiMapperSettings& m = e->mapper();
  EXPECT_EQ(m.m_projection, 3);
  EXPECT_EQ(m.m_uTiling, 2);
  EXPECT_EQ(m.m_vTiling, 3);
  EXPECT_EQ(m.m_autoTransform, 2);
  EXPECT_EQ(m.m_transform, t2);
  EXPECT_EQ(e->inputTransform(), t1.inverse());
  EXPECT_TRUE(e->hasFallbackMapper());
  EXPECT_TRUE(e->isObjectAutoTransform());
  EXPECT_TRUE(e->acceptsObjectData());
  EXPECT_FALSE(e->acceptsInputOrigin());

  // One record: input is its inverse, output (after the update) the record's transform.
  e->setMapper(settings(1, 1, t1));
  EXPECT_FALSE(e->hasFallbackMapper());
  EXPECT_TRUE(e->acceptsInputOrigin());
  e->updateTransforms();
  EXPECT_EQ(e->outputTransform(), t1);
  EXPECT_UV(mapPoint(*e, OdGePoint3d(5, 6, 7), OdGeVector3d::kZAxis), 5.0, 6.0);

  // The vertex transform is undone first.
  e->setVertexTransform(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  EXPECT_UV(mapPoint(*e, OdGePoint3d(15, 6, 7), OdGeVector3d::kZAxis), 5.0, 6.0);

  // An input origin moves the extents' minimum to the origin.
  OdGiMapperItemEntryPtr origin = entry(settings(1));
  const OdGePoint3d pts[] = {{4, 7, 1}, {2, 9, 5}};
  origin->setInputOrigin(2, pts);
  EXPECT_UV(mapPoint(*origin, OdGePoint3d(3, 8, 0), OdGeVector3d::kZAxis), 1.0, 1.0);
  origin->setInputOrigin(0, nullptr);
  EXPECT_EQ(origin->inputTransform(), OdGeMatrix3d());
}

TEST_F(MapperItemEntry, AutomaticTransforms) {
  // Object: the extents box becomes the unit cube; a flat box keeps z scale 1.
  OdGiMapperItemEntryPtr e = OdGiMapperItemEntry::createObject();
  e->setMapper(settings(1, 2));
  e->setObjectExtents(OdGeExtents3d(OdGePoint3d(2, 4, 5), OdGePoint3d(6, 5, 5)));
  const OdGeMatrix3d& object = e->objectTransform();
  EXPECT_DOUBLE_EQ(object(0, 0), 4.0);
  EXPECT_DOUBLE_EQ(object(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(object(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(object(2, 3), 5.0);
  e->updateTransforms();
  EXPECT_UV(mapPoint(*e, OdGePoint3d(4, 4.5, 5), OdGeVector3d::kZAxis), 0.5, 0.5);

  const OdGePoint3d pts[] = {{0, 0, 0}, {10, 0, 0}, {0, 20, 3}};
  e->setObjectPoints(3, pts);
  e->updateTransforms();
  EXPECT_UV(mapPoint(*e, OdGePoint3d(5, 5, 0), OdGeVector3d::kZAxis), 0.5, 0.25);

  // Model: the given matrix.
  OdGiMapperItemEntryPtr model = OdGiMapperItemEntry::createObject();
  model->setMapper(settings(1, 4), OdGeMatrix3d::scaling(4.0));
  EXPECT_TRUE(model->isModelAutoTransform());
  model->updateTransforms();
  EXPECT_UV(mapPoint(*model, OdGePoint3d(2, 1, 0), OdGeVector3d::kZAxis), 0.5, 0.25);

  // Inherit: the object transform becomes the output.
  OdGiMapperItemEntryPtr inherit = OdGiMapperItemEntry::createObject();
  inherit->setMapper(settings(1, 0), OdGeMatrix3d::translation(OdGeVector3d(1, 1, 0)));
  inherit->updateTransforms();
  EXPECT_UV(mapPoint(*inherit, OdGePoint3d(2, 3, 0), OdGeVector3d::kZAxis), 3.0, 4.0);

  // Object with a fallback: the primary's transform scaled by the object's axis lengths.
  OdGiMapperItemEntryPtr fb = OdGiMapperItemEntry::createObject();
  fb->setMapper(settings(1, 0, OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0))), settings(1, 2),
                OdGeMatrix3d::scaling(OdGeScale3d(2, 4, 1)));
  fb->updateTransforms();
  EXPECT_UV(mapPoint(*fb, OdGePoint3d(3, 4, 0), OdGeVector3d::kZAxis), 1.0, 1.0);
}

// A quad on the unit cylinder between two angles (as fractions of a turn), radial normals.
struct CylinderQuad {
  std::vector<OdGePoint3d> points;
  std::vector<OdGeVector3d> normals;
  CylinderQuad(double a, double b) {
    for (double t : {a, b, b, a}) {
      const double phi = 2 * kPi * t;
      normals.emplace_back(std::cos(phi), std::sin(phi), 0);
    }
    for (int i = 0; i < 4; ++i)
      points.emplace_back(normals[i].x, normals[i].y, (i == 1 || i == 2) ? 1.0 : 0.0);
  }
};

TEST_F(MapperItemEntry, CylinderSeamCorrection) {
  const OdInt32 face[] = {4, 0, 1, 2, 3};
  struct Row {
    double a, b, ua, ub;
  };
  const Row rows[] = {{0.9, 0.1, 0.9, 1.1}, {0.2, 0.8, 0.2, 0.8}, {0.1, 0.9, 1.1, 0.9}};
  for (const Row& row : rows) {
    CylinderQuad quad(row.a, row.b);
    std::vector<OdGePoint2d> uv(4);
    entry(settings(3))
        ->mapCoords(4, quad.points.data(), uv.data(), 5, face, 0, nullptr, nullptr,
                    quad.normals.data());
    EXPECT_NEAR(uv[0].x, row.ua, 1e-9) << row.a;
    EXPECT_NEAR(uv[1].x, row.ub, 1e-9) << row.a;
    EXPECT_NEAR(uv[2].x, row.ub, 1e-9) << row.a;
    EXPECT_NEAR(uv[3].x, row.ua, 1e-9) << row.a;
  }
  // Cap vertices before the first side vertex do not count towards the seam.
  const OdGePoint3d points[] = {{-0.9, 0, 0}, {0.809, 0.588, 0}, {0.809, 0.588, 1}};
  const OdGeVector3d normals[] = {{0, 0, 1}, {0.809, 0.588, 0}, {0.809, 0.588, 0}};
  const OdInt32 tri[] = {3, 0, 1, 2};
  OdGePoint2d uv[3];
  entry(settings(3))->mapCoords(3, points, uv, 4, tri, 0, nullptr, nullptr, normals);
  EXPECT_NEAR(uv[0].x, -0.9, 1e-9);
  EXPECT_NEAR(uv[1].x, 0.1, 1e-3);
}

TEST_F(MapperItemEntry, FanNormalAndTriangles) {
  // Without a normal the negated fan normal stands in: counter-clockwise gives -z.
  const OdGePoint3d ccw[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  OdGePoint2d uv[3];
  entry(settings(2))->mapTriangle(ccw, uv);
  EXPECT_UV(uv[0], 1.0, 0.0);
  EXPECT_UV(uv[1], 0.0, 0.0);
  EXPECT_UV(uv[2], 1.0, 1.0);
  // Collinear points: a zero normal, the x rule (u = y, v = z).
  const OdGePoint3d line[] = {{0, 0.1, 0.2}, {1, 0.3, 0.4}, {2, 0.5, 0.6}};
  entry(settings(2))->mapTriangle(line, uv);
  EXPECT_UV(uv[2], 0.5, 0.6);
  // Consecutive triangles walked one by one with their face normals.
  const OdGePoint3d two[] = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9},
                             {0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}};
  const OdGeVector3d faceNormals[] = {{1, 0, 0}, {0, 0, 1}};
  OdGePoint2d six[6];
  OdGiMapperItemEntryPtr cylinder = entry(settings(3));
  cylinder->mapCoords(6, two, six, 0, nullptr, 1, nullptr, faceNormals);
  EXPECT_NEAR(six[2].y, 0.9, 1e-9); // side: v = z
  EXPECT_UV(six[5], 0.7, 0.8);      // cap: planar

  // The fan of a concave outline still points up.
  const OdGePoint3d concave[] = {{0, 0, 0}, {2, 0, 0}, {1, 0.2, 0}, {2, 2, 0}, {0, 2, 0}};
  OdGePoint2d unused[5];
  OdGiMappingIteratorSimple it(5, concave, unused);
  const OdGeVector3d n = OdGiMapperItemEntryImpl::fanNormal(it);
  EXPECT_NEAR(n.z, 1.0, 1e-12);
}

TEST_F(MapperItemEntry, DamagedListsAndCreationByName) {
  OdGePoint3d points[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.3, 0.4, 0}, {0.5, 0.6, 0}};
  std::vector<OdGePoint2d> uv(5, OdGePoint2d(-7, -7));
  // A face count beyond the list ends the walk: the last points stay unmapped.
  const OdInt32 overrun[] = {3, 0, 1, 2, 50, 3, 4};
  entry(settings(3))->mapCoords(5, points, uv.data(), 7, overrun, 0);
  EXPECT_NE(uv[0].x, -7.0);
  EXPECT_EQ(uv[3].x, -7.0);
  const OdInt32 huge[] = {3, 0, 1, 2, -2147483647 - 1, 3};
  entry(settings(3))->mapCoords(5, points, uv.data(), 6, huge, 0);
  entry(settings(2))->mapCoords(5, points, uv.data(), 6, huge, 0);
  // Indices outside the points are refused before anything is written.
  const OdInt32 outside[] = {3, 0, 1, 9};
  uv.assign(5, OdGePoint2d(-7, -7));
  for (OdInt32 kind : {0, 1, 2}) {
    const OdInt32* list = kind == 0 ? outside : outside + 1;
    EXPECT_THROW(entry(settings(1))->mapCoords(5, points, uv.data(), kind == 0 ? 4 : 3, list, kind),
                 OdError)
        << kind;
  }
  EXPECT_EQ(uv[0].x, -7.0);

  // Created by name, the entry maps a planar triangle.
  const OdGiMapperItemEntryPtr byName =
      OdGiMapperItemEntry::cast(odrxCreateObjectByClassName(u"OdGiMapperItemEntry").get());
  ASSERT_FALSE(byName.isNull());
  byName->setMapper(OdGiMapperSettings());
  byName->updateTransforms();
  OdGePoint2d tri[3];
  byName->mapTriangle(points, OdGeVector3d::kZAxis, tri);
  EXPECT_UV(tri[2], 1.0, 1.0);

  // Copies: another entry's state; anything else is refused.
  OdGiMapperItemEntryPtr copy = OdGiMapperItemEntry::createObject();
  copy->copyFromObject(entry(settings(54, 4)).get());
  EXPECT_EQ(copy->mapper().m_projection, 54);
  EXPECT_TRUE(copy->isModelAutoTransform());
  EXPECT_THROW(copy->copyFromObject(OdGiMapperItemEntry::classDescriptor()), OdError);
}

} // namespace
