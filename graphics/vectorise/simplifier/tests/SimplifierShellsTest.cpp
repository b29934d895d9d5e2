// The geometry simplifier's shells and meshes: the fill-mode table, faces as triangles (direct,
// split along a diagonal, tessellated with holes), edge numbering and face and edge attributes,
// silhouettes, contour fill, smooth mesh normals, and face lists that cannot be trusted.

#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Twice the signed area of the triangle in x and y.
double area(const std::vector<OdGePoint3d>& t) {
  // Half the absolute cross product, so the result is the unsigned area itself: (0, 0), (2, 0),
  // (2, 2) gives 0.5 * |2 * 2 - 2 * 0| = 2. z is ignored, so it fits only faces lying flat in x
  // and y.
  return 0.5 *
         std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y));
}

class GiSimplifierShells : public ::testing::Test {
protected:
  GiSimplifierShells() {
    m_context.m_pContext = &m_giContext;
    m_simplifier.setDrawContext(&m_context);
  }
  // The context is handed over again after the view is attached, so setDrawContext finds the new
  // mode in place.
  void setRenderMode(OdInt32 mode) {
    m_view.m_mode = mode;
    m_context.m_pView = &m_view;
    m_simplifier.setDrawContext(&m_context);
  }
  std::vector<OdTestSimplifiedPrimitive> of(OdTestSimplifiedPrimitive::Kind kind) const {
    return m_simplifier.primitivesOf(kind);
  }
  // The areas are unsigned, so triangles that overlap or stick out of the face add to the sum
  // instead of cancelling. That lets the total expose a wrong split.
  double triangleArea() const {
    double sum = 0.0;
    for (const OdTestSimplifiedPrimitive& triangle : of(OdTestSimplifiedPrimitive::kTriangle))
      sum += area(triangle.points);
    return sum;
  }

  OdTestStartedRuntime m_runtime;
  OdStaticRxObject<OdTestGiContext> m_giContext;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_context;
  OdTestRecordingSimplifier m_simplifier;
};

TEST_F(GiSimplifierShells, FillModeFollowsRenderModeFillTypeAndDrawFlags) {
  struct Row {
    OdInt32 mode;
    OdUInt32 drawFlags;
    OdInt32 fillType;
    bool faces;
    bool edges;
    bool contour;
  };
  // Compare rows that differ in one value. In mode 2 without flags, fill type 1 gives faces and
  // edges and fill type 2 edges alone; adding 0x10 to the first leaves nothing to draw. Contour is
  // reported in one row, mode 1 with 0x8000 and fill type 1; with fill type 2 the 0x8000 row falls
  // back to edges.
  const Row rows[] = {
      {-1, 0x10, 1, false, true, false},   {-1, 0x8000, 1, false, true, false},
      {0, 0, 1, true, false, false},       {0, 0, 2, false, true, false},
      {0, 0x10, 1, true, false, false},    {1, 0x10, 2, true, false, false},
      {1, 0, 1, false, true, false},       {2, 0x10, 1, false, false, false},
      {2, 0, 1, true, true, false},        {2, 0, 2, false, true, false},
      {3, 0x10, 2, true, false, false},    {4, 0, 1, true, false, false},
      {4, 0, 2, false, true, false},       {5, 0x10, 2, true, false, false},
      {6, 0, 1, true, true, false},        {6, 0, 2, false, true, false},
      {7, 0x10, 1, false, true, false},    {1, 0x8000, 1, true, false, true},
      {3, 0x8000, 2, false, true, false},  {0, 0x100000, 1, true, false, false},
      {1, 0x100000, 1, true, true, false}, {0, 0x100000, 2, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " flags 0x" << std::hex
                                    << row.drawFlags << " fill " << row.fillType);
    setRenderMode(row.mode);
    m_context.m_record.m_drawFlags = row.drawFlags;
    m_context.m_record.m_fillType = row.fillType;
    bool edges = false;
    // Starts as true so that a row without contour passes only if fillMode writes the flag; edges
    // starts as false for the opposite reason.
    bool contour = true;
    EXPECT_EQ(m_simplifier.fillMode(edges, contour), row.faces);
    EXPECT_EQ(edges, row.edges);
    EXPECT_EQ(contour, row.contour);
  }
}

TEST_F(GiSimplifierShells, FacesBecomeTrianglesDirectlySplitOrTessellated) {
  m_context.m_record.m_fillType = kOdGiFillAlways;
  const OdGePoint3d triangle[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const OdInt32 triangleFace[] = {3, 0, 1, 2};
  // The list size counts the leading vertex count as well: 1 + 3 = 4.
  m_simplifier.shellProc(3, triangle, 4, triangleFace, nullptr, nullptr, nullptr);
  ASSERT_EQ(of(OdTestSimplifiedPrimitive::kTriangle).size(), 1u);
  // Counts every kind of primitive, so it also shows that no outline is drawn beside the triangle.
  EXPECT_EQ(m_simplifier.primitives().size(), 1u);

  // A convex quadrilateral: (P0, P1, P2) and (P0, P2, P3).
  m_simplifier.clear();
  const OdGePoint3d square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const OdInt32 quad[] = {4, 0, 1, 2, 3};
  m_simplifier.shellProc(4, square, 5, quad, nullptr, nullptr, nullptr);
  auto triangles = of(OdTestSimplifiedPrimitive::kTriangle);
  ASSERT_EQ(triangles.size(), 2u);
  EXPECT_EQ(triangles[0].points, (std::vector<OdGePoint3d>{square[0], square[1], square[2]}));
  EXPECT_EQ(triangles[1].points, (std::vector<OdGePoint3d>{square[0], square[2], square[3]}));

  // A concave one (P1 and P3 on one side of P0-P2) is tessellated: its area, not the split's.
  m_simplifier.clear();
  const OdGePoint3d dart[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1.5, 0.5, 0}};
  m_simplifier.shellProc(4, dart, 5, quad, nullptr, nullptr, nullptr);
  // The dart's area is 1. A split along P0-P2 would give triangles of 2 and 1, a sum of 3, because
  // the second lies on top of the first.
  EXPECT_NEAR(triangleArea(), 1.0, 1e-12);

  // A face with a hole is one face, tessellated with its hole.
  m_simplifier.clear();
  const OdGePoint3d framed[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
  // A negative count opens a hole that belongs to the face before it, here with four vertices. The
  // list has 5 + 5 = 10 entries.
  const OdInt32 withHole[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
  // One marker is enough, because face data is counted by face and the hole is not one.
  const OdGsMarker markers[] = {42};
  OdGiFaceData faceData;
  faceData.setSelectionMarkers(markers);
  m_simplifier.shellProc(8, framed, 10, withHole, nullptr, &faceData, nullptr);
  // The 4 by 4 square less the 1 by 1 hole: 16 - 1 = 15.
  EXPECT_NEAR(triangleArea(), 15.0, 1e-9);
  // The right total could still come from misplaced triangles, so no triangle may have its
  // centroid inside the hole.
  for (const OdTestSimplifiedPrimitive& piece : of(OdTestSimplifiedPrimitive::kTriangle)) {
    const double cx = (piece.points[0].x + piece.points[1].x + piece.points[2].x) / 3.0;
    const double cy = (piece.points[0].y + piece.points[1].y + piece.points[2].y) / 3.0;
    EXPECT_FALSE(cx > 1.0 && cx < 2.0 && cy > 1.0 && cy < 2.0);
  }
  EXPECT_EQ(m_context.m_traits.m_markers, std::vector<OdGsMarker>{42});
}

TEST_F(GiSimplifierShells, ShellEdgesAreNumberedLoopByLoop) {
  // A square with a triangular hole, then a triangle: edges 0-3, 4-6, 7-9.
  const OdGePoint3d vertices[] = {{0, 0, 0}, {9, 0, 0}, {9, 9, 0},  {0, 9, 0},  {1, 1, 0},
                                  {2, 1, 0}, {1, 2, 0}, {20, 0, 0}, {21, 0, 0}, {20, 1, 0}};
  const OdInt32 faces[] = {4, 0, 1, 2, 3, -3, 4, 5, 6, 3, 7, 8, 9};
  OdGsMarker edgeMarkers[10];
  // Each marker equals its index, so the markers that reach the traits are the edge numbers
  // themselves.
  for (int i = 0; i < 10; ++i)
    edgeMarkers[i] = i;
  OdGiEdgeData edgeData;
  edgeData.setSelectionMarkers(edgeMarkers);
  struct Row {
    OdUInt8 firstFaceVisibility;
    std::vector<OdGsMarker> markers;
  };
  // Hiding the first face takes its hole's edges with it, but the seven edges are still counted:
  // the triangle keeps 7, 8 and 9 instead of starting at 0.
  const Row rows[] = {{1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {7, 8, 9}}};
  for (const Row& row : rows) {
    // The markers collect in the traits and the edges in the simplifier, so each row empties both.
    m_context.m_traits.m_markers.clear();
    m_simplifier.clear();
    // Two entries for three loops: visibility goes by face, and the hole follows the face it is
    // cut from.
    const OdUInt8 visibility[] = {row.firstFaceVisibility, 1};
    OdGiFaceData faceData;
    faceData.setVisibility(visibility);
    m_simplifier.shellProc(10, vertices, 13, faces, &edgeData, &faceData, nullptr);
    EXPECT_EQ(m_context.m_traits.m_markers, row.markers);
    const auto edges = of(OdTestSimplifiedPrimitive::kPolyline);
    ASSERT_EQ(edges.size(), row.markers.size());
    // The closing pair of the hole is edge 6: from vertex 6 back to vertex 4.
    if (row.firstFaceVisibility) {
      EXPECT_EQ(edges[6].points, (std::vector<OdGePoint3d>{vertices[6], vertices[4]}));
    }
  }
  // Without edge data a loop is one closed polyline.
  m_simplifier.clear();
  m_simplifier.shellProc(10, vertices, 13, faces, nullptr, nullptr, nullptr);
  const auto loops = of(OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(loops.size(), 3u);
  // Four corners and the first one again to close the loop.
  EXPECT_EQ(loops[0].points.size(), 5u);
  EXPECT_EQ(loops[2].points,
            (std::vector<OdGePoint3d>{vertices[7], vertices[8], vertices[9], vertices[7]}));
}

TEST_F(GiSimplifierShells, MeshEdgesAreRowsThenColumns) {
  OdGePoint3d grid[9];
  for (int i = 0; i < 9; ++i)
    grid[i] = OdGePoint3d(i % 3, i / 3, 0);
  OdGsMarker edgeMarkers[12];
  for (int i = 0; i < 12; ++i)
    edgeMarkers[i] = i;
  OdGiEdgeData edgeData;
  edgeData.setSelectionMarkers(edgeMarkers);
  m_simplifier.meshProc(3, 3, grid, &edgeData, nullptr, nullptr);
  // The edges are drawn cell by cell, first the row edge and then the column edge at the cell's
  // first vertex: 0, 6, then 1, 8 and so on. The last column's edges 10 and 11 follow, then the
  // last row's 4 and 5. Numbers 0-5 are row edges, 3 rows of 2; column edges start at 6.
  const std::vector<OdGsMarker> order = {0, 6, 1, 8, 2, 7, 3, 9, 10, 11, 4, 5};
  EXPECT_EQ(m_context.m_traits.m_markers, order);
  // Row edge i(C-1)+j joins (i,j) and (i,j+1); column edge R(C-1)+j(R-1)+i joins (i,j), (i+1,j).
  const auto edges = of(OdTestSimplifiedPrimitive::kPolyline);
  ASSERT_EQ(edges.size(), 12u);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const OdGsMarker number = order[k];
    int from = 0;
    int to = 0;
    if (number < 6) {
      // Two row edges per row: number 3 is row 1, column 1, and joins vertices 4 and 5.
      from = int(number / 2) * 3 + int(number % 2);
      to = from + 1;
    } else {
      // Column edges are numbered down one column before the next: 9 - 6 = 3 gives j = 1 and i =
      // 1, joining vertices 4 and 7.
      const int j = int(number - 6) / 2;
      const int i = int(number - 6) % 2;
      from = i * 3 + j;
      to = from + 3;
    }
    EXPECT_EQ(edges[k].points, (std::vector<OdGePoint3d>{grid[from], grid[to]})) << number;
  }
}

TEST_F(GiSimplifierShells, SilhouettesAreEdgesBetweenFrontAndBackFaces) {
  setRenderMode(2);
  // A front face A, a back face B sharing edge 1-2 with it, a front face C sharing edge 2-0.
  const OdGePoint3d vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {-1, 0.5, 0}};
  const OdInt32 faces[] = {3, 0, 1, 2, 3, 1, 3, 2, 3, 0, 2, 4};
  // All three faces run anticlockwise in x and y, so their vertex order alone would turn them the
  // same way. It is these normals that make B a back face.
  const OdGeVector3d normals[] = {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}};
  OdGiFaceData faceData;
  faceData.setNormals(normals);
  OdUInt8 visibility[9];
  OdGsMarker markers[9];
  for (int i = 0; i < 9; ++i) {
    // Every edge asks to be drawn as a silhouette, so whether it appears depends on the faces on
    // its two sides.
    visibility[i] = kOdGiSilhouette;
    markers[i] = i;
  }
  OdGiEdgeData edgeData;
  edgeData.setVisibility(visibility);
  edgeData.setSelectionMarkers(markers);

  m_giContext.m_computeSilhouettes = true;
  m_simplifier.shellProc(5, vertices, 12, faces, &edgeData, &faceData, nullptr);
  // Edge 1-2 (numbers 1 and 5) is drawn, edge 2-0 (2 and 6) between two front faces is not,
  // edges of one face are.
  EXPECT_EQ(m_context.m_traits.m_markers, (std::vector<OdGsMarker>{0, 1, 5, 3, 4, 7, 8}));

  // Without silhouette computation every edge of visibility 2 is drawn.
  m_context.m_traits.m_markers.clear();
  m_giContext.m_computeSilhouettes = false;
  m_simplifier.shellProc(5, vertices, 12, faces, &edgeData, &faceData, nullptr);
  // Three faces of three edges each; shared edges count once for each face.
  EXPECT_EQ(m_context.m_traits.m_markers.size(), 9u);
}

TEST_F(GiSimplifierShells, ContourFillDrawsFacesInTheSecondaryColourThenEdges) {
  m_context.m_record.m_fillType = kOdGiFillAlways;
  m_context.m_record.m_drawFlags = 0x8000;
  m_context.m_record.m_color = OdCmPackedColor(0xC2FF0000u);
  const OdGePoint3d square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const OdInt32 quad[] = {4, 0, 1, 2, 3};
  m_simplifier.shellProc(4, square, 5, quad, nullptr, nullptr, nullptr);
  const auto& drawn = m_simplifier.primitives();
  // Two triangles for the square and one closed outline. The order matters: the outline comes
  // last, so the fill does not cover it.
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].kind, OdTestSimplifiedPrimitive::kTriangle);
  EXPECT_EQ(drawn[0].traits.m_color.color(), m_context.m_traits.m_secondary.color());
  EXPECT_EQ(drawn[1].kind, OdTestSimplifiedPrimitive::kTriangle);
  EXPECT_EQ(drawn[2].kind, OdTestSimplifiedPrimitive::kPolyline);
  // The secondary colour holds for the faces alone; by the time the outline is drawn the record's
  // own colour is back.
  EXPECT_EQ(drawn[2].traits.m_color.color(), 0xC2FF0000u);
}

// Keeps the vertex normals the faces of a mesh are drawn with.
class NormalsRecorder : public OdTestRecordingSimplifier {
public:
  // Runs for each face of a mesh but copies the normals at the first one, one per vertex. If there
  // is no vertex data or it has no normals, m_normals stays empty, which the check for render mode
  // 3 relies on. The base call still turns the face into triangles.
  void meshFaceOut(const OdInt32* faceList, const OdGeVector3d* normal) override {
    if (m_normals.empty() && m_pVertexData && m_pVertexData->normals()) {
      m_normals.assign(m_pVertexData->normals(), m_pVertexData->normals() + m_numVertices);
      m_orientation = m_pVertexData->orientationFlag();
    }
    OdTestRecordingSimplifier::meshFaceOut(faceList, normal);
  }
  std::vector<OdGeVector3d> m_normals;
  OdInt32 m_orientation = 0;
};

TEST_F(GiSimplifierShells, ShadedMeshesGetSmoothNormalsThatMeetAcrossAClosedSeam) {
  // Two rows around a square prism; each row ends where it starts.
  const double corners[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  OdGePoint3d points[10];
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 5; ++column)
      points[row * 5 + column] = OdGePoint3d(corners[column][0], corners[column][1], row);
  NormalsRecorder recorder;
  // Set by hand because setRenderMode passes the context to m_simplifier, not to this recorder.
  m_view.m_mode = 4;
  m_context.m_pView = &m_view;
  m_context.m_record.m_drawFlags = 0x10;
  recorder.setDrawContext(&m_context);
  recorder.meshProc(2, 5, points, nullptr, nullptr, nullptr);
  ASSERT_EQ(recorder.m_normals.size(), 10u);
  EXPECT_EQ(recorder.m_orientation, -1);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const OdGeVector3d first = recorder.m_normals[std::size_t(row * 5)];
    const OdGeVector3d last = recorder.m_normals[std::size_t(row * 5 + 4)];
    // The sides meeting at (1, 0) have normals along (0.71, 0.71) and (0.71, -0.71). Their mean is
    // (1, 0), but a vertex that took in just its own end of the row would keep one of the two,
    // with x at 0.71. Equal normals at both ends show that the seam is joined.
    EXPECT_TRUE(first.isEqualTo(last, OdGeTol(1e-12)));
    EXPECT_NEAR(first.length(), 1.0, 1e-12);
    EXPECT_NEAR(first.z, 0.0, 1e-12);
    // Around the seam the normal points away from the axis, along x.
    EXPECT_NEAR(std::fabs(first.x), 1.0, 1e-12);
  }
  // Four cells around the prism, two triangles each.
  EXPECT_EQ(recorder.primitivesOf(OdTestSimplifiedPrimitive::kTriangle).size(), 8u);

  // In render mode 3 no normals are made.
  NormalsRecorder flat;
  // A second recorder is needed, since the first keeps the normals it took in mode 4. The view is
  // already attached, so changing its mode before setDrawContext is enough.
  m_view.m_mode = 3;
  flat.setDrawContext(&m_context);
  flat.meshProc(2, 5, points, nullptr, nullptr, nullptr);
  EXPECT_TRUE(flat.m_normals.empty());
}

TEST_F(GiSimplifierShells, MeshOfAFlatSquareFillsItsAreaOnly) {
  setRenderMode(1);
  m_context.m_record.m_drawFlags = 0x10;
  OdGePoint3d grid[9];
  for (int i = 0; i < 9; ++i)
    grid[i] = OdGePoint3d(i % 3, i / 3, 0);
  m_simplifier.meshProc(3, 3, grid, nullptr, nullptr, nullptr);
  // Four cells of two triangles. With 0x10 set no edges are drawn, as the next check confirms.
  ASSERT_EQ(of(OdTestSimplifiedPrimitive::kTriangle).size(), 8u);
  EXPECT_TRUE(of(OdTestSimplifiedPrimitive::kPolyline).empty());

  OdTestRasterizer raster(200, 200);
  const int margin = 20;
  raster.fitExtents(OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 0)), margin);
  raster.draw(m_simplifier.primitives());
  // Pixel rows count downwards, so the corner with the largest y has the smallest pixel y. This
  // makes both factors of squareArea positive.
  const OdGePoint3d low = raster.toPixel(OdGePoint3d(0, 2, 0));
  const OdGePoint3d high = raster.toPixel(OdGePoint3d(2, 0, 0));
  const double squareArea = (high.x - low.x) * (high.y - low.y);
  const auto lit = raster.litPixels();
  // Pixels on the border may fall either way, hence the allowance of two per cent.
  EXPECT_NEAR(double(lit.size()), squareArea, 0.02 * squareArea);
  for (const auto& [x, y] : lit) {
    // x + 0.5 is the middle of the pixel; it may lie at most half a pixel outside the square.
    EXPECT_GE(x + 0.5, low.x - 0.5);
    EXPECT_LE(x + 0.5, high.x + 0.5);
    EXPECT_GE(y + 0.5, low.y - 0.5);
    EXPECT_LE(y + 0.5, high.y + 0.5);
  }
}

// Keeps the faces splitShellIntoFaces hands on, with their running numbers and fill type.
class FillRecorder : public OdTestRecordingSimplifier {
public:
  // faceList[0] is the vertex count, and there is one running number per vertex. Both are copied
  // during the call, and the base class is not called, so nothing is drawn from here.
  void polygonOut(const OdInt32* faceList, const OdInt32* runningNumbers,
                  const OdGeVector3d*) override {
    Face face;
    face.count = faceList[0];
    face.running.assign(runningNumbers, runningNumbers + faceList[0]);
    // Read at each face, because the fill type changes from one face to the next; without traits
    // the face counts as unfilled.
    face.fillType = m_pTraits ? m_pTraits->fillType() : kOdGiFillNever;
    m_faces.push_back(face);
  }
  using OdTestRecordingSimplifier::polygonOut;
  struct Face {
    OdInt32 count = 0;
    std::vector<OdInt32> running;
    OdGiFillType fillType = kOdGiFillNever;
  };
  std::vector<Face> m_faces;
};

TEST_F(GiSimplifierShells, FacesForFillingCarryTheirDataAndRunningNumbers) {
  FillRecorder recorder;
  recorder.setDrawContext(&m_context);
  const OdGePoint3d vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0},
                                  {6, 0, 0}, {6, 1, 0}, {5, 1, 0}};
  const OdInt32 faces[] = {3, 0, 1, 2, 4, 3, 4, 5, 6};
  const OdUInt8 visibility[] = {1, 0};
  // One entry per face, so both triangles cut from the quadrilateral use the second.
  const OdUInt16 colors[] = {1, 3};
  OdGiFaceData faceData;
  faceData.setVisibility(visibility);
  faceData.setColors(colors);
  // Has to come before the split, since splitShellIntoFaces receives indices alone and takes the
  // points from here.
  recorder.setVertexData(7, vertices);
  // At most three vertices whole: the quadrilateral comes as two triangles.
  recorder.splitShellIntoFaces(9, faces, &faceData, 3);
  // The triangle passes whole, and the quadrilateral exceeds the limit of 3 and is cut in two: 1 +
  // 2 = 3.
  ASSERT_EQ(recorder.m_faces.size(), 3u);
  EXPECT_EQ(recorder.m_faces[0].running, (std::vector<OdInt32>{0, 1, 2}));
  EXPECT_EQ(recorder.m_faces[0].fillType, kOdGiFillAlways);
  // A face passed whole is numbered by position; the triangles of a cut face get -1 for each
  // vertex.
  EXPECT_EQ(recorder.m_faces[1].running, (std::vector<OdInt32>{-1, -1, -1}));
  // The face's visibility arrives as the fill type: visible gives always, hidden gives never.
  EXPECT_EQ(recorder.m_faces[1].fillType, kOdGiFillNever);
  // The colour of the last face stays in the record after the split.
  EXPECT_EQ(m_context.m_record.m_color.colorIndex(), 3);
}

// A device that draws polylines only: the base polygonOut must not call itself without end.
class WireDevice : public OdGiGeometrySimplifier {
public:
  // Keeps just the number of points, which is enough to tell whether an outline arrived.
  void polylineOut(OdInt32 numPoints, const OdGePoint3d*) override {
    m_polylines.push_back(numPoints);
  }
  using OdGiGeometrySimplifier::polylineOut;
  std::vector<OdInt32> m_polylines;
};

TEST_F(GiSimplifierShells, BasePolygonOutDoesNotRecurseAndKeepsTheShellsVertices) {
  WireDevice device;
  device.setDrawContext(&m_context);
  m_context.m_record.m_fillType = kOdGiFillAlways;
  const OdGePoint3d square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  // Filled, with no polygon output of the device's own: the call has to come back without reaching
  // polylineOut, which the empty list below confirms.
  device.polygonProc(4, square, nullptr, nullptr);
  // Two faces of a six-vertex shell: the second face's indices still name the shell's vertices.
  const OdGePoint3d strip[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
  const OdInt32 faces[] = {4, 0, 1, 4, 3, 4, 1, 2, 5, 4};
  // The second face uses index 5. If drawing the first face left its own four points in place of
  // the shell's six, that index would be out of range and the call would throw.
  EXPECT_NO_THROW(device.shellProc(6, strip, 10, faces, nullptr, nullptr, nullptr));
  EXPECT_TRUE(device.m_polylines.empty());
  // Unfilled, the polygon's outline reaches the device.
  m_context.m_record.m_fillType = kOdGiFillNever;
  device.polygonProc(4, square, nullptr, nullptr);
  // Four corners plus the first again: one outline of five points.
  EXPECT_EQ(device.m_polylines, std::vector<OdInt32>{5});
}

TEST_F(GiSimplifierShells, FaceListsThatCannotBeTrustedAreRefused) {
  m_context.m_record.m_fillType = kOdGiFillAlways;
  const OdGePoint3d square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0.5, 0}};
  struct Row {
    const char* name;
    std::vector<OdInt32> faces;
  };
  // The first index is 9 with five vertices present. The third list announces six indices and
  // holds four; the last announces a hole of three and holds one.
  const Row rows[] = {
      {"index beyond the vertices", {5, 0, 1, 2, 3, 9}},
      {"negative index", {3, 0, -1, 2}},
      {"loop past the end", {6, 0, 1, 2, 3}},
      {"hole past the end", {4, 0, 1, 2, 3, -3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Mode 0 fills faces, and mode 2 also draws edges, so both ways through the face list have to
    // refuse it.
    for (const OdInt32 mode : {0, 2}) {
      m_simplifier.clear();
      setRenderMode(mode);
      try {
        m_simplifier.shellProc(5, square, OdInt32(row.faces.size()), row.faces.data(), nullptr,
                               nullptr, nullptr);
        // Reached only if shellProc returns normally, which counts as a failure.
        ADD_FAILURE() << "no error";
      } catch (const OdError& error) {
        EXPECT_EQ(error.code(), eInvalidIndex);
      }
      // Nothing may be drawn before the error, not even the sound outer loop in front of the
      // broken hole.
      EXPECT_TRUE(m_simplifier.primitives().empty());
    }
  }
  // A loop count of 0 ends the list.
  m_simplifier.clear();
  // 77 and 88 are not valid indices, so the call succeeds only if reading stops at the 0.
  const OdInt32 ended[] = {3, 0, 1, 2, 0, 77, 88};
  m_simplifier.shellProc(5, square, 7, ended, nullptr, nullptr, nullptr);
  // The loop above left render mode 2 set, which draws edges too, so triangles are counted on
  // their own.
  EXPECT_EQ(of(OdTestSimplifiedPrimitive::kTriangle).size(), 1u);
}

} // namespace
