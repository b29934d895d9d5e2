#pragma once
// The render cache: the shaded tessellation of a brep, one triangle mesh per face, kept between
// draws so that the solid can be drawn again, transformed and searched for view silhouettes
// without tessellating it anew. Indices, neighbour links and edge flags take the narrowest width
// their values allow, whatever the platform.

#include "runtime/OdTypes.h"

#include "modeler/brrender/wrRenderParams.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/containers/OdArray.h"

#include <list>
#include <memory>

class OdDbStub;
class OdGiCommonDraw;

// Entries of 32, 16 or 8 bits in a byte array.
class wrIndexStore {
public:
  enum Width : OdUInt8 { kUnset = 0, k32 = 1, k16 = 2, k8 = 3 };

  // The width for a count: up to 254 8-bit, up to 65534 16-bit, else 32-bit.
  static Width widthFor(OdUInt32 count);
  // Chooses the width from `count` and sizes the store to `entries` zero entries.
  void reset(OdUInt32 count, OdUInt32 entries);
  OdUInt32 size() const;
  OdUInt32 at(OdUInt32 i) const;
  void set(OdUInt32 i, OdUInt32 value);
  // Removes `count` entries from `i` on.
  void removeAt(OdUInt32 i, OdUInt32 count);
  Width width() const { return m_width; }
  const OdArray<OdUInt8>& bytes() const { return m_bytes; }
  void shrinkToFit() { m_bytes.setCapacity(m_bytes.length()); }

private:
  OdUInt32 entryBytes() const;

  OdArray<OdUInt8> m_bytes;
  Width m_width = kUnset;
};

// Edge flags of 2 bits (width 1) or 1 bit (width 2) in a byte array.
class wrVisibilityStore {
public:
  enum Width : OdUInt8 { kUnset = 0, kTwoBits = 1, kOneBit = 2 };

  Width width() const { return m_width; }
  const OdArray<OdUInt8>& bytes() const { return m_bytes; }

  OdArray<OdUInt8> m_bytes;
  Width m_width = kUnset;
};

// One face's triangles.
class wrRenderCacheElement {
public:
  // One normal for a planar face, else one per triangle.
  OdArray<OdGeVector3d> faceNormals;
  OdArray<OdGePoint3d> vertices;
  // One per vertex for a curved face; empty for a planar one.
  OdArray<OdGeVector3d> vertexNormals;
  wrIndexStore indices;
  // Per triangle side: the 1-based triangle across it, 0 for none.
  wrIndexStore neighbours;
  // Per triangle side: 1 boundary, 2 silhouette candidate, 0 inner.
  wrVisibilityStore edgeVisibility;
  OdInt32 marker = -1;
  OdCmPackedColor color{OdUInt32(OdCmPackedColor::kNone) << 24};
  std::shared_ptr<const OdGiMapper> mapper;
  OdUInt64 materialId = 0;

  OdUInt32 triangleCount() const { return indices.size() / 3; }

  // Values 0, 1 or 2: two bits each when any is 2, else one bit each.
  void packVisibility(const OdArray<OdUInt8>& values);
  // One byte per entry; up to three (seven) trailing zero entries.
  void unpackVisibility(OdArray<OdUInt8>& out) const;
  // 0 for an unset store; OdError_InvalidIndex beyond the bytes.
  OdUInt8 visibilityAt(OdUInt32 i) const;
  // Written only when the list's length equals the store's entry count.
  void setIndices(const OdArray<OdInt32>& list);
  void setNeighbourAt(OdUInt32 i, OdUInt32 value) { neighbours.set(i, value); }
  // Per triangle: 3 and its three indices.
  void faceList(OdArray<OdInt32>& out) const;
  // One normal per triangle (zero for a triangle with coincident corners) unless there are
  // normals already.
  void computeFaceNormals();
  void shrinkToFit();
  // Removes the triangles of the ascending list; `cached` also removes and renumbers their
  // neighbour entries. `visibility` is the one-byte-per-entry list being built beside.
  void removeTriangles(const OdArray<OdUInt32>& sorted, OdArray<OdUInt8>& visibility, bool cached);
  void drawShell(OdGiCommonDraw* draw, OdArray<OdUInt8>& visibilityScratch,
                 OdArray<OdInt32>& faceListScratch) const;
};

class wrRenderCache : public std::list<wrRenderCacheElement> {
public:
  virtual ~wrRenderCache() = default;

  // transform := m × transform.
  void transformBy(const OdGeMatrix3d& m) { transform = m * transform; }
  // The key equals the record in every field but the two flags (exactly).
  bool isValidFor(const wrRenderParams& params) const;

  wrRenderParams key;
  OdGeMatrix3d transform;
};

// Whether the side between two triangles of these normals is a silhouette along the view: the
// products with the view change sign (zero within 1e-8), or one is zero and the other negative.
// Never for a zero normal.
bool wrIsSilhouette(const OdGeVector3d& view, const OdGeVector3d& a, const OdGeVector3d& b);

// Draws every element under the cache transform, with its colour, mapper, material and marker.
void drawCache(const wrRenderCache& cache, OdGiCommonDraw* draw);
