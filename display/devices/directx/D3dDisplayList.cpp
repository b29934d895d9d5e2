/*
 * Records points, lines and triangles into vertex arrays and chains of small records, and plays
 * them on a Direct3D 9 device. The recorder sends output to one of three streams, gathers
 * neighbouring output of one kind into a run and turns the run into a packed record of a first
 * index and a count in the metafile's chain of that stream. Vertices reach the metafile only in
 * finish(), so a list is played after it. Playing sets the base pointers those indices refer to,
 * then walks the chains in order. Textures, stipple state and line style are shared through the
 * play context.
 */
#include "display/devices/directx/D3dDisplayList.h"

#include "display/devices/directx/D3dMaterials.h"
#include "display/devices/directx/D3dRenderStateCache.h"
#include "graphics/system/nodes/OdGsHighlightBranch.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/textures/OdGiMaterialTextureEntry.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Both record operators must name the same allocator, since a block goes back to the one it came
// from.
constexpr int kChunkAllocatorIndex = 1;

// Room is made for the source's length before appending, so the spare capacity built up while
// recording is not carried into the finished list.
template <class Array>
Array trimmedCopy(const Array& source, int growBy) {
  Array copy(source.length(), growBy);
  copy.append(source);
  return copy;
}

} // namespace

// The order of the vertices is turned as well as the normals: culling goes by winding and lighting
// by normal, so a back face needs both. Front (A, B, C) becomes (C, B, A); positions and the other
// vertex fields stay.
std::array<D3dTexturedVertex, 3>
d3dReversedTriangle(const std::array<D3dTexturedVertex, 3>& front) {
  std::array<D3dTexturedVertex, 3> back = {front[2], front[1], front[0]};
  for (D3dTexturedVertex& vertex : back) {
    vertex.nx = -vertex.nx;
    vertex.ny = -vertex.ny;
    vertex.nz = -vertex.nz;
  }
  return back;
}

// Textures.

IDirect3DTexture9* d3dMakeTexture(IDirect3DDevice9* device, UINT width, UINT height,
                                  const DWORD* texels) {
  if (!device || width == 0 || height == 0)
    return nullptr;
  // One level, so there are no mipmaps to fill. The managed pool keeps a system memory copy, so
  // the texture outlives a device reset.
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                   nullptr)) ||
      !texture)
    return nullptr;
  D3DLOCKED_RECT locked{};
  // The texture is already counted at this point, so a failed lock must release it; the caller
  // gets either a filled texture or null.
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
    texture->Release();
    return nullptr;
  }
  auto* row = static_cast<std::uint8_t*>(locked.pBits);
  // Rows are copied one by one because the locked pitch may exceed width * 4, while the source
  // rows lie close together. At width 2 a source row is 8 bytes, whatever the pitch.
  for (UINT y = 0; y < height; ++y, row += locked.Pitch)
    std::memcpy(row, texels + std::size_t(y) * width, std::size_t(width) * 4);
  texture->UnlockRect(0);
  return texture;
}

// The play context.

namespace {

// Vertices gathered before a batch is drawn: 128 segments of a list or 255 of a strip. It must be
// even, so that a list batch ends between two segments.
constexpr std::size_t kDashBatch = 256;

// Stage 0 samples the texture point by point, wrapping, with the texture's alpha.
void setDashStage(const D3dPlayContext& context, bool modulate) {
  // Without a cache nothing is set and the lines are drawn with the stage as it stands.
  D3dRenderStateCache* cache = context.stateCache;
  if (!cache)
    return;
  // Modulating with a white texel keeps the line's own colour; the underlay takes the texture's
  // colour alone and ignores the vertex colour.
  cache->setTextureStageState(0, D3DTSS_COLOROP, modulate ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  cache->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  cache->setTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  cache->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  cache->setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  cache->setSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  cache->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  cache->setSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  cache->setSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  // The stipples leave stage 0 with coordinates generated from camera space and a projected
  // transform; the dash lookup needs the vertices' own first coordinate set, untransformed.
  cache->setTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  cache->setTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  cache->setIdentityTextureTransform(0);
  // The alpha test cuts the gaps: a texel of alpha 255 passes "greater than 127" and one of alpha
  // 0 fails. The underlay is opaque and needs no test.
  cache->setRenderState(D3DRS_ALPHATESTENABLE, modulate ? TRUE : FALSE);
  if (modulate) {
    cache->setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    cache->setRenderState(D3DRS_ALPHAREF, 127);
  }
}

} // namespace

// One texture of a single texel per colour, made on first use and owned by the context, so callers
// must not release it. The texel's alpha is forced to 255 but the key keeps the alpha given:
// 0x00102030 and 0xFF102030 are two entries. A failed creation is not stored, and the next call
// tries again.
IDirect3DTexture9* D3dPlayContext::solidTexture(D3DCOLOR color) {
  const auto found = solidTextures.find(color);
  if (found != solidTextures.end())
    return found->second;
  const DWORD texel = color | 0xFF000000u;
  IDirect3DTexture9* texture = d3dMakeTexture(d3dDevice, 1, 1, &texel);
  if (texture)
    solidTextures.emplace(color, texture);
  return texture;
}

// The index is an opacity from 0 to 255, and larger values count as 255. Each pattern is made on
// first use and stays in its slot until releaseTextures(). After a failure the slot stays null,
// the caller goes without a stipple, and a later call tries again.
IDirect3DTexture9* D3dPlayContext::transparencyTexture(OdUInt32 index) {
  index = std::min(index, OdUInt32(255));
  if (transparencyTextures.size() <= index)
    transparencyTextures.resize(index + 1, nullptr);
  // A reference into the vector, so the texture made below is stored by plain assignment; the
  // vector must not be resized while it is in use.
  IDirect3DTexture9*& texture = transparencyTextures[index];
  if (texture || !d3dDevice || !OdGiMaterialTextureEntry::classDescriptor() ||
      !OdGiDefaultMaterialTextureDataImpl::classDescriptor())
    return texture;
  // The pattern of the procedural opacity loading, kept as plain pixels.
  try {
    const OdGiMaterialTextureEntryPtr entry = OdGiMaterialTextureEntry::createObject();
    OdGiContext* context = vectorizer ? vectorizer->giContext() : nullptr;
    if (!entry->loadOpacityPattern(OdGiTextureDeviceInfo{},
                                   OdGiDefaultMaterialTextureDataImpl::classDescriptor(), context,
                                   index / 255.0))
      return nullptr;
    OdArray<OdUInt32> pixels;
    OdUInt32 width = 0;
    OdUInt32 height = 0;
    entry->textureData()->textureData(pixels, width, height);
    // The pixel count is checked because d3dMakeTexture copies width * height texels without
    // knowing the array's length.
    if (width == 0 || height == 0 || pixels.length() < width * height)
      return nullptr;
    texture = d3dMakeTexture(d3dDevice, width, height, pixels.asArrayPtr());
  } catch (const OdError&) {
    // Playing goes on without the pattern; the error does not leave this method.
    texture = nullptr;
  }
  return texture;
}

// Pointers are nulled and containers emptied after the release, so a second call does nothing and
// the textures are made again when next asked for. Solid textures need no null test because only
// successful ones are stored.
void D3dPlayContext::releaseTextures() {
  if (dashTexture)
    dashTexture->Release();
  dashTexture = nullptr;
  if (stippleTexture)
    stippleTexture->Release();
  stippleTexture = nullptr;
  for (IDirect3DTexture9*& texture : transparencyTextures)
    if (texture)
      texture->Release();
  transparencyTextures.clear();
  for (auto& entry : solidTextures)
    entry.second->Release();
  solidTextures.clear();
}

// Takes a count of primitives, as Direct3D does. Highlighted lines are drawn dashed instead of
// plain, over an underlay when the render mode is above 1.
void D3dPlayContext::drawLines(D3DPRIMITIVETYPE type, UINT count, const D3dPlainVertex* vertices) {
  if (!vertices || count == 0)
    return;
  if (!isHighlighted() || !d3dDevice) {
    draw(type, count, vertices, sizeof(D3dPlainVertex));
    return;
  }
  const bool isList = type == D3DPT_LINELIST;
  // The dashing counts vertices: 3 segments are 6 vertices in a list and 4 in a strip.
  drawDashedLines(vertices, OdInt32(isList ? count * 2 : count + 1), renderMode() > 1, isList);
}

// Draws the lines in their own space with a texture coordinate that grows by 1 for every 8 device
// pixels travelled. The two texels of the dash texture then give about 4 pixels of line and 4 of
// gap at any zoom; a segment of 20 pixels runs from 0 to 2.5. `count` is in vertices.
void D3dPlayContext::drawDashedLines(const D3dPlainVertex* vertices, OdInt32 count, bool underlay,
                                     bool isList) {
  if (!d3dDevice || !vertices || count < 2)
    return;
  if (!dashTexture) {
    // One opaque white texel for the dash, one fully transparent texel for the gap.
    const DWORD texels[2] = {0xFFFFFFFFu, 0x00000000u};
    dashTexture = d3dMakeTexture(d3dDevice, 2, 1, texels);
  }
  if (dashVertices.capacity() < kDashBatch)
    dashVertices.reserve(kDashBatch);
  // The dash vertices have their own format; the caller's is put back at the end, because records
  // played next rely on it.
  DWORD savedFvf = 0;
  d3dDevice->GetFVF(&savedFvf);
  setFvf(kD3dDashFvf);
  // While suspended, the stipple code keeps its values but leaves the stages alone, so it cannot
  // overwrite the dash settings.
  setStippleState(kStippleSuspended, true);

  auto devicePoint = [this](const D3dPlainVertex& vertex) {
    return toDevice * OdGePoint3d(vertex.x, vertex.y, vertex.z);
  };
  // Each batch is drawn twice when there is an underlay: first solid, then dashed over it, so the
  // underlay colour remains in the gaps. Without a solid texture only the dashes are drawn.
  auto drawBatch = [&](UINT primitives) {
    if (primitives == 0)
      return;
    const D3DPRIMITIVETYPE type = isList ? D3DPT_LINELIST : D3DPT_LINESTRIP;
    if (underlay) {
      if (IDirect3DTexture9* solid = solidTexture(underlayColor)) {
        setDashStage(*this, false);
        setTexture(0, solid);
        d3dDevice->DrawPrimitiveUP(type, primitives, dashVertices.data(), sizeof(D3dDashVertex));
      }
    }
    setDashStage(*this, dashTexture != nullptr);
    setTexture(0, dashTexture);
    d3dDevice->DrawPrimitiveUP(type, primitives, dashVertices.data(), sizeof(D3dDashVertex));
  };

  dashVertices.clear();
  double length = 0.0;
  if (isList) {
    // In a list the pattern runs on only where a segment starts at the device point where the
    // previous one ended; otherwise it restarts at 0. Connected segments of 5 and 6 pixels get
    // coordinates 0 to 0.625 and 0.625 to 1.375.
    OdGePoint3d previousEnd;
    bool hasPrevious = false;
    for (OdInt32 i = 0; i + 1 < count; i += 2) {
      const OdGePoint3d a = devicePoint(vertices[i]);
      const OdGePoint3d b = devicePoint(vertices[i + 1]);
      if (!hasPrevious || !a.isEqualTo(previousEnd))
        length = 0.0;
      const double start = length;
      // Depth is left out: only the distance covered on the screen spaces the dashes.
      length += OdGeVector3d(b.x - a.x, b.y - a.y, 0.0).length();
      const D3dPlainVertex& va = vertices[i];
      const D3dPlainVertex& vb = vertices[i + 1];
      dashVertices.push_back({va.x, va.y, va.z, va.color, float(start / 8.0), 0.0f});
      dashVertices.push_back({vb.x, vb.y, vb.z, vb.color, float(length / 8.0), 0.0f});
      previousEnd = b;
      hasPrevious = true;
      if (dashVertices.size() >= kDashBatch) {
        drawBatch(UINT(dashVertices.size() / 2));
        dashVertices.clear();
      }
    }
    drawBatch(UINT(dashVertices.size() / 2));
  } else {
    // Starting from the first point itself makes the first step zero, so the strip's pattern
    // begins at 0.
    OdGePoint3d previous = devicePoint(vertices[0]);
    for (OdInt32 i = 0; i < count; ++i) {
      const OdGePoint3d point = devicePoint(vertices[i]);
      length += OdGeVector3d(point.x - previous.x, point.y - previous.y, 0.0).length();
      previous = point;
      const D3dPlainVertex& v = vertices[i];
      dashVertices.push_back({v.x, v.y, v.z, v.color, float(length / 8.0), 0.0f});
      // A full batch is drawn here only if more vertices follow; otherwise the draw after the loop
      // takes it. With 300 vertices the first batch has 256, or 255 segments; its last vertex is
      // repeated before the remaining 44, which gives the other 44 segments.
      if (dashVertices.size() >= kDashBatch && i + 1 < count) {
        drawBatch(UINT(dashVertices.size() - 1));
        // The batch's last vertex starts the next.
        const D3dDashVertex last = dashVertices.back();
        dashVertices.clear();
        dashVertices.push_back(last);
      }
    }
    // A lone vertex makes no segment.
    if (dashVertices.size() > 1)
      drawBatch(UINT(dashVertices.size() - 1));
  }
  dashVertices.clear();
  // Nothing textured after the lines but the stipples in force.
  setTexture(0, nullptr);
  // The test is turned off before the suspension ends, because ending it turns the test on again
  // if a stipple is in force.
  if (stateCache)
    stateCache->setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // Ending the suspension rebuilds the stipple stage, including changes stored meanwhile. It must
  // follow the unbinding of stage 0, which would otherwise remove the stipple again.
  setStippleState(kStippleSuspended, false);
  setFvf(savedFvf);
}

// Stores one of the stipple inputs and, if it changed, rebuilds the texture stage that cuts the
// pattern by alpha test. kStippleClear and values without a case of their own skip the comparison,
// which serves callers that have disturbed the stage and want it set up again.
void D3dPlayContext::setStippleState(OdInt32 which, OdUInt32 value) {
  // Returns whether the value changed, so that equal values cost no device calls.
  auto store = [](auto& field, auto wanted) {
    if (field == wanted)
      return false;
    field = wanted;
    return true;
  };
  switch (which) {
  case kMaterialTransparency:
    if (!store(materialTransparency, OdUInt8(value)))
      return;
    break;
  case kEntityTransparency:
    if (!store(entityTransparency, OdUInt8(value)))
      return;
    break;
  case kHighlightStipple:
    if (!store(highlightStipple, value != 0))
      return;
    break;
  case kStippleSuspended:
    if (!store(stippleSuspended, value != 0))
      return;
    break;
  case kStippleClear:
    materialTransparency = entityTransparency = 0;
    highlightStipple = stippleSuspended = false;
    break;
  default:
    break;
  }
  // Values set during a suspension are kept and take effect with the call that ends it.
  if (stippleSuspended || !stateCache || !d3dDevice)
    return;
  // An image on stage 0 keeps its place; the stipple then works on stage 1, on top of the image's
  // result.
  const DWORD stage = textureOnStage0 ? 1 : 0;
  // The highlight pattern gives way to the transparency pattern when an image texture is active.
  const bool screenDoor = !highlightStipple || imageTextureActive;
  IDirect3DTexture9* texture = nullptr;
  double scale = 0.25;
  if (screenDoor) {
    // The larger of the two transparencies wins; they are not added. Level 0 is opaque and needs
    // no texture, and level 55 uses the pattern of opacity 200.
    const OdUInt8 level = std::max(materialTransparency, entityTransparency);
    if (level != 0)
      texture = transparencyTexture(255u - level);
    // One repeat of the pattern spans 8 device pixels, against 4 for the highlight pattern.
    scale = 0.125;
  } else {
    if (!stippleTexture) {
      // Opaque white texels keep a pixel and its colour; zero texels drop it through the alpha
      // test.
      const DWORD o = 0xFFFFFFFFu;
      const DWORD texels[16] = {o, 0, o, 0, 0, 0, 0, o, o, 0, o, 0, 0, o, 0, 0};
      stippleTexture = d3dMakeTexture(d3dDevice, 4, 4, texels);
    }
    texture = stippleTexture;
  }
  // Reached when everything is opaque or the pattern could not be made: the stage is emptied, so
  // that no earlier stipple keeps cutting pixels.
  if (!texture) {
    stateCache->setTexture(stage, nullptr);
    stateCache->setTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // A bound image texture keeps the alpha test of its transparency.
    if (!imageTextureActive)
      stateCache->setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    return;
  }
  stateCache->setTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
  stateCache->setTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Stage 1 must take the result of stage 0, or the image would be lost; stage 0 has only the
  // vertex colour to start from.
  stateCache->setTextureStageState(stage, D3DTSS_COLORARG2,
                                   stage == 1 ? D3DTA_CURRENT : D3DTA_DIFFUSE);
  stateCache->setSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  stateCache->setSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  stateCache->setTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  stateCache->setTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Pixels are either kept whole or dropped, so no blending or sorting by depth is needed.
  stateCache->setRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  stateCache->setRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  stateCache->setRenderState(D3DRS_ALPHAREF, 127);
  stateCache->setSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  stateCache->setSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  // The four coordinates are divided by the last one for each pixel, which keeps the pattern even
  // on the screen under perspective too.
  stateCache->setTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS,
                                   D3DTTFF_COUNT4 | D3DTTFF_PROJECTED);
  // Coordinates come from the camera-space position, so vertices without texture coordinates can
  // be stippled as well.
  stateCache->setTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  stateCache->setTexture(stage, texture);
  // Camera space to device pixels, scaled so that a texel covers a pixel.
  OdGeMatrix3d toTexture;
  if (const auto* view =
          vectorizer ? dynamic_cast<const OdGsViewImpl*>(vectorizer->gsView()) : nullptr)
    toTexture = view->eyeToScreenMatrix();
  OdGeMatrix3d scaling;
  scaling(0, 0) = scale;
  scaling(1, 1) = scale;
  toTexture = scaling * toTexture;
  D3DMATRIX matrix{};
  // Rows and columns are exchanged: the Ge matrices multiply column vectors and Direct3D
  // multiplies row vectors. A translation held in column 3 lands in row 3.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      matrix.m[row][column] = float(toTexture(column, row));
  // The transform goes straight to the device, so the cache has to be told that what it holds for
  // this stage is out of date.
  d3dDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &matrix);
  stateCache->textureTransformChanged(stage);
}

// The highlight stipple is on for this one draw only, so the next faces start without it. In
// render mode 2 highlighted faces are drawn like any others.
void D3dPlayContext::drawTrianglesHighlighted(D3DPRIMITIVETYPE type, UINT count,
                                              const void* vertices, UINT stride) {
  if (renderMode() == 2) {
    draw(type, count, vertices, stride);
    return;
  }
  setStippleState(kHighlightStipple, true);
  draw(type, count, vertices, stride);
  setStippleState(kHighlightStipple, false);
}

void D3dPlayContext::drawTriangles(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                                   UINT stride) {
  if (isHighlighted())
    drawTrianglesHighlighted(type, count, vertices, stride);
  else
    draw(type, count, vertices, stride);
}

// The highlight flag lives in the vectorizer, not in the context; without a vectorizer nothing
// counts as highlighted.
bool D3dPlayContext::isHighlighted() const {
  return vectorizer && vectorizer->isHighlighted();
}

// Const for the context only: the vectorizer's flag is changed, and everything drawn afterwards
// sees it.
void D3dPlayContext::setHighlighted(bool on) const {
  if (vectorizer)
    vectorizer->setHighlighted(on);
}

// Mode 0 stands in when there is no vectorizer or view.
OdInt32 D3dPlayContext::renderMode() const {
  if (vectorizer)
    if (const OdGsView* view = vectorizer->gsView())
      return view->mode();
  return 0;
}

// `count` is in primitives, not vertices. The vertices are read during the call, so temporary and
// scratch arrays may be passed.
void D3dPlayContext::draw(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                          UINT stride) const {
  if (d3dDevice && count > 0 && vertices)
    d3dDevice->DrawPrimitiveUP(type, count, vertices, stride);
}

// State goes through the cache when there is one, so that its copy agrees with the device. The
// vertex format and texture setters below follow the same rule.
void D3dPlayContext::setRenderState(D3DRENDERSTATETYPE state, DWORD value) const {
  if (stateCache)
    stateCache->setRenderState(state, value);
  else if (d3dDevice)
    d3dDevice->SetRenderState(state, value);
}

// Asks the device rather than the cache, and gives 0 without a device. Used to save a state before
// changing it.
DWORD D3dPlayContext::renderState(D3DRENDERSTATETYPE state) const {
  DWORD value = 0;
  if (d3dDevice)
    d3dDevice->GetRenderState(state, &value);
  return value;
}

void D3dPlayContext::setFvf(DWORD format) const {
  if (stateCache)
    stateCache->setFvf(format);
  else if (d3dDevice)
    d3dDevice->SetFVF(format);
}

void D3dPlayContext::setTexture(DWORD stage, IDirect3DBaseTexture9* texture) const {
  if (stateCache)
    stateCache->setTexture(stage, texture);
  else if (d3dDevice)
    d3dDevice->SetTexture(stage, texture);
}

// Records.

void* D3dRecord::operator new(std::size_t size, std::size_t extra, const std::nothrow_t&) noexcept {
  // `extra` bytes follow the record in the same block and hold arrays of variable length. A null
  // result makes the new expression yield null without running the constructor, so callers test
  // the record.
  OdGiChunkAllocator* allocator = odgiChunkAllocator(kChunkAllocatorIndex);
  if (!allocator)
    return nullptr;
  // The operator is noexcept, so an exception from the allocator is turned into null here instead
  // of ending the program.
  try {
    return allocator->alloc(size + extra);
  } catch (...) {
    return nullptr;
  }
}

// Called by the language only when a constructor throws after the matching operator new.
void D3dRecord::operator delete(void* block, std::size_t, const std::nothrow_t&) noexcept {
  operator delete(block);
}

// Record and trailing array are one block and go back together.
void D3dRecord::operator delete(void* block) noexcept {
  if (OdGiChunkAllocator* allocator = odgiChunkAllocator(kChunkAllocatorIndex))
    allocator->release(block);
}

// The head is a record too but draws nothing itself; those behind it play in the order they were
// appended, so a state record acts on all that follow.
void D3dHeadRecord::play(D3dPlayContext& context) const {
  for (const D3dRecord* record = next; record; record = record->next)
    record->play(context);
}

// The chain takes ownership: clear() deletes the record. In an empty chain the tail is the head
// itself, so the first record needs no special case.
void D3dHeadRecord::append(D3dRecord* record) {
  record->next = nullptr;
  tail->next = record;
  tail = record;
}

void D3dHeadRecord::clear() {
  D3dRecord* record = next;
  while (record) {
    // The link is read before its record is deleted.
    D3dRecord* following = record->next;
    delete record;
    record = following;
  }
  next = nullptr;
  // The tail must return to the head; the next append would otherwise write into a deleted record.
  tail = this;
}

void D3dPointRecord::play(D3dPlayContext& context) const {
  context.draw(D3DPT_POINTLIST, 1, &vertex, sizeof(D3dPlainVertex));
}

// The index counts from the base set by the metafile for the chain being played; with no base set,
// packed records draw nothing.
void D3dPackedPointRecord::play(D3dPlayContext& context) const {
  if (context.vertexBase)
    context.draw(D3DPT_POINTLIST, UINT(count), context.vertexBase + first, sizeof(D3dPlainVertex));
}

// Here `count` is in segments, each with two vertices of its own.
void D3dPackedPolylineRecord::play(D3dPlayContext& context) const {
  if (context.vertexBase)
    context.drawLines(D3DPT_LINELIST, UINT(count), context.vertexBase + first);
}

// Here `count` is in vertices, one more than the segments drawn.
void D3dPackedPolylineStripRecord::play(D3dPlayContext& context) const {
  if (context.vertexBase && count > 1)
    context.drawLines(D3DPT_LINESTRIP, UINT(count - 1), context.vertexBase + first);
}

// Here `count` is in triangles; a record of 2 reads 6 vertices from `first` on.
void D3dPackedTriangleRecord::play(D3dPlayContext& context) const {
  if (context.vertexBase)
    context.drawTriangles(D3DPT_TRIANGLELIST, UINT(count), context.vertexBase + first,
                          sizeof(D3dPlainVertex));
}

void D3dPackedTriangleNormalRecord::play(D3dPlayContext& context) const {
  if (context.litVertexBase)
    context.drawTriangles(D3DPT_TRIANGLELIST, UINT(count), context.litVertexBase + first,
                          sizeof(D3dLitVertex));
}

void D3dPackedTriangleNormalTextureRecord::play(D3dPlayContext& context) const {
  if (!context.texturedVertexBase)
    return;
  // Textured and lit triangles share a chain whose format is set once, so the format is switched
  // for this draw and then put back for the lit records behind it.
  DWORD previous = kD3dLitFvf;
  if (context.d3dDevice)
    context.d3dDevice->GetFVF(&previous);
  context.setFvf(kD3dTexturedFvf);
  context.drawTriangles(D3DPT_TRIANGLELIST, UINT(count), context.texturedVertexBase + first,
                        sizeof(D3dTexturedVertex));
  context.setFvf(previous);
}

// The vertices are copied to the memory directly behind the record, so it must be allocated with
// count * sizeof(D3dPlainVertex) extra bytes.
D3dPolylineRecord::D3dPolylineRecord(OdInt32 count, const D3dPlainVertex* vertices) : count(count) {
  auto* target = reinterpret_cast<D3dPlainVertex*>(this + 1);
  for (OdInt32 i = 0; i < count; ++i)
    target[i] = vertices[i];
}

void D3dPolylineRecord::play(D3dPlayContext& context) const {
  playVertices(context, count, vertices());
}

// A single vertex has no segment and draws nothing.
void D3dPolylineRecord::playVertices(D3dPlayContext& context, OdInt32 count,
                                     const D3dPlainVertex* vertices) {
  if (count > 1)
    context.drawLines(D3DPT_LINESTRIP, UINT(count - 1), vertices);
}

// Wide lines.

namespace {

// Positions are worked out in doubles and narrowed to float only here, when the vertex is written.
D3dPlainVertex plainAt(const OdGePoint3d& point, D3DCOLOR color) {
  return {float(point.x), float(point.y), float(point.z), color};
}

OdGePoint3d pointOf(const D3dPlainVertex& vertex) {
  return OdGePoint3d(vertex.x, vertex.y, vertex.z);
}

// The device-space rim points of a round cap of half width h at p: from p + s·w round the side
// `outward` (unit, in the xy plane) to p − s·w, w = h·(−outward.y, outward.x), c + 2 points.
void roundCap(std::vector<OdGePoint3d>& triangles, const OdGePoint3d& p,
              const OdGeVector3d& outward, double h, OdInt32 c) {
  const OdGeVector3d g(-outward.y, outward.x, 0.0);
  OdGePoint3d previous = p + g * h;
  for (OdInt32 i = 1; i <= c + 1; ++i) {
    const double a = std::numbers::pi / 2.0 + (i - 1) * std::numbers::pi / c;
    const OdGePoint3d rim =
        i == c + 1 ? p - g * h : p + (outward * std::sin(a) + g * std::cos(a)) * h;
    // Every step adds one triangle with the centre as its last point, c + 1 in all. They are
    // separate triangles, not a fan, so that caps and bodies can go out in one draw.
    triangles.insert(triangles.end(), {previous, rim, p});
    previous = rim;
  }
}

} // namespace

// Draws a segment with round ends as one fan of 2 * count vertices, in the space of the vertices
// given. `t` reaches beyond the ends and `a` to the side, each half a width long. With count 3 the
// outline is p1 + a, p1 - t, p1 - a, p2 - a, p2 + t, p2 + a. Equal ends give a disc.
void D3dPlayContext::drawCapsule(OdInt32 count, const D3dPlainVertex& v1, const D3dPlainVertex& v2,
                                 const OdGeVector3d& t, const OdGeVector3d& a) {
  // The range bounds the table index and the vertices written: at least a half circle of 3 points,
  // at most 28 vertices in the fan.
  count = std::clamp(count, OdInt32(3), OdInt32(14));
  std::vector<OdGeVector3d>& table = circleTables[std::size_t(count)];
  // The sines and cosines of a count are worked out once. The second half is the first negated,
  // which carries the outline on round the other end.
  if (table.empty()) {
    table.resize(std::size_t(2 * count));
    for (OdInt32 k = 0; k < count; ++k) {
      const double angle = k * std::numbers::pi / (count - 1);
      table[std::size_t(k)] = OdGeVector3d(std::sin(angle), std::cos(angle), 0.0);
      table[std::size_t(count + k)] = -table[std::size_t(k)];
    }
  }
  const OdGePoint3d p1 = pointOf(v1);
  const OdGePoint3d p2 = pointOf(v2);
  for (OdInt32 k = 0; k < 2 * count; ++k) {
    const OdGeVector3d& e = table[std::size_t(k)];
    const OdGePoint3d center = k < count ? p1 : p2;
    // The whole capsule takes the colour of its first vertex.
    fanVertices[std::size_t(k)] = plainAt(center - t * e.x + a * e.y, v1.color);
  }
  // A fan of n vertices has n - 2 triangles.
  draw(D3DPT_TRIANGLEFAN, UINT(2 * count - 2), fanVertices.data(), sizeof(D3dPlainVertex));
}

// Builds the line in device space, where its width is a fixed number of pixels, and maps the
// result back for the device to transform as usual. The first point's colour serves the whole
// line, so callers split lines where the colour changes.
void D3dPlayContext::drawWidePolyline(const D3dPlainVertex* points, OdInt32 count, OdInt32 width) {
  if (!points || count < 1)
    return;
  // Perspective included: device points map back with their depth.
  OdGeMatrix3d fromDevice;
  // A transform without an inverse cannot carry the outline back; the line is then drawn thin, and
  // a single point not at all.
  if (!odgeProjectiveInverse(toDevice, fromDevice)) {
    if (count > 1)
      draw(D3DPT_LINESTRIP, UINT(count - 1), points, sizeof(D3dPlainVertex));
    return;
  }
  const D3DCOLOR color = points[0].color;
  const double h = width / 2.0;
  pointScratch.clear();
  for (OdInt32 i = 0; i < count; ++i)
    pointScratch.push_back(toDevice * pointOf(points[i]));
  // One point, or two equal ones, has no direction to build joins from, so it takes the round path
  // whatever the style.
  const bool dot = count == 1 || (count == 2 && points[0].x == points[1].x &&
                                  points[0].y == points[1].y && points[0].z == points[1].z);
  if (roundStyle || dot) {
    // Round-capped segments: a body of 4 triangles and a cap of c + 1 at each end.
    const OdInt32 c = OdInt32(std::min(double(width), 15.0));
    std::vector<OdGePoint3d> triangles;
    // A segment takes 4 body triangles and 2(c + 1) cap triangles, so 6(c + 3) vertices: 108 when
    // c is 15.
    triangles.reserve(std::size_t(6 * (c + 3) * std::max(count - 1, OdInt32(1))));
    // The bound of at least 2 lets a single point run the loop once, with both ends the same.
    for (OdInt32 i = 0; i + 1 < std::max(count, OdInt32(2)); ++i) {
      const OdGePoint3d& p1 = pointScratch[std::size_t(i)];
      const OdGePoint3d& p2 = pointScratch[std::size_t(std::min(i + 1, count - 1))];
      OdGeVector3d d(p2.x - p1.x, p2.y - p1.y, 0.0);
      // A segment without length on the screen takes the x axis, so that its caps still form a
      // dot.
      d = d.isZeroLength() ? OdGeVector3d::kXAxis : d.normal();
      const OdGeVector3d w = OdGeVector3d(-d.y, d.x, 0.0) * h;
      // The offset has no depth part: corners keep the depth of their end point, so mapping back
      // puts them level with the line.
      triangles.insert(triangles.end(),
                       {p1 + w, p2 + w, p1, p1, p2 + w, p2, p1, p2, p1 - w, p1 - w, p2, p2 - w});
      roundCap(triangles, p1, -d, h, c);
      roundCap(triangles, p2, d, h, c);
    }
    std::vector<D3dPlainVertex> vertices;
    vertices.reserve(triangles.size());
    for (const OdGePoint3d& p : triangles)
      vertices.push_back(plainAt(fromDevice * p, color));
    draw(D3DPT_TRIANGLELIST, UINT(vertices.size() / 3), vertices.data(), sizeof(D3dPlainVertex));
  } else {
    // Other styles are left to the style client, which gets the device points and hands each
    // finished piece back to this context through polygonOut or dotOut.
    OdExDirectXExtendedLineWeightStyleClient client(*this, fromDevice, width, endStyle, joinStyle,
                                                    color, width);
    client.process(pointScratch.data(), count);
  }
  // The scratch array is kept between calls, but the memory of an unusually long line is given
  // back.
  if (pointScratch.capacity() > 256)
    std::vector<OdGePoint3d>().swap(pointScratch);
}

void D3dLwdPolylineRecord::play(D3dPlayContext& context) const {
  const OdInt32 count = OdInt32(points.size());
  OdInt32 pixels = OdInt32(pixelWidth);
  const auto* view = context.vectorizer
                         ? dynamic_cast<const OdGsViewImpl*>(context.vectorizer->gsView())
                         : nullptr;
  // The width recorded in pixels holds unless the view can turn the lineweight into pixels; then
  // it is worked out at each play and follows the view.
  if (lineweight > 0 && view &&
      (!view->lineweightEnum().isEmpty() || view->lineweightToDcScale() != 0.0)) {
    try {
      pixels = view->lineweightToPixels(lineweight);
    } catch (const OdError&) {
      // A lineweight the view rejects is drawn one pixel wide.
      pixels = 1;
    }
  }
  // Thin lines take the plain path, which dashes them by itself when highlighted. A single point
  // goes on to the wide path, which can draw it as a dot.
  if (pixels <= 1 && count > 1) {
    context.drawLines(D3DPT_LINESTRIP, UINT(count - 1), points.data());
    return;
  }
  context.drawWidePolyline(points.data(), count, pixels);
  // The wide path does not dash, so the highlight is drawn along the centre line afterwards.
  if (context.isHighlighted() && count > 1)
    context.drawDashedLines(points.data(), count, true, false);
}

namespace {

const OdGsViewImpl* playingView(const D3dPlayContext& context) {
  return context.vectorizer ? dynamic_cast<const OdGsViewImpl*>(context.vectorizer->gsView())
                            : nullptr;
}

// The side of a segment along `d` (unit) seen along `n`: unit(d × unit(n)), or d turned in the
// xy plane when that is not defined.
OdGeVector3d sideDirection(const OdGeVector3d& d, const OdGeVector3d& n) {
  const OdGeVector3d turned(-d.y, d.x, 0.0);
  if (n.isZeroLength())
    return turned;
  const OdGeVector3d unitN = n.normal();
  // A segment pointing straight against the normal has a cross product of about zero, whose
  // direction would be rounding noise; it is caught before the product.
  if (std::fabs(-d.x - unitN.x) <= 1e-10 && std::fabs(-d.y - unitN.y) <= 1e-10 &&
      std::fabs(-d.z - unitN.z) <= 1e-10)
    return turned;
  // For d = (1, 0, 0) and n = (0, 0, 1) this gives (0, -1, 0). The sign does not matter, because a
  // capsule lays the offset on both sides.
  const OdGeVector3d side = d.crossProduct(unitN);
  return side.isZeroLength() ? turned : side.normal();
}

// Exact comparison without tolerance, and colour is not compared; vertices join only when their
// floats are equal.
bool sameVertex(const D3dPlainVertex& a, const D3dPlainVertex& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

D3dPackedLwdPolylineRecord::D3dPackedLwdPolylineRecord(OdInt32 first, OdInt32 count,
                                                       bool lineweightIsReal,
                                                       double lineweightValue,
                                                       OdInt32 lineweightIndex)
    : D3dPackedRecord(first, count), lineweightIsReal(lineweightIsReal),
      lineweightValue(lineweightValue), lineweightIndex(lineweightIndex) {
  // The offsets lie behind the record, two vectors to a segment, in memory the caller must have
  // asked for as extra bytes. That memory is raw, so each vector is constructed in place.
  OdGeVector3d* target = offsets();
  for (OdInt32 i = 0; i < 2 * count; ++i)
    new (target + i) OdGeVector3d();
}

// Finds the width for the current view and notes what changed since the last play. It has to run
// first, because it restarts the flags that needsUpdate and updateOffsets add to.
OdInt32 D3dPackedLwdPolylineRecord::updatePixelWidth(const D3dPlayContext& context) const {
  OdInt32 pixels = 1;
  if (const OdGsViewImpl* view = playingView(context)) {
    if (lineweightIsReal) {
      // Clamped before the cast, as turning a double outside the range of an int into one is
      // undefined. The fraction is dropped: 0.5 at a scale of 7 is 3.5 and gives 3 pixels.
      pixels = OdInt32(std::trunc(
          std::clamp(lineweightValue * view->lineweightToDcScale(), -2147483648.0, 2147483647.0)));
    } else {
      try {
        pixels = view->lineweightToPixels(lineweightIndex);
      } catch (const OdError&) {
        pixels = 1;
      }
    }
  }
  updateFlags = 0;
  if (pixels != lastPixelWidth) {
    // A last width of -1 means that no wide drawing has been made yet, so the offsets still have
    // to be filled.
    updateFlags |= kPixelWidthChanged;
    if (lastPixelWidth == -1)
      updateFlags |= kFirstWidth;
  }
  // Thin widths are not remembered because they use no offsets. Going from 4 pixels to 1 and back
  // to 4 finds the offsets of 4 still in place.
  if (pixels > 1)
    lastPixelWidth = pixels;
  return pixels;
}

// Stores the view's scale and direction for the next comparison, so a change is flagged once. The
// direction is also what updateOffsets works with, so this call must come before it.
bool D3dPackedLwdPolylineRecord::needsUpdate(const D3dPlayContext& context) const {
  const OdGsViewImpl* view = playingView(context);
  if (!view)
    return false;
  if (view->lineweightToDcScale() != lineweightScale) {
    updateFlags |= kScaleChanged;
    lineweightScale = view->lineweightToDcScale();
  }
  // Not normalised, so moving the eye nearer or farther counts as a change too.
  const OdGeVector3d direction = view->target() - view->position();
  if (!direction.isEqualTo(viewDirection)) {
    updateFlags |= kDirectionChanged;
    viewDirection = direction;
  }
  // A new pixel width is applied at once: the offsets are checked at every play.
  return true;
}

void D3dPackedLwdPolylineRecord::updateOffsets(const D3dPlayContext& context) const {
  const OdGsViewImpl* view = playingView(context);
  if (!view || count <= 0 || !context.vertexBase)
    return;
  const D3dPlainVertex* vertices = context.vertexBase + first;
  // The size of a pixel is measured once, at the record's first vertex, and used for all its
  // segments: a unit step along the view's up direction is taken to the device and its length read
  // there.
  const OdGePoint3d origin = pointOf(vertices[0]);
  const OdGeVector3d up = context.cpuTransform * view->upVector().normal();
  const OdGePoint3d a = context.toDevice * origin;
  const OdGePoint3d b = context.toDevice * (origin + up);
  const double pixels = (b - a).length();
  if (pixels != pixelsPerUnit) {
    updateFlags |= kPixelSizeChanged;
    pixelsPerUnit = pixels;
  }
  // With none of these changes the stored offsets still hold. A changed scale is not in the list,
  // since it matters only once it changes the pixel width.
  if (!(updateFlags & (kPixelWidthChanged | kDirectionChanged | kPixelSizeChanged | kFirstWidth)))
    return;
  // Turns pixels into the vertices' units: 4 pixels at 2 pixels per unit are 2 units, half of them
  // 1. If the up step vanishes on the device the division is avoided and the width is 1.
  width = std::fabs(pixelsPerUnit) <= 1e-10 ? 1.0 : lastPixelWidth / pixelsPerUnit;
  halfWidth = width / 2.0;
  const OdGeVector3d n = context.cpuTransform * viewDirection;
  OdGeVector3d* target = mutableOffsets();
  for (OdInt32 i = 0; i < count; ++i) {
    const OdGePoint3d p1 = pointOf(vertices[2 * i]);
    const OdGePoint3d p2 = pointOf(vertices[2 * i + 1]);
    OdGeVector3d d = p2 - p1;
    // A segment without length takes a direction across the line of sight, so that its dot faces
    // the viewer; the x axis is the last resort.
    d = d.isZeroLength() ? n.perpVector().normal() : d.normal();
    if (d.isZeroLength())
      d = OdGeVector3d::kXAxis;
    // The first vector of a pair extends the ends and the second goes to the side, the order in
    // which play() hands them to drawCapsule.
    target[2 * i] = d * halfWidth;
    target[2 * i + 1] = sideDirection(d, n) * halfWidth;
  }
}

void D3dPackedLwdPolylineRecord::play(D3dPlayContext& context) const {
  if (!context.vertexBase || count <= 0)
    return;
  const D3dPlainVertex* vertices = context.vertexBase + first;
  // Refreshes the flags as well as giving the width, so it precedes the offset update.
  const OdInt32 pixels = updatePixelWidth(context);
  if (pixels <= 1) {
    context.drawLines(D3DPT_LINELIST, UINT(count), vertices);
    return;
  }
  if (needsUpdate(context))
    updateOffsets(context);
  const OdGeVector3d* sides = offsets();
  // Offsets of one pixel size fit a parallel view; in perspective the size of a pixel changes
  // along a segment, which is then built where it lies on the device.
  const OdGeMatrix3d& toDevice = context.toDevice;
  // A bottom row with zeros in its first three places means that no division by depth takes place.
  const bool affine = toDevice(3, 0) == 0.0 && toDevice(3, 1) == 0.0 && toDevice(3, 2) == 0.0;
  auto capsule = [&](OdInt32 segment) {
    if (affine)
      context.drawCapsule(pixels, vertices[2 * segment], vertices[2 * segment + 1],
                          sides[2 * segment], sides[2 * segment + 1]);
    else
      context.drawWidePolyline(vertices + 2 * segment, 2, pixels);
  };
  if (context.roundStyle) {
    for (OdInt32 i = 0; i < count; ++i)
      capsule(i);
  } else {
    // Runs of connected segments of one colour go through the wide-line generator.
    std::vector<D3dPlainVertex> run;
    // Remembers the segment a run began with, for a run that turns out to have no length.
    OdInt32 runStart = 0;
    auto drawRun = [&] {
      // A single vertex means that every segment of the run had zero length; one capsule draws it
      // as a dot.
      if (run.size() == 1)
        capsule(runStart);
      else if (run.size() > 1)
        context.drawWidePolyline(run.data(), OdInt32(run.size()), pixels);
      run.clear();
    };
    for (OdInt32 i = 0; i < count; ++i) {
      const D3dPlainVertex& a = vertices[2 * i];
      const D3dPlainVertex& b = vertices[2 * i + 1];
      // A run goes on only from exactly the same position in the same colour. Segments AB, BC, DE
      // give the runs A B C and D E, so B gets a proper join.
      const bool continues =
          !run.empty() && sameVertex(run.back(), a) && run.back().color == a.color;
      if (!continues) {
        drawRun();
        runStart = i;
        run.push_back(a);
      }
      // A repeated point would give the generator a segment without direction, so it is left out.
      if (!sameVertex(run.back(), b))
        run.push_back(b);
    }
    drawRun();
  }
  // The dashes go over the finished wide lines; the vertices already lie in pairs, so they pass as
  // a list.
  if (context.isHighlighted())
    context.drawDashedLines(vertices, 2 * count, true, true);
}

// The base class takes the join style before the end style, the reverse of the order here. The
// pixel width is kept apart because it also sets how finely a dot is rounded.
OdExDirectXExtendedLineWeightStyleClient::OdExDirectXExtendedLineWeightStyleClient(
    D3dPlayContext& playContext, const OdGeMatrix3d& fromDevice, double width, OdInt32 endStyle,
    OdInt32 joinStyle, D3DCOLOR color, OdInt32 pixelWidth)
    : OdExExtendedLineWeightStyleClient(width, joinStyle, endStyle), playContext(playContext),
      fromDevice(fromDevice), color(color), pixelWidth(pixelWidth) {
  // The points processed are in device space, where the line lies in the xy plane.
  setNormal(OdGeVector3d::kZAxis);
}

D3dPlainVertex OdExDirectXExtendedLineWeightStyleClient::vertex(const OdGePoint3d& point) const {
  return plainAt(fromDevice * point, color);
}

// Receives a piece in device space and draws it as a fan, which fits convex outlines. At most four
// points are used, the size of the local array, and fewer than three draw nothing.
bool OdExDirectXExtendedLineWeightStyleClient::polygonOut(const OdGePoint3d* points,
                                                          OdInt32 count) {
  count = std::min(count, OdInt32(4));
  if (!points || count < 3)
    return true;
  D3dPlainVertex fan[4];
  for (OdInt32 i = 0; i < count; ++i)
    fan[i] = vertex(points[i]);
  playContext.draw(D3DPT_TRIANGLEFAN, UINT(count - 2), fan, sizeof(D3dPlainVertex));
  return true;
}

bool OdExDirectXExtendedLineWeightStyleClient::dotOut(const OdGePoint3d& point,
                                                      const OdGeVector3d& normal, double radius) {
  // Both half circles in device space, mapped back as geometry vectors.
  const OdGeVector3d u = normal.perpVector().normal();
  // The radii are mapped as differences of mapped points: with translation or perspective in the
  // matrix, a direction cannot be mapped by itself.
  const OdGePoint3d center = fromDevice * point;
  const OdGeVector3d t = fromDevice * (point + normal.crossProduct(u) * radius) - center;
  const OdGeVector3d a = fromDevice * (point + u * radius) - center;
  const D3dPlainVertex v = plainAt(center, color);
  // With both ends at the centre, the two half circles of the capsule close to a full disc.
  playContext.drawCapsule(pixelWidth, v, v, t, a);
  return true;
}

void D3dLwdStyleRecord::play(D3dPlayContext& context) const {
  // The defaults are read from the context at play time, so a list recorded with default style
  // follows a later change of them.
  context.styleIsDefault = useDefault;
  if (useDefault) {
    context.endStyle = context.defaultEndStyle;
    context.joinStyle = context.defaultJoinStyle;
    context.roundStyle = context.defaultRoundStyle;
  } else {
    context.endStyle = endStyle;
    context.joinStyle = joinStyle;
    // Only round ends together with round joins may take the capsule path; any other pair goes
    // through the style client.
    context.roundStyle = endStyle == 2 && joinStyle == 2;
  }
}

void D3dTriangleRecord::play(D3dPlayContext& context) const {
  context.drawTriangles(D3DPT_TRIANGLELIST, 1, vertices.data(), sizeof(D3dPlainVertex));
}

void D3dTriangleNormalRecord::play(D3dPlayContext& context) const {
  if (!context.flipNormals) {
    context.drawTriangles(D3DPT_TRIANGLELIST, 1, vertices.data(), sizeof(D3dLitVertex));
    return;
  }
  // The record may be played again, so the normals are turned in a copy.
  std::array<D3dLitVertex, 3> flipped = vertices;
  for (D3dLitVertex& vertex : flipped) {
    vertex.nx = -vertex.nx;
    vertex.ny = -vertex.ny;
    vertex.nz = -vertex.nz;
  }
  context.drawTriangles(D3DPT_TRIANGLELIST, 1, flipped.data(), sizeof(D3dLitVertex));
}

// The display list.

namespace {
OdRxObjectPtr newDirectXMetafile() {
  return OdRxObjectImpl<ExGiDirectXMetafile>::createObject();
}
} // namespace

OD_RX_DEFINE_CLASS(ExGiDirectXMetafile, OdRxObject, &newDirectXMetafile)

void ExGiDirectXMetafile::clear() {
  // Only the records go. The vertex arrays stay, and without records nothing refers to them.
  for (D3dHeadRecord& chain : chains)
    chain.clear();
}

// Judged by the chains alone, so state records without any vertices also count as content.
bool ExGiDirectXMetafile::isEmpty() const {
  return chains[0].isEmpty() && chains[1].isEmpty() && chains[2].isEmpty();
}

// Plays the unlit chains 0 and 1, then the lit chain 2, setting for each the device state its
// records take for granted. The base pointers are valid only during this call.
void ExGiDirectXMetafile::play(D3dPlayContext& context) const {
  if (isEmpty())
    return;
  const bool stencil = context.renderMode() == 2 && !context.flat2dPass;
  DWORD savedFunc = 0;
  DWORD savedPass = 0;
  auto beginStencil = [&] {
    if (!stencil)
      return;
    // The old values are read from the device, and only when they will be changed.
    savedFunc = context.renderState(D3DRS_STENCILFUNC);
    savedPass = context.renderState(D3DRS_STENCILPASS);
    // A pixel passes where the reference value is not above the stored one, and each pass raises
    // the stored value by one up to its maximum.
    context.setRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    context.setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
  };
  auto endStencil = [&] {
    if (!stencil)
      return;
    context.setRenderState(D3DRS_STENCILFUNC, savedFunc);
    context.setRenderState(D3DRS_STENCILPASS, savedPass);
  };

  if (!chains[0].isEmpty() || !chains[1].isEmpty()) {
    context.setRenderState(D3DRS_LIGHTING, FALSE);
    context.setTexture(0, nullptr);
    // Unbinding stage 0 also removes a stipple texture placed there, so the stipple is set up
    // again.
    context.setStippleState(D3dPlayContext::kStippleReevaluate);
    context.setFvf(kD3dPlainFvf);
    if (!chains[0].isEmpty()) {
      // Records hold indices, not addresses, because the arrays are copied after the records are
      // made; the pointer is taken afresh for each chain.
      context.vertexBase = plainVertices0.asArrayPtr();
      chains[0].play(context);
    }
    if (!chains[1].isEmpty()) {
      beginStencil();
      context.vertexBase = plainVertices1.asArrayPtr();
      chains[1].play(context);
      endStencil();
    }
  }
  if (!chains[2].isEmpty()) {
    beginStencil();
    context.setRenderState(D3DRS_LIGHTING, TRUE);
    // Faces recorded without a material of their own take the default one, not the material
    // a list played before left.
    D3dMaterialRecord::playDefault(context);
    context.setTexture(0, nullptr);
    context.setStippleState(D3dPlayContext::kStippleReevaluate);
    context.setFvf(kD3dLitFvf);
    // Lit faces are culled by winding, which is why the recorder stores a two-sided face twice.
    // The unlit chains and whatever follows are drawn without culling.
    context.setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // Both bases are set because lit and textured records are mixed in this chain.
    context.litVertexBase = litVertices.asArrayPtr();
    context.texturedVertexBase = texturedVertices.asArrayPtr();
    chains[2].play(context);
    context.setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    endStencil();
  }
  // The test is turned off for whatever is drawn next, and then set up again only if a
  // transparency is still in force.
  context.setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  if (context.materialTransparency || context.entityTransparency)
    context.setStippleState(D3dPlayContext::kStippleReevaluate);
  // The arrays may change or go away after playing; with null bases a packed record does nothing
  // instead of reading old memory.
  context.vertexBase = nullptr;
  context.litVertexBase = nullptr;
  context.texturedVertexBase = nullptr;
}

// The recorder.

void D3dMetafileRecorder::setVertexArrayGrowth(bool proportional) {
  // A negative growth is a percentage of the current length, so -100 doubles an array when it is
  // full; positive values add that many vertices. The choice applies from the next resetArrays()
  // on.
  if (proportional)
    m_growBy = {-100, -100, -100, -100};
  else
    m_growBy = {8192, 8192, 4681, 3640};
}

void D3dMetafileRecorder::resetArrays() {
  // Fresh arrays replace the old ones, which drops their storage and brings in the current growth.
  m_plainVertices0 = decltype(m_plainVertices0)(0, m_growBy[0]);
  m_plainVertices1 = decltype(m_plainVertices1)(0, m_growBy[1]);
  m_litVertices = decltype(m_litVertices)(0, m_growBy[2]);
  m_texturedVertices = decltype(m_texturedVertices)(0, m_growBy[3]);
}

bool D3dMetafileRecorder::highlightedNow() const {
  return m_vectorizer && m_vectorizer->isHighlighted();
}

void D3dMetafileRecorder::begin(OdGsBaseVectorizer* vectorizer, ExGiDirectXMetafile* metafile) {
  // A recording still open is completed first, so its metafile gets its vertices before the arrays
  // are reset.
  if (m_recording)
    finish();
  m_vectorizer = vectorizer;
  m_metafile = metafile;
  resetArrays();
  const bool highlighted = highlightedNow();
  // Holds the highlight state in which the list starts and to which its earlier chains must
  // return.
  m_endHighlightOff = !highlighted;
  m_currentHighlight = highlighted;
  if (highlighted) {
    const OdGsHighlightBranch* branch = vectorizer->highlightBranch();
    if (branch && !branch->markers().isEmpty()) {
      // Only parts of the entity are highlighted: the list starts from off.
      m_endHighlightOff = true;
      m_currentHighlight = false;
    } else {
      // The streams count as highlighted from the start, so no begin record is added for a state
      // already in force at play time.
      for (Stream& stream : m_streams)
        stream.highlighted = true;
    }
  }
  // The stream defaults left by finish() match these values, so a list without special states gets
  // no state records.
  m_transparency = 0;
  m_styleUseDefault = true;
  m_endStyle = 2;
  m_joinStyle = 2;
  m_recording = true;
}

// Only noted here; syncStates adds a record when the next output finds that its stream has another
// style.
void D3dMetafileRecorder::setLineStyle(bool useDefault, OdInt32 endStyle, OdInt32 joinStyle) {
  m_styleUseDefault = useDefault;
  m_endStyle = endStyle;
  m_joinStyle = joinStyle;
}

// Selectors 0 and 1 are the plain vertices of streams 0 and 1; 2 is the lit and 3 the textured
// array, both used by stream 2.
OdInt32 D3dMetafileRecorder::arrayLength(OdInt32 selector) const {
  switch (selector) {
  case 0:
    return OdInt32(m_plainVertices0.length());
  case 1:
    return OdInt32(m_plainVertices1.length());
  case 2:
    return OdInt32(m_litVertices.length());
  case 3:
    return OdInt32(m_texturedVertices.length());
  default:
    return 0;
  }
}

// A null record, as a failed allocation gives, is dropped without a message. The count tells
// finish() which streams had output.
void D3dMetafileRecorder::add(int stream, D3dRecord* record) {
  if (!record || !m_metafile)
    return;
  m_metafile->chains[std::size_t(stream)].append(record);
  ++m_streams[std::size_t(stream)].recordCount;
}

// Turns the pending run of a stream into one record. It must run before another record joins the
// chain or the stream's vertices change kind, or the drawing order would be lost.
void D3dMetafileRecorder::flush(int stream) {
  Stream& s = m_streams[std::size_t(stream)];
  // A selector of -1 marks a stream without a pending run.
  if (s.arraySelector < 0)
    return;
  D3dRecord* record = nullptr;
  switch (s.primitive) {
  case kPoints:
    record = new (0, std::nothrow) D3dPackedPointRecord(s.first, s.count);
    break;
  case kLines:
    record = new (0, std::nothrow) D3dPackedPolylineRecord(s.first, s.count / 2);
    break;
  case kWideLines: {
    const OdInt32 segments = s.count / 2;
    // Two vectors for every segment are asked for behind the record: a run of 6 vertices has 3
    // segments and needs 6 vectors. The record's constructor relies on this room.
    record = new (std::size_t(segments) * 2 * sizeof(OdGeVector3d), std::nothrow)
        D3dPackedLwdPolylineRecord(s.first, segments, s.lineweightIsReal, s.lineweightValue,
                                   s.lineweightIndex);
    break;
  }
  case kTriangles:
    // The array the run was written to decides the vertex format, and so the kind of record.
    if (s.arraySelector == 3)
      record = new (0, std::nothrow) D3dPackedTriangleNormalTextureRecord(s.first, s.count / 3);
    else if (s.arraySelector == 2)
      record = new (0, std::nothrow) D3dPackedTriangleNormalRecord(s.first, s.count / 3);
    else
      record = new (0, std::nothrow) D3dPackedTriangleRecord(s.first, s.count / 3);
    break;
  default:
    break;
  }
  if (!record)
    return; // the run stays pending
  add(stream, record);
  s.arraySelector = -1;
  s.primitive = kNone;
  s.first = 0;
  s.count = 0;
}

// Called before output is added: where the current highlight, transparency or line style differs
// from the last one recorded in this stream, a state record is added. Each stream compares for
// itself, because its chain is played apart from the others.
void D3dMetafileRecorder::syncStates(int stream) {
  Stream& s = m_streams[std::size_t(stream)];
  m_currentHighlight = highlightedNow();
  if (m_currentHighlight != s.highlighted) {
    s.highlighted = m_currentHighlight;
    // The pending run belongs to the old state, so it has to enter the chain before the state
    // record.
    flush(stream);
    if (m_currentHighlight)
      add(stream, new (0, std::nothrow) D3dBeginHighlightingRecord());
    else
      add(stream, new (0, std::nothrow) D3dEndHighlightingRecord());
  }
  // Stream 0 carries no transparency records.
  if (stream != 0 && m_transparency != s.transparency) {
    s.transparency = m_transparency;
    flush(stream);
    add(stream, new (0, std::nothrow) D3dTransparencyRecord(m_transparency));
  }
  // While both sides use the default style, the stored end and join values have no effect and are
  // not compared.
  const bool styleDiffers =
      m_styleUseDefault != s.styleUseDefault ||
      (!m_styleUseDefault && (m_endStyle != s.endStyle || m_joinStyle != s.joinStyle));
  if (styleDiffers) {
    s.styleUseDefault = m_styleUseDefault;
    s.endStyle = m_endStyle;
    s.joinStyle = m_joinStyle;
    flush(stream);
    add(stream, new (0, std::nothrow) D3dLwdStyleRecord(m_styleUseDefault, OdUInt8(m_endStyle),
                                                        OdUInt8(m_joinStyle)));
  }
}

// Lets a run go on while array and primitive stay the same, since its vertices then lie side by
// side; otherwise it closes the run and starts one at `length`, the array's current length. Lit,
// textured and lit triangles in turn give three records.
void D3dMetafileRecorder::openRun(int stream, OdInt32 selector, OdInt32 primitive, OdInt32 length) {
  Stream& s = m_streams[std::size_t(stream)];
  if (s.arraySelector == selector && s.primitive == primitive)
    return;
  flush(stream);
  s.arraySelector = selector;
  s.primitive = primitive;
  s.first = length;
  s.count = 0;
}

void D3dMetafileRecorder::appendRecord(int stream, D3dRecord* record) {
  if (!record)
    return;
  // A highlighting record sets the state itself; syncing first could add a second one for the same
  // change.
  if (!dynamic_cast<D3dBaseHighlightingRecord*>(record))
    syncStates(stream);
  flush(stream);
  add(stream, record);
}

void D3dMetafileRecorder::appendPoint(int stream, const D3dPlainVertex& vertex) {
  syncStates(stream);
  // Streams 0 and 1 have arrays of their own, so that neither breaks up the other's runs.
  const OdInt32 selector = stream == 0 ? 0 : 1;
  openRun(stream, selector, kPoints, arrayLength(selector));
  (selector == 0 ? m_plainVertices0 : m_plainVertices1).append(vertex);
  ++m_streams[std::size_t(stream)].count;
}

void D3dMetafileRecorder::appendPolyline(int stream, OdInt32 count,
                                         const D3dPlainVertex* vertices) {
  if (count < 2)
    return;
  syncStates(stream);
  Stream& s = m_streams[std::size_t(stream)];
  const OdInt32 selector = stream == 0 ? 0 : 1;
  auto& array = selector == 0 ? m_plainVertices0 : m_plainVertices1;
  // A long polyline is stored as a strip, which needs fewer vertices; a short one is cut into
  // segments that can share a draw with its neighbours. While a run of lines is open the limit is
  // 32 instead of 12, as a strip would end that run.
  const OdInt32 threshold = s.primitive == kLines ? 32 : 12;
  if (count > threshold) {
    // The strip writes to the same array, and a run left open across it would take in the strip's
    // vertices.
    flush(stream);
    const OdInt32 first = OdInt32(array.length());
    for (OdInt32 i = 0; i < count; ++i)
      array.append(vertices[i]);
    add(stream, new (0, std::nothrow) D3dPackedPolylineStripRecord(first, count));
    return;
  }
  openRun(stream, selector, kLines, OdInt32(array.length()));
  // Inner points are written twice: 5 points become 4 segments and 8 vertices.
  for (OdInt32 i = 0; i + 1 < count; ++i) {
    array.append(vertices[i]);
    array.append(vertices[i + 1]);
  }
  s.count += 2 * (count - 1);
}

void D3dMetafileRecorder::appendLwdPolyline(int stream, OdInt32 count,
                                            const D3dPlainVertex* vertices, bool lineweightIsReal,
                                            double lineweightValue, OdInt32 lineweightIndex) {
  if (count < 2)
    return;
  syncStates(stream);
  Stream& s = m_streams[std::size_t(stream)];
  const OdInt32 selector = stream == 0 ? 0 : 1;
  auto& array = selector == 0 ? m_plainVertices0 : m_plainVertices1;
  // Only the value in use is compared, the real lineweight or the index; the other may be left
  // over from earlier output.
  const bool sameLineweight = s.lineweightIsReal == lineweightIsReal &&
                              (lineweightIsReal ? s.lineweightValue == lineweightValue
                                                : s.lineweightIndex == lineweightIndex);
  // A record has a single lineweight, so a different one ends the run even though array and
  // primitive agree.
  if (s.primitive == kWideLines && !sameLineweight)
    flush(stream);
  openRun(stream, selector, kWideLines, OdInt32(array.length()));
  // Set only after openRun, which may still flush a run that needs the previous values.
  s.lineweightIsReal = lineweightIsReal;
  s.lineweightValue = lineweightValue;
  s.lineweightIndex = lineweightIndex;
  for (OdInt32 i = 0; i + 1 < count; ++i) {
    array.append(vertices[i]);
    array.append(vertices[i + 1]);
  }
  s.count += 2 * (count - 1);
}

// Unlit triangles always go to stream 1 and its plain array.
void D3dMetafileRecorder::appendUnlitTriangle(const D3dPlainVertex* vertices) {
  syncStates(1);
  openRun(1, 1, kTriangles, OdInt32(m_plainVertices1.length()));
  for (int i = 0; i < 3; ++i)
    m_plainVertices1.append(vertices[i]);
  m_streams[1].count += 3;
}

void D3dMetafileRecorder::appendLitTriangle(bool twoSided, const D3dLitVertex* vertices) {
  syncStates(2);
  openRun(2, 2, kTriangles, OdInt32(m_litVertices.length()));
  for (int i = 0; i < 3; ++i)
    m_litVertices.append(vertices[i]);
  m_streams[2].count += 3;
  if (!twoSided)
    return;
  // The back is stored as a second triangle with reversed order and normals, because the lit chain
  // is played with culling. A two-sided face adds 6 vertices to the run.
  for (int i = 2; i >= 0; --i) {
    D3dLitVertex back = vertices[i];
    back.nx = -back.nx;
    back.ny = -back.ny;
    back.nz = -back.nz;
    m_litVertices.append(back);
  }
  m_streams[2].count += 3;
}

void D3dMetafileRecorder::appendTexturedTriangle(bool twoSided, const D3dTexturedVertex* vertices) {
  syncStates(2);
  // The same stream as the lit triangles but another array, so changing between the two closes the
  // run and keeps the order of drawing.
  openRun(2, 3, kTriangles, OdInt32(m_texturedVertices.length()));
  for (int i = 0; i < 3; ++i)
    m_texturedVertices.append(vertices[i]);
  m_streams[2].count += 3;
  if (!twoSided)
    return;
  const std::array<D3dTexturedVertex, 3> back =
      d3dReversedTriangle({vertices[0], vertices[1], vertices[2]});
  for (const D3dTexturedVertex& vertex : back)
    m_texturedVertices.append(vertex);
  m_streams[2].count += 3;
}

// Closes the runs, adds the records that bring the states back, and hands the vertices to the
// metafile. Without an open recording it does nothing, so calling it twice is harmless.
void D3dMetafileRecorder::finish() {
  if (!m_recording)
    return;
  // Runs are closed first: the counts below depend on it, and the closing state records must come
  // after all output.
  for (int stream = 0; stream < 3; ++stream)
    flush(stream);

  // Every chain but the last ends in the state the list started from; the last ends in the
  // state of the last output.
  int last = -1;
  // Chains are played in index order, so the last stream with records decides the highlight state
  // the list leaves behind.
  for (int stream = 0; stream < 3; ++stream)
    if (m_streams[std::size_t(stream)].recordCount > 0)
      last = stream;
  for (int stream = 0; stream < last; ++stream) {
    const Stream& s = m_streams[std::size_t(stream)];
    // If the list started unhighlighted and stream 0 ended highlighted, stream 0 gets an end
    // record, so the next chain starts from the state its own records assume.
    if (m_endHighlightOff && s.highlighted)
      add(stream, new (0, std::nothrow) D3dEndHighlightingRecord());
    else if (!m_endHighlightOff && !s.highlighted)
      add(stream, new (0, std::nothrow) D3dBeginHighlightingRecord());
  }
  if (last >= 0 && m_streams[std::size_t(last)].highlighted != m_currentHighlight) {
    if (m_currentHighlight)
      add(last, new (0, std::nothrow) D3dBeginHighlightingRecord());
    else
      add(last, new (0, std::nothrow) D3dEndHighlightingRecord());
  }

  // Transparency and line style go back to their defaults at the end of each chain.
  for (int stream = 0; stream < 3; ++stream) {
    const Stream& s = m_streams[std::size_t(stream)];
    if (s.transparency != 0)
      add(stream, new (0, std::nothrow) D3dTransparencyRecord(0));
    if (!s.styleUseDefault)
      add(stream, new (0, std::nothrow) D3dLwdStyleRecord(true, 2, 2));
  }

  if (m_metafile) {
    // The copies keep the order of the vertices, so the indices in the records still hold. An
    // array without new vertices leaves the metafile's own untouched.
    if (!m_plainVertices0.isEmpty())
      m_metafile->plainVertices0 = trimmedCopy(m_plainVertices0, m_growBy[0]);
    if (!m_plainVertices1.isEmpty())
      m_metafile->plainVertices1 = trimmedCopy(m_plainVertices1, m_growBy[1]);
    if (!m_litVertices.isEmpty())
      m_metafile->litVertices = trimmedCopy(m_litVertices, m_growBy[2]);
    if (!m_texturedVertices.isEmpty())
      m_metafile->texturedVertices = trimmedCopy(m_texturedVertices, m_growBy[3]);
  }

  m_recording = false;
  // begin() does not reset the streams itself and relies on finding them in their initial state.
  m_streams = {};
  m_transparency = 0;
  m_styleUseDefault = true;
  m_endStyle = 2;
  m_joinStyle = 2;
  m_metafile.release();
  m_vectorizer = nullptr;
  resetArrays();
}
