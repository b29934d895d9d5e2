// Vertex-colour gradients: shaded meshes through "GradientFill", the flat fallback without it,
// triangles dropped outside the output and cut far outside it, printer batches and fading.

#include "display/devices/base/GsDIBSection.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "platform/gdi/WinGdi.h"
#include "platform/win32/module/WinModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// (vertices, triangles) of each GradientFill call.
std::vector<std::pair<DWORD, DWORD>>& calls() {
  // A function-local static outlives each test, so the fixture's constructor has to empty it
  // before the next one counts.
  static std::vector<std::pair<DWORD, DWORD>> recorded;
  return recorded;
}

// Put in place of the "GradientFill" procedure of msimg32: it notes the two counts, then forwards
// to the real function, so a test can check both the batches and the painted pixels.
BOOL countingGradientFill(HDC hdc, TRIVERTEX* vertices, DWORD vertexCount, void* mesh,
                          DWORD meshCount, DWORD mode) {
  calls().emplace_back(vertexCount, meshCount);
  return GradientFill(hdc, vertices, vertexCount, mesh, meshCount, mode);
}

OdCmPackedColor rgb(OdUInt8 red, OdUInt8 green, OdUInt8 blue) {
  OdCmPackedColor color;
  color.setRGB(red, green, blue);
  return color;
}

// Each test creates its own geometry in its body, after this constructor has installed the
// counting procedure. The module settings are made through free functions rather than held in the
// fixture, so the destructor sets them again for the next test.
class GdiGradients : public ::testing::Test {
protected:
  GdiGradients() {
    lumdex::gdi::registerImageLibrary();
    lumdex::setModuleProcedure(
        u"msimg32", "GradientFill",
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&countingGradientFill)));
    calls().clear();
    m_context.m_record.m_fillType = kOdGiFillAlways;
  }
  ~GdiGradients() override {
    lumdex::setModuleEnabled(u"msimg32", true);
    lumdex::gdi::registerImageLibrary();
  }

  // A 256 x 256 white image painted by a new geometry in red.
  void paint(ExGiGDIGeometry& geometry) {
    m_image.create(256, 256, 24);
    const RECT all{0, 0, 256, 256};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(m_image.memoryDC(), &all, white);
    DeleteObject(white);
    // The order is left, bottom, right, top, with y growing downwards.
    geometry.setOutputRect(0, 256, 256, 0);
    geometry.setDrawContext(&m_context);
    geometry.attachDC(m_image.memoryDC());
    // Red is the flat colour. Without gradients it has to cover the whole mesh, while with them
    // three of the four corners differ from it.
    geometry.setColor(RGB(255, 0, 0));
    geometry.selectPenAndBrush(false);
    // The vertices run row by row: 0 and 1 along the top, 2 and 3 along the bottom. The 2 x 2 mesh
    // is thus one cell, filled as two triangles.
    const OdGePoint3d vertices[] = {{0, 0, 0}, {256, 0, 0}, {0, 256, 0}, {256, 256, 0}};
    const OdCmPackedColor colors[] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                                      rgb(255, 255, 255)};
    OdGiVertexData vertexData;
    vertexData.setTrueColors(colors);
    geometry.meshProc(2, 2, vertices, nullptr, nullptr, &vertexData);
    geometry.detachDC();
  }
  COLORREF pixel(int x, int y) const {
    const OdUInt8* p = m_image.bits() + (255 - y) * m_image.scanLineSize() + x * 3;
    return RGB(p[2], p[1], p[0]);
  }
  // A corner pixel lies up to one pixel from its vertex, and over 256 pixels that moves a channel
  // by about 1. The tolerance of 2 allows for this and for rounding.
  static bool near(COLORREF actual, COLORREF expected) {
    return std::abs(GetRValue(actual) - GetRValue(expected)) <= 2 &&
           std::abs(GetGValue(actual) - GetGValue(expected)) <= 2 &&
           std::abs(GetBValue(actual) - GetBValue(expected)) <= 2;
  }

  OdTestConveyorContext m_context;
  GsDIBSection m_image;
};

TEST_F(GdiGradients, AMeshShowsItsVertexColoursAtItsCorners) {
  ExGiGDIGeometry geometry;
  ASSERT_TRUE(geometry.hasGradientFill());
  paint(geometry);
  // One call carries the whole mesh, its four vertices shared by both triangles.
  EXPECT_EQ(calls(), (std::vector<std::pair<DWORD, DWORD>>{{4, 2}}));
  EXPECT_TRUE(near(pixel(0, 0), RGB(255, 0, 0))) << std::hex << pixel(0, 0);
  EXPECT_TRUE(near(pixel(255, 0), RGB(0, 255, 0))) << std::hex << pixel(255, 0);
  EXPECT_TRUE(near(pixel(0, 255), RGB(0, 0, 255))) << std::hex << pixel(0, 255);
  EXPECT_TRUE(near(pixel(255, 255), RGB(255, 255, 255))) << std::hex << pixel(255, 255);
}

TEST_F(GdiGradients, WithoutTheImageLibraryMeshesAreFlat) {
  // The module goes off before the geometry is constructed, so the geometry never sees it enabled.
  lumdex::setModuleEnabled(u"msimg32", false);
  ExGiGDIGeometry geometry;
  EXPECT_FALSE(geometry.hasGradientFill());
  paint(geometry);
  EXPECT_TRUE(calls().empty());
  for (const auto& [x, y] : {std::pair{2, 2}, {250, 3}, {3, 250}, {250, 250}, {128, 100}})
    EXPECT_EQ(pixel(x, y), RGB(255, 0, 0)) << x << "," << y;
}

TEST_F(GdiGradients, TrianglesAreDroppedOutsideAndCutFarOutsideTheOutput) {
  ExGiGDIGeometry geometry;
  geometry.setOutputRect(0, 64, 64, 0);
  // Three triangles by index: 0 to 2 right of the 64-wide output, 3 to 5 far larger than it, 6 to
  // 8 with a corner on a cut line. No device context is attached; only the collected lists are
  // checked.
  const OdGePoint3d vertices[] = {{100, 10, 0},        {120, 10, 0},       {110, 30, 0},
                                  {-10000, -10000, 0}, {10000, -10000, 0}, {0, 10000, 0},
                                  {-4000, 10, 0},      {-5000, 20, 0},     {100, 30, 0}};
  std::vector<OdCmPackedColor> colors(9, rgb(10, 20, 30));
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colors.data());
  ASSERT_TRUE(geometry.collectGradientVertices(9, vertices, &vertexData));

  const OdInt32 outside[] = {0, 1, 2};
  geometry.triangleOut(outside, nullptr);
  EXPECT_TRUE(geometry.gradientTriangles().empty());

  const OdInt32 huge[] = {3, 4, 5};
  geometry.triangleOut(huge, nullptr);
  // Both are references to the geometry's own lists, so they also show what later triangleOut
  // calls append.
  const auto& triangles = geometry.gradientTriangles();
  const auto& collected = geometry.gradientVertices();
  ASSERT_GT(triangles.size(), 1u);
  // Left, top, right and bottom cut lines: the output 0..64 widened by 4000 on each side. Even
  // entries are compared with x, odd ones with y.
  const OdInt64 cuts[4] = {-4000, -4000, 4064, 4064};
  for (const GRADIENT_TRIANGLE& triangle : triangles) {
    for (int line = 0; line < 4; ++line) {
      OdInt64 low = INT64_MAX;
      OdInt64 high = INT64_MIN;
      for (DWORD index : {triangle.Vertex1, triangle.Vertex2, triangle.Vertex3}) {
        const OdInt64 value = line % 2 == 0 ? collected[index].x : collected[index].y;
        low = std::min(low, value);
        high = std::max(high, value);
      }
      // Strict comparisons let a piece touch a line but not straddle it: x from -4000 to 4064
      // passes, x from -4001 to 0 fails at the left line.
      EXPECT_FALSE(low < cuts[line] && cuts[line] < high) << line;
    }
    // Colour channels are 16 bits wide with the 8-bit value in the high byte. All corners have the
    // same colour, so vertices made by cutting must have it too.
    EXPECT_EQ(collected[triangle.Vertex1].Red, 10 << 8);
  }
  // The pieces kept still cover the output.
  int covering = 0;
  for (const GRADIENT_TRIANGLE& triangle : triangles) {
    const TRIVERTEX* corners[] = {&collected[triangle.Vertex1], &collected[triangle.Vertex2],
                                  &collected[triangle.Vertex3]};
    int positive = 0;
    int negative = 0;
    for (int edge = 0; edge < 3; ++edge) {
      const TRIVERTEX& a = *corners[edge];
      const TRIVERTEX& b = *corners[(edge + 1) % 3];
      // The sign tells on which side of the edge the output's centre (32, 32) lies.
      const OdInt64 cross = OdInt64(b.x - a.x) * (32 - a.y) - OdInt64(b.y - a.y) * (32 - a.x);
      positive += cross > 0 ? 1 : 0;
      negative += cross < 0 ? 1 : 0;
    }
    // The centre is inside when no two edges disagree, whichever way the piece is wound. A total
    // of 0 would mean a hole there, and more than 1 an overlap.
    covering += positive == 0 || negative == 0 ? 1 : 0;
  }
  EXPECT_EQ(covering, 1);

  // A vertex lying on the cut line: split at that vertex, no hole; the piece beyond the line is
  // wholly left of the output and dropped.
  const size_t before = triangles.size();
  // The edge from (-5000, 20) to (100, 30) meets x = -4000 at y of about 22. That new vertex, with
  // 6 and 8, makes the kept piece; the other spans x -5000 to -4000.
  const OdInt32 onLine[] = {6, 7, 8};
  geometry.triangleOut(onLine, nullptr);
  ASSERT_EQ(triangles.size(), before + 1);
  const GRADIENT_TRIANGLE& kept = triangles[before];
  EXPECT_EQ(kept.Vertex1, 6u);
  EXPECT_EQ(collected[kept.Vertex2].x, -4000);
  EXPECT_EQ(kept.Vertex3, 8u);
  // Flushing without a device context still empties the lists, so `kept` must not be read after
  // this.
  geometry.flushGradients(nullptr);
  EXPECT_TRUE(geometry.gradientVertices().empty());
}

// Each triangle brings three vertices of its own, 18000 in all. A full batch is 2500 triangles
// with 7500 vertices, so 6000 triangles go out as 2500, 2500 and a remaining 1000.
TEST_F(GdiGradients, RasterPrintersGetBatchesOfUnsharedVertices) {
  ExGiGDIGeometry geometry;
  geometry.setOutputRect(0, 64, 64, 0);
  std::vector<OdGePoint3d> vertices;
  for (int index = 0; index < 6000; ++index) {
    vertices.push_back({1, 1, 0});
    vertices.push_back({5, 1, 0});
    vertices.push_back({1, 5, 0});
  }
  std::vector<OdCmPackedColor> colors(vertices.size(), rgb(1, 2, 3));
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colors.data());
  ASSERT_TRUE(geometry.collectGradientVertices(static_cast<OdInt32>(vertices.size()),
                                               vertices.data(), &vertexData));
  for (OdInt32 index = 0; index < 6000; ++index) {
    const OdInt32 triangle[] = {3 * index, 3 * index + 1, 3 * index + 2};
    geometry.triangleOut(triangle, nullptr);
  }
  GsDIBSection image;
  image.create(64, 64, 24);
  // The memory image has to report itself as a raster printer before the flush, which is handed
  // this device context.
  lumdex::gdi::setDeviceCaps(image.memoryDC(), TECHNOLOGY, DT_RASPRINTER);
  geometry.flushGradients(image.memoryDC());
  EXPECT_EQ(calls(),
            (std::vector<std::pair<DWORD, DWORD>>{{7500, 2500}, {7500, 2500}, {3000, 1000}}));
}

// Fading is set before the vertices are collected, because their colours are already final in the
// collected list; no triangle or flush is needed to see them.
TEST_F(GdiGradients, FadingFactorZeroGivesEveryVertexTheFadeColour) {
  ExGiGDIGeometry geometry;
  geometry.setFading(true, 0, RGB(200, 100, 50));
  const OdGePoint3d vertices[] = {{0, 0, 0}, {10, 0, 0}};
  const OdCmPackedColor colors[] = {rgb(255, 0, 0), rgb(0, 0, 255)};
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colors);
  ASSERT_TRUE(geometry.collectGradientVertices(2, vertices, &vertexData));
  for (const TRIVERTEX& vertex : geometry.gradientVertices()) {
    // 200 << 8 is 51200, which fits the unsigned 16-bit channel.
    EXPECT_EQ(vertex.Red, 200 << 8);
    EXPECT_EQ(vertex.Green, 100 << 8);
    EXPECT_EQ(vertex.Blue, 50 << 8);
    EXPECT_EQ(vertex.Alpha, 0);
  }
}

} // namespace
