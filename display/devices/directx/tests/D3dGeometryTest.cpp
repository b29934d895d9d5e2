/*
 * Drives the geometry's outputs with no display list begun, so that each call reaches the counting
 * device at once, and checks the primitives, vertices and render states that arrive there. A test
 * picks a render mode with setMode, which binds the view into the geometry again, then sends
 * points, triangles, shells or meshes and reads the recorded draws. The draws pile up over a test,
 * so loops clear them before each case.
 */
#include "display/devices/directx/tests/D3dGeometryFixture.h"

#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Palette entries are COLORREF (0x00BBGGRR): entry 0 dark blue, entry 1 red.
const COLORREF kPalette[3] = {0x00400000, 0x000000FF, 0x0000FF00};

class D3dGeometry : public D3dGeometryFixture {
protected:
  // The fixture's constructor has already created the geometry, so palette and colour can be set
  // here. The colour is in ARGB order and turns up unchanged in the vertices, while palette
  // entries have red and blue swapped on their way there.
  D3dGeometry() {
    m_geometry->setPalette(kPalette, 3);
    m_geometry->setColor(0xFF102030);
  }
};

// Polylines at once: a point, two equal points, a line strip; all in the current colour.
TEST_F(D3dGeometry, PolylinesAreDrawnAsPointsOrStrips) {
  struct Case {
    std::vector<OdGePoint3d> points;
    D3DPRIMITIVETYPE type;
    UINT count;
  };
  const std::vector<Case> cases = {
      {{{1, 2, 3}}, D3DPT_POINTLIST, 1},
      {{{1, 2, 3}, {1, 2, 3}}, D3DPT_POINTLIST, 1},
      {{{0, 0, 0}, {4, 0, 0}}, D3DPT_LINESTRIP, 1},
      {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, D3DPT_LINESTRIP, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    m_d3d->draws.clear();
    polyline(c.points);
    ASSERT_EQ(m_d3d->draws.size(), 1u);
    EXPECT_EQ(m_d3d->draws[0].type, c.type);
    EXPECT_EQ(m_d3d->draws[0].count, c.count);
    EXPECT_EQ(m_d3d->draws[0].stride, sizeof(D3dPlainVertex));
    // A strip of 2 segments has 3 vertices, so index 2 is its last, with x = 4. A count of 1 reads
    // vertex 0, the only one a point has.
    const D3dPlainVertex last = m_d3d->draws[0].vertex<D3dPlainVertex>(c.count == 1 ? 0 : c.count);
    EXPECT_EQ(last.color, 0xFF102030u);
    EXPECT_EQ(last.x, float(c.points[c.count == 1 ? 0 : c.count].x));
  }
}

// Unlit triangles: hidden-line mode fills with the background through the stencil, which is
// restored; text keeps its colour.
TEST_F(D3dGeometry, HiddenLineTrianglesTakeTheBackground) {
  // The background is palette entry 0: blue 0x40 moves from the high colour byte of 0x00400000 to
  // the low byte, and alpha becomes 0xFF.
  EXPECT_EQ(m_geometry->backgroundColor(), 0xFF000040u);
  // Known values go in through the cache first, so that the checks after each draw can tell
  // whether the stencil states came back.
  m_cache.setRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  m_cache.setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  struct Case {
    OdInt32 mode;
    bool text;
    D3DCOLOR color;
  };
  // Mode 2 appears with and without text because text changes only the colour; the stencil is used
  // in both cases.
  for (const Case& c :
       {Case{0, false, 0xFF102030u}, Case{2, false, 0xFF000040u}, Case{2, true, 0xFF102030u}}) {
    SCOPED_TRACE(c.mode);
    setMode(c.mode);
    m_geometry->setTextMode(c.text);
    m_d3d->draws.clear();
    m_d3d->renderStatesSet.clear();
    triangle();
    ASSERT_EQ(m_d3d->draws.size(), 1u);
    EXPECT_EQ(m_d3d->draws[0].fvf, kD3dPlainFvf);
    EXPECT_EQ(m_d3d->draws[0].vertex<D3dPlainVertex>(2).color, c.color);
    const bool stencil = c.mode == 2;
    // Four writes are expected in hidden-line mode, enough to change the two stencil states and
    // set both back; mode 0 must write no render state at all.
    EXPECT_EQ(m_d3d->renderStatesSet.size(), stencil ? 4u : 0u);
    EXPECT_EQ(m_d3d->renderState(D3DRS_STENCILFUNC), DWORD(D3DCMP_EQUAL));
    EXPECT_EQ(m_d3d->renderState(D3DRS_STENCILPASS), DWORD(D3DSTENCILOP_KEEP));
  }
  m_geometry->setTextMode(false);
}

// Lit triangles: drawn twice when two-sided, the back with negated normals; normal components
// too small for a float become 0.
TEST_F(D3dGeometry, LitTrianglesAndTheirBacks) {
  setMode(5);
  // The smallest normal float, used as x, must be flushed to 0, while y at four times that size
  // must survive, which pins the cutoff between the two.
  const double tiny = double(std::numeric_limits<float>::min());
  const OdGeVector3d normal(tiny, -tiny * 4.0, 1.0);
  for (bool twoSided : {true, false}) {
    SCOPED_TRACE(twoSided);
    m_geometry->setTwoSided(twoSided);
    m_d3d->draws.clear();
    triangle(&normal);
    ASSERT_EQ(m_d3d->draws.size(), twoSided ? 2u : 1u);
    const D3dLitVertex front = m_d3d->draws[0].vertex<D3dLitVertex>(1);
    EXPECT_EQ(m_d3d->draws[0].fvf, kD3dLitFvf);
    EXPECT_EQ(m_d3d->draws[0].stride, sizeof(D3dLitVertex));
    EXPECT_EQ(front.nx, 0.0f);
    EXPECT_NE(front.ny, 0.0f);
    EXPECT_EQ(front.nz, 1.0f);
    EXPECT_EQ(front.x, 1.0f);
    EXPECT_EQ(front.color, 0xFF102030u);
    if (twoSided) {
      // Vertex 1 of the back lies on the same corner as vertex 1 of the front, so only the normal
      // tells them apart.
      const D3dLitVertex back = m_d3d->draws[1].vertex<D3dLitVertex>(1);
      EXPECT_EQ(back.nz, -1.0f);
      EXPECT_EQ(back.x, 1.0f);
    }
  }
  // A flag left on after the back is drawn would turn the normals of whatever is drawn next.
  EXPECT_FALSE(m_geometry->playContext().flipNormals);
}

// Shaded shell faces get the normal of their loop's counter-clockwise side, whether computed or
// given either way; vertex colours come from the palette or their own bytes.
TEST_F(D3dGeometry, ShellFacesNormalsAndVertexColours) {
  setMode(5);
  m_geometry->setTwoSided(false);
  // The corners run counter-clockwise seen from +z, so the expected normal is +z even when the
  // face data says down. The face list holds the corner count, 4, followed by the indices.
  const OdGePoint3d square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const OdInt32 faces[5] = {4, 0, 1, 2, 3};
  OdCmPackedColor colors[4];
  colors[0].setColorIndex(1);
  colors[1].setRGB(1, 2, 3);
  colors[2] = OdCmPackedColor(0xC3000000u); // index 0: the background
  colors[3].setColorIndex(2);
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colors);
  // Starts from the traits in effect and changes the fill type alone, so that the others keep
  // their values.
  OdGiSubEntityTraitsValues filled = vectorizer().effectiveTraits();
  filled.m_fillType = kOdGiFillAlways;
  vectorizer().setEffectiveTraits(filled, nullptr);
  const OdGeVector3d up(0, 0, 1);
  const OdGeVector3d down(0, 0, -1);
  for (const OdGeVector3d* given : {static_cast<const OdGeVector3d*>(nullptr), &up, &down}) {
    SCOPED_TRACE(given ? given->z : 0.0);
    OdGiFaceData faceData;
    faceData.setNormals(given);
    m_d3d->draws.clear();
    m_geometry->shellProc(4, square, 5, faces, nullptr, given ? &faceData : nullptr, &vertexData);
    int triangles = 0;
    for (const auto& draw : m_d3d->draws) {
      if (draw.type != D3DPT_TRIANGLELIST)
        continue; // the outline
      ++triangles;
      for (std::size_t i = 0; i < 3; ++i) {
        const D3dLitVertex vertex = draw.vertex<D3dLitVertex>(i);
        EXPECT_EQ(vertex.nz, 1.0f);
        // The corner is found from the position, because the order in which the square is cut into
        // triangles is not part of the check: (1, 1) gives 2 and (0, 1) gives 3.
        const int corner =
            vertex.x == 0.0f ? (vertex.y == 0.0f ? 0 : 3) : (vertex.y == 0.0f ? 1 : 2);
        // Corner 0 uses palette entry 1, 0x000000FF, which is red and becomes 0xFFFF0000; corner 1
        // carries its own bytes 1, 2, 3.
        const D3DCOLOR expected[4] = {0xFFFF0000u, 0xFF010203u, 0xFF000040u, 0xFF00FF00u};
        EXPECT_EQ(vertex.color, expected[corner]) << corner;
      }
    }
    EXPECT_EQ(triangles, 2);
  }
}

} // namespace

class D3dGeometryFaces : public D3dGeometry {
protected:
  // Turns filling on for the faces that follow by changing only the fill type in the effective
  // traits.
  void fill() {
    OdGiSubEntityTraitsValues filled = vectorizer().effectiveTraits();
    filled.m_fillType = kOdGiFillAlways;
    vectorizer().setEffectiveTraits(filled, nullptr);
  }
  // Keeps the order of the draws, which shows what lies on top of what.
  static std::vector<D3DPRIMITIVETYPE> types(const std::vector<D3dCountingDevice::Draw>& draws) {
    std::vector<D3DPRIMITIVETYPE> found;
    for (const auto& draw : draws)
      found.push_back(draw.type);
    return found;
  }
};

// A mesh cell is split into (a, b, c) and (d, c, b), both lit with the cell's normal.
TEST_F(D3dGeometryFaces, MeshCellsSplitIntoTwoLitTriangles) {
  setMode(6);
  fill();
  m_geometry->setTwoSided(false);
  const OdGePoint3d cell[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
  m_geometry->meshProc(2, 2, cell, nullptr, nullptr, nullptr);
  std::vector<D3dCountingDevice::Draw> triangles;
  for (const auto& draw : m_d3d->draws)
    if (draw.type == D3DPT_TRIANGLELIST)
      triangles.push_back(draw);
  ASSERT_EQ(triangles.size(), 2u);
  // Corners b (2, 0) and c (0, 2) form the shared diagonal. Starting the second triangle at d and
  // taking c before b gives both the same winding.
  const float expected[2][3][2] = {{{0, 0}, {2, 0}, {0, 2}}, {{2, 2}, {0, 2}, {2, 0}}};
  for (std::size_t t = 0; t < 2; ++t)
    for (std::size_t i = 0; i < 3; ++i) {
      const D3dLitVertex vertex = triangles[t].vertex<D3dLitVertex>(i);
      EXPECT_EQ(vertex.x, expected[t][i][0]) << t << i;
      EXPECT_EQ(vertex.y, expected[t][i][1]) << t << i;
      // Only the length along z is checked, so the cell's normal may point to either side.
      EXPECT_EQ(std::fabs(vertex.nz), 1.0f);
    }
}

// In 2D a filled shell is drawn as triangles with its outline on top, thin, and the lineweight
// trait is given back.
TEST_F(D3dGeometryFaces, FlatFilledShellsGetTheirOutlineOnTop) {
  setMode(0);
  fill();
  OdGiSubEntityTraits& traits = vectorizer().subEntityTraits();
  // A weight other than the thin one, so that a trait not given back after the shell would be
  // noticed at the end.
  traits.setLineWeight(OdDb::LineWeight(50));
  const OdGePoint3d triangleCorners[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  const OdInt32 faces[4] = {3, 0, 1, 2};
  m_geometry->shellProc(3, triangleCorners, 4, faces, nullptr, nullptr, nullptr);
  const std::vector<D3DPRIMITIVETYPE> drawn = types(m_d3d->draws);
  // At least one draw must follow the fill; otherwise the loop below would pass without having
  // seen an outline.
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn.front(), D3DPT_TRIANGLELIST);
  for (std::size_t i = 1; i < drawn.size(); ++i)
    EXPECT_EQ(drawn[i], D3DPT_LINESTRIP) << i;
  EXPECT_EQ(traits.lineWeight(), OdDb::LineWeight(50));
}
