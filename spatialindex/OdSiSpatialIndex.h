#pragma once
// The spatial index: which of a set of things lie in or touch a query shape. The index holds
// OdSiEntity interfaces that report their own extents and never owns them; a query calls an
// OdSiVisitor for every thing whose extents pass the OdSiShape's tests. Things without finite
// extents are kept apart and reported to every query, never as completely inside. The order of
// the visits is not defined.

#include "geometry/values/OdGeTol.h"
#include "runtime/objects/RxObject.h"

class OdGeExtents3d;
class OdGeMatrix3d;

class OdSiEntity {
public:
  // False when the thing has no extents.
  virtual bool extents(OdGeExtents3d& extents) const = 0;

protected:
  ~OdSiEntity() = default;
};

class OdSiVisitor {
public:
  // `completelyInside`: the thing's extents lie wholly in the query shape.
  virtual void visit(OdSiEntity* entity, bool completelyInside) = 0;

protected:
  ~OdSiVisitor() = default;
};

// A query shape. `planar`: the index is two-dimensional, z does not decide.
class OdSiShape {
public:
  // The box lies wholly in the shape.
  virtual bool contains(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const = 0;
  // The box may touch the shape.
  virtual bool intersects(const OdGeExtents3d& extents, bool planar, const OdGeTol& tol) const = 0;
  virtual ~OdSiShape() = default;
  // A copy owned by the caller; null in the base.
  virtual OdSiShape* clone() const { return nullptr; }
  // Nothing in the base.
  virtual void transformBy(const OdGeMatrix3d&) {}
};

class OdSiSpatialIndex : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdSiSpatialIndex);

public:
  // A new empty index. `reserve` things are expected; `maxDepth` and `maxNodeSize` bound its
  // partition; `tolerance` is relative to the size of the indexed space.
  static OdSmartPtr<OdSiSpatialIndex> createObject(bool is2D, OdUInt32 reserve, int maxDepth,
                                                   int maxNodeSize, double tolerance);

  virtual void insert(OdSiEntity* entity) = 0;
  // Whether the thing was found and removed.
  virtual bool remove(OdSiEntity* entity) = 0;
  virtual void query(const OdSiShape& shape, OdSiVisitor& visitor) const = 0;
  virtual void clear() = 0;
  virtual void setMaxDepth(OdUInt8 maxDepth) = 0;
  virtual void setMaxNodeSize(OdUInt8 maxNodeSize) = 0;
  // The box of the things with finite extents; false when there are none.
  virtual bool extents(OdGeExtents3d& extents) const = 0;
  virtual int maxDepth() const = 0;
  virtual int maxNodeSize() const = 0;
  // Vector value: the relative tolerance; point value: the absolute one the tests use.
  virtual const OdGeTol& tolerance() const = 0;
};
using OdSiSpatialIndexPtr = OdSmartPtr<OdSiSpatialIndex>;
