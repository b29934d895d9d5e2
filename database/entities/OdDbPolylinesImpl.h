#pragma once
// Implementations of polylines, meshes and vertices.

#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbPolyline;
using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

OD_DB_DECLARE_LEAST_IMPL(OdDbVertexImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDb2dVertexImpl, OdDbVertexImpl)

class OdDb3dPolylineVertexImpl : public OdDbVertexImpl {
public:
  OdUInt8 m_vertexFlags = 0x20; // a 3D polyline vertex
  OdGePoint3d m_position;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbPolygonMeshVertexImpl, OdDbVertexImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPolyFaceMeshVertexImpl, OdDbVertexImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbFaceRecordImpl, OdDbEntityImpl)
// The part the 2D and 3D polylines share.
OD_DB_DECLARE_LEAST_IMPL(OdPolylineBaseImpl, OdDbCurveImpl)
class OdDb2dPolylineImpl : public OdPolylineBaseImpl, public OdDb2dEntityImpl {};
OD_DB_DECLARE_LEAST_IMPL(OdDb3dPolylineImpl, OdPolylineBaseImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPolyFaceMeshImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbPolygonMeshImpl, OdDbEntityImpl)
// The lightweight polyline's data. The bulge, identifier and width arrays may be shorter than
// the vertices: a missing bulge is 0, a missing identifier 0, a missing width pair
// (constantWidth, constantWidth).
class OdDbPolylineImpl : public OdDbCurveImpl, public OdDb2dEntityImpl {
public:
  static OdDbPolylineImpl* getImpl(const OdDbPolyline* polyline);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }

  // The body of addVertexAt, without the gate (the caller checks the index).
  void insertVertex(OdUInt32 index, const OdGePoint2d& point, double bulge, double startWidth,
                    double endWidth, OdInt32 vertexId);
  // Each pads its array up to the index, then stores the value.
  void setBulge(OdUInt32 index, double bulge);
  void setWidths(OdUInt32 index, double startWidth, double endWidth);
  void setVertexIdentifier(OdUInt32 index, OdInt32 vertexId);
  bool hasBulges() const;
  bool hasWidths() const;

  double bulgeAt(OdUInt32 index) const;
  // The 2D end of the segment that starts at the index; throws 28 when there is none.
  OdUInt32 segmentEnd(OdUInt32 index) const;
  // (x, y, elevation) of a 2D point in world coordinates.
  OdGePoint3d toWorld(const OdGePoint2d& point) const;

  OdGePoint2dArray m_vertices;
  OdGeDoubleArray m_bulges;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> m_vertexIds;
  OdGePoint2dArray m_widths; // (start, end) per segment
  double m_elevation = 0.0;
  double m_constantWidth = 0.0;
  OdUInt8 m_closed = 0;
  OdUInt8 m_plinegen = 0;
};
