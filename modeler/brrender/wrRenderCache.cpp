/*
 * Packs, edits and draws cached triangle meshes. An element keeps its indices and neighbour links
 * in byte stores and its edge flags as one or two bits each; both are expanded into plain lists
 * only when a shell is drawn. drawCache goes through the elements in order, sets the traits of
 * each and hands its shell to the geometry under the cache's transform. Three consecutive entries
 * belong to one triangle in the index, neighbour and visibility lists alike, so whatever drops a
 * triangle must drop its entries from all of them together.
 */
#include "modeler/brrender/wrRenderCache.h"

#include "modeler/brrender/wrTraitGuards.h"

#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// wrIndexStore

wrIndexStore::Width wrIndexStore::widthFor(OdUInt32 count) {
  // The count itself must fit, not just the index below it, because neighbour links are 1-based:
  // 254 triangles give links up to 254, still one byte.
  if (count <= 254)
    return k8;
  if (count <= 65534)
    return k16;
  return k32;
}

OdUInt32 wrIndexStore::entryBytes() const {
  switch (m_width) {
  case k32:
    return 4;
  case k16:
    return 2;
  case k8:
    return 1;
  default:
    return 0;
  }
}

// Discards what the store held. The width is fixed here, so `count` must cover the largest value
// that set will bring.
void wrIndexStore::reset(OdUInt32 count, OdUInt32 entries) {
  m_width = widthFor(count);
  m_bytes = OdArray<OdUInt8>(entries * entryBytes(), -100);
  m_bytes.resize(entries * entryBytes(), 0);
}

OdUInt32 wrIndexStore::size() const {
  const OdUInt32 b = entryBytes();
  return b == 0 ? 0 : m_bytes.length() / b;
}

OdUInt32 wrIndexStore::at(OdUInt32 i) const {
  const OdUInt32 b = entryBytes();
  if (b == 0 || i >= size())
    throw OdError_InvalidIndex();
  const OdUInt8* p = m_bytes.asArrayPtr() + std::size_t(i) * b;
  OdUInt32 value = 0;
  // Lowest byte first and put together by shifts, so the stored order does not depend on the
  // platform: the bytes 2 and 1 of a 16-bit entry read as 2 + 256 = 258.
  for (OdUInt32 k = 0; k < b; ++k)
    value |= OdUInt32(p[k]) << (8 * k);
  return value;
}

void wrIndexStore::set(OdUInt32 i, OdUInt32 value) {
  const OdUInt32 b = entryBytes();
  if (b == 0 || i >= size())
    throw OdError_InvalidIndex();
  OdUInt8* p = m_bytes.asArrayPtr() + std::size_t(i) * b;
  // Bytes above the width are dropped: 300 in an 8-bit store becomes 44.
  for (OdUInt32 k = 0; k < b; ++k)
    p[k] = OdUInt8(value >> (8 * k));
}

void wrIndexStore::removeAt(OdUInt32 i, OdUInt32 count) {
  const OdUInt32 b = entryBytes();
  if (count == 0 || b == 0)
    return;
  if (i + count > size())
    throw OdError_InvalidIndex();
  // The last byte is included in the range: two 16-bit entries from entry 3 on are bytes 6 to 9.
  m_bytes.removeSubArray(i * b, (i + count) * b - 1);
}

// wrRenderCacheElement

void wrRenderCacheElement::packVisibility(const OdArray<OdUInt8>& values) {
  const OdUInt32 n = values.length();
  const bool twoBits = std::find(values.begin(), values.end(), OdUInt8(2)) != values.end();
  edgeVisibility.m_width = twoBits ? wrVisibilityStore::kTwoBits : wrVisibilityStore::kOneBit;
  // Rounded up to whole bytes. Five flags with a 2 among them take (5 + 3) / 4 = 2 bytes, the
  // fifth in the lowest two bits of the second; unpacking then gives eight entries.
  const OdUInt32 bytes = twoBits ? (n + 3) / 4 : (n + 7) / 8;
  OdArray<OdUInt8> packed(bytes, -100);
  packed.resize(bytes, 0);
  for (OdUInt32 i = 0; i < n; ++i) {
    if (twoBits)
      packed[i / 4] |= OdUInt8((values[i] & 3u) << (2 * (i % 4)));
    else
      packed[i / 8] |= OdUInt8((values[i] & 1u) << (i % 8));
  }
  edgeVisibility.m_bytes = packed;
}

void wrRenderCacheElement::unpackVisibility(OdArray<OdUInt8>& out) const {
  const OdArray<OdUInt8>& bytes = edgeVisibility.m_bytes;
  const OdUInt32 per = edgeVisibility.m_width == wrVisibilityStore::kTwoBits  ? 4
                       : edgeVisibility.m_width == wrVisibilityStore::kOneBit ? 8
                                                                              : 0;
  out.resize(bytes.length() * per);
  if (per == 0)
    return;
  OdUInt8* o = out.asArrayPtr();
  for (OdUInt32 i = 0; i < bytes.length() * per; ++i)
    o[i] = per == 4 ? OdUInt8((bytes[i / 4] >> (2 * (i % 4))) & 3u)
                    : OdUInt8((bytes[i / 8] >> (i % 8)) & 1u);
}

OdUInt8 wrRenderCacheElement::visibilityAt(OdUInt32 i) const {
  const OdArray<OdUInt8>& bytes = edgeVisibility.m_bytes;
  switch (edgeVisibility.m_width) {
  case wrVisibilityStore::kTwoBits:
    if (i / 4 >= bytes.length())
      throw OdError_InvalidIndex();
    return OdUInt8((bytes[i / 4] >> (2 * (i % 4))) & 3u);
  case wrVisibilityStore::kOneBit:
    if (i / 8 >= bytes.length())
      throw OdError_InvalidIndex();
    return OdUInt8((bytes[i / 8] >> (i % 8)) & 1u);
  default:
    return 0;
  }
}

void wrRenderCacheElement::setIndices(const OdArray<OdInt32>& list) {
  // reset must have sized the store to the list before.
  if (list.length() != indices.size())
    return;
  for (OdUInt32 i = 0; i < list.length(); ++i)
    indices.set(i, OdUInt32(list[i]));
}

void wrRenderCacheElement::faceList(OdArray<OdInt32>& out) const {
  const OdUInt32 n = indices.size();
  // Room for the leading 3 of each triangle: six indices make eight numbers. The loop below counts
  // on whole triangles.
  out.resize(n + n / 3);
  if (n == 0)
    return;
  OdInt32* o = out.asArrayPtr();
  for (OdUInt32 i = 0; i < n; i += 3) {
    *o++ = 3;
    *o++ = OdInt32(indices.at(i));
    *o++ = OdInt32(indices.at(i + 1));
    *o++ = OdInt32(indices.at(i + 2));
  }
}

void wrRenderCacheElement::computeFaceNormals() {
  if (!faceNormals.isEmpty())
    return;
  const OdUInt32 n = triangleCount();
  // Built aside and stored at the end, so that an index out of range throws with faceNormals still
  // empty.
  OdArray<OdGeVector3d> normals(n, -100);
  const OdGeTol& tol = OdGeContext::tol;
  for (OdUInt32 t = 0; t < n; ++t) {
    const OdUInt32 ia = indices.at(3 * t);
    const OdUInt32 ib = indices.at(3 * t + 1);
    const OdUInt32 ic = indices.at(3 * t + 2);
    if (ia >= vertices.length() || ib >= vertices.length() || ic >= vertices.length())
      throw OdError_InvalidIndex();
    const OdGePoint3d& a = vertices[ia];
    const OdGePoint3d& b = vertices[ib];
    const OdGePoint3d& c = vertices[ic];
    if (a.isEqualTo(b, tol) || b.isEqualTo(c, tol) || c.isEqualTo(a, tol)) {
      // Keeps the triangle's place, since normal t belongs to triangle t; wrIsSilhouette answers
      // false for it.
      normals.append(OdGeVector3d());
      continue;
    }
    OdGeVector3d normal = (b - a).crossProduct(c - a);
    if (normal.isZeroLength(tol))
      normals.append(OdGeVector3d());
    else
      normals.append(normal.normalize(tol));
  }
  faceNormals = normals;
}

void wrRenderCacheElement::shrinkToFit() {
  vertices.setCapacity(vertices.length());
  faceNormals.setCapacity(faceNormals.length());
  vertexNormals.setCapacity(vertexNormals.length());
  if (indices.width() != wrIndexStore::kUnset)
    indices.shrinkToFit();
  if (neighbours.width() != wrIndexStore::kUnset)
    neighbours.shrinkToFit();
  edgeVisibility.m_bytes.setCapacity(edgeVisibility.m_bytes.length());
}

void wrRenderCacheElement::removeTriangles(const OdArray<OdUInt32>& sorted,
                                           OdArray<OdUInt8>& visibility, bool cached) {
  const OdUInt32 count = sorted.length();
  if (count == 0)
    return;
  const OdUInt32 n = triangleCount();
  // Checked before anything moves; then every list is compacted in one pass.
  for (OdUInt32 i = 0; i < count; ++i) {
    // The list must ascend without repeats, because the renumbering below goes through it once, in
    // step with the triangles.
    if (sorted[i] >= n || (i > 0 && sorted[i] <= sorted[i - 1]) ||
        (cached && 3 * sorted[i] + 3 > neighbours.size()))
      throw OdError_InvalidIndex();
    if (3 * sorted[i] + 2 >= visibility.length())
      throw OdError(eInvalidIndex);
  }
  constexpr OdUInt32 kGone = ~OdUInt32(0);
  // Each triangle's new number, kGone for a removed one.
  std::vector<OdUInt32> renumbered(n);
  OdUInt32 kept = 0;
  for (OdUInt32 t = 0, r = 0; t < n; ++t) {
    if (r < count && sorted[r] == t) {
      renumbered[t] = kGone;
      ++r;
    } else {
      // With five triangles and 1 and 3 removed, 0, 2 and 4 become 0, 1 and 2.
      renumbered[t] = kept++;
    }
  }
  // False for numbers past the triangles, so entries that visibility holds beyond them are kept.
  const auto gone = [&](OdUInt32 t) { return t < n && renumbered[t] == kGone; };
  const auto compact = [&](wrIndexStore& store, bool renumber) {
    const OdUInt32 size = store.size();
    OdUInt32 to = 0;
    for (OdUInt32 j = 0; j < size; ++j) {
      if (gone(j / 3))
        continue;
      OdUInt32 v = store.at(j);
      // Links are 1-based: in the example above link 5 (triangle 4) becomes 3, and link 2 (the
      // removed triangle 1) becomes 0, no neighbour. A link past the present triangles moves down
      // by the whole count.
      if (renumber && v != 0)
        v = gone(v - 1) ? 0 : v - 1 < n ? renumbered[v - 1] + 1 : v - count;
      // `to` never runs ahead of j, so no entry is overwritten before it has been read.
      store.set(to++, v);
    }
    store.removeAt(to, size - to);
  };
  compact(indices, false);
  // A single normal stands for the whole planar face and stays.
  if (faceNormals.length() != 1) {
    OdArray<OdGeVector3d> normals(faceNormals.length(), -100);
    for (OdUInt32 t = 0; t < faceNormals.length(); ++t)
      if (!gone(t))
        normals.append(faceNormals[t]);
    faceNormals = normals;
  }
  OdArray<OdUInt8> flags(visibility.length(), -100);
  for (OdUInt32 j = 0; j < visibility.length(); ++j)
    if (!gone(j / 3))
      flags.append(visibility[j]);
  // The packed edgeVisibility is not changed here; it follows this list only when packVisibility
  // is called.
  visibility = flags;
  if (cached)
    compact(neighbours, true);
}

void wrRenderCacheElement::drawShell(OdGiCommonDraw* draw, OdArray<OdUInt8>& visibilityScratch,
                                     OdArray<OdInt32>& faceListScratch) const {
  unpackVisibility(visibilityScratch);
  faceList(faceListScratch);
  const OdUInt32 triangles = triangleCount();
  if (triangles == 0)
    return;
  OdGiEdgeData edges;
  edges.setVisibility(visibilityScratch.asArrayPtr());
  OdGiVertexData vertexData;
  OdGiFaceData faceData;
  // Declared outside the branches because faceData holds a pointer into it that must last until
  // the shell call.
  OdArray<OdGeVector3d> repeated;
  bool withVertexData = false;
  bool withFaceData = false;
  // Vertex normals come first, so an element with both kinds is drawn with these. A shell reads
  // one face normal per face, hence the copies of a planar element's single one.
  if (!vertexNormals.isEmpty()) {
    vertexData.setNormals(vertexNormals.asArrayPtr());
    vertexData.setOrientationFlag(-1);
    withVertexData = true;
  } else if (faceNormals.length() == 1) {
    repeated.resize(triangles, faceNormals[0]);
    faceData.setNormals(repeated.asArrayPtr());
    withFaceData = true;
  } else if (!faceNormals.isEmpty()) {
    faceData.setNormals(faceNormals.asArrayPtr());
    withFaceData = true;
  }
  draw->baseGeometry().shell(OdInt32(vertices.length()), vertices.asArrayPtr(),
                             OdInt32(faceListScratch.length()), faceListScratch.asArrayPtr(),
                             &edges, withFaceData ? &faceData : nullptr,
                             withVertexData ? &vertexData : nullptr);
}

// wrRenderCache

bool wrRenderCache::isValidFor(const wrRenderParams& params) const {
  // Compared without a tolerance, so a parameter that is not a number never matches, not even
  // itself.
  return key.limitParam == params.limitParam && key.realParamA == params.realParamA &&
         key.realParamB == params.realParamB && key.realParamC == params.realParamC &&
         key.realParamD == params.realParamD && key.intParam == params.intParam &&
         key.shortParam == params.shortParam;
}

bool wrIsSilhouette(const OdGeVector3d& view, const OdGeVector3d& a, const OdGeVector3d& b) {
  const OdGeTol& tol = OdGeContext::tol;
  if (a.isZeroLength(tol) || b.isZeroLength(tol))
    return false;
  const auto sign = [](double x) { return std::fabs(x) <= 1e-8 ? 0 : (x < 0.0 ? -1 : 1); };
  const int q = sign(view.dotProduct(a));
  const int r = sign(view.dotProduct(b));
  // An edge-on triangle (0) counts only against a negative one. A strip with the signs 1, 0, −1
  // thus gives one silhouette side, between 0 and −1, instead of two.
  return (q != 0 && r != 0 && q != r) || (q < 0 && r == 0) || (q == 0 && r < 0);
}

void drawCache(const wrRenderCache& cache, OdGiCommonDraw* draw) {
  if (!draw)
    return;
  OdGiGeometry& geometry = draw->baseGeometry();
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const bool pushed = !cache.transform.isEqualTo(OdGeMatrix3d::kIdentity);
  const AutoModelTransform transform(cache.transform, &geometry);
  const AutoMaterial material(draw);
  OdUInt32 visibilityLength = 0;
  OdUInt32 faceListLength = 0;
  // Finds the largest element first, so that one pair of scratch arrays serves every shell without
  // growing.
  for (const wrRenderCacheElement& element : cache) {
    const OdUInt32 per = element.edgeVisibility.width() == wrVisibilityStore::kTwoBits ? 4 : 8;
    visibilityLength = std::max(visibilityLength, element.edgeVisibility.bytes().length() * per);
    const OdUInt32 n = element.indices.size();
    faceListLength = std::max(faceListLength, n + n / 3);
  }
  OdArray<OdUInt8> visibilityScratch(visibilityLength, -100);
  OdArray<OdInt32> faceListScratch(faceListLength, -100);
  for (const wrRenderCacheElement& element : cache) {
    const AutoTrueColor color(element.color, traits);
    if (element.mapper && pushed) {
      // The element's mapper is shared and constant, so the cache transform is multiplied into a
      // copy.
      OdGiMapper composed = *element.mapper;
      composed.m_transform = cache.transform * element.mapper->m_transform;
      traits.setMapper(&composed);
    } else {
      // Set even when null, because a trait stays in force for the geometry that follows, here the
      // next element's.
      traits.setMapper(element.mapper.get());
    }
    traits.setMaterial(
        reinterpret_cast<OdDbStub*>(static_cast<std::uintptr_t>(element.materialId)));
    traits.setSelectionMarker(element.marker);
    element.drawShell(draw, visibilityScratch, faceListScratch);
  }
}
