#pragma once
// Clip boundaries a drawable pushes onto its geometry (a clipped block reference). OdGiClipBoundary
// is the record a spatial filter fills: the boundary polygon in the plane through `m_ptPoint`
// with normal `m_vNormal`, the transform into clip space, the inverse of the block transform,
// and the optional front and back clipping planes. An abstract extension travels with a boundary
// that needs more than the record: kind 1 (OdGiInvertedClipBoundary) clips away the inside of
// its polygon instead of the outside; kind 2 (OdGiComplexClipBoundary) has several loops.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

struct OdGiClipBoundary {
  OdGeVector3d m_vNormal = OdGeVector3d::kZAxis;
  OdGePoint3d m_ptPoint;
  OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>> m_Points;
  OdGeMatrix3d m_xToClipSpace;
  OdGeMatrix3d m_xInverseBlockRefXForm;
  bool m_bClippingFront = false;
  bool m_bClippingBack = false;
  double m_dFrontClipZ = 0.0;
  double m_dBackClipZ = 0.0;
  bool m_bDrawBoundary = false;
};

// A boundary the spatial filter of a drawing accepts: more than two points (a last point equal to
// the first within the default tolerance not counted) and no two edges crossing. False for none.
bool odgiIsValidClipBoundary(const OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>& points);
// A proper polygon: more than two points (a last point equal to the first within the default
// tolerance not counted) and no two sides that are not neighbours touching or crossing.
bool odgiIsProperPolygon(const OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>& points);

// The plain kind (0): no data beyond the record.
class OdGiAbstractClipBoundary {
public:
  enum BoundaryType { kNormal = 0, kInverted = 1, kComplex = 2 };

  virtual ~OdGiAbstractClipBoundary() = default;
  virtual BoundaryType type() const { return kNormal; }
  virtual OdGiAbstractClipBoundary* clone() const { return new OdGiAbstractClipBoundary(); }
};

// An inverted boundary (kind 1): geometry inside its points is clipped away. Copies and clones
// share the point buffer.
class OdGiInvertedClipBoundary : public OdGiAbstractClipBoundary {
public:
  using Points = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

  const Points& points() const { return m_points; }
  void setPoints(const Points& points) { m_points = points; }
  BoundaryType type() const override { return kInverted; }
  OdGiAbstractClipBoundary* clone() const override {
    auto* copy = new OdGiInvertedClipBoundary();
    copy->m_points = m_points;
    return copy;
  }

private:
  Points m_points;
};

// A boundary of several loops (kind 2): each signed count takes the next |count| points of the
// flat point list. Copies and clones share the buffers.
class OdGiComplexClipBoundary : public OdGiAbstractClipBoundary {
public:
  using Points = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
  using Counts = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

  const Counts& loopCounts() const { return m_counts; }
  const Points& points() const { return m_points; }
  void set(const Counts& loopCounts, const Points& points) {
    m_counts = loopCounts;
    m_points = points;
  }
  BoundaryType type() const override { return kComplex; }
  OdGiAbstractClipBoundary* clone() const override {
    auto* copy = new OdGiComplexClipBoundary();
    copy->m_counts = m_counts;
    copy->m_points = m_points;
    return copy;
  }

private:
  Counts m_counts;
  Points m_points;
};
