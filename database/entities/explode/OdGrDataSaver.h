#pragma once
// The proxy-graphics recorders: vectorisers that an entity draws itself into and that write one
// record per primitive to a stream instead of drawing it (record header: 32-bit size with the
// header, 32-bit type; values little-endian). Circles (2), arcs (4), polylines (6, or 32 with a
// normal after AC1014), polygons (7), construction lines (12) and rays (13); a lightweight
// polyline arrives as its segments. Geometry is written in world coordinates: pushed model
// transforms are applied, not recorded. Trait changes are not recorded yet.
//
// OdGrDataSaverR14 records for releases up to AC1014 (polylines without their normal).

#include "database/core/values/OdDbConstants.h"
#include "graphics/vectorise/OdGiBaseVectorizer.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

class OdDbDatabase;
class OdDbEntity;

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

protected:
  // Traits are taken and not recorded.
  class Traits : public OdGiSubEntityTraits {
  public:
    OdUInt32 auxMode() const override { return 0; }
    void setTrueColor(const OdCmPackedColor&) override {}
    void setLayer(OdDbStub*) override {}
    void setLineType(OdDbStub*) override {}
    void setLineWeight(OdDb::LineWeight) override {}
    void setLineTypeScale(double) override {}
    void setThickness(double) override {}
    void setTransparency(const OdCmPackedTransparency&) override {}
    void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
    void setMaterial(OdDbStub*) override {}
    void setMapper(const OdGiMapper*) override {}
    void setShadowFlags(OdUInt8) override {}
    void setFillType(OdGiFillType) override {}
    void setFillPlane(const OdGeVector3d*) override {}
  };

  class Context : public OdGiContext {
  public:
    OdRxObject* database() const override { return m_pDatabase; }
    OdRxObject* m_pDatabase = nullptr;
  };

  OdGiSubEntityTraits& subEntityTraitsImpl() override { return m_traits; }

  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle,
                       OdGiArcType arcType) override;
  void polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void plineProc(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;

  // Record writing: the header, then the values.
  void beginRecord(OdInt32 size, OdInt32 type);
  void putInt32(OdInt32 value);
  void putDouble(double value);
  void putPoint(const OdGePoint3d& point);
  void putVector(const OdGeVector3d& vector);
  // Through the current model transform.
  OdGePoint3d toWorld(const OdGePoint3d& point) const;
  OdGeVector3d toWorld(const OdGeVector3d& vector) const;
  // A direction through the current model transform, of unit length.
  OdGeVector3d unitToWorld(const OdGeVector3d& vector) const;

  OdStaticRxObject<Traits> m_traits;
  OdStaticRxObject<Context> m_context;
  OdStreamBufPtr m_pStream;
  OdInt32 m_recordCount = 0;
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
};

class OdGrDataSaverR14 : public OdGrDataSaver {};
