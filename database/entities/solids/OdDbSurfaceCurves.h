#pragma once
// The curves a procedural surface was made from, kept as entities of its own and filed inside the
// surface's record: a type code (the DWG object type of the curve's class, 501 for a helix), then
// either ACIS data (2D and 3D polylines, regions, 3D solids, bodies) or the curve's own fields
// packed into a bit block.

#include "database/core/values/OdBinaryData.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/RxObjectImpl.h"

#include <memory>
#include <string>
#include <vector>

// The bit stream of a field block: a DWG bit stream over a byte array that answers the version it
// was given (the current one until set).
class OdDwgSurfaceStream : public OdDwgStream {
public:
  void setVersion(OdDb::DwgVersion version, OdDb::MaintReleaseVer maintRelease) {
    m_version = version;
    m_maintRelease = maintRelease;
  }
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer = nullptr) const override;

private:
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  OdDb::MaintReleaseVer m_maintRelease = OdDb::kCurrentMaintRelease;
};

// The record's type code of an entity: 0 for null or a class without a fixed DWG type.
OdInt32 oddbSurfaceCurveTypeCode(const OdDbEntity* entity);
// A new entity for a code: OdError 5 for 0, 169 for a code without a class.
OdDbEntityPtr oddbSurfaceCurveCreate(OdInt32 code);

// The field block of the code written into (or read from) the bytes at the version.
void oddbSurfaceCurveFieldsOut(OdBinaryData& bytes, OdUInt32& bitCount, const OdDbEntity* entity,
                               OdInt32 code, OdDb::DwgVersion version);
void oddbSurfaceCurveFieldsIn(const OdBinaryData& bytes, OdDbEntity* entity, OdInt32 code,
                              OdDb::DwgVersion version);

// One record in DWG: BL code (0 for null), then the ACIS block or the field block (BL size in
// bits, the bytes padded with 0xCC to 16 bits).
void oddbSurfaceCurveDwgOut(OdDbDwgFiler* filer, const OdDbEntity* entity);
// The record read replaces `entity` (null for code 0). A size that the data cannot hold is the
// filer's read error.
void oddbSurfaceCurveDwgIn(OdDbDwgFiler* filer, OdDbEntityPtr& entity);
// One record in DXF: the type group, then the ACIS groups or the size group (the bit count) and
// the bytes in 310 groups of at most 127 bytes.
void oddbSurfaceCurveDxfOut(OdDbDxfFiler* filer, int typeCode, const OdDbEntity* entity,
                            int sizeCode = 90);
// Reads the record whose type group the caller has just read (its value the code); 69 when a
// field block lacks its size group.
OdResult oddbSurfaceCurveDxfIn(OdDbDxfFiler* filer, OdInt32 code, OdDbEntityPtr& entity,
                               int sizeCode = 90);

class OdDb3dPolyline;
class OdDbPolyline;
class OdModelerGeometry;

// The 3D polyline as an ACIS wire body: SAT text of version 400 read by the body. A simple
// polyline becomes straight edges between its vertices (the first repeated at the end when it is
// closed), a spline-fit one an edge on a clamped B-spline through its control vertices. 5, the
// body untouched, for fewer than two vertices of the kind used (fewer than degree + 1 control
// vertices); otherwise the body's read result.
OdResult oddbAcisFromPolyline3d(const OdDb3dPolyline* polyline, OdModelerGeometry* body);
// The SAT text of the same (empty for the cases answered 5).
std::string oddbSatFromPolyline3d(const OdDb3dPolyline* polyline);

// Draws a wire body and makes one curve entity of what it draws (chained at 1e-8): a spline when
// a NURBS curve was drawn, else a 3D polyline (code 16) or a lightweight polyline (15) of its
// line segments and arcs. Null when the pieces do not form one chain.
void oddbPolylineFromAcis(OdModelerGeometry* body, OdInt32 code, OdDbEntityPtr& entity);

// The world draw that collects what a wire body draws as line segments, elliptical arcs and
// NURBS curves, and orders them into one chain.
class PolylineFromSATBuilder : public OdGiBaseVectorizer {
public:
  class Segments : public OdGiGeometrySimplifier {
  public:
    void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                      const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
    void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                      OdGiArcType arcType, const OdGeVector3d* extrusion) override;
    void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;

    std::vector<std::unique_ptr<OdGeCurve3d>> m_segments;
    OdUInt32 m_lines = 0;
    OdUInt32 m_nurbs = 0;
    OdUInt32 m_arcs = 0;
  };

  PolylineFromSATBuilder();

  const std::vector<std::unique_ptr<OdGeCurve3d>>& segments() const { return m_output.m_segments; }
  OdUInt32 nurbsCount() const { return m_output.m_nurbs; }
  // Reorders the segments into one chain from the first (reversing those that run backwards).
  void chainSegments();
  // Every segment ends where the next starts.
  bool segmentsContiguous() const;
  // The last segment ends where the first starts.
  bool chainClosed() const;
  void fillPolyline3d(OdDb3dPolyline* polyline) const;
  void fillPolyline(OdDbPolyline* polyline) const;

private:
  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  Segments m_output;
};

// What a surface keeps for a curve: a 2D polyline becomes a lightweight polyline, or a clamped
// spline through its control vertices when it is spline-fit; others stay as they are.
OdDbEntityPtr oddbPrepareSurfaceCurve(const OdDbEntity* entity);
// The prepared form of every non-null source entity, in order.
void oddbCopySurfaceCurves(const OdDbEntityPtrArray& source, OdDbEntityPtrArray& target);
