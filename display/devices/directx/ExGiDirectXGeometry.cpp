/*
 * Geometry takes one of two routes, chosen by whether the recorder is recording: it is appended to
 * the display list, or drawn at once through the play context. Shells and meshes first settle
 * their normal and colour flags and are then split into triangles, and triangleOut picks textured,
 * lit or plain vertices from the render mode. Colour, lineweight, material and image texture are
 * state that is set beforehand and read when geometry arrives. The view supplies device, state
 * cache, palette and material view first; beginMetafile and endMetafile bracket a recording, which
 * playMetafile later replays through the same play context.
 */
#include "display/devices/directx/ExGiDirectXGeometry.h"

#include "display/devices/directx/D3dMaterialViewRedirect.h"
#include "display/devices/directx/D3dMaterials.h"
#include "display/devices/directx/D3dRenderStateCache.h"
#include "display/devices/directx/D3dTextureCache.h"
#include "geometry/polygon/OdGePolygon.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/OdGiBitonalRasterTransformer.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Factory handed to the class registration below, so that instances created through the runtime
// class system are reference-counted objects.
OdRxObjectPtr newDirectXGeometry() {
  return OdRxObjectImpl<ExGiDirectXGeometry>::createObject();
}

// A COLORREF holds red in its lowest byte and a D3DCOLOR holds blue there, so the outer bytes
// change places. Only the top byte of `alpha` is used, which lets callers pass a whole colour.
// Entry 0x00112233 with alpha 0xFF000000 gives 0xFF332211.
D3DCOLOR argbOfColorref(COLORREF entry, D3DCOLOR alpha) {
  return (alpha & 0xFF000000u) | ((entry & 0xFFu) << 16) | (entry & 0xFF00u) |
         ((entry >> 16) & 0xFFu);
}

D3dPlainVertex plainVertex(const OdGePoint3d& point, D3DCOLOR color) {
  return {float(point.x), float(point.y), float(point.z), color};
}

// Components of magnitude at most the smallest normal float become exactly 0.
float flushTiny(double value) {
  return std::fabs(value) <= double(std::numeric_limits<float>::min()) ? 0.0f : float(value);
}

} // namespace

OD_RX_DEFINE_CLASS(ExGiDirectXGeometry, OdRxObject, &newDirectXGeometry)

ExGiDirectXGeometry::ExGiDirectXGeometry() = default;

ExGiDirectXGeometry::~ExGiDirectXGeometry() {
  // The recorder works on the list through a plain pointer, so an open recording is finished
  // before the reference that keeps the list alive is dropped. Textures go before the device that
  // made them.
  if (m_recorder.isRecording())
    m_recorder.finish();
  m_recordingMetafile.release();
  m_playContext.releaseTextures();
  if (m_d3dDevice)
    m_d3dDevice->Release();
}

void ExGiDirectXGeometry::setD3dDevice(IDirect3DDevice9* device) {
  if (device != m_d3dDevice)
    m_playContext.releaseTextures(); // made on the other device
  // The new device is counted before the old one is released. Setting the same device again
  // therefore cannot drop its count to zero in between. Null is accepted and leaves the object
  // without a device.
  if (device)
    device->AddRef();
  if (m_d3dDevice)
    m_d3dDevice->Release();
  m_d3dDevice = device;
  m_playContext.d3dDevice = device;
}

void ExGiDirectXGeometry::setStateCache(D3dRenderStateCache* cache) {
  m_stateCache = cache;
  m_playContext.stateCache = cache;
}

void ExGiDirectXGeometry::setPalette(const COLORREF* entries, OdInt32 count) {
  // Only the pointer is kept, so the caller's array must stay alive and in place while colours are
  // looked up. Null entries or a count of zero leave no palette and an opaque black background.
  m_palette = entries;
  m_paletteSize = entries ? count : 0;
  m_backgroundColor = m_paletteSize > 0 ? argbOfColorref(entries[0], 0xFF000000u) : 0xFF000000u;
  m_playContext.underlayColor = m_backgroundColor;
}

void ExGiDirectXGeometry::beginView(OdGsBaseVectorizer* vectorizer) {
  m_playContext.vectorizer = vectorizer;
  // State left by the previous view is undone here: the flag is cleared and stage 1 is unbound, so
  // that the first triangles of this view do not inherit a texture.
  if (m_playContext.textureOnStage0) {
    m_playContext.textureOnStage0 = false;
    m_playContext.setTexture(1, nullptr);
  }
  m_playContext.imageTextureActive = false;
  m_playContext.materialTexture = nullptr;
  m_playContext.lastMaterial.release();
  m_playContext.flipNormals = false;
  m_playContext.setStippleState(D3dPlayContext::kStippleClear);
  // The line style configuration of the drawing context: points with lineweight, end and join.
  if (const OdGiContext* context = vectorizer ? vectorizer->giContext() : nullptr) {
    // Without a vectorizer or a context this block is skipped, and the defaults found for an
    // earlier view stay in force.
    m_playContext.pointLineweights = context->objectKindCode(0) != 0;
    m_playContext.defaultEndStyle = context->objectKindCode(1);
    m_playContext.defaultJoinStyle = context->objectKindCode(2);
    m_playContext.defaultRoundStyle =
        m_playContext.defaultEndStyle == 2 && m_playContext.defaultJoinStyle == 2;
  }
  // The current style is copied from the defaults, so this has to follow the block that reads
  // them.
  m_playContext.styleIsDefault = true;
  m_playContext.endStyle = m_playContext.defaultEndStyle;
  m_playContext.joinStyle = m_playContext.defaultJoinStyle;
  m_playContext.roundStyle = m_playContext.defaultRoundStyle;
}

void ExGiDirectXGeometry::setMaterialView(D3dMaterialViewRedirect* materialView) {
  m_materialView = materialView;
  m_playContext.materialView = materialView;
  m_playContext.lastMaterial.release();
}

OdGiMaterialItemPtr ExGiDirectXGeometry::createMaterialItem(bool withDeviceData,
                                                            const OdGiMaterialTraitsData& traits,
                                                            const OdGiMapper& mapper) {
  if (!m_stateCache)
    return OdGiMaterialItemPtr();
  // The drawing context is optional: before beginView has bound a vectorizer the item is created
  // with a null context.
  OdGiContext* context = m_playContext.vectorizer ? m_playContext.vectorizer->giContext() : nullptr;
  return d3dCreateMaterialItem(withDeviceData, traits, mapper, context, m_materialView);
}

void ExGiDirectXGeometry::setMaterial(OdGiMaterialItem* item) {
  if (m_playingMetafile || !m_stateCache)
    return;
  if (!item) {
    // At once, also while recording.
    D3dMaterialRecord::playDefault(m_playContext);
    return;
  }
  if (m_recorder.isRecording()) {
    // While recording, the change of material becomes a record in the list, so it takes effect at
    // its place among the triangles when the list plays.
    m_recorder.appendRecord(2, new (0, std::nothrow) D3dMaterialRecord(item));
    return;
  }
  // A temporary record is played on the spot, so immediate drawing and display lists apply a
  // material through the same code.
  D3dMaterialRecord(item).play(m_playContext);
}

void ExGiDirectXGeometry::beginDelayedMapping() {
  if (!m_recorder.isRecording() || !m_materialView)
    return;
  // The entry starts at the present end of the textured vertices with the recording list attached;
  // triangleOut then raises its count as triangles arrive. The material view owns the entry, and
  // m_delayedEntry only points at it.
  auto* entry = new ExGsDelayedMappingEntry(m_recorder.texturedLength(), m_recordingMetafile.get());
  m_materialView->addDelayCacheEntry(entry);
  m_delayedEntry = entry;
}

void ExGiDirectXGeometry::applyDelayedMapping(const ExGsDelayedMappingEntry& entry) {
  // An entry being applied is closed first, so triangleOut adds no further vertices to it and
  // keeps no pointer to an object its owner may delete.
  if (m_delayedEntry == &entry)
    m_delayedEntry = nullptr;
  if (!m_materialView)
    return;
  // Asks with false where triangleOut asks with true. With no mapper or no mapping entry the
  // vertices keep the coordinates they were recorded with.
  const OdGiMapperItemPtr mapper = m_materialView->materialMapper(false);
  const OdGiMapperItemEntryPtr mapping =
      mapper.isNull() ? OdGiMapperItemEntryPtr() : mapper->mapperItemEntry();
  if (mapping.isNull())
    return;
  // The recorded vertices may already be in the entry's list or still be in the recorder's own
  // array. The list wins when it holds any.
  auto& vertices = !entry.metafile.isNull() && !entry.metafile->texturedVertices.isEmpty()
                       ? entry.metafile->texturedVertices
                       : m_recorder.texturedVertices();
  // The range is clipped to the vertices that exist, and only whole triangles are handled. With
  // first 6, count 6 and 9 vertices, end is 9, so the triangle at 6 is remapped and the loop stops
  // at 9.
  const OdInt32 end = std::min(entry.first + entry.count, OdInt32(vertices.length()));
  for (OdInt32 i = std::max(entry.first, 0); i + 3 <= end; i += 3) {
    D3dTexturedVertex* triangle = vertices.asArrayPtr() + i;
    const OdGePoint3d points[3] = {{triangle[0].x, triangle[0].y, triangle[0].z},
                                   {triangle[1].x, triangle[1].y, triangle[1].z},
                                   {triangle[2].x, triangle[2].y, triangle[2].z}};
    const OdGeVector3d normal(triangle[1].nx, triangle[1].ny, triangle[1].nz);
    OdGePoint2d coords[3];
    mapping->mapTriangle(points, normal, coords);
    for (int k = 0; k < 3; ++k) {
      triangle[k].u = float(coords[k].x);
      triangle[k].v = float(coords[k].y);
    }
  }
}

bool ExGiDirectXGeometry::texturedTriangles() const {
  // The order of the tests matters. An image texture rules out mapper coordinates altogether;
  // inside a shell the answer found once by shellProc is reused; only outside a shell is the
  // current material item asked.
  if (m_imageTexture)
    return false;
  if (m_shellTextureMode != 0)
    return m_shellTextureMode == 1;
  const OdGiMaterialItem* item = m_materialView ? m_materialView->materialItem() : nullptr;
  return item && item->haveDiffuseTexture();
}

void ExGiDirectXGeometry::present() {
  // Four null arguments present the whole back buffer to the whole client area of the device's own
  // window.
  if (!m_presentSuppressed && m_d3dDevice)
    m_d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
}

void ExGiDirectXGeometry::setLineweight(OdInt32 lineweight, OdInt32 pixels) {
  // Both overloads write the same pixel width, which immediate drawing uses. The index or the real
  // value is what a recording stores, and the flag makes the latest call decide which of the two
  // counts.
  m_lineweightIndex = lineweight;
  m_lineweightPixels = pixels;
  m_lineweightIsReal = false;
}

void ExGiDirectXGeometry::setLineweight(double lineweight, OdInt32 pixels) {
  m_lineweightValue = lineweight;
  m_lineweightPixels = pixels;
  m_lineweightIsReal = true;
}

void ExGiDirectXGeometry::setLineStyle(bool useDefault, OdInt32 endStyle, OdInt32 joinStyle) {
  // A recording keeps the style in the list and leaves the play context alone; otherwise a
  // temporary record changes the play context now, with both styles narrowed to a byte.
  if (m_recorder.isRecording()) {
    m_recorder.setLineStyle(useDefault, endStyle, joinStyle);
    return;
  }
  D3dLwdStyleRecord(useDefault, OdUInt8(endStyle), OdUInt8(joinStyle)).play(m_playContext);
}

void ExGiDirectXGeometry::setTransparency(OdUInt8 level) {
  if (m_recorder.isRecording())
    m_recorder.setTransparency(level);
  else
    m_playContext.setStippleState(D3dPlayContext::kEntityTransparency, level);
}

// Display lists.

OdRxObjectPtr ExGiDirectXGeometry::newMetafile() {
  return ExGiDirectXMetafile::createObject();
}

void ExGiDirectXGeometry::beginMetafile(OdRxObject* metafile, OdGsBaseVectorizer* vectorizer) {
  // The checked cast comes first, so an object of the wrong class raises its error before any
  // recording state has changed.
  ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::castChecked(metafile);
  m_recordingMetafile = list;
  // An entry left open from before would otherwise count triangles that belong to the new list.
  // The list is emptied as well, so recording replaces its content and does not extend it.
  m_delayedEntry = nullptr;
  list->clear();
  m_recorder.begin(vectorizer, list.get());
}

void ExGiDirectXGeometry::endMetafile() {
  m_delayedEntry = nullptr;
  // Finish has to come before the release, because the recorder still refers to the list that this
  // reference holds.
  m_recorder.finish();
  m_recordingMetafile.release();
}

void ExGiDirectXGeometry::playMetafile(const OdRxObject* metafile) {
  // The unchecked cast gives null for an object of another class, and such an object is passed
  // over without an error.
  ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(metafile);
  if (!list)
    return;
  // While this flag is set setMaterial does nothing, so the materials recorded in the list are not
  // overridden. It is cleared on an exception too; otherwise later material changes would stay
  // ignored.
  m_playingMetafile = true;
  try {
    list->play(m_playContext);
  } catch (...) {
    m_playingMetafile = false;
    throw;
  }
  m_playingMetafile = false;
}

void ExGiDirectXGeometry::clearMetafile(OdRxObject* metafile) {
  if (ExGiDirectXMetafilePtr list = ExGiDirectXMetafile::cast(metafile))
    list->clear();
}

// Colours.

D3DCOLOR ExGiDirectXGeometry::argbOf(const OdCmPackedColor& color) const {
  const auto method = color.colorMethod();
  if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
    const OdUInt16 index = color.colorIndex();
    // Index 0 stands for the background. In each branch the alpha comes from the current colour:
    // with m_color 0x80FFFFFF and a palette entry of 0x000000FF the result is 0x80FF0000.
    if (index == 0)
      return (m_color & 0xFF000000u) | (m_backgroundColor & 0x00FFFFFFu);
    // An index beyond the palette, or the lack of a palette, falls back to the current colour.
    if (m_palette && index < m_paletteSize)
      return argbOfColorref(m_palette[index], m_color);
    return m_color;
  }
  return (m_color & 0xFF000000u) | (color.color() & 0x00FFFFFFu);
}

D3DCOLOR ExGiDirectXGeometry::vertexColor(OdInt32 index) const {
  // The index is used unchecked; triangleOut has validated it before asking. Colours per vertex
  // take precedence over the current colour.
  if (m_vertexColorsPresent && m_pVertexData && m_pVertexData->trueColors())
    return argbOf(m_pVertexData->trueColors()[index]);
  return m_color;
}

// Outputs.

void ExGiDirectXGeometry::beginUnlit() {
  // As the display list's first two chains play; an image keeps its texture.
  m_playContext.setRenderState(D3DRS_LIGHTING, FALSE);
  if (!m_playContext.imageTextureActive)
    m_playContext.setTexture(0, nullptr);
  m_playContext.setStippleState(D3dPlayContext::kStippleReevaluate);
  m_playContext.setFvf(kD3dPlainFvf);
}

void ExGiDirectXGeometry::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (numPoints <= 0 || !vertexList)
    return;
  // Two coincident vertices count as a point, because a line of no length would have no direction
  // to draw along.
  const bool point = numPoints == 1 || (numPoints == 2 && vertexList[0].isEqualTo(vertexList[1]));
  OdArray<D3dPlainVertex, OdMemoryAllocator<D3dPlainVertex>> vertices(OdUInt32(numPoints), 8);
  for (OdInt32 i = 0; i < numPoints; ++i)
    vertices.append(plainVertex(vertexList[i], m_color));
  if (m_recorder.isRecording()) {
    // Any lineweight records a wide line: its width is decided when the list plays.
    const bool wide = m_lineweightIsReal ? m_lineweightValue > 0.0 : m_lineweightIndex > 0;
    // A point is recorded wide only if the context gives points a lineweight; otherwise it falls
    // through to the plain point below.
    if (wide && (!point || m_playContext.pointLineweights)) {
      // A wide point is stored as a line of two identical vertices, since the input may hold just
      // one vertex and a wide line needs two ends.
      const D3dPlainVertex ends[2] = {vertices[0], vertices[0]};
      m_recorder.appendLwdPolyline(lineStream(), point ? 2 : numPoints,
                                   point ? ends : vertices.asArrayPtr(), m_lineweightIsReal,
                                   m_lineweightValue, m_lineweightIndex);
    } else if (point) {
      m_recorder.appendPoint(lineStream(), vertices[0]);
    } else {
      m_recorder.appendPolyline(lineStream(), numPoints, vertices.asArrayPtr());
    }
    return;
  }
  beginUnlit();
  // Immediate drawing knows its width in pixels, so a width of 1 or less takes the thin path even
  // where a recording would store a wide line.
  if (m_lineweightPixels > 1 && (!point || m_playContext.pointLineweights))
    D3dLwdPolylineRecord(numPoints, vertices.asArrayPtr(), double(m_lineweightPixels))
        .play(m_playContext);
  else if (point)
    D3dPointRecord(vertices[0]).play(m_playContext);
  else // drawn at once, as the record would play it
    D3dPolylineRecord::playVertices(m_playContext, numPoints, vertices.asArrayPtr());
}

void ExGiDirectXGeometry::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                    OdInt32 faceListSize, const OdInt32* faceList,
                                    const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                    const OdGiVertexData* vertexData) {
  // A flat 2D pass draws the shell in mode 0 whatever the view's mode. The mode belongs to the
  // base class and outlives the call, so it is put back on the normal path and on an exception.
  const OdInt32 savedMode = m_renderMode;
  if (m_playContext.flat2dPass)
    m_renderMode = 0;
  const OdGiMaterialItem* item = m_materialView ? m_materialView->materialItem() : nullptr;
  // The material is looked up once for the whole shell, and texturedTriangles reads the stored
  // answer for each triangle. The value returns to 0 at the end so that later geometry asks again.
  m_shellTextureMode = item && item->haveDiffuseTexture() ? 1 : 2;
  try {
    OdGiGeometrySimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                      faceData, vertexData);
  } catch (...) {
    m_shellTextureMode = 0;
    m_renderMode = savedMode;
    throw;
  }
  m_shellTextureMode = 0;
  m_renderMode = savedMode;
}

void ExGiDirectXGeometry::updateShellFlags(const OdGiFaceData* faceData) {
  // Modes 3 and 5 take a computed face normal for every face. Modes 4 and 6 can do without one
  // only when vertex normals come with a nonzero orientation flag, because triangleOut needs a
  // face normal to turn unoriented vertex normals. The remaining modes compute none.
  const OdInt32 mode = renderMode();
  const OdGiVertexData* vertexData = m_pVertexData;
  m_vertexColorsPresent = vertexData && vertexData->trueColors();
  m_gouraudNormals = vertexData && vertexData->normals() && (mode == 4 || mode == 6);
  m_faceNormalsPresent = faceData && faceData->normals();
  if (mode == 3 || mode == 5)
    m_computeFaceNormals = true;
  else if (mode == 4 || mode == 6)
    m_computeFaceNormals = !(m_gouraudNormals && vertexData->orientationFlag() != 0);
  else
    m_computeFaceNormals = false;
}

void ExGiDirectXGeometry::generateShellFaces(OdInt32 faceListSize, const OdInt32* faceList,
                                             const OdGiEdgeData* edgeData,
                                             const OdGiFaceData* faceData) {
  // The flags come before the base class runs, because shellFaceOut and triangleOut, which it
  // calls, read them.
  updateShellFlags(faceData);
  OdGiGeometrySimplifier::generateShellFaces(faceListSize, faceList, edgeData, faceData);
  // The outline belongs to mode 0 alone, and a shell with colours per vertex goes without it.
  if (renderMode() != 0 || m_vertexColorsPresent)
    return;
  // Filled 2D shells get their outline on top, drawn thin.
  OdGiSubEntityTraits* entityTraits = traits();
  const OdDb::LineWeight lineweight =
      entityTraits ? entityTraits->lineWeight() : OdDb::LineWeight(0);
  // The traits are touched only if there is a lineweight to remove, which spares two change
  // notifications for shells that are already thin.
  const bool thin = entityTraits && lineweight != OdDb::LineWeight(0);
  if (thin) {
    entityTraits->setLineWeight(OdDb::LineWeight(0));
    // Changing the trait alone does not reach the drawing state; the context has to be told, here
    // and again after the weight is restored.
    drawContext()->onTraitsModified();
  }
  try {
    generateShellWires(faceListSize, faceList, edgeData, faceData);
  } catch (...) {
    // The caller's lineweight comes back on failure as well, or geometry drawn afterwards would
    // stay thin.
    if (thin) {
      entityTraits->setLineWeight(lineweight);
      drawContext()->onTraitsModified();
    }
    throw;
  }
  if (thin) {
    entityTraits->setLineWeight(lineweight);
    drawContext()->onTraitsModified();
  }
}

void ExGiDirectXGeometry::generateMeshFaces(OdInt32 numRows, OdInt32 numColumns,
                                            const OdGiFaceData* faceData) {
  updateShellFlags(faceData);
  OdGiGeometrySimplifier::generateMeshFaces(numRows, numColumns, faceData);
  // In mode 0 a mesh without colours per vertex gets its wires on top of the filled cells, so the
  // faces have to be drawn first.
  if (renderMode() == 0 && !m_vertexColorsPresent)
    generateMeshWires(numRows, numColumns, nullptr, faceData);
}

OdGeVector3d ExGiDirectXGeometry::faceNormal(const OdGeVector3d& loopNormal,
                                             const OdGeVector3d* given) const {
  // The result never points to the side of the loop normal. With a loop normal of (0,0,1), a given
  // (0,0.6,0.8) has the dot product 0.8 and is turned to (0,-0.6,-0.8), while a given (0,0,-1) is
  // kept. With none given, the loop normal is reversed.
  if (!given)
    return -loopNormal;
  return given->dotProduct(loopNormal) > 0.0 ? -*given : *given;
}

void ExGiDirectXGeometry::meshFaceOut(const OdInt32* faceList, const OdGeVector3d* normal) {
  OdGeVector3d computed;
  if (m_computeFaceNormals) {
    // The cell's corners in loop order.
    const OdGePoint3d loop[4] = {m_pVertices[faceList[0]], m_pVertices[faceList[1]],
                                 m_pVertices[faceList[3]], m_pVertices[faceList[2]]};
    computed = faceNormal(odgePolygonNormal(4, loop), normal);
    normal = &computed;
  }
  // The cell is split along the diagonal between corners 1 and 2. The orders 0,1,2 and 3,2,1 both
  // run the same way round as the loop 0,1,3,2, so the two halves face the same side.
  const OdInt32 first[3] = {faceList[0], faceList[1], faceList[2]};
  const OdInt32 second[3] = {faceList[3], faceList[2], faceList[1]};
  triangleOut(first, normal);
  triangleOut(second, normal);
}

void ExGiDirectXGeometry::shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdGeVector3d* normal) {
  OdGeVector3d computed;
  if (m_computeFaceNormals && faceList && faceListSize > 0) {
    // The list begins with the number of vertices in the first loop, whose sign is ignored. For
    // {4,0,1,2,3} the count is 4 and the size 5, which just fits. Further loops in the list have
    // no influence on the normal.
    const OdInt32 count = std::abs(faceList[0]);
    // A loop of fewer than three vertices, or one longer than the list, gets no computed normal;
    // the face goes on with the normal it came with.
    if (count >= 3 && count + 1 <= faceListSize) {
      OdGePoint3dArray loop(OdUInt32(count), 8);
      for (OdInt32 i = 0; i < count; ++i) {
        const OdInt32 index = faceList[i + 1];
        // Checked here because the points are read before the base class and triangleOut see the
        // indices.
        if (index < 0 || index >= m_numVertices)
          throw OdError(eInvalidIndex);
        loop.append(m_pVertices[index]);
      }
      computed = faceNormal(odgePolygonNormal(OdUInt32(count), loop.asArrayPtr()), normal);
      normal = &computed;
    }
  }
  OdGiGeometrySimplifier::shellFaceOut(faceListSize, faceList, normal);
}

void ExGiDirectXGeometry::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) {
  if (!vertexIndices)
    return;
  // All three indices are checked before any state is changed or vertex appended, so a bad
  // triangle leaves nothing half done.
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] < 0 || vertexIndices[i] >= m_numVertices || !m_pVertices)
      throw OdError(eInvalidIndex);
  const OdInt32 mode = renderMode();
  const bool recording = m_recorder.isRecording();

  // In mode 2 the faces are filled with the background colour to hide what lies behind them, with
  // their own stencil test and increment. This applies to immediate drawing only, since while
  // recording the triangle is not drawn now.
  const bool hiddenLineStencil = !recording && mode == 2;
  DWORD savedFunc = 0;
  DWORD savedPass = 0;
  if (hiddenLineStencil) {
    savedFunc = m_playContext.renderState(D3DRS_STENCILFUNC);
    savedPass = m_playContext.renderState(D3DRS_STENCILPASS);
    m_playContext.setRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    m_playContext.setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
  }

  // Modes from 3 up are lit. Text is drawn unlit in any mode, so it keeps its plain colour.
  if (mode >= 3 && !m_textMode) {
    std::array<D3dLitVertex, 3> vertices{};
    const OdGeVector3d given = normal ? *normal : OdGeVector3d::kZAxis;
    for (int i = 0; i < 3; ++i) {
      const OdInt32 index = vertexIndices[i];
      const OdGePoint3d& point = m_pVertices[index];
      D3dLitVertex& vertex = vertices[std::size_t(i)];
      vertex.x = float(point.x);
      vertex.y = float(point.y);
      vertex.z = float(point.z);
      if (m_gouraudNormals) {
        OdGeVector3d own = m_pVertexData->normals()[index];
        const OdInt32 orientation = m_pVertexData->orientationFlag();
        // Clockwise data has its normals reversed. Without an orientation each normal is turned to
        // the side of the face normal: with a face normal of (0,0,1), a vertex normal (0,0,-1) has
        // the dot product -1 and becomes (0,0,1).
        if (orientation == OdGiVertexData::kOdGiClockwise ||
            (orientation == OdGiVertexData::kOdGiNoOrientation && own.dotProduct(given) <= 0.0))
          own = -own;
        vertex.nx = float(own.x);
        vertex.ny = float(own.y);
        vertex.nz = float(own.z);
      } else {
        vertex.nx = flushTiny(given.x);
        vertex.ny = flushTiny(given.y);
        vertex.nz = flushTiny(given.z);
      }
      vertex.color = vertexColor(index);
    }
    if (texturedTriangles()) {
      std::array<D3dTexturedVertex, 3> textured{};
      OdGePoint2d coords[3];
      // Prepared for the current object (or delayed until its extents are known).
      const OdGiMapperItemPtr mapper = m_materialView->materialMapper(true);
      const OdGiMapperItemEntryPtr entry =
          mapper.isNull() ? OdGiMapperItemEntryPtr() : mapper->mapperItemEntry();
      if (!entry.isNull()) {
        const OdGePoint3d points[3] = {m_pVertices[vertexIndices[0]], m_pVertices[vertexIndices[1]],
                                       m_pVertices[vertexIndices[2]]};
        const OdGeVector3d first(vertices[0].nx, vertices[0].ny, vertices[0].nz);
        entry->mapTriangle(points, first, coords);
      }
      for (std::size_t i = 0; i < 3; ++i) {
        const D3dLitVertex& lit = vertices[i];
        textured[i] = {lit.x,
                       lit.y,
                       lit.z,
                       lit.nx,
                       lit.ny,
                       lit.nz,
                       lit.color,
                       float(coords[i].x),
                       float(coords[i].y)};
      }
      if (recording) {
        m_recorder.appendTexturedTriangle(m_twoSided, textured.data());
        // A two-sided triangle is stored twice, front and back, and so adds six vertices. The
        // count must match what the recorder appended: three two-sided triangles make 18, and
        // applyDelayedMapping then remaps six triangles.
        if (m_delayedEntry && m_materialView->isDelayedMapping())
          m_delayedEntry->count += m_twoSided ? 6 : 3;
      } else {
        m_playContext.setRenderState(D3DRS_LIGHTING, TRUE);
        if (m_playContext.materialTexture)
          m_playContext.setTexture(0, m_playContext.materialTexture);
        m_playContext.setFvf(kD3dTexturedFvf);
        m_playContext.draw(D3DPT_TRIANGLELIST, 1, textured.data(), sizeof(D3dTexturedVertex));
        if (m_twoSided) {
          // The back is a second triangle built from the front one, texture coordinates included,
          // and drawn with the same state.
          const std::array<D3dTexturedVertex, 3> back = d3dReversedTriangle(textured);
          m_playContext.draw(D3DPT_TRIANGLELIST, 1, back.data(), sizeof(D3dTexturedVertex));
        }
      }
    } else if (recording) {
      m_recorder.appendLitTriangle(m_twoSided, vertices.data());
    } else {
      m_playContext.setRenderState(D3DRS_LIGHTING, TRUE);
      if (!m_playContext.textureOnStage0)
        m_playContext.setTexture(0, nullptr);
      m_playContext.setStippleState(D3dPlayContext::kStippleReevaluate);
      m_playContext.setFvf(kD3dLitFvf);
      D3dTriangleNormalRecord record;
      record.vertices = vertices;
      record.play(m_playContext);
      if (m_twoSided) {
        // The play context is shared with all later drawing, so the flag is set for the back face
        // alone and cleared right after it.
        m_playContext.flipNormals = true;
        record.play(m_playContext);
        m_playContext.flipNormals = false;
      }
    }
  } else {
    std::array<D3dPlainVertex, 3> vertices{};
    for (int i = 0; i < 3; ++i) {
      const OdInt32 index = vertexIndices[i];
      // Hidden-line faces ignore their own colours; text in the same mode keeps them.
      const D3DCOLOR color = (mode == 2 && !m_textMode) ? m_backgroundColor : vertexColor(index);
      vertices[std::size_t(i)] = plainVertex(m_pVertices[index], color);
    }
    if (recording) {
      m_recorder.appendUnlitTriangle(vertices.data());
    } else {
      beginUnlit();
      D3dTriangleRecord record;
      record.vertices = vertices;
      record.play(m_playContext);
    }
  }

  if (hiddenLineStencil) {
    // The saved values are restored so that lines and later geometry meet the stencil test that
    // was set before this triangle.
    m_playContext.setRenderState(D3DRS_STENCILFUNC, savedFunc);
    m_playContext.setRenderState(D3DRS_STENCILPASS, savedPass);
  }
}

// Images.

void ExGiDirectXGeometry::imageTextureBegin(const OdGePoint3d& origin, const OdGeVector3d& u,
                                            const OdGeVector3d& v, const OdGiRasterImage* image,
                                            bool transparency, double brightness, double contrast,
                                            double fade) {
  // Each early return in this method leaves m_imageTexture unset. The frame is then drawn without
  // the image, and imageTextureEnd finds nothing to undo.
  if (!image || !m_d3dDevice || !m_stateCache)
    return;
  const OdUInt32 width = image->pixelWidth();
  const OdUInt32 height = image->pixelHeight();
  const OdUInt32 depth = image->colorDepth();
  if (width == 0 || height == 0)
    return;
  D3dMaterialViewRedirect* view = m_materialView;
  D3dTextureLocks* locks = view ? view->textureLocks() : nullptr;
  OdMutex* lock =
      locks && view->multithreadCopy() ? &locks->lock(D3dTextureLocks::kImageTextures) : nullptr;
  if (lock)
    lock->lock();
  // Gives the mutex back on every way out, including the early returns below. It does nothing when
  // no lock was taken.
  struct Unlock {
    OdMutex* lock;
    ~Unlock() {
      if (lock)
        lock->unlock();
    }
  } unlock{lock};

  // Transparency takes effect only for depths 1 and 32. The secondary background colour is used
  // only for an image that was not asked to be transparent.
  const bool transparent = transparency && (depth == 1 || depth == 32);
  const bool secondaryBackground = !transparency && view && view->secondaryBackground();
  const OdUInt32 secondary = secondaryBackground ? view->secondaryColor() : 0;
  const OdUInt32 colorRgb = m_color & 0x00FFFFFFu;
  // The source, with the transparency in the lowest bit of its (aligned) address.
  D3dTextureCacheEntry key;
  key.key = reinterpret_cast<std::uintptr_t>(image) | (transparency ? 1u : 0u);
  key.hasParamA = true;
  // Colour, secondary colour and the three adjustments are part of the key because they end up in
  // the texels: the same image drawn in another colour needs a texture of its own.
  key.paramA = colorRgb;
  key.hasParamB = secondaryBackground;
  key.paramB = secondary;
  key.scaleU = brightness;
  key.scaleV = contrast;
  key.scaleW = fade;
  // Sharing needs a material view and an image of source kind 0; for others a new texture is made
  // at each call.
  const bool cached = view && image->imageSource() == 0;
  IDirect3DTexture9* texture = nullptr;
  if (cached) {
    const OdInt32 index = view->findTexture(key);
    if (index >= 0)
      texture = view->textureAt(index);
  }
  if (!texture) {
    const OdGiRasterImage* source = image;
    OdGiRasterImagePtr holder;
    if (depth == 1) {
      // Foreground the colour, background the device's or the secondary colour (0x00BBGGRR).
      auto toColorref = [](OdUInt32 rgb) {
        // Exchanges the outer bytes, so 0xFF8000 becomes 0x0080FF.
        return (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
      };
      const OdGiBitonalRasterTransformerPtr bitonal = OdGiBitonalRasterTransformer::createObject();
      bitonal->setOriginal(
          image, toColorref(colorRgb),
          toColorref(secondaryBackground ? secondary : m_backgroundColor & 0x00FFFFFFu),
          transparent);
      // The holder keeps the transformed image alive, as `source` is a plain pointer to it until
      // the texels have been read.
      holder = bitonal.get();
      source = holder.get();
    } else if (std::fabs(brightness - 50.0) > 1e-9 || std::fabs(contrast - 50.0) > 1e-9 ||
               std::fabs(fade) > 1e-9) {
      // Reached only when a value differs from the neutral 50, 50 and 0. If no services or no
      // adjusted image come back, the source stays the image as given.
      const OdSmartPtr<OdRasterProcessingServices> services = OdRasterProcessingServices::cast(
          odrxGetDynamicLinker()->loadModule(u"RasterProcessor", true).get());
      if (!services.isNull()) {
        const OdGiRasterImageDescPtr target = OdGiRasterImageDesc::createObject();
        target->setPixelWidth(width);
        target->setPixelHeight(height);
        target->setColorDepth(depth);
        target->setPixelFormat(image->pixelFormat());
        target->setScanLinesAlignment(image->scanLinesAlignment());
        const OdGiRasterImagePtr adjusted = services->adjustedImage(
            *image, brightness, contrast, fade, *target, m_backgroundColor & 0x00FFFFFFu);
        if (!adjusted.isNull()) {
          holder = adjusted;
          source = holder.get();
        }
      }
    }
    D3DCAPS9 caps{};
    if (FAILED(m_d3dDevice->GetDeviceCaps(&caps)))
      return;
    // Held to the device's limit, without rounding to powers of two; only an image drawn
    // transparent keeps its alpha.
    const OdUInt32 textureWidth = d3dImageTextureSide(width, caps.MaxTextureWidth);
    const OdUInt32 textureHeight = d3dImageTextureSide(height, caps.MaxTextureHeight);
    const std::vector<DWORD> texels =
        d3dImageTexels(*source, transparent, textureWidth, textureHeight);
    if (texels.empty())
      return;
    texture = d3dMakeTexture(m_d3dDevice, textureWidth, textureHeight, texels.data());
    if (!texture)
      return; // drawn without the image
    if (cached) {
      key.texture = texture;
      // The one use counted here is that of the record created below.
      key.useCount = 1;
      view->addTexture(key);
    }
  }

  // Model space to texels: origin + i u + j v goes to (i / width, j / height).
  // The third axis is of unit length: images of tiny pixels keep an invertible system.
  const OdGeVector3d normal = u.crossProduct(v);
  const double normalLength = normal.length();
  OdGeMatrix3d system;
  system.setCoordSystem(origin, u, v,
                        normalLength > 0.0 ? normal / normalLength : OdGeVector3d::kZAxis);
  OdGeMatrix3d matrix;
  // Parallel or zero pixel axes span no plane and cannot be inverted, so the matrix is then left
  // as constructed.
  if (normalLength > 0.0 && std::fabs(system.determinant()) > 1e-300) {
    // The inverse gives the pixel position and the scale turns it into a fraction of the image.
    // With origin (10,20,0), axes of 0.5 along x and y and 200 by 100 pixels, the point (60,45,0)
    // is pixel (100,50) and maps to (0.5,0.5).
    matrix = system.inverse();
    OdGeMatrix3d scale;
    scale(0, 0) = 1.0 / width;
    scale(1, 1) = 1.0 / height;
    matrix = scale * matrix;
  }
  OdUInt8 flags = 0;
  if (transparent)
    flags |= D3dInitTextureRecord::kTransparent;
  if (depth == 1)
    flags |= D3dInitTextureRecord::kBitonal;
  // Point sampling for images of source kind 1, and on screen in 2D when the drawing asks for
  // the lower image quality.
  const OdGiContext* context =
      m_playContext.vectorizer ? m_playContext.vectorizer->giContext() : nullptr;
  if (image->imageSource() == 1 || (context && !context->isPlotGeneration() && renderMode() == 0 &&
                                    context->lookupInDictionary() == 0))
    flags |= D3dInitTextureRecord::kNearest;

  // A null cache tells the cases apart: a shared texture goes back through the cache, any other is
  // released directly.
  D3dTextureCache* cache = cached ? view->textureCache() : nullptr;
  D3dLostStateManager* manager = view ? view->lostStateManager() : nullptr;
  D3dInitTextureRecord* record =
      new (0, std::nothrow) D3dInitTextureRecord(texture, matrix, flags, cache, manager, lock);
  // Without a record nobody would look after the texture, so this use of it is given back here.
  if (!record) {
    if (cache)
      cache->releaseTexture(texture);
    else
      texture->Release();
    return;
  }
  // Set only once the record exists. From here on texturedTriangles answers false, so the frame's
  // triangles take no coordinates from the material mapper.
  m_imageTexture = true;
  if (m_recorder.isRecording()) {
    // A recorded one is handed to the list and not deleted here; in immediate drawing it is played
    // and deleted at once.
    m_recorder.appendRecord(1, record);
    return;
  }
  record->play(m_playContext);
  delete record;
}

void ExGiDirectXGeometry::imageTextureEnd() {
  // Passes over a begin that gave up early, so a texture that was never set is not taken down.
  if (!m_imageTexture)
    return;
  // Cleared on both routes, so triangles after the image can use the material's texture again.
  m_imageTexture = false;
  if (m_recorder.isRecording()) {
    m_recorder.appendRecord(1, new (0, std::nothrow) D3dUninitTextureRecord());
    return;
  }
  D3dUninitTextureRecord().play(m_playContext);
}
