// Catmull-Clark refinement of control meshes with creases.

#include "database/entities/solids/OdDbSubDMeshSubdivision.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

OdArray<OdInt32> list(std::initializer_list<OdInt32> values) {
  OdArray<OdInt32> result;
  for (const OdInt32 value : values)
    result.append(value);
  return result;
}

OdArray<OdGePoint3d> points(std::initializer_list<OdGePoint3d> values) {
  OdArray<OdGePoint3d> result;
  for (const OdGePoint3d& value : values)
    result.append(value);
  return result;
}

struct Mesh {
  OdArray<OdGePoint3d> vertices;
  OdArray<OdInt32> faces;
  OdSubDEdgeData edges;
};

Mesh unitQuad() {
  return {points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), list({4, 0, 1, 2, 3}), {}};
}

// A closed cube of side 2 around the origin, faces turned outwards.
Mesh cube() {
  Mesh mesh;
  mesh.vertices = points({{-1, -1, -1},
                          {1, -1, -1},
                          {1, 1, -1},
                          {-1, 1, -1},
                          {-1, -1, 1},
                          {1, -1, 1},
                          {1, 1, 1},
                          {-1, 1, 1}});
  mesh.faces = list(
      {4, 0, 3, 2, 1, 4, 4, 5, 6, 7, 4, 0, 1, 5, 4, 4, 1, 2, 6, 5, 4, 2, 3, 7, 6, 4, 3, 0, 4, 7});
  return mesh;
}

// Gives the four edges of the cube's top face the crease.
void creaseTop(Mesh& mesh, double crease) {
  const int pairs[4][2] = {{4, 5}, {5, 6}, {6, 7}, {7, 4}};
  for (int i = 0; i < 4; ++i) {
    mesh.edges.vertexPairs.append(pairs[i][0]);
    mesh.edges.vertexPairs.append(pairs[i][1]);
    mesh.edges.creases.append(crease);
    mesh.edges.numbers.append(i);
  }
}

struct Result {
  bool ok = false;
  OdArray<OdGePoint3d> vertices;
  OdArray<OdInt32> faces;
  OdSubDEdgeData edges;
  OdSubDFaceData faceData;
};

Result subdivide(const Mesh& mesh, OdUInt8 level) {
  Result result;
  result.ok = oddbSubdivideMesh(mesh.vertices, mesh.faces, mesh.edges, result.vertices,
                                result.faces, result.edges, result.faceData, level);
  return result;
}

int quadCount(const OdArray<OdInt32>& faces) {
  int count = 0;
  for (unsigned i = 0; i < faces.length(); i += faces[i] + 1)
    ++count;
  return count;
}

// The highest z among the vertices of the refined cube that lie on its top edges' line y = -1,
// x between -0.5 and 0.5: 1 while the top front edge is sharp, below 1 once it is smoothed.
double frontTopHeight(const OdArray<OdGePoint3d>& vertices) {
  double highest = -10;
  for (const OdGePoint3d& point : vertices)
    if (point.x > -0.5 && point.x < 0.5 && point.y < -0.9 && point.z > highest)
      highest = point.z;
  return highest;
}

TEST(SubdivideMesh, OneQuadBecomesFourWithItsCornersKept) {
  const Result result = subdivide(unitQuad(), 1);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.vertices.length(), 9u);
  EXPECT_EQ(quadCount(result.faces), 4);
  EXPECT_EQ(result.faces.length(), 20u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(result.vertices[i], unitQuad().vertices[i]);
  EXPECT_EQ(result.vertices[4], OdGePoint3d(0.5, 0.5, 0));
  // Edge points are the edge midpoints, in face order.
  EXPECT_EQ(result.vertices[5], OdGePoint3d(0.5, 0, 0));
  EXPECT_EQ(result.vertices[6], OdGePoint3d(1, 0.5, 0));
  // The first quad: edge point of 0-1, corner 1, edge point of 1-2, face point.
  EXPECT_EQ(result.faces[0], 4);
  EXPECT_EQ(result.faces[1], 5);
  EXPECT_EQ(result.faces[2], 1);
  EXPECT_EQ(result.faces[3], 6);
  EXPECT_EQ(result.faces[4], 4);
  EXPECT_TRUE(result.edges.vertexPairs.isEmpty()) << "no creased or listed edge";
}

TEST(SubdivideMesh, FacesBecomeAsManyQuadsAsTheyHaveVertices) {
  struct Case {
    Mesh mesh;
    int quads;
  };
  const Case cases[] = {
      {{points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), list({3, 0, 1, 2}), {}}, 3},
      {{points({{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}}),
        list({5, 0, 1, 2, 3, 4}),
        {}},
       5},
      {cube(), 24},
  };
  for (const Case& c : cases) {
    const Result result = subdivide(c.mesh, 1);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(quadCount(result.faces), c.quads);
  }
  // Each further level multiplies the faces by four.
  EXPECT_EQ(quadCount(subdivide(cube(), 3).faces), 24 * 16);
}

TEST(SubdivideMesh, CubeVerticesMoveByTheSmoothRule) {
  const Result result = subdivide(cube(), 1);
  ASSERT_TRUE(result.ok);
  const OdGePoint3d corner = result.vertices[6];
  EXPECT_NEAR(corner.x, corner.y, 1e-12);
  EXPECT_NEAR(corner.y, corner.z, 1e-12);
  // n = 3: V/3 + (three neighbours + three face points)/9; per axis 1/3 + (1 + 1)/9.
  EXPECT_NEAR(corner.x, 1.0 / 3 + 2.0 / 9, 1e-12);
}

TEST(SubdivideMesh, PositiveCreasesFadeNegativeOnesStay) {
  Mesh sharpOnce = cube();
  creaseTop(sharpOnce, 1.0);
  Mesh sharpAlways = cube();
  creaseTop(sharpAlways, -1.0);
  const Mesh smooth = cube();

  EXPECT_NEAR(frontTopHeight(subdivide(sharpOnce, 1).vertices), 1.0, 1e-12);
  EXPECT_LT(frontTopHeight(subdivide(smooth, 1).vertices), 1.0);
  EXPECT_LT(frontTopHeight(subdivide(sharpOnce, 2).vertices), 1.0);
  for (OdUInt8 level = 1; level <= 3; ++level)
    EXPECT_NEAR(frontTopHeight(subdivide(sharpAlways, level).vertices), 1.0, 1e-12) << int(level);

  // A positive crease goes down by one per level; a negative one is copied.
  const Result once = subdivide(sharpOnce, 1);
  ASSERT_FALSE(once.edges.creases.isEmpty());
  for (const double crease : once.edges.creases)
    EXPECT_EQ(crease, 0.0);
  EXPECT_EQ(once.edges.creases.length(), 8u) << "each creased edge splits in two";
  for (const double crease : subdivide(sharpAlways, 2).edges.creases)
    EXPECT_EQ(crease, -1.0);
}

TEST(SubdivideMesh, OtherLevelsAndDamagedFaceListsComputeNothing) {
  for (const OdUInt8 level : {OdUInt8(0), OdUInt8(5)}) {
    Result result;
    result.vertices.append(OdGePoint3d(7, 7, 7));
    EXPECT_TRUE(oddbSubdivideMesh(unitQuad().vertices, unitQuad().faces, {}, result.vertices,
                                  result.faces, result.edges, result.faceData, level));
    EXPECT_EQ(result.vertices.length(), 1u);
  }
  const OdArray<OdInt32> damaged[] = {
      list({4, 0, 1, 2, 9}), // an index beyond the vertices
      list({0}),             // a face count of 0
      list({-4, 0, 1, 2, 3}),
      list({6, 0, 1, 2, 3}), // a count that runs past the list
      list({}),
  };
  for (const OdArray<OdInt32>& faces : damaged) {
    Mesh mesh = unitQuad();
    mesh.faces = faces;
    EXPECT_FALSE(subdivide(mesh, 1).ok);
  }
}

TEST(SubdivideMesh, FaceDataFollowsTheQuads) {
  Mesh mesh;
  mesh.vertices = points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
  mesh.faces = list({4, 0, 1, 2, 3, 3, 1, 4, 2});
  Result result;
  result.faceData.values[1].append(10);
  result.faceData.values[1].append(20);
  ASSERT_TRUE(oddbSubdivideMesh(mesh.vertices, mesh.faces, mesh.edges, result.vertices,
                                result.faces, result.edges, result.faceData, 1));
  const OdArray<OdUInt64>& values = result.faceData.values[1];
  ASSERT_EQ(values.length(), 7u);
  for (unsigned i = 0; i < 7; ++i)
    EXPECT_EQ(values[i], i < 4 ? 10u : 20u);
  EXPECT_TRUE(result.faceData.values[0].isEmpty());
  EXPECT_EQ(result.faceData.count, 0u);
}

} // namespace
