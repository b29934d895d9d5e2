/*
 * Draws a view through Direct3D 9: traits, materials, lights, backgrounds and owner-drawn objects
 * become render states, textures and calls on m_geometry. beginVectorization picks the coordinate
 * frame and joins the vectorizer's output to m_geometry, deviceHookA loads the matrices and marks
 * the clip region in the stencil, displayDrawables draws background and content, and
 * endVectorization takes the connection apart. World-to-eye is split in two: m_cpuTransform is
 * applied in double precision before coordinates become floats, and m_eyeTransform goes to
 * Direct3D. decideOffsetMode must set both before deviceHookA reads them. Model transforms pushed
 * during the drawing pile up in m_modelTransforms and multiply onto m_eyeTransform.
 */
#include "display/devices/directx/ExGsDirectXView.h"

#include "display/devices/directx/D3dFloatResolution.h"
#include "display/devices/directx/D3dMaterials.h"
#include "display/devices/directx/DXError.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "display/devices/directx/GDI_BMP.h"
#include "geometry/polygon/OdGePolygon.h"
#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "platform/gdi/WinGdi.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdMutex.h"
#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numbers>

namespace {

// Direct3D multiplies row vectors: the engine's matrix goes transposed, as floats.
D3DMATRIX toD3d(const OdGeMatrix3d& matrix) {
  // The x translation, matrix(0, 3), lands in m[3][0], the bottom row, where Direct3D looks for
  // offsets.
  D3DMATRIX result{};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      result.m[row][column] = float(matrix(column, row));
  return result;
}

// Throws DXError when the device refuses the matrix, so a destructor that restores a matrix has to
// call SetTransform itself.
void setTransform(IDirect3DDevice9* d3d, D3DTRANSFORMSTATETYPE state, const OdGeMatrix3d& matrix) {
  const D3DMATRIX value = toD3d(matrix);
  const HRESULT result = d3d->SetTransform(state, &value);
  if (FAILED(result))
    throw DXError(true, result);
}

// SetRenderState takes a DWORD, and float-valued states expect the bit pattern, not the rounded
// number: 1.0f goes as 0x3F800000.
DWORD floatBits(float value) {
  return std::bit_cast<DWORD>(value);
}

// The largest spacing of floats among the translation components of a matrix.
double translationResolution(const OdGeMatrix3d& matrix) {
  // Just the last column of the first three rows counts: rotation and scale do not affect the
  // result.
  double largest = 0.0;
  for (int row = 0; row < 3; ++row)
    largest = std::max(largest, floatResolution(matrix(row, 3)));
  return largest;
}

D3DVECTOR d3dVector(const OdGePoint3d& point) {
  return {float(point.x), float(point.y), float(point.z)};
}

D3DVECTOR d3dVector(const OdGeVector3d& vector) {
  return {float(vector.x), float(vector.y), float(vector.z)};
}

// The layout has to match D3DFVF_XYZ, as the vertices are handed over raw with sizeof as the
// stride.
struct PositionVertex {
  float x, y, z;
};
static_assert(sizeof(PositionVertex) == 12);

// The part of a polygon inside the box [low, high], edge by edge.
std::vector<OdGePoint2d> clipToBox(std::vector<OdGePoint2d> polygon, const OdGePoint2d& low,
                                   const OdGePoint2d& high) {
  // The polygon is cut by one side of the box after another, each cut working on the result of the
  // one before. It should be convex, as the parallelogram from ownerDrawDc is; a concave one can
  // come back with edges that run on top of each other. A polygon wholly outside comes back empty.
  constexpr double kTolerance = 1e-10;
  for (int side = 0; side < 4 && !polygon.empty(); ++side) {
    // Sides 0 to 3 are low x, high x, low y and high y.
    const int axis = side / 2;
    const bool upper = side % 2 == 1;
    const double limit = upper ? (axis ? high.y : high.x) : (axis ? low.y : low.x);
    auto inside = [&](const OdGePoint2d& point) {
      const double value = axis ? point.y : point.x;
      return upper ? value <= limit + kTolerance : value >= limit - kTolerance;
    };
    std::vector<OdGePoint2d> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const OdGePoint2d& from = polygon[i];
      // The modulo joins the last point to the first, so the closing edge is cut too.
      const OdGePoint2d& to = polygon[(i + 1) % polygon.size()];
      const bool fromInside = inside(from), toInside = inside(to);
      if (fromInside)
        kept.push_back(from);
      // An edge that crosses the limit adds the crossing point, after its start if that is inside.
      if (fromInside != toInside) {
        const double a = axis ? from.y : from.x, b = axis ? to.y : to.x;
        // Points that differ by no more than the tolerance give no usable divisor; the crossing is
        // then left out.
        if (std::fabs(b - a) > kTolerance) {
          // With from.x = -2, to.x = 6 and limit 0, t is 2 / 8 = 0.25: the new point lies a
          // quarter of the way along the edge.
          const double t = (limit - a) / (b - a);
          kept.emplace_back(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        }
      }
    }
    polygon = std::move(kept);
  }
  return polygon;
}

// Device pixels beyond this side are not drawn into a bitmap.
constexpr double kLargestBitmapSide = 16384.0;

// Added to the depth of content in modes 2, 5 and 6, together with a slope-scaled part; see
// displayDrawables.
constexpr float kDepthBias = 2e-7f;
constexpr OdUInt32 kSkipGeometryFlag = 0x4000; // the extents pass: nothing reaches Direct3D
constexpr OdUInt32 kFadedFlag = 0x8000;        // content outside the work set is faded

} // namespace

// The geometry gets a plain pointer back to this view, which the destructor has to withdraw.
ExGsDirectXView::ExGsDirectXView() : m_geometry(ExGiDirectXGeometry::createObject()) {
  setMaterialOptions(kMapping | kMaterialItems | kDelayMapping);
  m_geometry->setMaterialView(this);
}

// The order matters: first the geometry forgets this view, then the textures leave stage 0 before
// they are released, and the output is turned away from m_geometry before that goes.
ExGsDirectXView::~ExGsDirectXView() {
  m_geometry->setMaterialView(nullptr);
  if (!m_backgroundTextures.empty()) {
    // Stage 0 goes empty as the textures do: the device's cache must know.
    if (D3dRenderStateCache* states = d3d() ? cache() : nullptr)
      states->setTexture(0, nullptr);
    m_backgroundTextures.clear();
  }
  // Still set when a frame was left without endVectorization.
  if (m_geometryConnected)
    output().setDestGeometry(odgiEmptyGeometry);
  m_modelTransforms.clear();
  m_offsetNode.release();
  m_geometry.release();
}

// Null when the view has no device or one of another class; callers have to test for it.
ExGsDirectXDevice* ExGsDirectXView::directXDevice() const {
  return dynamic_cast<ExGsDirectXDevice*>(const_cast<ExGsDirectXView*>(this)->baseDevice());
}

// Null until the Direct3D device is created, which makes this the test used for whether drawing is
// possible.
IDirect3DDevice9* ExGsDirectXView::d3d() const {
  ExGsDirectXDevice* device = directXDevice();
  return device && device->deviceCreated() ? device->stateCache().device : nullptr;
}

// Answers even before the Direct3D device exists, so callers check d3d() as well.
D3dRenderStateCache* ExGsDirectXView::cache() const {
  ExGsDirectXDevice* device = directXDevice();
  return device ? &device->stateCache() : nullptr;
}

OdGeMatrix3d ExGsDirectXView::deviceToClip() const {
  OdGsDeviceRect rect;
  if (const ExGsDirectXDevice* device = directXDevice())
    rect = device->outputRect();
  // The rectangle may come with its corners in either order, so the extremes are sorted out first.
  // The lower bound of 1 on width and height prevents a division by zero for an empty one.
  const double minX = std::min(rect.x0, rect.x1);
  const double maxX = std::max(rect.x0, rect.x1);
  const double minY = std::min(rect.y0, rect.y1);
  const double maxY = std::max(rect.y0, rect.y1);
  const double width = std::max(maxX - minX, 1.0);
  const double height = std::max(maxY - minY, 1.0);
  // x' = 2 (x - minX) / width - 1, y' = 2 (maxY - y) / height - 1.
  OdGeMatrix3d matrix;
  // For x from 0 to 800 and y from 0 to 600, pixel (0, 0) goes to (-1, 1) and (800, 600) to (1,
  // -1): y is flipped, as device y grows downwards.
  matrix(0, 0) = 2.0 / width;
  matrix(0, 3) = -2.0 * minX / width - 1.0;
  matrix(1, 1) = -2.0 / height;
  matrix(1, 3) = 2.0 * maxY / height - 1.0;
  return matrix;
}

// Multiplied in the order of pushing, so the transform pushed last is the first to act on a vertex
// and m_eyeTransform the last.
OdGeMatrix3d ExGsDirectXView::worldMatrix() const {
  OdGeMatrix3d matrix = m_eyeTransform;
  for (const OdGeMatrix3d& pushed : m_modelTransforms)
    matrix = matrix * pushed;
  return matrix;
}

// --- What the geometry asks of its view -------------------------------------------------------

bool ExGsDirectXView::isDelayedMapping() const {
  return (materialOptions() & kDelayMapping) != 0;
}

// The entries kept here are handed back later through playDelayedEntry.
void ExGsDirectXView::addDelayCacheEntry(OdGsBaseMaterialVectorizer::DelayCacheEntry* entry) {
  appendDelayCacheEntry(entry);
}

// Null without a device, as with the other accessors below that hand out parts of the device.
D3dTextureCache* ExGsDirectXView::textureCache() {
  ExGsDirectXDevice* device = directXDevice();
  return device ? &device->textureCache() : nullptr;
}

// This 0x8000 is a draw flag of the traits; kFadedFlag has the same value but belongs to the
// view's state flags.
bool ExGsDirectXView::secondaryBackground() const {
  return (effectiveTraits().m_drawFlags & 0x8000u) != 0;
}

// traitsColor sets the top byte to 0xFF; it is masked off here, which leaves 0x00RRGGBB.
OdUInt32 ExGsDirectXView::secondaryColor() const {
  const D3DCOLOR color =
      traitsColor(const_cast<ExGsDirectXView*>(this)->subEntityTraits().secondaryTrueColor());
  return color & 0x00FFFFFFu;
}

OdGeMatrix3d ExGsDirectXView::cpuTransformOrIdentity() const {
  return m_offsetMode ? m_cpuTransform : OdGeMatrix3d();
}

OdGeMatrix3d ExGsDirectXView::cpuTransformInverseOrIdentity() const {
  return m_offsetMode ? m_cpuTransformInverse : OdGeMatrix3d();
}

// Undoes the innermost pushed transform and none of the outer ones. With no transform pushed, or a
// singular one on top, the matrix stays as it was.
void ExGsDirectXView::applyModelTransformInverse(OdGeMatrix3d& matrix) const {
  if (m_modelTransforms.empty())
    return;
  OdGeMatrix3d inverse = m_modelTransforms.back();
  if (inverse.isSingular())
    return;
  inverse.invert();
  matrix = matrix * inverse;
}

OdGiMaterialTextureManager* ExGsDirectXView::textureManager() const {
  const ExGsDirectXDevice* device = directXDevice();
  return device ? device->textureManager() : nullptr;
}

D3dResourceSharingProvider* ExGsDirectXView::resourceSharing() const {
  ExGsDirectXDevice* device = directXDevice();
  return device ? &device->resourceSharing() : nullptr;
}

D3dTextureLocks* ExGsDirectXView::textureLocks() const {
  ExGsDirectXDevice* device = directXDevice();
  return device ? &device->textureLocks() : nullptr;
}

D3dLostStateManager* ExGsDirectXView::lostStateManager() const {
  ExGsDirectXDevice* device = directXDevice();
  return device ? &device->lostStateManager() : nullptr;
}

bool ExGsDirectXView::multithreadCopy() const {
  const ExGsDirectXDevice* device = directXDevice();
  return device && device->multithreadCopy();
}

// --- Materials ----------------------------------------------------------------------------------

OdGiMaterialItemPtr ExGsDirectXView::createMaterialItem(OdGiMaterialItem*, const OdGiMapper& mapper,
                                                        OdDbStub* materialId) {
  // The material is opened through the context and writes its attributes into this stack object,
  // whose data then go to the geometry together with the mapper.
  OdStaticRxObject<OdGiMaterialTraitsTaker> traits;
  // A material that says nothing of its opacity is opaque.
  OdGiMaterialTraitsData defaults;
  defaults.m_opacityPercentage = 1.0;
  traits.setMaterialTraitsData(defaults);
  const OdGiDrawablePtr material =
      materialId && context() ? context()->openDrawable(materialId) : OdGiDrawablePtr();
  // If the material cannot be opened the defaults above are passed on, and the first argument
  // tells the geometry that there was no material.
  if (!material.isNull())
    material->setAttributes(&traits);
  return m_geometry->createMaterialItem(!material.isNull(), traits.materialTraitsData(), mapper);
}

void ExGsDirectXView::processMaterialItem(OdGiMaterialItem* item, OdDbStub*) {
  m_geometry->setMaterial(item);
}

// Materials are left out in the extents pass, and while drawBackground has flat2dPass raised.
bool ExGsDirectXView::skipMaterialProcess(OdDbStub* materialId) {
  return (stateFlags() & kSkipGeometryFlag) || m_geometry->playContext().flat2dPass ||
         OdGsBaseMaterialViewMT::skipMaterialProcess(materialId);
}

// Takes the last material off the geometry, so that it does not carry over to what is drawn next.
void ExGsDirectXView::materialHookA() {
  OdGsBaseMaterialViewMT::materialHookA();
  if (!(stateFlags() & kSkipGeometryFlag))
    m_geometry->setMaterial(nullptr);
}

void ExGsDirectXView::materialHookB() {
  OdGsBaseMaterialViewMT::materialHookB();
  m_geometry->beginDelayedMapping();
}

void ExGsDirectXView::playDelayedEntry(const DelayCacheEntry& entry) {
  // The geometry's own kind of entry goes back to the geometry; other kinds are the base class's
  // business.
  if (const auto* mapping = dynamic_cast<const ExGsDelayedMappingEntry*>(&entry))
    m_geometry->applyDelayedMapping(*mapping);
  else
    OdGsBaseMaterialViewMT::playDelayedEntry(entry);
}

// --- Frame --------------------------------------------------------------------------------------

void ExGsDirectXView::deviceHookA() {
  // Without a device, or in the extents pass, no state is touched.
  IDirect3DDevice9* device3d = d3d();
  D3dRenderStateCache* states = cache();
  if (!device3d || !states || (stateFlags() & kSkipGeometryFlag))
    return;
  m_geometry->beginView(this);

  const OdGeMatrix3d toClip = deviceToClip();
  // Read from the right: eye to device pixels, then pixels to Direct3D's clip space.
  const OdGeMatrix3d projection = toClip * eyeToScreenMatrix();
  const OdInt32 renderMode = mode();

  // Mode 0 is drawn without a depth test, so later content covers earlier.
  states->setRenderState(D3DRS_ZENABLE, renderMode == 0 ? FALSE : TRUE);
  // Modes 3 and up are lit and modes 0 and 1 are not. Mode 2 leaves both lighting states as they
  // were.
  if (renderMode >= 3) {
    states->setRenderState(D3DRS_LIGHTING, TRUE);
    states->setRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    setDefaultLightAndMaterial();
  } else if (renderMode <= 1) {
    states->setRenderState(D3DRS_LIGHTING, FALSE);
    states->setRenderState(D3DRS_NORMALIZENORMALS, FALSE);
  }
  // clipToViewport draws vertices that are already in clip space, so both matrices are identity
  // while it runs. The real ones are loaded after it.
  setTransform(device3d, D3DTS_PROJECTION, OdGeMatrix3d());
  setTransform(device3d, D3DTS_WORLD, OdGeMatrix3d());
  clipToViewport(toClip);
  // Set after clipToViewport, which changes the blend factors for its own use. Mode 0 blends by
  // the alpha of the vertex colour that onTraitsModified fills in; in the other modes the factors
  // let the source replace what is there.
  if (renderMode == 0) {
    states->setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    states->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  } else {
    states->setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    states->setRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  }
  setTransform(device3d, D3DTS_PROJECTION, projection);
  setTransform(device3d, D3DTS_WORLD, m_eyeTransform);
  // The geometry's positions already went through m_cpuTransform, so the way to device pixels has
  // to undo it first.
  m_geometry->playContext().toDevice = worldToDeviceMatrix() * m_cpuTransformInverse;
  m_geometry->playContext().cpuTransform = m_cpuTransform;
  // Each frame begins with an empty stack and no choice made for the offset node, even if the last
  // one left pushes unpopped.
  m_modelTransforms.clear();
  m_offsetPushFlags = 0;
}

// Sets up light 0 for lit modes. It shines until addLight receives a first light of the scene and
// switches it off.
void ExGsDirectXView::setDefaultLightAndMaterial() {
  IDirect3DDevice9* device3d = d3d();
  D3dRenderStateCache* states = cache();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  // The ambient level (0x33 of 0xFF, taken from the vertex colour) and this diffuse colour add up
  // to 1 at most: a full-white diffuse light would clip every face within 37 degrees of the light
  // to the same colour, so white faces lose their shape.
  light.Diffuse = {0.8f, 0.8f, 0.8f, 0.0f};
  light.Specular = {1.0f, 1.0f, 1.0f, 0.0f};
  // Lights are given in eye coordinates, because the eye transform is part of the world matrix.
  // This one runs to the right, downwards and along -z.
  const OdGeVector3d direction = OdGeVector3d(1.0, -1.0, -2.0).normal();
  light.Direction = d3dVector(direction);
  device3d->SetLight(0, &light);
  device3d->LightEnable(0, TRUE);
  // Lights of the previous frame would go on shining beside the new ones. With the count back at
  // 0, addLight fills the slots from 1 again.
  for (OdUInt32 index = 1; index <= m_lightCount; ++index)
    device3d->LightEnable(index, FALSE);
  m_lightCount = 0;
  states->setRenderState(D3DRS_AMBIENT, 0x333333);
  states->setRenderState(D3DRS_SPECULARENABLE, TRUE);
  states->setRenderState(D3DRS_LOCALVIEWER, TRUE);
  d3dSetDefaultMaterial(*states);
}

// Prepares depth and stencil so that content is confined to the clip region. It needs identity
// world and projection matrices, and it ends by setting the depth, stencil and blend states that
// the content is drawn with.
void ExGsDirectXView::clipToViewport(const OdGeMatrix3d& toClip) {
  IDirect3DDevice9* device3d = d3d();
  D3dRenderStateCache* states = cache();
  ExGsDirectXDevice* device = directXDevice();
  states->setRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  states->setRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  states->setTexture(0, nullptr);
  states->setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // The caller's depth test is put back at the end; TRUE stands in if the query fails.
  DWORD zEnable = TRUE;
  device3d->GetRenderState(D3DRS_ZENABLE, &zEnable);

  const auto invalid = invalidRects();
  if (device->supportPartialUpdate() && !invalid.isEmpty()) {
    // Depth 1 inside the invalid rectangles, 0 elsewhere: the content reaches the first only.
    states->setRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // With the stencil test still on from the last frame, parts of the rectangles could be
    // rejected.
    states->setRenderState(D3DRS_STENCILENABLE, FALSE);
    device3d->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.0f, 0);
    states->setRenderState(D3DRS_ZENABLE, TRUE);
    // The quads lie at depth 1 and the buffer was cleared to 0, so 1 > 0 passes and writes 1.
    // Under the later LESSEQUAL test, content at depth 0.5 passes where the buffer holds 1 and
    // fails where it holds 0.
    states->setRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    states->setFvf(D3DFVF_XYZ);
    for (const OdGsDeviceRect& rect : invalid) {
      const double minX = std::min(rect.x0, rect.x1);
      const double maxX = std::max(rect.x0, rect.x1);
      const double minY = std::min(rect.y0, rect.y1);
      const double maxY = std::max(rect.y0, rect.y1);
      const OdGePoint3d corners[4] = {
          {minX, minY, 1.0}, {minX, maxY, 1.0}, {maxX, maxY, 1.0}, {maxX, minY, 1.0}};
      PositionVertex vertices[4];
      for (int i = 0; i < 4; ++i) {
        const OdGePoint3d point = toClip * corners[i];
        vertices[i] = {float(point.x), float(point.y), 1.0f};
      }
      device3d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(PositionVertex));
    }
    states->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  } else {
    // With no partial update the whole buffer is open to content: depth 1 everywhere and stencil
    // 0.
    device3d->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
  }

  // The clip region, or the view's rectangle with its minimum corner a pixel further out.
  OdGsClipCounts counts;
  OdGsDeviceClipPoints points;
  viewportClipRegion(counts, points);
  std::vector<std::vector<OdGePoint2d>> polygons;
  if (!counts.isEmpty()) {
    // The points of all contours follow one another. With counts 4 and 3, the first polygon takes
    // points 0 to 3 and the second 4 to 6; the bound on next stops a count that promises more
    // points than there are.
    OdUInt32 next = 0;
    for (const OdInt32 count : counts) {
      std::vector<OdGePoint2d> polygon;
      for (OdInt32 i = 0; i < count && next < points.length(); ++i, ++next)
        polygon.emplace_back(points[next].x, points[next].y);
      polygons.push_back(std::move(polygon));
    }
  } else {
    const OdGsDeviceRect rect = viewportDcRect();
    const double minX = std::min(rect.x0, rect.x1) - 1.0;
    const double maxX = std::max(rect.x0, rect.x1);
    const double minY = std::min(rect.y0, rect.y1) - 1.0;
    const double maxY = std::max(rect.y0, rect.y1);
    polygons.push_back({{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY}});
  }

  // Stencil 1 inside the region (where the depth test passes).
  states->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  states->setRenderState(D3DRS_ZENABLE, TRUE);
  // The mask is drawn at depth 1 and must not disturb the depth values prepared above.
  states->setRenderState(D3DRS_ZWRITEENABLE, FALSE);
  states->setRenderState(D3DRS_STENCILENABLE, TRUE);
  // The test is reference > stored value. The first polygon finds 0, passes (1 > 0) and writes 1;
  // a second one over the same pixel fails (1 > 1), and STENCILFAIL sets it back to 0. So a
  // contour inside another cuts a hole, and one inside that fills again.
  states->setRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATER);
  states->setRenderState(D3DRS_STENCILREF, 1);
  states->setRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  states->setRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  // Outside the invalid rectangles the depth is 0, the test at depth 1 fails there and the stencil
  // keeps its 0, so content stays out.
  states->setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  states->setRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO);
  states->setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  // Blending with source ZERO and destination ONE leaves the target's colour alone, so the colour
  // of these triangles does not show.
  states->setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  states->setFvf(kD3dPlainFvf);
  for (const std::vector<OdGePoint2d>& polygon : polygons) {
    // Fewer than three points enclose no area.
    if (polygon.size() < 3)
      continue;
    OdGeIntArray faces;
    OdGePoint3dArray corners;
    odgeTriangulateByStrips(polygon.data(), OdUInt32(polygon.size()), faces, corners, toClip);
    std::vector<D3dPlainVertex> triangles;
    // The face list is read in groups of four, of which the first entry is passed over and the
    // next three are corner indices: entries 1 to 3 for the first triangle, 5 to 7 for the second.
    for (OdUInt32 i = 0; i + 3 < faces.length(); i += 4) {
      for (OdUInt32 k = 1; k <= 3; ++k) {
        const OdInt32 index = faces[i + k];
        if (index < 0 || OdUInt32(index) >= corners.length())
          continue;
        const OdGePoint3d& corner = corners[OdUInt32(index)];
        triangles.push_back({float(corner.x), float(corner.y), 1.0f, 0xFFFF00FFu});
      }
    }
    if (triangles.size() >= 3)
      device3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(triangles.size() / 3), triangles.data(),
                                sizeof(D3dPlainVertex));
  }

  // The drawing pass: only where the stencil holds 1.
  states->setRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // The content must not alter the mask, hence KEEP on every outcome.
  states->setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  states->setRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  states->setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  states->setRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  states->setRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  states->setRenderState(D3DRS_ZWRITEENABLE, TRUE);
  states->setRenderState(D3DRS_ZENABLE, zEnable);
  // In mode 2 the stencil can also hold values above 1. The test 1 <= value lets those through as
  // well as 1 and still rejects the 0 outside the region; REPLACE then brings the pixel back to 1.
  if (mode() == 2) {
    states->setRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    states->setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  }
}

// --- Vectorization ------------------------------------------------------------------------------

void ExGsDirectXView::decideOffsetMode() {
  // Splits world-to-eye so that m_eyeTransform * m_cpuTransform gives it back. Without the offset
  // mode the second factor is the identity and vertices stay in world coordinates.
  const OdGeMatrix3d worldToEye = modelToViewProc().worldToEyeTransform();
  const OdGeMatrix3d toScreen = eyeToScreenMatrix();
  // Decided at the first frame, or anew with more than one thread; display lists recorded in the
  // captured frame stay valid as long as the frame does.
  if (m_offsetUndecided || odThreadsCounter() > 1) {
    m_offsetUndecided = false;
    // The translation is measured in device units, and floats from 8388608 upwards are at least 1
    // apart. Content near x = 500000 at 100 pixels a unit has a translation around 50000000, where
    // floats are 4 apart, so vertices would jump by whole pixels and the offset mode is chosen.
    if (translationResolution(toScreen * worldToEye) < 1.0) {
      m_offsetMode = false;
    } else {
      m_offsetMode = true;
      // The frame is captured once and reused while later cameras move; it is the reference for
      // the coordinates in recorded display lists.
      m_offsetFrame = worldToEye;
      m_deviceProjection = toScreen;
    }
  }
  if (!m_offsetMode) {
    m_eyeTransform = worldToEye;
    m_eyeTransformInverse = worldToEye.inverse();
    m_cpuTransform = OdGeMatrix3d();
    m_cpuTransformInverse = OdGeMatrix3d();
  } else {
    // With W for the present world-to-eye matrix and F for the captured one, this is W * F^-1. The
    // product below then comes out as F whatever the camera is: vertices stay the same from frame
    // to frame, and the camera's movement is left to Direct3D.
    m_eyeTransform = worldToEye * m_offsetFrame.inverse();
    m_eyeTransformInverse = m_eyeTransform.inverse();
    m_cpuTransform = m_eyeTransformInverse * worldToEye;
    // Equals F^-1, as the world-to-eye parts cancel.
    m_cpuTransformInverse = modelToViewProc().eyeToWorldTransform() * m_eyeTransform;
  }
  // Applies after the split as well, for instance when the camera has moved very far from the
  // captured frame. The view's own camera is changed here, not just the matrices of this frame.
  if (translationResolution(toScreen * m_eyeTransform) > 1e9) {
    // A camera too far for single precision: the unit view along z.
    OdGsViewImpl::setView(OdGePoint3d::kOrigin, OdGePoint3d(0.0, 0.0, 1.0), OdGeVector3d::kYAxis,
                          1.0, 1.0, kParallel);
    m_offsetMode = false;
    m_eyeTransform = OdGeMatrix3d();
    m_eyeTransformInverse = OdGeMatrix3d();
    m_cpuTransform = OdGeMatrix3d();
    m_cpuTransformInverse = OdGeMatrix3d();
  }
}

void ExGsDirectXView::beginVectorization() {
  ExGsDirectXDevice* device = directXDevice();
  if (device) {
    // May pass null: the geometry then works without a Direct3D device.
    m_geometry->setD3dDevice(device->deviceCreated() ? device->stateCache().device : nullptr);
    m_geometry->setStateCache(&device->stateCache());
    const auto& palette = device->logicalPalette();
    if (!palette.isEmpty())
      m_geometry->setPalette(palette.asArrayPtr(), OdInt32(palette.length()));
  }
  OdGsBaseMaterialViewMT::beginVectorization();
  // Has to come before the connection below, which depends on the mode and on m_cpuTransform.
  decideOffsetMode();
  // Output in world coordinates (in the offset mode, in the captured eye frame).
  setEyeToOutputTransform(modelToViewProc().eyeToWorldTransform());
  // In the extents pass the output is not connected to m_geometry, so primitives do not arrive
  // there.
  if (!(stateFlags() & kSkipGeometryFlag)) {
    // In the offset mode the output runs through m_offsetNode, which applies m_cpuTransform in
    // double precision before m_geometry turns coordinates into floats. Otherwise it goes straight
    // to m_geometry.
    if (m_offsetMode) {
      // Made at the first need and kept for later frames; just its connections are renewed.
      if (m_offsetNode.isNull())
        m_offsetNode = OdGiXform::createObject();
      m_offsetNode->setTransform(m_cpuTransform);
      m_offsetNode->input().addSourceNode(output());
      m_offsetNode->output().setDestGeometry(*m_geometry);
      m_offsetNodeConnected = true;
    } else {
      output().setDestGeometry(*m_geometry);
    }
    m_geometryConnected = true;
  }
  m_geometry->setDrawContext(this);
  m_geometry->setDeviation(this);
  m_geometry->setTextMode(false);
  m_geometry->beginView(this);
  setDrawContextFlags(0x80, true);
}

// Undoes what beginVectorization connected. The flags record which connections were made, so an
// extents pass or a repeated call finds nothing to take apart.
void ExGsDirectXView::endVectorization() {
  if (m_fogEnabled) {
    m_fogEnabled = false;
    if (IDirect3DDevice9* device3d = d3d())
      device3d->SetRenderState(D3DRS_FOGENABLE, FALSE);
  }
  // The node lets go of the output before the output gets its empty destination.
  if (m_offsetNodeConnected) {
    m_offsetNode->input().removeSourceNode(output());
    m_offsetNodeConnected = false;
  }
  if (m_geometryConnected) {
    output().setDestGeometry(odgiEmptyGeometry);
    m_geometryConnected = false;
  }
  OdGsBaseMaterialViewMT::endVectorization();
}

void ExGsDirectXView::displayDrawables(bool regenerate) {
  D3dRenderStateCache* states = d3d() ? cache() : nullptr;
  const OdInt32 renderMode = mode();
  drawBackground(true);
  {
    // The biased modes push depths back slightly, by a constant and by the slope of the face. What
    // is drawn without the bias at the same depth then wins the LESSEQUAL test.
    const bool bias = renderMode == 2 || renderMode == 5 || renderMode == 6;
    if (states) {
      states->setRenderState(D3DRS_SLOPESCALEDEPTHBIAS, bias ? floatBits(1.0f) : 0);
      states->setRenderState(D3DRS_DEPTHBIAS, bias ? floatBits(kDepthBias) : 0);
    }
    // The destructor clears the bias at the end of the block, before the second background pass,
    // and also when drawing the content throws.
    struct ResetBias {
      D3dRenderStateCache* states;
      ~ResetBias() {
        if (states) {
          states->setRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
          states->setRenderState(D3DRS_DEPTHBIAS, 0);
        }
      }
    } reset{states};
    OdGsBaseMaterialViewMT::displayDrawables(regenerate);
  }
  if (states && renderMode == 2 && d3d()) {
    // Hidden-line faces raised the stencil above 1, their visible edges put it back: the
    // background shows again on the faces.
    DWORD func = D3DCMP_LESSEQUAL, pass = D3DSTENCILOP_REPLACE;
    // Read back so that the second pass can return to whatever comparison the content left; the
    // initial values match what clipToViewport sets for mode 2.
    states->device->GetRenderState(D3DRS_STENCILFUNC, &func);
    states->device->GetRenderState(D3DRS_STENCILPASS, &pass);
    // The test 1 < value picks out pixels above 1. A pixel holding 2 is painted and set to 1, so
    // it is painted once; pixels at 1, with edges or open background, and at 0, outside the
    // region, are left alone.
    states->setRenderState(D3DRS_STENCILFUNC, D3DCMP_LESS);
    states->setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    struct RestoreStencil {
      D3dRenderStateCache* states;
      DWORD func, pass;
      ~RestoreStencil() {
        states->setRenderState(D3DRS_STENCILFUNC, func);
        states->setRenderState(D3DRS_STENCILPASS, pass);
      }
    } restore{states, func, pass};
    drawBackground(false);
  }
}

void ExGsDirectXView::drawBackground(bool firstPass) {
  D3dRenderStateCache* states = d3d() ? cache() : nullptr;
  // Nothing is drawn in mode 0, without a Direct3D device, or for a view with no viewport object.
  if (!states || !clientInfo().viewportObjectId || mode() == 0)
    return;
  // The background neither tests nor writes depth, so it hides no content, and it is not lit.
  // These initial values are restored if a query fails.
  DWORD saved[3] = {TRUE, TRUE, FALSE};
  const D3DRENDERSTATETYPE kinds[3] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_LIGHTING};
  for (int i = 0; i < 3; ++i) {
    states->device->GetRenderState(kinds[i], &saved[i]);
    states->setRenderState(kinds[i], FALSE);
  }
  const OdGiFillType fill = subEntityTraits().fillType();
  // The background's shapes are filled whatever fill type the traits hold at the moment; Restore
  // puts that type back.
  subEntityTraits().setFillType(kOdGiFillAlways);
  m_geometry->playContext().flat2dPass = true;
  // Restores states and traits on every way out, exceptions included. The projection guard below
  // is declared later and so runs first.
  struct Restore {
    ExGsDirectXView& view;
    D3dRenderStateCache* states;
    const D3DRENDERSTATETYPE* kinds;
    const DWORD* saved;
    OdGiFillType fill;
    ~Restore() {
      view.m_geometry->playContext().flat2dPass = false;
      view.subEntityTraits().setFillType(fill);
      for (int i = 0; i < 3; ++i)
        states->setRenderState(kinds[i], saved[i]);
    }
  } restore{*this, states, kinds, saved, fill};

  // The projection of the pass keeps every depth.
  m_backgroundPass = true;
  OdGeMatrix3d projection;
  try {
    projection = deviceToClip() * eyeToScreenMatrix();
  } catch (...) {
    m_backgroundPass = false;
    throw;
  }
  m_backgroundPass = false;
  D3DMATRIX savedProjection{};
  // If the old projection cannot be read, the guard below gets null and leaves the new one in
  // place.
  const bool projectionSaved =
      SUCCEEDED(states->device->GetTransform(D3DTS_PROJECTION, &savedProjection));
  setTransform(states->device, D3DTS_PROJECTION, projection);
  struct RestoreProjection {
    IDirect3DDevice9* device;
    const D3DMATRIX* saved;
    ~RestoreProjection() {
      // Goes to the device directly: the throwing helper in a destructor could end the program
      // while another exception is under way.
      if (saved)
        device->SetTransform(D3DTS_PROJECTION, saved);
    }
  } restoreProjection{states->device, projectionSaved ? &savedProjection : nullptr};

  // A background that cannot be read is not drawn.
  OdRxObject* current = nullptr;
  try {
    // The second pass of mode 2 uses the properties that the first one updated.
    if (firstPass)
      updateProperties(OdGsProperties::kKindViewport | OdGsProperties::kKindBackground |
                       OdGsProperties::kKindVisualStyle);
    current = currentBackground(nullptr);
    drawViewBackground(this, OdGsProperties::kKindViewport | OdGsProperties::kKindBackground);
  } catch (const OdError&) {
    // With null as the current background, textures kept for a real one are dropped below.
    current = nullptr;
  }
  // Textures of a background the view no longer has go.
  if (std::any_of(m_backgroundTextures.begin(), m_backgroundTextures.end(),
                  [current](const D3dBackgroundTexture& entry) {
                    return entry.background.get() != current;
                  })) {
    // Unbound before the textures are erased, as otherwise the cache would go on holding a
    // released texture for stage 0.
    states->setTexture(0, nullptr);
    std::erase_if(m_backgroundTextures, [current](const D3dBackgroundTexture& entry) {
      return entry.background.get() != current;
    });
  }
}

// Gives null, and kEmpty as the kind, when the view has no background properties. The pointer
// comes without a reference, so whoever keeps it has to take one.
OdRxObject* ExGsDirectXView::currentBackground(OdInt32* kind) const {
  const OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindBackground);
  const auto* background = dynamic_cast<const OdGsBackgroundProperties*>(properties.get());
  if (kind)
    *kind = background ? background->underlyingDrawableType() : D3dBackgroundTexture::kEmpty;
  return background ? background->background() : nullptr;
}

OdUInt32 ExGsDirectXView::directRenderFlags() const {
  return kDirectRenderImage;
}

// Draws the image on the quad through points, which must hold four corners in order around it. The
// texture is made at first use and kept in m_backgroundTextures for as long as background, image,
// kind and Direct3D device stay the same.
void ExGsDirectXView::directRenderImage(const OdGePoint3d* points, const OdGiRasterImage* image,
                                        OdUInt32 columns, OdUInt32 rows) {
  IDirect3DDevice9* device3d = d3d();
  D3dRenderStateCache* states = device3d ? cache() : nullptr;
  if (!states || !points || !image)
    return;
  OdInt32 kind = D3dBackgroundTexture::kEmpty;
  OdRxObject* background = currentBackground(&kind);
  // A texture of an earlier Direct3D device of this one cannot be bound: it is made again.
  auto ownTexture = [device3d](const D3dBackgroundTexture& entry) {
    IDirect3DDevice9* owner = nullptr;
    // An entry without a texture counts as current, so a failed conversion is not tried again in
    // each frame.
    if (!entry.texture || FAILED(entry.texture->GetDevice(&owner)) || !owner)
      return !entry.texture;
    // GetDevice added a reference to the device, which has to be given back; the pointer is just
    // compared afterwards.
    owner->Release();
    return owner == device3d;
  };
  auto same = [&](const D3dBackgroundTexture& entry) {
    return entry.background.get() == background && entry.image.get() == image &&
           entry.kind == kind && ownTexture(entry);
  };
  // One image texture per view: those of other backgrounds or images go, and those of another
  // Direct3D device.
  auto stale = [&](const D3dBackgroundTexture& entry) {
    // When an image is drawn, other image entries go. When the current kind is not an image,
    // entries drop out just for belonging to another Direct3D device.
    return !ownTexture(entry) || (D3dBackgroundTexture::isImageKind(kind) &&
                                  D3dBackgroundTexture::isImageKind(entry.kind) && !same(entry));
  };
  if (std::any_of(m_backgroundTextures.begin(), m_backgroundTextures.end(), stale)) {
    states->setTexture(0, nullptr);
    std::erase_if(m_backgroundTextures, stale);
  }
  auto found = std::find_if(m_backgroundTextures.begin(), m_backgroundTextures.end(), same);
  if (found == m_backgroundTextures.end()) {
    const ExGsDirectXDevice* device = directXDevice();
    const OdUInt32 rgb = device ? device->getBackgroundColor() & 0x00FFFFFFu : 0;
    // The entry holds the background and the image as smart pointers, so their addresses cannot be
    // reused by other objects while same() compares against them.
    m_backgroundTextures.emplace_back(OdRxObjectPtr(background),
                                      OdGiRasterImagePtr(const_cast<OdGiRasterImage*>(image)), kind,
                                      d3dTextureFromImage(device3d, *image, rgb));
    // Looked up anew, because emplace_back may move the vector's storage and leave the old
    // iterator dangling.
    found = m_backgroundTextures.end() - 1;
  }
  if (!found->texture)
    return; // the texture could not be made

  states->setTexture(0, found->texture);
  // The texture's colour is taken as it is, without the vertex or material colour.
  states->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  states->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  states->setTextureStageState(0, D3DTSS_COLORARG2, 0);
  states->setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  states->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  states->setIdentityTextureTransform(0);
  states->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  states->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  // The vertex format in use is put back after the quad, with the plain one as fallback if the
  // query fails.
  DWORD previousFvf = kD3dPlainFvf;
  device3d->GetFVF(&previousFvf);
  states->setFvf(D3DFVF_XYZ | D3DFVF_TEX1);

  OdGePoint3d corners[4] = {points[0], points[1], points[2], points[3]};
  // The quad goes to Direct3D without passing through m_offsetNode, so its corners get the offset
  // here.
  if (m_offsetMode)
    for (OdGePoint3d& corner : corners)
      corner.transformBy(m_cpuTransform);
  // Tiles repeat the texture across the quad; one image is clamped to it.
  const bool tiled = columns > 0 && rows > 0;
  // With 3 columns and 2 rows the coordinates run to (3, 2), and WRAP shows the image three times
  // across and twice down. If either number is 0 the image is drawn once.
  const float u = tiled ? float(columns) : 1.0f, v = tiled ? float(rows) : 1.0f;
  const DWORD address = tiled ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  states->setSamplerState(0, D3DSAMP_ADDRESSU, address);
  states->setSamplerState(0, D3DSAMP_ADDRESSV, address);
  struct TexturedVertex {
    float x, y, z, u, v;
  };
  static_assert(sizeof(TexturedVertex) == 20);
  const float coordinates[4][2] = {{0.0f, 0.0f}, {u, 0.0f}, {u, v}, {0.0f, v}};
  TexturedVertex vertices[6];
  // Two triangles share the diagonal from corner 0 to corner 2. The same index picks position and
  // texture coordinate, so corner 0 gets (0, 0) and corner 2 gets (u, v).
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) {
    const OdGePoint3d& corner = corners[order[i]];
    vertices[i] = {float(corner.x), float(corner.y), float(corner.z), coordinates[order[i]][0],
                   coordinates[order[i]][1]};
  }
  device3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(TexturedVertex));
  states->setTexture(0, nullptr);
  states->setFvf(previousFvf);
}

void ExGsDirectXView::drawViewportBorder() {
  // The border lies on top of the content, so depth and light are off. The stencil is off because
  // half of a wide border falls outside the clip region, where the stencil holds 0.
  if (D3dRenderStateCache* states = d3d() ? cache() : nullptr) {
    states->setRenderState(D3DRS_ZENABLE, FALSE);
    states->setRenderState(D3DRS_ZWRITEENABLE, FALSE);
    states->setRenderState(D3DRS_LIGHTING, FALSE);
    states->setRenderState(D3DRS_STENCILENABLE, FALSE);
    states->setTexture(0, nullptr);
    if (m_fogEnabled) {
      m_fogEnabled = false;
      states->device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    }
  }
  OdUInt32 colorWord = 0;
  OdInt32 width = 0;
  getViewportBorderProperties(colorWord, width);
  IDirect3DDevice9* device3d = d3d();
  // Thin borders, plotting and invisible borders are left to the base class. Past this test the
  // Direct3D device is known to exist, which drawWideBorder relies on.
  if (width <= 1 || !device3d || !isViewportBorderVisible() ||
      (context() && context()->isPlotGeneration())) {
    OdGsBaseMaterialViewMT::drawViewportBorder();
    return;
  }
  drawWideBorder(colorWord, width);
}

// Must be called with a Direct3D device present. It leaves the projection and world matrices as
// the content needs them.
void ExGsDirectXView::drawWideBorder(OdUInt32 colorWord, OdInt32 width) {
  IDirect3DDevice9* device3d = d3d();
  D3dRenderStateCache* states = cache();
  // The outline in device pixels: the clip region's contours, or the viewport's rectangle.
  std::vector<std::vector<OdGePoint2d>> contours;
  OdGsClipCounts counts;
  OdGsDeviceClipPoints points;
  viewportClipRegion(counts, points);
  if (!counts.isEmpty()) {
    OdUInt32 next = 0;
    for (const OdInt32 count : counts) {
      std::vector<OdGePoint2d> contour;
      for (OdInt32 i = 0; i < count && next < points.length(); ++i, ++next)
        contour.emplace_back(points[next].x, points[next].y);
      // The first point is repeated at the end, so the loops over pairs i and i + 1 include the
      // closing segment.
      if (!contour.empty())
        contour.push_back(contour.front());
      contours.push_back(std::move(contour));
    }
  } else {
    const OdGsDeviceRect rect = viewportDcRect();
    const OdGePoint2d low(std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1));
    const OdGePoint2d high(std::max(rect.x0, rect.x1), std::max(rect.y0, rect.y1));
    contours.push_back(
        {{low.x, low.y}, {high.x, low.y}, {high.x, high.y}, {low.x, high.y}, {low.x, low.y}});
  }
  // The colour word has red in its lowest byte and Direct3D wants it in the third: 0x000080FF
  // becomes 0xFFFF8000.
  const D3DCOLOR color =
      0xFF000000u | (colorWord & 0xFFu) << 16 | (colorWord & 0xFF00u) | (colorWord >> 16 & 0xFFu);
  const OdGeMatrix3d toClip = deviceToClip();
  // The vertices are computed in clip space, so Direct3D must not transform them again.
  setTransform(device3d, D3DTS_PROJECTION, OdGeMatrix3d());
  setTransform(device3d, D3DTS_WORLD, OdGeMatrix3d());
  states->setFvf(kD3dPlainFvf);
  auto clipVertex = [&](const OdGePoint2d& point) {
    const OdGePoint3d mapped = toClip * OdGePoint3d(point.x, point.y, 0.0);
    return D3dPlainVertex{float(mapped.x), float(mapped.y), 0.5f, color};
  };
  const double half = width / 2.0;
  for (const std::vector<OdGePoint2d>& contour : contours) {
    for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
      const OdGeVector2d along = contour[i + 1] - contour[i];
      // A segment without length has no perpendicular to widen it along.
      if (along.isZeroLength())
        continue;
      // Half the width on both sides of the segment, in device pixels.
      const OdGeVector2d side = along.perpVector().normal() * half;
      const D3dPlainVertex quad[4] = {
          clipVertex(contour[i] + side), clipVertex(contour[i + 1] + side),
          clipVertex(contour[i + 1] - side), clipVertex(contour[i] - side)};
      device3d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(D3dPlainVertex));
    }
    // Two wide segments meeting at an angle leave a wedge open on the outer side; up to 2 pixels
    // that is not filled.
    if (width > 2) {
      // Round joints: a disk of width + 1 points at every corner.
      for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
        std::vector<D3dPlainVertex> disk;
        disk.push_back(clipVertex(contour[i]));
        // Runs one step past the full circle, so the last rim point repeats the first and closes
        // the fan. Width 5 gives 6 directions, 7 rim points and, with the centre, 8 vertices for 6
        // triangles.
        for (OdInt32 k = 0; k <= width + 1; ++k) {
          const double angle = 2.0 * std::numbers::pi * k / double(width + 1);
          disk.push_back(
              clipVertex(contour[i] + OdGeVector2d(std::cos(angle), std::sin(angle)) * half));
        }
        device3d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, UINT(disk.size() - 2), disk.data(),
                                  sizeof(D3dPlainVertex));
      }
    }
  }
  // Back to the matrices of the content, with the transforms pushed at this moment included.
  setTransform(device3d, D3DTS_PROJECTION, toClip * eyeToScreenMatrix());
  setTransform(device3d, D3DTS_WORLD, worldMatrix());
}

bool ExGsDirectXView::depthRange(double& minDepth, double& maxDepth) const {
  minDepth = -1e20;
  maxDepth = 1e20;
  return true;
}

bool ExGsDirectXView::sceneDepth(double& front, double& back) const {
  // The whole range is given during the background pass, when the base class has no range, and in
  // mode 0 when both clip planes are on or both off. With just one of them on, mode 0 uses the
  // base class's range.
  if (m_backgroundPass || (mode() == 0 && isFrontClipped() == isBackClipped()) ||
      !OdGsBaseMaterialViewMT::sceneDepth(front, back)) {
    front = 1e20;
    back = -1e20;
  }
  return true;
}

// --- Traits -------------------------------------------------------------------------------------

D3DCOLOR ExGsDirectXView::traitsColor(const OdCmPackedColor& color) const {
  // Indexed colours are looked up in the device's palette, whose entries have red in the lowest
  // byte: 0x00FF0000, a blue, becomes 0xFF0000FF. An index past the palette, or no device, gives
  // opaque white.
  const auto method = color.colorMethod();
  if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
    const ExGsDirectXDevice* device = directXDevice();
    const OdUInt16 index = color.colorIndex();
    if (device && index < device->logicalPalette().length()) {
      const COLORREF entry = device->logicalPalette()[index];
      return 0xFF000000u | (entry & 0xFFu) << 16 | (entry & 0xFF00u) | (entry >> 16 & 0xFFu);
    }
    return 0xFFFFFFFFu;
  }
  return 0xFF000000u | (color.color() & 0x00FFFFFFu);
}

// Passes the effective traits on to the geometry. ownerDrawDc calls it as well, to have them
// current before it hands over an image.
void ExGsDirectXView::onTraitsModified() {
  OdGsBaseMaterialViewMT::onTraitsModified();
  if (stateFlags() & kSkipGeometryFlag)
    return;
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  D3DCOLOR color = traitsColor(traits.m_color);
  // Transparency that is not given as an alpha value counts as opaque.
  const OdUInt8 alpha = traits.m_transparency.method() == OdCmPackedTransparency::kByAlpha
                            ? traits.m_transparency.alpha()
                            : OdUInt8(255);
  const OdInt32 renderMode = mode();
  // Mode 0 carries the alpha in the colour's top byte for blending. Other modes pass it apart and
  // inverted, so alpha 64 becomes transparency 191, and mode 2 ignores it to keep faces opaque.
  if (renderMode == 0) {
    color = (color & 0x00FFFFFFu) | OdUInt32(alpha) << 24;
    m_geometry->setTransparency(0);
  } else {
    m_geometry->setTransparency(renderMode == 2 ? 0 : OdUInt8(255 - alpha));
  }
  m_geometry->setColor(color);
  OdInt32 lineweight = OdInt32(traits.m_lineWeight);
  bool defaultStyle = true;
  OdInt32 endStyle = 2, joinStyle = 2;
  if (renderMode == 0 && appliesPlotStyles()) {
    // The plot style's lineweight (millimetres; below 0 the object's), end and join styles; the
    // colour was settled with it.
    const OdPsPlotStyleValues& style = appliedPlotStyle();
    // The lineweight is in hundredths of a millimetre, so a style's 0.25 mm becomes 25.
    if (style.m_lineweight >= 0.0)
      lineweight = odrxRoundToIntSaturated(style.m_lineweight * 100.0);
    const D3dPlayContext& play = m_geometry->playContext();
    const bool objectEnd = style.m_endStyle == OdPsPlotStyleValues::kObjectEndStyle;
    const bool objectJoin = style.m_joinStyle == OdPsPlotStyleValues::kObjectJoinStyle;
    // True just when both the end and the join style are left to the object; a single one set by
    // the plot style is enough to clear it.
    defaultStyle = objectEnd && objectJoin;
    endStyle = objectEnd ? play.defaultEndStyle : style.m_endStyle;
    joinStyle = objectJoin ? play.defaultJoinStyle : style.m_joinStyle;
  }
  OdInt32 pixels = 1;
  // A weight of 0 or less, or a view without table and scale to convert it, gives a line of 1
  // pixel. So does a conversion that throws.
  if (lineweight > 0 && (!lineweightEnum().isEmpty() || lineweightToDcScale() != 0.0)) {
    try {
      pixels = std::max(1, lineweightToPixels(lineweight));
    } catch (const OdError&) {
      pixels = 1;
    }
  }
  m_geometry->setLineweight(lineweight, pixels);
  m_geometry->setLineStyle(defaultStyle, endStyle, joinStyle);
}

// --- Owner-drawn objects ------------------------------------------------------------------------

void ExGsDirectXView::ownerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                  const OdGeVector3d& v, const OdGiSelfGdiDrawable* drawable, bool,
                                  bool) {
  // The object draws itself with GDI into a bitmap as large as its visible pixel box, and the
  // bitmap then goes to the geometry as a raster image placed on that box.
  const ExGsDirectXDevice* device = directXDevice();
  if (!drawable || !device || (stateFlags() & kSkipGeometryFlag))
    return;
  onTraitsModified();
  // While display lists are recorded the whole object goes in: the view may change.
  const bool clip = !(stateFlags() & kPerLoopRecording);
  const OdGeMatrix3d& modelToEye = modelToViewProc().modelToEyeTransform();
  const OdGePoint3d eyeOrigin = modelToEye * origin;
  const OdGeVector3d eyeU = OdGeVector3d(u).transformBy(modelToEye);
  const OdGeVector3d eyeV = OdGeVector3d(v).transformBy(modelToEye);
  const OdGePoint2d corner(eyeOrigin.x, eyeOrigin.y);
  const OdGeVector2d u2(eyeU.x, eyeU.y), v2(eyeV.x, eyeV.y);
  // The parallelogram seen along the eye's z axis; the depth of its origin is used for the whole
  // object.
  std::vector<OdGePoint2d> outline = {corner, corner + u2, corner + u2 + v2, corner + v2};
  auto boundsOf = [](const std::vector<OdGePoint2d>& points, OdGePoint2d& low, OdGePoint2d& high) {
    low = high = points.front();
    for (const OdGePoint2d& point : points) {
      low.set(std::min(low.x, point.x), std::min(low.y, point.y));
      high.set(std::max(high.x, point.x), std::max(high.y, point.y));
    }
  };
  OdGePoint2d wholeLow, wholeHigh;
  boundsOf(outline, wholeLow, wholeHigh);

  const OdGeMatrix3d eyeToDevice = eyeToScreenMatrix();
  const OdGsDeviceRect& output = device->outputRect();
  const double deviceLeft = std::min(output.x0, output.x1);
  const double deviceTop = std::min(output.y0, output.y1);
  OdGePoint2d low = wholeLow, high = wholeHigh;
  if (clip) {
    // The view's field and the device's rectangle, in eye coordinates at the object's depth
    // (where the projection is affine in x and y).
    OdGePoint3d field[5];
    odgsViewFieldRectangle(*this, field);
    OdGePoint2d clipLow(field[0].x, field[0].y), clipHigh(field[2].x, field[2].y);
    // At this depth a device point is p0 + x * alongX + y * alongY. toEye solves the two equations
    // for x and y.
    const OdGePoint3d p0 = eyeToDevice * OdGePoint3d(0.0, 0.0, eyeOrigin.z);
    const OdGeVector3d alongX = eyeToDevice * OdGePoint3d(1.0, 0.0, eyeOrigin.z) - p0;
    const OdGeVector3d alongY = eyeToDevice * OdGePoint3d(0.0, 1.0, eyeOrigin.z) - p0;
    const double det = alongX.x * alongY.y - alongY.x * alongX.y;
    // When the projection squeezes the plane to a line there is no inverse, and the object is
    // clipped to the view's field alone.
    if (std::fabs(det) > 1e-300 && std::isfinite(det)) {
      auto toEye = [&](double x, double y) {
        const double dx = x - p0.x, dy = y - p0.y;
        // With p0 = (400, 300), alongX = (10, 0) and alongY = (0, -10), det is -100, and device
        // point (500, 300) gives x = 100 * -10 / -100 = 10 and y = 0.
        return OdGePoint2d((dx * alongY.y - alongY.x * dy) / det,
                           (alongX.x * dy - dx * alongX.y) / det);
      };
      OdGePoint2d deviceLow = toEye(output.x0, output.y0), deviceHigh = deviceLow;
      for (const OdGePoint2d& corner : {toEye(output.x1, output.y0), toEye(output.x1, output.y1),
                                        toEye(output.x0, output.y1)}) {
        deviceLow.set(std::min(deviceLow.x, corner.x), std::min(deviceLow.y, corner.y));
        deviceHigh.set(std::max(deviceHigh.x, corner.x), std::max(deviceHigh.y, corner.y));
      }
      // The smaller box wins on each side: the overlap of the field and the device rectangle.
      clipLow.set(std::max(clipLow.x, deviceLow.x), std::max(clipLow.y, deviceLow.y));
      clipHigh.set(std::min(clipHigh.x, deviceHigh.x), std::min(clipHigh.y, deviceHigh.y));
    }
    outline = clipToBox(std::move(outline), clipLow, clipHigh);
    // Nothing of the object is visible.
    if (outline.size() < 3)
      return;
    boundsOf(outline, low, high);
  }

  // Device pixels, relative to the device's rectangle; y grows downwards.
  auto pixels = [&](const OdGePoint2d& a, const OdGePoint2d& b, RECT& rect) {
    const OdGePoint3d p = eyeToDevice * OdGePoint3d(a.x, a.y, eyeOrigin.z);
    const OdGePoint3d q = eyeToDevice * OdGePoint3d(b.x, b.y, eyeOrigin.z);
    const double left = std::round(std::min(p.x, q.x) - deviceLeft);
    const double right = std::round(std::max(p.x, q.x) - deviceLeft);
    const double top = std::round(std::min(p.y, q.y) - deviceTop);
    const double bottom = std::round(std::max(p.y, q.y) - deviceTop);
    // Below 2^30 the values fit a LONG, and so does the difference of two of them. Writing the
    // test as a negated "less than" also turns away values that are not numbers.
    constexpr double kLimit = 1 << 30;
    if (!(std::fabs(left) < kLimit && std::fabs(right) < kLimit && std::fabs(top) < kLimit &&
          std::fabs(bottom) < kLimit))
      return false;
    rect = RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    return true;
  };
  // The object needs its whole rectangle to lay itself out, while the bitmap covers just the
  // visible part.
  RECT whole{}, part{};
  if (!pixels(wholeLow, wholeHigh, whole) || !pixels(low, high, part))
    return;
  const LONG width = part.right - part.left, height = part.bottom - part.top;
  // Compared before the bitmap is made, so a huge object uses no memory. While recording, nothing
  // was clipped, and the size of the whole object counts.
  if (width <= 0 || height <= 0 || width > kLargestBitmapSide || height > kLargestBitmapSide)
    return;
  const GDI_BMPPtr bitmap = GDI_BMP::createObject();
  if (!bitmap->create(width, height))
    return;
  // Shifts the drawing so that the visible part's corner falls on pixel (0, 0): with part.left =
  // 200, what the object draws at x = 200 lands in column 0. The rest falls outside the bitmap and
  // GDI cuts it off.
  SetWindowOrgEx(bitmap->dc(), part.left, part.top, nullptr);
  drawable->draw(const_cast<OdGiSelfGdiDrawable*>(drawable), bitmap->dc(),
                 OdGsDeviceRect{whole.left, whole.top, whole.right, whole.bottom});

  // The bitmap on the clipped box: its lower left corner, a pixel's step right and up.
  const OdGePoint3d lowerLeft(low.x, low.y, eyeOrigin.z);
  const OdGeVector3d right(high.x - low.x, 0.0, 0.0), up(0.0, high.y - low.y, 0.0);
  // Direct3D will apply this matrix to what the geometry draws, so the box in eye coordinates goes
  // through its inverse first. That also accounts for the offset, as the image does not pass
  // through m_offsetNode.
  const OdGeMatrix3d toGeometry = worldMatrix();
  if (std::fabs(toGeometry.determinant()) <= 1e-300)
    return;
  const OdGeMatrix3d eyeToGeometry = toGeometry.inverse();
  // The two vectors are steps per pixel, hence the divisions by the bitmap's width and height.
  m_geometry->rasterImageProc(eyeToGeometry * lowerLeft,
                              OdGeVector3d(right).transformBy(eyeToGeometry) / double(width),
                              OdGeVector3d(up).transformBy(eyeToGeometry) / double(height),
                              bitmap.get(), nullptr, 0, false, 50.0, 50.0, 0.0);
}

// --- Display lists ------------------------------------------------------------------------------

OdRxObjectPtr ExGsDirectXView::newGsMetafile() {
  return m_geometry->newMetafile();
}

// The base class begins first and, in endMetafile, ends last, so the geometry's recording lies
// within its own.
void ExGsDirectXView::beginMetafile(OdRxObject* metafile) {
  OdGsBaseMaterialViewMT::beginMetafile(metafile);
  m_geometry->beginMetafile(metafile, this);
}

void ExGsDirectXView::endMetafile(OdRxObject* metafile) {
  m_geometry->endMetafile();
  OdGsBaseMaterialViewMT::endMetafile(metafile);
}

void ExGsDirectXView::playMetafile(const OdRxObject* metafile) {
  // Set per display list, as lists within the work set and outside it can follow each other.
  setFog((stateFlags() & kFadedFlag) != 0);
  m_geometry->playMetafile(metafile);
}

void ExGsDirectXView::setFog(bool on) {
  if (on == m_fogEnabled)
    return;
  // Recorded even without a Direct3D device. The fog states go to the device directly and not
  // through the cache, so this flag is what tells whether fog is on.
  m_fogEnabled = on;
  IDirect3DDevice9* device3d = d3d();
  if (!device3d)
    return;
  if (!on) {
    device3d->SetRenderState(D3DRS_FOGENABLE, FALSE);
    return;
  }
  // The drawables' own depth: the view answers the whole depth range in the 2D mode.
  double nearZ = 0.0;
  double farZ = 0.0;
  double front = 0.0;
  double back = 0.0;
  // Asks the base class by name, since this view's own sceneDepth may answer 1e20 both ways.
  if (OdGsBaseMaterialViewMT::sceneDepth(front, back)) {
    nearZ = std::clamp(std::min(front, back), -1e20, 1e20);
    farZ = std::clamp(std::max(front, back), -1e20, 1e20);
  }
  // Drawables in one plane facing the camera have no depth: any positive one gives the fading.
  double depth = farZ - nearZ;
  // Written as a negation so that a depth that is not a number is replaced too.
  if (!(depth > 0.0))
    depth = 1.0;
  // The setting is read as a percentage; without a context there is no fading.
  const double fading = 0.01 * double(OdUInt32(context() ? context()->hostSettingC() : 0));
  // Keeps the conversion within the range of a float, however large the scene.
  auto toFloat = [](double value) { return float(std::clamp(value, -1e20, 1e20)); };
  // The ramp is made so long that the scene covers a tiny piece of it and fades almost evenly. For
  // a setting of 50 and depths 0 to 10 it runs from -1275 to 1285, which puts 49.8 percent of fog
  // at depth 0 and 50.2 at depth 10.
  const float start = toFloat(nearZ - fading * depth * 255.0);
  const float end = toFloat(farZ + (1.0 - fading) * depth * 255.0);
  const ExGsDirectXDevice* device = directXDevice();
  device3d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device3d->SetRenderState(D3DRS_FOGCOLOR, device ? device->backgroundD3dColor() : 0xFF000000u);
  device3d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  device3d->SetRenderState(D3DRS_FOGSTART, floatBits(start));
  device3d->SetRenderState(D3DRS_FOGEND, floatBits(end));
}

// --- Model transforms ---------------------------------------------------------------------------

void ExGsDirectXView::setWorldTransform() {
  // Loads the product of all pushed transforms, so it must follow each change of the stack that
  // Direct3D should see.
  if (IDirect3DDevice9* device3d = d3d())
    setTransform(device3d, D3DTS_WORLD, worldMatrix());
}

void ExGsDirectXView::pushDeviceTransform(const OdGeMatrix3d& transform, OdUInt32 flags) {
  // Without the flag, Direct3D is to apply the transform and the world matrix is reloaded.
  if (!(flags & kVectorizerTransform)) {
    OdGeMatrix3d pushed = transform;
    if (m_offsetMode) {
      // With C for m_cpuTransform and T for the transform, vertices that arrive as C * p need C *
      // T * C^-1, which gives C * T * p. When the translation of T is too coarse for floats, C^-1
      // is left out, for vertices that arrive as plain p. In both cases m_eyeTransform then
      // completes the way to the eye.
      pushed = m_cpuTransform * transform;
      if (translationResolution(m_deviceProjection * transform) < 1.0)
        pushed = pushed * m_cpuTransformInverse;
    }
    m_modelTransforms.push_back(pushed);
    setWorldTransform();
    return;
  }
  // Outside the offset mode a transform with the flag calls for nothing here.
  if (!m_offsetMode)
    return;
  m_modelTransforms.push_back(transform);
  if (m_offsetNode.isNull())
    return;
  // The first push decides whether vertices get the offset (bit 2) or go through unchanged (bit
  // 1), by how coarse the combined translation is on the device. Nested pushes follow that choice
  // until the flags are cleared, so the two bits are not set together.
  if ((m_offsetPushFlags & 2) ||
      (!(m_offsetPushFlags & 1) &&
       translationResolution(m_deviceProjection * modelToViewProc().modelToWorldTransform() *
                             transform) < 1.0)) {
    m_offsetNode->setTransform(m_cpuTransform);
    m_offsetPushFlags |= 2;
  } else {
    m_offsetNode->setTransform(OdGeMatrix3d());
    m_offsetPushFlags |= 1;
  }
}

void ExGsDirectXView::popDeviceTransform(OdUInt32 flags) {
  if (!(flags & kVectorizerTransform)) {
    // A pop without a matching push is ignored.
    if (!m_modelTransforms.empty())
      m_modelTransforms.pop_back();
    setWorldTransform();
    return;
  }
  if (!m_offsetMode || m_modelTransforms.empty())
    return;
  m_modelTransforms.pop_back();
  // If vertices went through unchanged and the transform now on top still has a coarse
  // translation, the node stays at the identity. Otherwise the offset comes back.
  if (!m_modelTransforms.empty() && (m_offsetPushFlags & 1) &&
      translationResolution(m_deviceProjection * m_modelTransforms.back()) >= 1.0) {
    if (!m_offsetNode.isNull())
      m_offsetNode->setTransform(OdGeMatrix3d());
    return;
  }
  if (!m_offsetNode.isNull())
    m_offsetNode->setTransform(m_cpuTransform);
  // With the stack empty, the next push decides afresh.
  if (m_modelTransforms.empty())
    m_offsetPushFlags = 0;
}

// --- Lights -------------------------------------------------------------------------------------

void ExGsDirectXView::addLight(D3DLIGHT9& light, const OdGiLightCommonData& data) {
  // Completes a light whose type, place and attenuation the caller has filled in, and switches it
  // on in the next slot.
  IDirect3DDevice9* device3d = d3d();
  if (!device3d)
    return;
  OdUInt32 rgb = 0;
  const auto method = data.m_color.colorMethod();
  if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
    const ExGsDirectXDevice* device = directXDevice();
    const OdUInt16 index = data.m_color.colorIndex();
    // Unlike traitsColor, which falls back to white, an index outside the palette throws here.
    if (!device || index >= device->logicalPalette().length())
      throw OdError(eInvalidIndex);
    const COLORREF entry = device->logicalPalette()[index];
    rgb = (entry & 0xFFu) << 16 | (entry & 0xFF00u) | (entry >> 16 & 0xFFu);
  } else {
    rgb = data.m_color.color() & 0x00FFFFFFu;
  }
  // An intensity of 0 or less counts as 1.
  const double scale = data.m_intensity > 0.0 ? data.m_intensity : 1.0;
  light.Diffuse = {float(((rgb >> 16) & 0xFF) / 255.0 * scale),
                   float(((rgb >> 8) & 0xFF) / 255.0 * scale), float((rgb & 0xFF) / 255.0 * scale),
                   1.0f};
  // The largest range Direct3D 9 accepts, so distance alone does not cut the light off.
  light.Range = std::sqrt(std::numeric_limits<float>::max());
  // A light with a value that is not finite would darken every face: it is left out.
  const float values[] = {light.Position.x,   light.Position.y,  light.Position.z,
                          light.Direction.x,  light.Direction.y, light.Direction.z,
                          light.Diffuse.r,    light.Diffuse.g,   light.Diffuse.b,
                          light.Theta,        light.Phi,         light.Attenuation0,
                          light.Attenuation1, light.Attenuation2};
  if (!std::isfinite(data.m_intensity) ||
      !std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); }))
    return;
  // Slot 0 belongs to the default light, so lights of the scene start at 1. A light rejected above
  // takes no slot and leaves the default light on.
  ++m_lightCount;
  device3d->SetLight(m_lightCount, &light);
  device3d->LightEnable(m_lightCount, TRUE);
  // The first light of the scene replaces the default one.
  if (m_lightCount == 1)
    device3d->LightEnable(0, FALSE);
}

namespace {

bool finite(const OdGePoint3d& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool finite(const OdGeVector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Direct3D divides the light by A0 + A1 * d + A2 * d * d. One over the intensity in the term for
// the kind makes the intensity a factor: kind 2, intensity 4 and distance 2 give 1 / (0.25 * 4) =
// 1. An intensity of 0 would divide by zero and counts as 1.
void setAttenuation(D3DLIGHT9& light, const OdGiLightAttenuation& attenuation, double intensity) {
  const float value = intensity != 0.0 ? float(1.0 / intensity) : 1.0f;
  switch (attenuation.m_kind) {
  case 0:
    light.Attenuation0 = value;
    break;
  case 1:
    light.Attenuation1 = value;
    break;
  case 2:
    light.Attenuation2 = value;
    break;
  default:
    break;
  }
}

} // namespace

void ExGsDirectXView::addPointLight(const OdRxObject* object) {
  const auto* traits = dynamic_cast<const OdGiPointLightTraits*>(object);
  // Modes below 3 are drawn without lighting, so lights are left out there.
  if (!traits || mode() < 3)
    return;
  OdGiPointLightTraitsData data;
  traits->position(data.m_position);
  traits->attenuation(data.m_attenuation);
  data.m_intensity = traits->intensity();
  traits->lightColor(data.m_color);
  if (!finite(data.m_position) || !std::isfinite(data.m_intensity))
    return;
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  // In eye coordinates, as the world matrix already takes vertices to the eye.
  light.Position = d3dVector(modelToViewProc().worldToEyeTransform() * data.m_position);
  setAttenuation(light, data.m_attenuation, data.m_intensity);
  addLight(light, data);
}

void ExGsDirectXView::addSpotLight(const OdRxObject* object) {
  const auto* traits = dynamic_cast<const OdGiSpotLightTraits*>(object);
  if (!traits || mode() < 3)
    return;
  OdGiSpotLightTraitsData data;
  traits->position(data.m_position);
  traits->targetLocation(data.m_target);
  traits->attenuation(data.m_attenuation);
  data.m_intensity = traits->intensity();
  traits->lightColor(data.m_color);
  if (!finite(data.m_position) || !finite(data.m_target) || !std::isfinite(data.m_intensity))
    return;
  const OdGeMatrix3d& worldToEye = modelToViewProc().worldToEyeTransform();
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_SPOT;
  light.Position = d3dVector(worldToEye * data.m_position);
  // A difference of two points, so the matrix turns and scales it without adding its translation.
  OdGeVector3d direction = (data.m_target - data.m_position).transformBy(worldToEye);
  // The tiny tolerance lets very short vectors be normalized instead of counting as zero.
  direction.normalize(OdGeTol(1e-300));
  light.Direction = d3dVector(direction);
  // Theta is the fully lit inner cone and Phi the outer cone where the light ends.
  light.Theta = float(traits->hotspot());
  light.Phi = float(traits->falloff());
  setAttenuation(light, data.m_attenuation, data.m_intensity);
  addLight(light, data);
}

void ExGsDirectXView::addDistantLight(const OdRxObject* object) {
  const auto* traits = dynamic_cast<const OdGiDistantLightTraits*>(object);
  if (!traits || mode() < 3)
    return;
  OdGiDistantLightTraitsData data;
  traits->lightDirection(data.m_direction);
  data.m_intensity = traits->intensity();
  traits->lightColor(data.m_color);
  if (!finite(data.m_direction) || !std::isfinite(data.m_intensity))
    return;
  D3DLIGHT9 light{};
  // A directional light has no position and no falloff with distance, so neither is filled in.
  light.Type = D3DLIGHT_DIRECTIONAL;
  OdGeVector3d direction =
      OdGeVector3d(data.m_direction).transformBy(modelToViewProc().worldToEyeTransform());
  direction.normalize(OdGeTol(1e-300));
  light.Direction = d3dVector(direction);
  addLight(light, data);
}

// --- Primitives ---------------------------------------------------------------------------------

void ExGsDirectXView::shell(OdInt32 numVertices, const OdGePoint3d* vertexList,
                            OdInt32 faceListSize, const OdInt32* faceList,
                            const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                            const OdGiVertexData* vertexData) {
  const ExGsDirectXDevice* device = directXDevice();
  // Back faces are dropped just in the lit modes, when the device asks for it and the shell brings
  // normals of its own for faces or vertices.
  const bool oneSided =
      device && device->discardBackFaces() && mode() > 2 &&
      ((faceData && faceData->normals()) || (vertexData && vertexData->normals()));
  if (!oneSided) {
    OdGsBaseMaterialViewMT::shell(numVertices, vertexList, faceListSize, faceList, edgeData,
                                  faceData, vertexData);
    return;
  }
  // Holds for this shell alone: two-sided drawing is switched on again afterwards, also when the
  // base class throws.
  m_geometry->setTwoSided(false);
  try {
    OdGsBaseMaterialViewMT::shell(numVertices, vertexList, faceListSize, faceList, edgeData,
                                  faceData, vertexData);
  } catch (...) {
    m_geometry->setTwoSided(true);
    throw;
  }
  m_geometry->setTwoSided(true);
}

void ExGsDirectXView::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                           const OdGeVector3d& direction, const OdChar* text, OdInt32 length,
                           bool raw, const OdGiTextStyle* style) {
  // Without a style, or with flag 0x20 set in it, the text is drawn as ordinary geometry. The mode
  // is cleared on both ways out, so that it does not reach the next primitive.
  const bool textMode = style && !(style->flags() & 0x20);
  m_geometry->setTextMode(textMode);
  try {
    OdGsBaseMaterialViewMT::text(position, normal, direction, text, length, raw, style);
  } catch (...) {
    m_geometry->setTextMode(false);
    throw;
  }
  m_geometry->setTextMode(false);
}
