#pragma once
// The vertex caches of loaded 2D and 3D polylines (host variable PLINECACHE): the vertices' data
// in arrays, the vertex objects let go, and in each vertex id's stub (flag 0x80000000) a resolver
// that rebuilds the vertex from the arrays when the id is opened. Drawing reads the arrays; the
// first open for write of the polyline rebuilds every vertex and drops the cache.

#include "database/core/objects/OdDbObjectReactor.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "runtime/containers/OdArray.h"

class OdDbObject;
class OdDbPolyline;
class OdDbStub;
using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;
using OdUInt8CacheArray = OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>>;
using OdInt32CacheArray = OdArray<OdInt32, OdMemoryAllocator<OdInt32>>;

// The 3D polyline's cache: the flags (empty while every vertex had 0 or 0x20) and the positions,
// by position among the vertices that were not erased when it was built.
class OdDb3dPolylineCache : public OdDbObjectReactor {
public:
  static OdSmartPtr<OdDb3dPolylineCache> create();

  // The polyline opened for modification gives up its cache.
  void openedForModify(const OdDbObject* object) override;

  OdUInt8CacheArray m_vertexFlags;
  OdGePoint3dArray m_positions;
};
using OdDb3dPolylineCachePtr = OdSmartPtr<OdDb3dPolylineCache>;

// The 2D polyline's cache. An array that is not empty has one entry per vertex; an empty one
// stands for the default of every vertex (0; for widths constantWidth at both ends).
class OdDb2dPolylineCache : public OdDbObjectReactor {
public:
  static OdSmartPtr<OdDb2dPolylineCache> create();

  void openedForModify(const OdDbObject* object) override;

  OdUInt8CacheArray m_flags;
  OdGePoint2dArray m_points;
  OdGeDoubleArray m_zValues;
  OdGePoint2dArray m_widthPairs; // (start, end)
  double m_constantWidth = 0.0;
  OdGeDoubleArray m_bulges;
  OdGeDoubleArray m_tangents;
  OdInt32CacheArray m_vertexIds;
};
using OdDb2dPolylineCachePtr = OdSmartPtr<OdDb2dPolylineCache>;

// The caches are built by the polylines' buildVertexCache (OdDbPolylinesImpl.h).
// Rebuilds every vertex (by opening its id) and drops the cache.
void oddbDrop3dPolylineCache(const OdDbObject* polyline);
void oddbDrop2dPolylineCache(const OdDbObject* polyline);
// A vertex of a cached polyline changed: its entry follows it. OdError 28 for an index beyond
// the arrays.
void oddbUpdate3dPolylineCache(const OdDbObject* polyline, const OdDbObject* vertex);
void oddbUpdate2dPolylineCache(const OdDbObject* polyline, const OdDbObject* vertex);
// Fills the lightweight polyline that draws a cached 2D polyline: properties, closed flag,
// linetype generation, elevation, thickness, normal and the vertices that are not control points.
void oddbFillPolylineFromCache(OdDbPolyline* polyline, const OdDbObject* polyline2d);
