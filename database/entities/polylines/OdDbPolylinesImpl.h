#pragma once
// Implementations of polylines, meshes and vertices.

#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/polylines/OdDbPolylineCache.h"
#include "database/entities/polylines/OdEntitySeqEndContainer.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"

class OdDb2dPolyline;
class OdDb2dVertex;
class OdDbDxfFiler;
class OdDbEntity;
class OdDbPolyline;
class OdGeMatrix3d;
using OdGePoint2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

// The vertices' implementation base: the kind's own DXF groups, after its subclass marker.
class OdDbVertexImpl : public OdDbEntityImpl {
public:
  // The DXF subclass marker of the vertex kind; null when the kind writes none.
  virtual const OdChar* dxfKindMarker() const { return nullptr; }
  // Nothing by default.
  virtual void writeDxfData(const OdDbEntity* vertex, OdDbDxfFiler* filer) const;
  virtual OdResult readDxfData(OdDbEntity* vertex, OdDbDxfFiler* filer);
};

class OdDb2dVertexImpl : public OdDbVertexImpl {
public:
  static OdDb2dVertexImpl* getImpl(const OdDb2dVertex* vertex);

  const OdChar* dxfKindMarker() const override { return u"AcDb2dVertex"; }

  // 10 at the owner's elevation, 40, 41, 42, 91 (after AC1021, when set), 70, 50: all of them for
  // a bag filer, else each unless it equals its default (the owner's default widths, 0).
  void writeDxfData(const OdDbEntity* vertex, OdDbDxfFiler* filer) const override;
  // Widths start at -1 (not given) except for a bag filer.
  OdResult readDxfData(OdDbEntity* vertex, OdDbDxfFiler* filer) override;
  // Carries the vertex by the matrix: position, widths by the scale, bulge negated by a mirror,
  // the tangent turned when it is used.
  void transformData(const OdGeMatrix3d& transform, double scale, bool mirror);
  // The identifier into (and back from) the "ACAD_XREC_ROUNDTRIP" xrecord of the vertex.
  void saveVertexIdentifier(OdDbObject* vertex) const;
  void loadVertexIdentifier(OdDbObject* vertex);
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdUInt8 m_vertexFlags = 0;
  OdGePoint3d m_position;
  double m_startWidth = 0.0;
  double m_endWidth = 0.0;
  double m_bulge = 0.0;
  double m_tangent = 0.0;
  OdInt32 m_vertexId = 0;
};

// The data of 3D polyline vertices and of the mesh vertices derived from it.
class OdDb3dPolylineVertexImpl : public OdDbVertexImpl {
public:
  static OdDb3dPolylineVertexImpl* getImpl(const OdDbObject* vertex);

  const OdChar* dxfKindMarker() const override { return u"AcDb3dPolylineVertex"; }
  // 10 the position, 70 the flags unless 0; a bag filer also gets 40, 41, 42 after the position
  // and 50, 71 .. 74 after the flags, all zero.
  void writeDxfData(const OdDbEntity* vertex, OdDbDxfFiler* filer) const override;
  // 10 and 70; other groups are skipped.
  OdResult readDxfData(OdDbEntity* vertex, OdDbDxfFiler* filer) override;
  // The DWG fields after the common ones: flags byte, position.
  void writeDwgData(OdDbDwgFiler* filer) const;
  void readDwgData(OdDbDwgFiler* filer);
  // The R12 groups after the common ones.
  void writeDxfDataR12(OdDbDxfFiler* filer) const;
  void readDxfDataR12(OdDbEntity* vertex, OdDbDxfFiler* filer);

  OdUInt8 m_vertexFlags = 0x20; // a 3D polyline vertex
  OdGePoint3d m_position;
};

// Flags 0x40 (a mesh vertex) at construction.
class OdDbPolygonMeshVertexImpl : public OdDb3dPolylineVertexImpl {
public:
  OdDbPolygonMeshVertexImpl() { m_vertexFlags = 0x40; }
  static OdDbPolygonMeshVertexImpl* getImpl(const OdDbObject* vertex);

  const OdChar* dxfKindMarker() const override { return u"AcDbPolygonMeshVertex"; }
};

class OdDbPolyFaceMeshVertexImpl : public OdDb3dPolylineVertexImpl {
public:
  OdDbPolyFaceMeshVertexImpl() { m_vertexFlags = 0xC0; }
  const OdChar* dxfKindMarker() const override { return u"AcDbPolyFaceMeshVertex"; }
};
class OdDbFaceRecordImpl : public OdDbEntityImpl {
public:
  static OdDbFaceRecordImpl* getImpl(const OdDbObject* faceRecord);

  // The common conversion; a face record that keeps extended data keeps its colour.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  using OdDbEntityImpl::composeForLoad;

  OdInt16 m_indices[4] = {0, 0, 0, 0};
};
// The part old-style polylines and meshes share: the owned vertex list closed by a SEQEND, the
// flags word (0x01 closed, 0x02 curve-fit, 0x04 spline-fit, 0x08 3D polyline, 0x40 polyface
// mesh, 0x80 linetype generation) and the smooth type (0, 5, 6 or 8).
class OdPolylineBaseImpl : public OdDbCurveImpl, public OdEntitySeqEndContainer {
public:
  enum : OdUInt16 {
    kClosed = 0x01,
    kCurveFit = 0x02,
    kSplineFit = 0x04,
    k3dPolyline = 0x08,
    kPolyFaceMesh = 0x40,
    kPlinegen = 0x80,
  };

  static OdPolylineBaseImpl* getImpl(const OdDbObject* polyline);

  // --- container slots ---
  OdEntityContainer* entityContainer() override { return this; }
  OdDbObjectImpl* ownerImpl() const override { return const_cast<OdPolylineBaseImpl*>(this); }
  // The vertices that follow the polyline into its database, then its SEQEND.
  void makeDbResident() override;
  // The list and its SEQEND (a resident polyline only).
  void audit(OdAuditInfo* auditInfo) override;

  // --- entity slots ---
  // The common entity audit and the list's, then each vertex against its owner's layer,
  // linetype and colour, and the smooth type.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  // The object's conversion, then the SEQEND guarantee.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // A vertex of an accepted class changed: the polyline counts as modified.
  void onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) override;
  using OdDbCurveImpl::audit;
  using OdEntitySeqEndContainer::composeForLoad;
  using OdEntitySeqEndContainer::decomposeForSave;

  // The entities after a DXF POLYLINE up to its SEQEND, read through the filer's controller:
  // accepted vertices are appended, others dropped (message 689). 63 for an object that is not
  // an entity; 69 when a group other than 0 interrupts the sequence (a bag filer may end there).
  OdResult readVertexSequence(OdDbEntity* polyline, OdDbDxfFiler* filer);
  // After an object close: the SEQEND of a changed resident polyline outside file loading.
  void closeVertices(const OdDbObject* polyline);

  OdUInt16 m_polyFlags = 0;
  OdUInt16 m_smoothType = 0;
};

class OdDb2dPolylineImpl : public OdPolylineBaseImpl, public OdDb2dEntityImpl {
public:
  static OdDb2dPolylineImpl* getImpl(const OdDb2dPolyline* polyline);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // OdDb2dVertex and its derived classes.
  bool isAllowedEntityClass(const OdRxClass* entityClass) const override;
  // The base audit, then at least two vertices (message 667; fix mode adds them).
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  using OdPolylineBaseImpl::audit;
  // Vertex identifiers into round-trip records for AC1010 .. AC1021 under SAVEROUNDTRIP.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The base conversion, then the identifiers back from DXF files of AC1021 and older, then for
  // AC1014 and older with PLINETYPE 2 the conversion to a lightweight polyline.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  using OdPolylineBaseImpl::composeForLoad;
  // A lightweight polyline takes the polyline's id; its vertices and SEQEND are erased. False
  // (nothing changed) when the polyline cannot be converted or has no id.
  bool convertToLightweight(OdDbObject* object);
  // Builds the vertex cache after loading (nothing for an empty list); gives it up at once when
  // more than half of the vertices must stay objects (extended data or an extension dictionary).
  void buildVertexCache(OdDbObject* polyline);
  using OdPolylineBaseImpl::decomposeForSave;
  // Vertices whose widths are negative (not given) take the default widths.
  void applyDefaultWidths();
  // A world point from an OCS point at the elevation.
  OdGePoint3d toWorld(const OdGePoint2d& point) const;

  // A vertex changed: its cache entry follows, then the base hook.
  void onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) override;

  double m_defaultStartWidth = 0.0;
  double m_defaultEndWidth = 0.0;
  double m_elevation = 0.0;
  // The vertex cache; null when there is none.
  OdDb2dPolylineCachePtr m_pVertexCache;
};

class OdDb3dPolylineImpl : public OdPolylineBaseImpl {
public:
  static OdDb3dPolylineImpl* getImpl(const OdDbObject* polyline);

  // OdDb3dPolylineVertex and its derived classes.
  bool isAllowedEntityClass(const OdRxClass* entityClass) const override;
  // The base audit, then the fit type of simple vertices and at least two vertices.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  using OdPolylineBaseImpl::audit;

  // The base conversion; then, under PLINECACHE, the vertex cache.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  using OdPolylineBaseImpl::composeForLoad;
  // Builds the vertex cache after loading (nothing for an empty list); gives it up at once when
  // more than half of the vertices must stay objects (extended data or an extension dictionary).
  void buildVertexCache(OdDbObject* polyline);
  // A vertex changed: its cache entry follows, then the base hook.
  void onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) override;

  // Whether the flags and smooth type make a smoothed polyline (0x04 with 5 or 6).
  bool isSmoothed() const;
  bool isClosedFlag() const { return (m_polyFlags & kClosed) != 0; }

  // The vertex cache; null when there is none.
  OdDb3dPolylineCachePtr m_pCache;
};

class OdDbPolyFaceMeshImpl : public OdPolylineBaseImpl {
public:
  static OdDbPolyFaceMeshImpl* getImpl(const OdDbObject* mesh);

  // OdDbPolyFaceMeshVertex or OdDbFaceRecord.
  bool isAllowedEntityClass(const OdRxClass* entityClass) const override;
  // The entity and list audits, the order of vertices and faces, the face indices and the
  // counts (it replaces the polyline base audit).
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  using OdPolylineBaseImpl::audit;

  OdUInt16 m_numVertices = 0;
  OdUInt16 m_numFaces = 0;
};

class OdDbPolygonMeshImpl : public OdPolylineBaseImpl {
public:
  enum : OdUInt16 {
    kMClosed = 0x01,
    kFitted = 0x04,
    kPolygonMesh = 0x10,
    kNClosed = 0x20,
  };

  OdDbPolygonMeshImpl() { m_polyFlags = kPolygonMesh; }
  static OdDbPolygonMeshImpl* getImpl(const OdDbObject* mesh);

  // OdDbPolygonMeshVertex.
  bool isAllowedEntityClass(const OdRxClass* entityClass) const override;

  // The point grid of the vertices: kind 0 the simple vertices in the vertex counts, else the
  // fitted ones in the surface densities (the control vertices under SPLFRAME). Rows missing
  // altogether are dropped and the last row is completed with filler points at the origin;
  // closed directions repeat their first row or column. 147 for fewer than two rows or columns.
  OdResult walkVertices(OdInt32 kind, OdInt32& rows, OdInt32& columns, OdGePoint3dArray& grid,
                        OdInt32& fillerCount) const;
  // The walk of the surface type, else of the simple vertices.
  OdResult walkForDrawing(OdInt32& rows, OdInt32& columns, OdGePoint3dArray& grid,
                          OdInt32& fillerCount) const;
  // The number of faces, edges or vertices (type 1, 2, 3) of the subentity numbering; false
  // (with 4) for a smoothed mesh without a database.
  OdResult subentityCount(OdInt32 type, OdInt64& count) const;
  bool isMClosed() const { return (m_polyFlags & kMClosed) != 0; }
  bool isNClosed() const { return (m_polyFlags & kNClosed) != 0; }

  OdInt16 m_mCount = 0;
  OdInt16 m_nCount = 0;
  OdInt16 m_mDensity = 0;
  OdInt16 m_nDensity = 0;
};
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

  // Filing (see OdDbPolylineFiling.cpp). Counts read from a file are checked against what the
  // stream still holds; a bulge of 1e16 or more (or not finite) reads as 0.
  void writeDwgData(OdDbDwgFiler* filer) const;
  OdResult readDwgData(OdDbDwgFiler* filer, const OdDbObjectId& objectId);
  // The groups after the subclass marker, up to the end of the subclass data (`r12`: of the
  // object's data).
  OdResult readDxfData(OdDbEntity* entity, OdDbDxfFiler* filer, bool r12);
  // A polyline without vertices gets (0, 0), one with a single vertex a copy of it.
  void ensureTwoVertices();
  // The common audit, then at least two vertices and no array longer than the vertices.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;
  using OdDbCurveImpl::audit;
  // Up to AC1012 the polyline is replaced by a 2D polyline with its handle; AC1013 to AC1021
  // keep the vertex identifiers in the "ACAD_XREC_ROUNDTRIP" xrecord under SAVEROUNDTRIP.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The identifiers back from "ACAD_XREC_ROUNDTRIP"; the xrecord goes in any case.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
  // The lightweight polyline itself writes none; derived classes the entity's.
  void writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                          OdDb::DwgVersion version) const override;

  OdGePoint2dArray m_vertices;
  OdGeDoubleArray m_bulges;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> m_vertexIds;
  OdGePoint2dArray m_widths; // (start, end) per segment
  double m_elevation = 0.0;
  double m_constantWidth = 0.0;
  OdUInt8 m_closed = 0;
  OdUInt8 m_plinegen = 0;
};
