// Highlighted faces are stippled and transparent faces drawn as a screen door (or blended in the
// 2D mode), drawn at once and from display lists; the stipple stage is left alone when nothing
// asks for it.

#include "display/devices/directx/tests/D3dBitmapFixture.h"
#include "display/devices/directx/tests/D3dGeometryFixture.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/OdGiPathNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The square (-1, -1)-(1, 1) facing +z, filled.
void drawSquare(OdGiWorldDraw* worldDraw) {
  static const OdGePoint3d kCorners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  static const OdInt32 kFace[5] = {4, 0, 1, 2, 3};
  worldDraw->subEntityTraits().setFillType(kOdGiFillAlways);
  worldDraw->geometry().shell(4, kCorners, 5, kFace);
}

// The path of a drawable added to the view itself.
class RootPath : public OdGiPathNode {
public:
  explicit RootPath(const OdGiDrawable* drawable) : m_drawable(drawable) {}
  const OdGiPathNode* parent() const override { return nullptr; }
  OdDbStub* persistentDrawableId() const override { return nullptr; }
  const OdGiDrawable* transientDrawable() const override { return m_drawable; }
  OdGsMarker selectionMarker() const override { return -1; }

private:
  const OdGiDrawable* m_drawable;
};

class D3dTransparency : public D3dBitmapFixture {
protected:
  // Pixels of the 16 × 16 square at the centre of the face that are not black.
  int inkAtCentre() const {
    int x0 = 0, y0 = 0;
    devicePixel(OdGePoint3d(-0.4, 0.4, 0), x0, y0);
    int ink = 0;
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = x0; x < x0 + 16; ++x)
        ink += pixel(x, y) != 0;
    return ink;
  }
};

// Highlighted, a face shows 6 of every 4 × 4 pixels in the 2D and shaded modes, drawn at once or
// from its display list; an opaque face that is not highlighted shows all of them.
TEST_F(D3dTransparency, AHighlightedFaceIsStippled) {
  const OdTestGsDrawablePtr highlighted = entity(0xFF0000, [](OdGiWorldDraw* worldDraw) {
    auto* vectorizer = dynamic_cast<OdGsBaseVectorizer*>(worldDraw);
    ASSERT_NE(vectorizer, nullptr);
    vectorizer->setHighlighted(true);
    drawSquare(worldDraw);
    vectorizer->setHighlighted(false);
  });
  const OdTestGsDrawablePtr plain = entity(0xFF0000, drawSquare);
  for (OdInt32 mode : {0, 5, 6}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    render({highlighted.get()}, mode, false);
    EXPECT_EQ(inkAtCentre(), 16 * 16 * 6 / 16);
    render({plain.get()}, mode, true);
    EXPECT_EQ(inkAtCentre(), 16 * 16);
    // Highlighted through the model, its display list plays stippled.
    m_model.highlight(RootPath(plain.get()), true, nullptr);
    redraw();
    EXPECT_EQ(inkAtCentre(), 16 * 16 * 6 / 16);
    m_model.highlight(RootPath(plain.get()), false, nullptr);
  }
}

// Half transparent: a screen door lets about half of the pixels through in the shaded modes, in
// their full colour; in the 2D mode the face is blended with the background instead. Drawn at
// once and from a display list played again at the next update.
TEST_F(D3dTransparency, AHalfTransparentFaceIsScreenedOrBlended) {
  const OdTestGsDrawablePtr face = entity(0xFF0000, [](OdGiWorldDraw* worldDraw) {
    OdCmPackedTransparency half;
    half.setAlphaFraction(0.5);
    worldDraw->subEntityTraits().setTransparency(half);
    drawSquare(worldDraw);
  });
  for (bool cached : {false, true}) {
    for (OdInt32 mode : {5, 6}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (cached ? ", cached" : ""));
      render({face.get()}, mode, cached);
      for (int frame = 0; frame < 2; ++frame) {
        const int ink = inkAtCentre();
        EXPECT_GE(ink, 16 * 16 * 2 / 5);
        EXPECT_LE(ink, 16 * 16 * 3 / 5);
        redraw();
      }
    }
    render({face.get()}, 0, cached);
    EXPECT_EQ(inkAtCentre(), 16 * 16);
    int x = 0, y = 0;
    devicePixel(OdGePoint3d(0.1, 0.1, 0), x, y);
    const OdUInt32 blended = pixel(x, y);
    EXPECT_LE(std::abs(int(blended >> 16) - 128), 2) << std::hex << blended;
    EXPECT_EQ(blended & 0xFFFF, 0u);
  }
}

class D3dStippleStates : public D3dGeometryFixture {};

// Without transparency and highlighting no stipple is bound; a transparency level binds its screen
// door, highlighting the stipple in its place while triangles are drawn (not in the hidden-line
// mode), and a transparency set back to 0 unbinds it. A repeated level changes nothing.
TEST_F(D3dStippleStates, StipplesAreBoundOnlyWhenAsked) {
  m_d3d->makeTextures = true;
  D3dPlayContext& context = m_geometry->playContext();
  setMode(1);
  triangle();
  EXPECT_EQ(m_d3d->draws.back().texture0, nullptr);
  EXPECT_EQ(m_d3d->renderState(D3DRS_ALPHATESTENABLE), DWORD(FALSE));

  m_geometry->setTransparency(127);
  IDirect3DBaseTexture9* screenDoor = m_d3d->bound[0];
  ASSERT_NE(screenDoor, nullptr);
  ASSERT_EQ(context.transparencyTextures.size(), 129u);
  EXPECT_EQ(context.transparencyTextures[128], screenDoor);
  EXPECT_EQ(m_d3d->renderState(D3DRS_ALPHATESTENABLE), DWORD(TRUE));
  EXPECT_EQ((m_d3d->values[{5, D3DTSS_TEXCOORDINDEX}]), D3DTSS_TCI_CAMERASPACEPOSITION);
  m_d3d->calls.clear();
  m_geometry->setTransparency(127);
  EXPECT_TRUE(m_d3d->calls.empty());

  // The 8 × 8 screen door lets through about half; the 4 × 4 stipple 6 texels.
  const auto* door = static_cast<const D3dCountingTexture*>(screenDoor);
  ASSERT_EQ(door->texels.size(), 64u);
  const int open = int(std::count(door->texels.begin(), door->texels.end(), 0xFFFFFFFFu));
  EXPECT_GE(open, 28);
  EXPECT_LE(open, 36);

  vectorizer().setHighlighted(true);
  triangle();
  ASSERT_NE(context.stippleTexture, nullptr);
  EXPECT_EQ(m_d3d->draws.back().texture0, context.stippleTexture);
  const auto& stipple = static_cast<const D3dCountingTexture*>(context.stippleTexture)->texels;
  EXPECT_EQ(std::count(stipple.begin(), stipple.end(), 0xFFFFFFFFu), 6);
  EXPECT_EQ(m_d3d->bound[0], screenDoor);
  setMode(2);
  m_geometry->setTransparency(127);
  triangle();
  EXPECT_EQ(m_d3d->draws.back().texture0, screenDoor);
  vectorizer().setHighlighted(false);

  m_geometry->setTransparency(0);
  EXPECT_EQ(m_d3d->bound[0], nullptr);
  EXPECT_EQ(m_d3d->renderState(D3DRS_ALPHATESTENABLE), DWORD(FALSE));

  // While stage 0 holds an image texture the screen door goes to stage 1, the alpha test of the
  // image's transparency stays, and highlighting binds no stipple.
  context.imageTextureActive = true;
  context.textureOnStage0 = true;
  m_cache.setRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  context.setStippleState(D3dPlayContext::kEntityTransparency, 127);
  EXPECT_EQ(m_d3d->bound[1], screenDoor);
  context.setStippleState(D3dPlayContext::kEntityTransparency, 0);
  EXPECT_EQ(m_d3d->bound[1], nullptr);
  EXPECT_EQ(m_d3d->renderState(D3DRS_ALPHATESTENABLE), DWORD(TRUE));
  // Image-textured geometry is never stippled.
  context.setStippleState(D3dPlayContext::kHighlightStipple, true);
  EXPECT_EQ(m_d3d->bound[1], nullptr);
  context.setStippleState(D3dPlayContext::kHighlightStipple, false);
}

// Packed triangles of a display list played highlighted are stippled, lit ones too; nothing is
// left bound after the list.
TEST_F(D3dStippleStates, RecordedTrianglesPlayStippledWhenHighlighted) {
  m_d3d->makeTextures = true;
  for (OdInt32 mode : {0, 5}) {
    SCOPED_TRACE(mode);
    setMode(mode);
    ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(m_geometry->newMetafile().get());
    m_geometry->beginMetafile(list.get(), &vectorizer());
    triangle();
    m_geometry->endMetafile();
    vectorizer().setHighlighted(true);
    m_d3d->draws.clear();
    m_geometry->playMetafile(list.get());
    vectorizer().setHighlighted(false);
    ASSERT_EQ(m_d3d->draws.size(), 1u);
    EXPECT_NE(m_d3d->draws[0].texture0, nullptr);
    EXPECT_EQ(m_d3d->draws[0].texture0, m_geometry->playContext().stippleTexture);
    EXPECT_EQ(m_d3d->bound[0], nullptr);
  }
}

} // namespace

namespace {

// The square of side 1 at (x, -0.5), facing +z, filled.
void drawSquareAt(OdGiWorldDraw* worldDraw, double x) {
  const OdGePoint3d corners[4] = {{x, -0.5, 0}, {x + 1, -0.5, 0}, {x + 1, 0.5, 0}, {x, 0.5, 0}};
  static const OdInt32 kFace[5] = {4, 0, 1, 2, 3};
  worldDraw->subEntityTraits().setFillType(kOdGiFillAlways);
  worldDraw->geometry().shell(4, corners, 5, kFace);
}

class D3dFog : public D3dBitmapFixture {};

// While a long transaction is active, entities outside its work set are faded toward the
// background (blue here) by the drawing context's fading percentage; an entity of the work set,
// drawn after them, keeps its colour.
TEST_F(D3dFog, FadedEntitiesTakeTheBackgroundColour) {
  m_background = 0xFF0000; // COLORREF: blue
  const OdTestGsDrawablePtr faded = entity(0xFF0000, [](OdGiWorldDraw* d) { drawSquareAt(d, -2); });
  const OdTestGsDrawablePtr kept = entity(0xFF0000, [](OdGiWorldDraw* d) { drawSquareAt(d, 1); });
  const std::vector<OdTestGsDrawablePtr> entities = {faded, kept};
  m_drawables.insert(m_drawables.end(), {faded.get(), kept.get()});
  const OdTestGsDrawablePtr block = odTestGsBlockOf(entities);
  m_model.setLongTransactionActive(true);
  for (OdInt32 fading : {0, 50, 90}) {
    SCOPED_TRACE(fading);
    m_context->fading = fading;
    render({block.get()}, 0, true);
    auto* keptNode = dynamic_cast<OdGsEntityNode*>(kept->gsNode());
    ASSERT_NE(keptNode, nullptr);
    keptNode->setFlags(OdGsEntityNode::kInWorkSet);
    redraw();
    int x = 0, y = 0;
    devicePixel(OdGePoint3d(-1.5, 0, 0), x, y);
    const OdUInt32 found = pixel(x, y);
    const int red = int(found >> 16);
    const int blue = int(found & 0xFF);
    EXPECT_LE(std::abs(red - int(255 * (100 - fading) / 100.0)), 4) << std::hex << found;
    EXPECT_LE(std::abs(blue - int(255 * fading / 100.0)), 4) << std::hex << found;
    EXPECT_EQ(found >> 8 & 0xFF, 0u);
    devicePixel(OdGePoint3d(1.5, 0, 0), x, y);
    EXPECT_EQ(pixel(x, y), 0xFF0000u);
  }
  EXPECT_FALSE(m_view->fogEnabled());
}

} // namespace

namespace {

// The cube [-1, 1]³ as a shell of six outward quads.
void drawCube(OdGiWorldDraw* worldDraw) {
  static const OdGePoint3d kCorners[8] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                          {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
  static const OdInt32 kFaces[30] = {4, 0, 2, 3, 1, 4, 4, 5, 7, 6, 4, 0, 1, 5, 4,
                                     4, 2, 6, 7, 3, 4, 0, 4, 6, 2, 4, 1, 3, 7, 5};
  worldDraw->geometry().shell(8, kCorners, 30, kFaces);
}

// A shaded cube with depth seen from (1, -1, 1), faded by half: each visible face keeps its
// shade at about half its brightness over the black background.
TEST_F(D3dFog, AFadedShadedCubeKeepsHalfOfEachShade) {
  const OdTestGsDrawablePtr cube = entity(0xC8C8C8, drawCube);
  const std::vector<OdTestGsDrawablePtr> entities = {cube};
  m_drawables.push_back(cube.get());
  const OdTestGsDrawablePtr block = odTestGsBlockOf(entities);
  const OdGePoint3d centroids[3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  auto look = [](OdGsView& view) {
    view.setView(OdGePoint3d(10, -10, 10), OdGePoint3d::kOrigin, OdGeVector3d(-1, 1, 2).normal(),
                 5.0, 4.0);
  };
  OdUInt32 plain[3] = {};
  for (bool faded : {false, true}) {
    SCOPED_TRACE(faded);
    m_model.setLongTransactionActive(faded);
    render({block.get()}, 6, true, look);
    for (int i = 0; i < 3; ++i) {
      int x = 0, y = 0;
      devicePixel(centroids[i], x, y);
      const OdUInt32 found = pixel(x, y);
      if (!faded) {
        plain[i] = found;
        EXPECT_GT(found & 0xFF, 40u) << i;
        continue;
      }
      for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int(found >> shift & 0xFF) - int(plain[i] >> shift & 0xFF) / 2), 4)
            << i << ": " << std::hex << found << " from " << plain[i];
    }
  }
}

} // namespace
