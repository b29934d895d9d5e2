// The mapping iterators: shell faces with holes, triangle corners and numbers, normals by
// vertex, face and primitive, and stepping back.
#include "graphics/vectorise/textures/OdGiMappingIterator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks the mapping iterators over eight shared points and coordinates and compares each stop with
// an expected list. The iterators take raw pointers into these arrays, so the fixture has to
// outlive them, and results can be checked by address. One test covers shell lists and their face
// numbers, the other shows which normal array answers as normals are replaced in mid-walk.
struct Fixture {
  std::vector<OdGePoint3d> points;
  std::vector<OdGePoint2d> coords;
  Fixture() : points(8), coords(8) {
    for (int i = 0; i < 8; ++i)
      points[i].set(i, 2 * i, 0);
  }
};

TEST(MappingIterators, ShellWalksFacesAndHolesAlike) {
  Fixture f;
  struct Row {
    std::vector<OdInt32> list;
    std::vector<OdUInt32> faces;
    std::vector<OdUInt32> indices;
  };
  // A count of -3 opens a loop of three just as 3 does and also moves the face number on, so the
  // second row yields faces 0, 0, 0, 1, 1, 1.
  const Row rows[] = {
      {{3, 0, 1, 2, 4, 3, 4, 5, 6}, {0, 0, 0, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6}},
      {{3, 0, 1, 2, -3, 3, 4, 5}, {0, 0, 0, 1, 1, 1}, {0, 1, 2, 3, 4, 5}},
      // A count beyond the list stops at its end.
      {{3, 0, 1, 2, 9, 7}, {0, 0, 0, 1}, {0, 1, 2, 7}},
  };
  for (const Row& row : rows) {
    OdGiMappingIteratorShell it(f.points.data(), f.coords.data(), OdUInt32(row.list.size()),
                                row.list.data());
    std::vector<OdUInt32> faces, indices;
    for (it.reset(); !it.atEnd(); it.next()) {
      faces.push_back(it.face());
      indices.push_back(it.currentIndex());
      EXPECT_EQ(it.point(), &f.points[it.currentIndex()]);
      EXPECT_EQ(it.coord(), &f.coords[it.currentIndex()]);
    }
    EXPECT_EQ(faces, row.faces);
    EXPECT_EQ(indices, row.indices);
    EXPECT_TRUE(it.hasFaces());
  }
  const std::vector<OdInt32> list{3, 0, 1, 2, 4, 3, 4, 5, 6};
  OdGiMappingIteratorShell it(f.points.data(), f.coords.data(), 9, list.data());
  // Nine list entries less the two counts, 3 and 4, leave seven vertices.
  EXPECT_EQ(it.vertexCount(), 7u);
  // Back from the first vertex of face 1 to the last of face 0.
  for (int i = 0; i < 3; ++i)
    it.next();
  ASSERT_EQ(it.face(), 1u);
  // The step back has to jump over the count 4 that stands between index 2 and index 3 in the
  // list.
  it.previous();
  EXPECT_EQ(it.face(), 0u);
  EXPECT_EQ(it.currentIndex(), 2u);
  it.next();
  it.next();
  it.previous();
  EXPECT_EQ(it.currentIndex(), 3u);
  EXPECT_EQ(it.face(), 1u);
}

TEST(MappingIterators, NormalsByVertexThenFaceThenPrimitive) {
  Fixture f;
  const std::vector<OdInt32> list{0, 1, 2, 3, 4, 5};
  const OdGeVector3d single(0, 0, 1);
  const OdGeVector3d faceNormals[] = {{1, 0, 0}, {0, 1, 0}};
  std::vector<OdGeVector3d> vertexNormals(8);
  for (int i = 0; i < 8; ++i)
    vertexNormals[i].set(i, 0, 0);

  OdGiMappingIteratorTri tri(f.points.data(), f.coords.data(), 6, list.data());
  EXPECT_EQ(tri.normal(), nullptr);
  tri.setNormals(&single, faceNormals, nullptr);
  std::vector<OdUInt32> triangles;
  for (tri.reset(); !tri.atEnd(); tri.next()) {
    triangles.push_back(tri.triangle());
    // Without vertex normals the face array wins over the single normal, picked by triangle
    // number: list positions 3 to 5 give faceNormals[1].
    EXPECT_EQ(tri.normal(), &faceNormals[tri.triangle()]);
  }
  EXPECT_EQ(triangles, (std::vector<OdUInt32>{0, 0, 0, 1, 1, 1}));
  tri.reset();
  for (int i = 0; i < 3; ++i)
    tri.next();
  tri.previous();
  EXPECT_EQ(tri.triangle(), 0u);
  EXPECT_EQ(tri.corner(), 2u);
  // Replacing the normals does not move the iterator: it still stands at index 2, so
  // vertexNormals[2] answers.
  tri.setNormals(&single, faceNormals, vertexNormals.data());
  EXPECT_EQ(tri.normal(), &vertexNormals[2]);
  tri.setNormals(&single, nullptr, nullptr);
  EXPECT_EQ(tri.normal(), &single);

  // Simple and poly iterators take no face normals.
  OdGiMappingIteratorPoly poly(f.points.data(), f.coords.data(), 3, list.data() + 3);
  poly.setNormals(&single, faceNormals, nullptr);
  EXPECT_EQ(poly.normal(), &single);
  EXPECT_FALSE(poly.hasFaces());
  poly.setNormals(&single, faceNormals, vertexNormals.data());
  // The list was passed from its fourth entry, so the first index is 3; normals go by that index,
  // not by the position 0.
  EXPECT_EQ(poly.normal(), &vertexNormals[3]);
  OdGiMappingIteratorSimple simple(4, f.points.data(), f.coords.data());
  simple.setNormals(nullptr, faceNormals, nullptr);
  EXPECT_EQ(simple.normal(), nullptr);
  int count = 0;
  for (simple.reset(); !simple.atEnd(); simple.next())
    EXPECT_EQ(simple.currentIndex(), OdUInt32(count++));
  EXPECT_EQ(count, 4);
  simple.restart(2, f.points.data() + 3, f.coords.data() + 3, 0, nullptr);
  // The walk above ended past the last vertex, so restart must also return to the start of the new
  // arrays.
  EXPECT_EQ(simple.point(), &f.points[3]);
  EXPECT_EQ(simple.vertexCount(), 2u);
}

} // namespace
