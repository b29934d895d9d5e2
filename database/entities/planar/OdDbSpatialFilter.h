#pragma once
// OdDbSpatialFilter ("AcDbSpatialFilter", DXF "SPATIAL_FILTER"): the clip boundary of a block
// reference, kept in the reference's extension dictionary under "ACAD_FILTER" / "SPATIAL". The
// boundary is a polygon in the plane of its normal through its origin, in the block reference's
// coordinates, optionally with front and back clipping distances along the normal; an inverted
// filter clips away the inside. Not filed yet: files keep their filters as proxies, which clip
// nothing.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"

struct OdGiClipBoundary;

class OdDbSpatialFilter : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSpatialFilter)

public:
  using Points = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The boundary (at least two points; two are the corners of a rectangle), its plane, the
  // clipping distances (front above back along the normal; none when not clipping) and whether
  // the filter is on. OdError 5 for fewer than two points or a zero normal.
  void setDefinition(const Points& points, const OdGeVector3d& normal, double elevation,
                     double frontClip, double backClip, bool enabled);
  // The boundary as given (a rectangle of two points stays two points).
  const Points& boundary() const;
  OdGeVector3d normal() const;
  OdGePoint3d origin() const;
  void setOrigin(const OdGePoint3d& origin);
  bool isEnabled() const;
  void setEnabled(bool enabled);
  bool isInverted() const;
  void setInverted(bool inverted);
  // The block transform of the reference when the filter was made; the boundary is mapped by
  // its inverse.
  OdGeMatrix3d originalBlockTransform() const;
  void setOriginalBlockTransform(const OdGeMatrix3d& transform);

  // Fills the record the vectoriser clips with (a two-point rectangle as its four corners).
  // The boundary is drawn when the filter is plotted with its frame shown; here never.
  void getClipBoundary(OdGiClipBoundary& boundary, bool plotting) const;
  // The boundary points of an inverted filter, as the record has them.
  void invertedBoundaryPoints(Points& points) const;

protected:
  explicit OdDbSpatialFilter(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbSpatialFilterPtr = OdSmartPtr<OdDbSpatialFilter>;
