#pragma once
// The proxy-graphics writers: vectorisers that an entity draws itself into and that write one
// record per primitive, trait change, transform or clip to a stream instead of drawing it.
//
// Stream: an 8-byte header (total size, record count), then records of an 8-byte header (size
// with the header, type) and their data; values little-endian. Geometry records: extents 1,
// circle 2, circle through three points 3, arc 4, arc through three points 5, polyline 6 (32 with
// its normal after AC1014), polygon 7, mesh 8, shell 9, text 10 (36 from AC701A on), styled text
// 11 (38 from AC701A on), xline 12, ray 13, whole lightweight polyline 33 (from AC1018 on). Trait
// records, written before a geometry record when the trait changed since the last one written, in
// this order: colour index 14, true colour 22, layer 16, linetype 18, fill type 20, lineweight 23,
// linetype scale 24, thickness 25, plot style 26, material 34, mapper 35; a selection marker is
// written at once (19). Transforms and clips: 29 push a matrix, 30 push by a normal, 31 pop, 27
// push a clip boundary, 28 pop it; geometry stays in the entity's model coordinates.
// Strings are the narrow text in the drawing's code page (UTF-16LE from AC701A on) followed by
// 4 - (n mod 4) zero bytes.
//
// OdGrDataTransformer writes the same records with its matrix applied to the geometry.
// OdGrDataSaverR14 (releases up to AC1014) writes no transform records: pushed transforms are
// applied to the geometry instead.

#include "database/core/values/OdDbConstants.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/explode/OdGiIdentityViewport.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

#include <vector>

class OdDbDatabase;
class OdDbEntity;

class OdGrDataSaver : public OdGiBaseVectorizer, public OdGiGeometrySimplifier {
public:
  OdGrDataSaver();
  ~OdGrDataSaver() override;

  // Binds the database and takes the stream (released by the next init or the destructor);
  // the traits in force count as written.
  void init(OdStreamBuf* stream, OdDbDatabase* database, OdDb::DwgVersion version);
  // The entity's graphics; with PROXYGRAPHICS 0 its box and class name instead.
  void saveEntity(const OdDbEntity* entity);
  // The entity's graphics.
  void drawEntity(const OdDbEntity* entity);
  OdInt32 recordCount() const { return m_recordCount; }
  OdStreamBuf* stream() const { return m_pStream.get(); }

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
  OdGiRegenType regenType() const override { return kOdGiRegenForProxyGraphics; }
  const OdGiViewport& viewport() const override { return m_viewport; }

  // World geometry, written in the entity's model coordinates.
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) override;
  void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
              const OdGePoint3d& thirdPoint) override;
  void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                   const OdGeVector3d& startVector, double sweepAngle,
                   OdGiArcType arcType) override;
  void circularArc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                   OdGiArcType arcType) override;
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  // A whole polyline of the database as type 33 from AC1018 on; else its segments.
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
            const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
            const OdGiVertexData* vertexData) override;
  void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
             const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
             const OdGiVertexData* vertexData) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            double height, double width, double obliquingAngle, const OdString& message) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void setExtents(const OdGeExtents3d& extents) override;
  void pushModelTransform(const OdGeVector3d& normal) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* extension) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  // Every marker set is written at once.
  void setSelectionMarker(OdGsMarker marker) override;

  // What the vectoriser passes on (tessellated curves, segments of polylines) arrives here.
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
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

protected:
  // The matrix applied to the geometry written; null for none.
  virtual const OdGeMatrix3d* geometryTransform() const { return nullptr; }
  // Whether transforms and clips are written as records (false: the R14 form applies them).
  virtual bool writesTransforms() const { return true; }

  // The trait records of what changed since the last written traits.
  void writeTraits();
  // Record writing: the header, then the values.
  void beginRecord(OdInt32 size, OdInt32 type);
  void putInt16(OdInt16 value);
  void putInt32(OdInt32 value);
  void putDouble(double value);
  void putPoint(const OdGePoint3d& point);
  void putVector(const OdGeVector3d& vector);
  void putMatrix(const OdGeMatrix3d& matrix);
  // The string's bytes in the release's form and its zero padding; the byte count written.
  OdUInt32 putString(const OdString& text);
  OdUInt32 stringSize(const OdString& text) const;
  // The bytes of a string in the release's form.
  std::vector<OdUInt8> stringBytes(const OdString& text) const;
  // The values, padded by one 0 to an even count.
  void putInt16Array(const std::vector<OdInt16>& values);
  // The indices of the layers or linetypes in their tables.
  std::vector<OdInt16> recordIndices(OdDbStub* const* ids, OdInt32 count) const;
  // The edge, face and vertex data blocks of a mesh or shell (int16 arrays padded to 4 bytes).
  void writeDataBlocks(const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                       const OdGiVertexData* vertexData, OdInt32 edges, OdInt32 faces,
                       OdInt32 vertices);
  // The index of a layer or linetype in its table; OdError_InvalidKey without one.
  OdInt32 recordIndex(OdDbStub* id) const;

  OdGePoint3d mapped(const OdGePoint3d& point) const;
  OdGeVector3d mapped(const OdGeVector3d& vector) const;

  void writeCircle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal);
  void writeArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType);
  void writePoints(OdInt32 type, OdInt32 numVertices, const OdGePoint3d* vertexList,
                   const OdGeVector3d* normal);
  void writeTwoPoints(OdInt32 type, const OdGePoint3d& first, const OdGePoint3d& second);

  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdStaticRxObject<OdGiIdentityViewport> m_viewport;
  OdStreamBufPtr m_pStream;
  OdInt32 m_recordCount = 0;
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
  OdGiSubEntityTraitsValues m_lastTraits;
};

// Writes the geometry transformed by its matrix (proxy entities transformed anew).
class OdGrDataTransformer : public OdStaticRxObject<OdGrDataSaver> {
public:
  explicit OdGrDataTransformer(const OdGeMatrix3d& matrix = OdGeMatrix3d::kIdentity)
      : m_matrix(matrix) {}
  const OdGeMatrix3d& matrix() const { return m_matrix; }

protected:
  const OdGeMatrix3d* geometryTransform() const override { return &m_matrix; }

  OdGeMatrix3d m_matrix;
};

// The writer for releases up to AC1014: pushed model transforms multiply into the matrix (and
// pops restore it) instead of being written.
class OdGrDataSaverR14 : public OdGrDataTransformer {
public:
  explicit OdGrDataSaverR14(const OdGeMatrix3d& matrix = OdGeMatrix3d::kIdentity)
      : OdGrDataTransformer(matrix) {}
  void pushModelTransform(const OdGeVector3d& normal) override;
  void pushModelTransform(const OdGeMatrix3d& transform) override;
  void popModelTransform() override;

protected:
  bool writesTransforms() const override { return false; }

private:
  std::vector<OdGeMatrix3d> m_saved;
};

// Draws the entity's extents as a box (a rectangle at the bottom, and when the box has depth a
// second one at the top and four vertical edges) with its class name (that of the class a proxy
// stands for) as text at the minimum corner. The extents' error when it has none; nothing drawn.
OdResult oddbDrawBoundingBoxWithClassName(const OdDbEntity* entity, OdGiWorldDraw* worldDraw,
                                          OdDbDatabase* database);
