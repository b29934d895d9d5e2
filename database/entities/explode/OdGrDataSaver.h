#pragma once
// The proxy-graphics recorders: vectorisers that an entity draws itself into and that write one
// record per primitive to a stream instead of drawing it (record header: 32-bit size with the
// header, 32-bit type; values little-endian). Circles (2), arcs (4), polylines (6, or 32 with a
// normal after AC1014), polygons (7), construction lines (12) and rays (13); a lightweight
// polyline arrives as its segments. Geometry is written in world coordinates: pushed model
// transforms are applied by the conveyor, not recorded. Trait changes are not recorded yet.
//
// OdGrDataSaverR14 records for releases up to AC1014 (polylines without their normal).

#include "database/core/values/OdDbConstants.h"
#include "database/entities/explode/OdGiIdentityViewport.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

class OdDbDatabase;
class OdDbEntity;

// The recorder takes what reaches the end of its conveyor, in the drawing's coordinates.
class OdGrDataSaver : public OdGiBaseVectorizer, public OdGiGeometrySimplifier {
public:
  OdGrDataSaver();
  ~OdGrDataSaver() override;

  // Binds the database and takes the stream (released by the next init or the destructor).
  void init(OdStreamBuf* stream, OdDbDatabase* database, OdDb::DwgVersion version);
  // Draws the entity into the stream.
  void saveEntity(const OdDbEntity* entity);
  OdInt32 recordCount() const { return m_recordCount; }
  OdStreamBuf* stream() const { return m_pStream.get(); }

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
  OdGiRegenType regenType() const override { return kOdGiRegenForProxyGraphics; }
  const OdGiViewport& viewport() const override { return m_viewport; }

  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;

protected:
  class Context : public OdGiDefaultContext {
  public:
    OdRxObject* database() const override { return m_pDatabase; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool) override {}
    OdRxObject* m_pDatabase = nullptr;
  };

  // Record writing: the header, then the values.
  void beginRecord(OdInt32 size, OdInt32 type);
  void putInt32(OdInt32 value);
  void putDouble(double value);
  void putPoint(const OdGePoint3d& point);
  void putVector(const OdGeVector3d& vector);
  // The vector of unit length (a zero vector as it is).
  static OdGeVector3d unit(const OdGeVector3d& vector);

  OdStaticRxObject<Context> m_context;
  OdStaticRxObject<OdGiIdentityViewport> m_viewport;
  OdStreamBufPtr m_pStream;
  OdInt32 m_recordCount = 0;
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
};

class OdGrDataSaverR14 : public OdGrDataSaver {};
