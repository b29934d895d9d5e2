// Shells, mesh triangles and their attributes cut by the prism.

#include "graphics/vectorise/clip/tests/PrismTestSupport.h"

#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include <algorithm>

namespace {

class GiPrismShellClip : public OdTestPrismFixture {
protected:
  const OdTestConveyorCall& onlyShell() {
    EXPECT_EQ(m_destination.calls().size(), 1u) << m_destination.describe();
    static const OdTestConveyorCall none;
    if (m_destination.calls().empty())
      return none;
    return m_destination.calls()[0];
  }
  static OdUInt8 channel(OdUInt32 word, int shift) { return OdUInt8((word >> shift) & 0xFF); }
};

TEST_F(GiPrismShellClip, AShellBetweenThePlanesPassesWithAllItsData) {
  setPrism(OdGiClip::Point2dArray(), true, 0.0, true, 10.0);
  const OdGePoint3d points[] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}};
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  const OdUInt8 visibility[] = {1, 0, 1, 0};
  OdGiEdgeData edges;
  edges.setVisibility(visibility);
  const OdGeVector3d normals[] = {{0, 0, 1}};
  OdGiFaceData faceData;
  faceData.setNormals(normals);
  input().shellProc(4, points, 5, faces, &edges, &faceData, nullptr);
  const OdTestConveyorCall& shell = onlyShell();
  EXPECT_EQ(shell.faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  EXPECT_EQ(shell.edgeVisibility, (std::vector<OdUInt8>{1, 0, 1, 0}));
  EXPECT_EQ(shell.faceNormals.size(), 1u);

  // Wholly above the upper plane: nothing.
  m_destination.clear();
  const OdGePoint3d high[] = {{0, 0, 11}, {1, 0, 12}, {1, 1, 13}, {0, 1, 14}};
  input().shellProc(4, high, 5, faces, nullptr, nullptr, nullptr);
  EXPECT_TRUE(m_destination.calls().empty());
}

TEST_F(GiPrismShellClip, FacesCutByAPlaneShareTheCrossingsOfTheirCommonEdge) {
  setPrism(OdGiClip::Point2dArray(), false, 0.0, true, 1.0);
  // Two triangles sharing the edge 0-2, which runs from z 0 to z 2 across the plane z 1.
  const OdGePoint3d points[] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 2}, {-2, 0, 0}};
  const OdInt32 faces[] = {3, 0, 1, 2, 3, 0, 2, 3};
  const OdCmPackedColor colours[] = {OdCmPackedColor(0xC2000000u), OdCmPackedColor(0xC2000000u),
                                     OdCmPackedColor(0xC2FF8040u), OdCmPackedColor(0xC2000000u)};
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colours);
  input().shellProc(4, points, 8, faces, nullptr, nullptr, &vertexData);
  const OdTestConveyorCall& shell = onlyShell();
  ASSERT_EQ(shell.faceList.size(), 10u) << shell;
  // Each face keeps two source vertices and gains two crossings; the crossing on 0-2 is one
  // vertex, shared.
  std::vector<OdInt32> first(shell.faceList.begin() + 1, shell.faceList.begin() + 5);
  std::vector<OdInt32> second(shell.faceList.begin() + 6, shell.faceList.end());
  int shared = 0;
  for (OdInt32 a : first)
    for (OdInt32 b : second)
      if (a == b && shell.points[std::size_t(a)].z == 1.0)
        ++shared;
  EXPECT_EQ(shared, 1) << shell;
  // The input had no edge data; the edges along the plane come invisible all the same.
  EXPECT_TRUE(shell.hasEdgeData);
  EXPECT_EQ(std::count(shell.edgeVisibility.begin(), shell.edgeVisibility.end(), 0), 2) << shell;
  // Its colour is halfway along the edge.
  for (std::size_t i = 0; i < shell.points.size(); ++i) {
    if (shell.points[i].isEqualTo(OdGePoint3d(0, 1, 1))) {
      EXPECT_EQ(shell.vertexTrueColors[i], 0xC2804020u);
    }
  }
  // A face that survives whole starts at its second vertex.
  m_destination.clear();
  const OdGePoint3d low[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
  const OdInt32 triangle[] = {3, 0, 1, 2};
  input().shellProc(4, low, 4, triangle, nullptr, nullptr, nullptr);
  const OdTestConveyorCall& rotated = onlyShell();
  ASSERT_EQ(rotated.faceList.size(), 4u);
  EXPECT_FALSE(rotated.hasEdgeData) << "no edge invisible, no edge data given";
  EXPECT_EQ(rotated.points[std::size_t(rotated.faceList[1])], low[1]);
  EXPECT_EQ(rotated.points[std::size_t(rotated.faceList[3])], low[0]);
}

TEST_F(GiPrismShellClip, AQuadCutByTheBoundaryKeepsItsEdgesAndHidesTheCut) {
  setPrism(odTestPoints2d({{0, 0}, {5, 10}}));
  // A square from x 0 to 10: the boundary cuts it at x 5. Edge markers 10..13.
  const OdGePoint3d points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  const OdGsMarker markers[] = {10, 11, 12, 13};
  OdGiEdgeData edges;
  edges.setSelectionMarkers(markers);
  const OdGeVector3d normals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}};
  const OdCmPackedColor colours[] = {OdCmPackedColor(0xC2000000u), OdCmPackedColor(0xC2C8C8C8u),
                                     OdCmPackedColor(0xC2C8C8C8u), OdCmPackedColor(0xC2000000u)};
  OdGiVertexData vertexData;
  vertexData.setNormals(normals);
  vertexData.setTrueColors(colours);
  input().shellProc(4, points, 5, faces, &edges, nullptr, &vertexData);
  const OdTestConveyorCall& shell = onlyShell();
  ASSERT_EQ(shell.faceList.size(), 5u) << shell;
  ASSERT_EQ(shell.edgeMarkers.size(), 4u) << shell;
  ASSERT_EQ(shell.edgeVisibility.size(), 4u) << shell;
  int invisible = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const OdGePoint3d& a = shell.points[std::size_t(shell.faceList[1 + k])];
    const OdGePoint3d& b = shell.points[std::size_t(shell.faceList[1 + (k + 1) % 4])];
    if (a.x == 5.0 && b.x == 5.0) {
      // The cut: invisible, marker 0.
      EXPECT_EQ(shell.edgeVisibility[k], 0);
      EXPECT_EQ(shell.edgeMarkers[k], 0);
      ++invisible;
    } else if (a.y == 0.0 && b.y == 0.0) {
      EXPECT_EQ(shell.edgeMarkers[k], 10);
    } else if (a.x == 0.0 && b.x == 0.0) {
      EXPECT_EQ(shell.edgeMarkers[k], 13);
    } else {
      EXPECT_EQ(shell.edgeMarkers[k], 12);
    }
  }
  EXPECT_EQ(invisible, 1);
  // The new vertices lie on edges from dark to light: their colour lies between the two ends,
  // their normal between the ends' normals.
  for (std::size_t i = 4; i < shell.points.size(); ++i) {
    const OdUInt32 colour = shell.vertexTrueColors.at(i);
    EXPECT_EQ(colour >> 24, 0xC2u);
    EXPECT_EQ(channel(colour, 16), 100) << std::hex << colour;
    EXPECT_EQ(channel(colour, 16), channel(colour, 0)) << "not a placeholder colour";
    EXPECT_FALSE(shell.vertexNormals.at(i).isZeroLength());
  }

  // The same quad without edge data: the record comes for the invisible cut.
  m_destination.clear();
  input().shellProc(4, points, 5, faces, nullptr, nullptr, nullptr);
  const OdTestConveyorCall& bare = onlyShell();
  EXPECT_TRUE(bare.hasEdgeData);
  EXPECT_EQ(bare.edgeVisibility.size(), 4u);
}

TEST_F(GiPrismShellClip, AFaceCutInItsPlaneDropsTheShellsData) {
  setPrism(odTestPoints2d({{0, 0}, {5, 10}}));
  // A triangle and a pentagon; the pentagon goes through the clipper and the tessellator.
  const OdGePoint3d points[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 5, 0},
                                {8, 5, 0}, {9, 7, 0}, {8, 9, 0}, {0, 9, 0}};
  const OdInt32 faces[] = {3, 0, 1, 2, 5, 3, 4, 5, 6, 7};
  const OdUInt8 visibility[] = {1, 1, 1, 1, 1, 1, 1, 1};
  OdGiEdgeData edges;
  edges.setVisibility(visibility);
  const OdGeVector3d normals[] = {{0, 0, 1}, {0, 0, 1}};
  OdGiFaceData faceData;
  faceData.setNormals(normals);
  input().shellProc(8, points, 10, faces, &edges, &faceData, nullptr);
  const OdTestConveyorCall& shell = onlyShell();
  EXPECT_FALSE(shell.hasEdgeData);
  EXPECT_FALSE(shell.hasFaceData);
  EXPECT_FALSE(shell.hasVertexData);
  // Triangle 8 plus the pentagon's part left of x 5: 5 x 4.
  EXPECT_NEAR(odTestShellArea(shell), 8.0 + 20.0, 1e-9) << shell;
  for (std::size_t at = 0; at < shell.faceList.size(); at += std::size_t(shell.faceList[at]) + 1)
    for (OdInt32 i = 1; i <= shell.faceList[at]; ++i)
      EXPECT_LE(shell.points[std::size_t(shell.faceList[at + i])].x, 5.0 + 1e-9);
}

TEST_F(GiPrismShellClip, MeshTrianglesBecomeOneFaceShellsWithInvisibleEdges) {
  setPrism(odTestPoints2d({{-10, -10}, {10, 10}}));
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const OdGeVector3d normals[] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  OdGiVertexData vertexData;
  vertexData.setNormals(normals);
  // Filled faces in render mode 0 reach triangleOut.
  m_drawContext.m_record.m_fillType = kOdGiFillAlways;
  m_node->setDrawContext(&m_drawContext);
  input().meshProc(2, 2, points, nullptr, nullptr, &vertexData);
  const std::vector<OdTestConveyorCall> shells = m_destination.callsNamed("shellProc");
  ASSERT_EQ(shells.size(), 2u) << m_destination.describe();
  for (const OdTestConveyorCall& shell : shells) {
    EXPECT_EQ(shell.faceList.size(), 4u);
    EXPECT_EQ(shell.edgeVisibility, (std::vector<OdUInt8>{0, 0, 0}));
    EXPECT_EQ(shell.vertexNormals.size(), 3u);
  }
}

TEST_F(GiPrismShellClip, FaceListsThatCannotBeTrustedAreRefused) {
  setPrism(odTestPoints2d({{0, 0}, {5, 5}}));
  const OdGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const OdInt32 pastTheEnd[] = {4, 0, 1, 2};
  const OdInt32 badIndex[] = {3, 0, 1, 7};
  for (const OdInt32* faces : {pastTheEnd, badIndex}) {
    try {
      input().shellProc(3, points, 4, faces, nullptr, nullptr, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }
  EXPECT_TRUE(m_destination.calls().empty());
}

} // namespace
