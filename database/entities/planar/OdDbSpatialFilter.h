#pragma once
// OdDbSpatialFilter ("AcDbSpatialFilter", DXF "SPATIAL_FILTER"): the clip boundary of a block
// reference, kept in the reference's extension dictionary under "ACAD_FILTER" / "SPATIAL". The
// boundary is a polygon in clip space (two points stand for the rectangle they span), reached
// from the block's definition space by the to-clip-space matrix, optionally with front and back
// clipping distances along clip-space z (1e300: off); an inverted filter hides the inside.

#include "database/entities/planar/OdDbFilter.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

struct OdGiClipBoundary;

class OdDbSpatialFilter : public OdDbFilter {
  OD_DB_DECLARE_CLASS(OdDbSpatialFilter)

public:
  using Points = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

  // A distance of this value switches its clipping off.
  static constexpr double kClipOff = 1e300;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // Write gate. The normal is the matrix's z axis and the origin its inverse's translation; a
  // distance of 1e300 is off. Drops the cached extents and outer polygon.
  void setBoundary(const Points& points, const OdGeMatrix3d& toClipSpace, double frontClip,
                   double backClip, bool enabled);
  // The same with the matrix that moves the plane of the normal at the elevation onto z = 0.
  void setBoundary(const Points& points, const OdGeVector3d& normal, double elevation,
                   double frontClip, double backClip, bool enabled);
  // Read gate: the defining polygon, normal, elevation, distances (1e300 when off) and flag.
  void getBoundary(Points& points, OdGeVector3d& normal, double& elevation, double& frontClip,
                   double& backClip, bool& enabled) const;
  bool isEnabled() const;
  bool isInverted() const;
  // Write gate; drops the cached outer polygon.
  void setInverted(bool inverted);

  // Read gate: the record the vectoriser clips with (the outer polygon for an inverted filter),
  // singular matrices answered as the identity. The frame follows XCLIPFRAME: when plotting only
  // at 1, on screen whenever it is not 0; never outside a database.
  void fillClipBoundary(OdGiClipBoundary& boundary, bool& enabled, bool forPlot) const;
  // The box of the polygon with z from the back to the front distance (±1e300 when off).
  // OdError 254 with fewer than two points.
  OdGeExtents3d clipExtents() const;
  // The stored matrices, or the identity for a singular one.
  OdGeMatrix3d toClipSpaceMatrix() const;
  OdGeMatrix3d inverseBlockMatrix() const;
  // The polygon an inverted filter clips to (cached); the defining polygon when none is built.
  Points outerPolygon() const;

  // The class "AcDbSpatialIndex" (null while it is not registered).
  OdRxClass* indexClass() const override;

  // The polygon, plane, flags, distances and both matrices (three rows of four); for filers
  // other than file filers the inverted flag and outer polygon follow.
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  // OdError_InvalidIndex for more 10 (or 12) groups than the 70 (or 170) before announced.
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  explicit OdDbSpatialFilter(OdDbObjectImpl* impl) noexcept : OdDbFilter(impl) {}
};
using OdDbSpatialFilterPtr = OdSmartPtr<OdDbSpatialFilter>;
