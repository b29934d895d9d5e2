#pragma once
// The explode drawers: vectorisers that turn what an entity draws into new entities outside any
// database, each taking the traits in force when its primitive was drawn. A drawer is built on the
// caller's stack for one explode.
//
// Primitives: two points give a LINE; more a 2D polyline when they lie in a plane (normal (0, 0,
// 1) for either direction of the Z axis), else a 3D polyline (closed when the last point repeats
// the first). A filled polygon of 3 or 4 points gives a SOLID (corners 0, 1, 3, 2), an unfilled
// one a closed polyline. Circles, arcs (with a solid HATCH beside a filled arc), xlines and rays
// give their entities; a whole lightweight polyline a copy of itself. Shells give a 3DFACE (up to
// four corners, no face data) or polyface meshes of at most 32,766 vertices; meshes a polygon
// mesh, or a polyface mesh when they carry face data. Text gives TEXT, or MTEXT with the font,
// width, tracking, obliquing, overline and underline codes for styled text that is not backward,
// upside down or vertical. A nested entity becomes a transformed copy of itself; one that must be
// exploded first (135) is exploded and its pieces drawn (ByBlock colours taking a block
// reference's colour); others are dropped, or drawn into primitives by the geometry kinds.
//
// Kinds: Geometry (nested entities that cannot be copied are drawn; unknown text styles become
// records "EXPLODED<n>"), BlockRefGeometry (entities copied whole get the reference's layer and
// ByBlock properties), Dimension (as BlockRefGeometry without the point entities, dropping what
// cannot be copied), PolylineGeometry (lines and arcs), AsR12 (entities R12 knows), MText and
// MTextGeometry (TEXT only, with the given or a found style), Leader (NURBS curves become
// SPLINEs) and Hatch (shell faces become SOLIDs).

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/explode/OdGiIdentityViewport.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/RxObjectImpl.h"

#include <list>

class OdDbPolyFaceMesh;
class OdGeCurve3d;

class OdGiDrawObjectForExplode : public OdGiBaseVectorizer, public OdGiGeometrySimplifier {
public:
  OdGiDrawObjectForExplode();
  ~OdGiDrawObjectForExplode() override;

  // Binds the entity's database, draws the entity and appends the entities made to `entities`:
  // 0 when the array grew, else 153 (also when drawing failed; the array is then unchanged).
  OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entities);

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  OdGiRegenType regenType() const override { return kOdGiRegenForExplode; }
  // A view down the world Z axis, for what a drawable leaves to its viewport draw.
  const OdGiViewport& viewport() const override { return m_viewport; }
  // The active viewport of the database's paper layout while an annotative entity is exploded
  // with TILEMODE off; else null.
  OdDbStub* viewportObjectId() const override { return m_activeViewportId.stub(); }

  // World geometry, in the drawable's model coordinates.
  void draw(const OdGiDrawable* drawable) override;
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            double height, double width, double obliquingAngle, const OdString& message) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;

  // What the conveyor passes on, in world coordinates.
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
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polylineOut;

protected:
  // Draws the entity: its world draw, then its viewport draw when the world draw leaves work.
  virtual void drawEntity(const OdDbEntity* entity);
  // A nested drawable: see the header comment. dropFlag 0 draws what cannot be copied.
  virtual void drawNestedEntity(const OdGiDrawable* drawable, int dropFlag);
  virtual int nestedDropFlag() const { return 1; }
  // Appends an entity as it is (no traits, no transform).
  virtual void appendEntity(OdDbEntity* entity);
  // The text style record of a text primitive's style: the record the style was filled from (by
  // name), else one with the same fonts; null when none matches.
  virtual OdDbObjectId textStyleIdFor(const OdGiTextStyle& style);
  // Styled text always becomes TEXT.
  virtual bool styledTextAsText() const { return false; }
  // Called before the entity is drawn.
  virtual void beginExplode(const OdDbEntity* entity) { (void)entity; }

  // As textStyleIdFor, else a new record "EXPLODED<n>" (the first free n from 0) made from the
  // style's fonts and flags in the database's text style table.
  OdDbObjectId findOrMakeTextStyle(const OdGiTextStyle& style);

  // Applies the model transform when asked (dropping an entity that cannot take it), gives the
  // entity the traits in force and collects it.
  void addEntity(OdDbEntity* entity, bool applyModelTransform);
  // The entity of the points by the polyline rule (null for fewer than two points).
  OdDbEntityPtr entityOfPoints(OdInt32 numVertices, const OdGePoint3d* vertexList,
                               bool forceClosed);
  // An XLINE (infinite both ways) or a RAY from the base point through the other.
  void addRay(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint, bool infiniteBothWays,
              bool applyModelTransform);
  // A LINE between the points with the traits' thickness.
  OdDbEntityPtr lineOf(const OdGePoint3d& start, const OdGePoint3d& end);
  // TEXT of a styled text primitive.
  void addStyledText(const OdGePoint3d& position, const OdGeVector3d& normal,
                     const OdGeVector3d& direction, const OdString& message, bool raw,
                     const OdGiTextStyle& style);
  void addMText(const OdGePoint3d& position, const OdGeVector3d& normal,
                const OdGeVector3d& direction, const OdString& message, const OdGiTextStyle& style);
  // A polyface mesh (or 3DFACE) of a shell of fewer than 32,767 vertices.
  void addShell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData);
  // The face records of one face (a loop and its holes) of the current shell.
  void addShellFace(const OdInt32* face, OdInt32 faceEntries, OdInt32 firstEdge);
  // One face record of up to four shell vertices; edges[i] is the shell edge of edge i or -1.
  void addFaceRecord(const OdInt32* vertices, OdInt32 count, const OdInt32* edges);
  // The traits in force, as the drawable set them.
  const OdGiSubEntityTraitsValues& pieceTraits() const { return effectiveTraits(); }
  OdGeMatrix3d modelToWorldTransform() const;
  OdDbDatabase* database() const { return m_context.getDatabase(); }

  OdDbObjectId m_activeViewportId;
  std::list<OdDbEntityPtr> m_entities;
  // While a shell becomes a polyface mesh: its edge data, mesh, vertices and original edges.
  const OdGiEdgeData* m_pShellEdgeData = nullptr;
  OdDbPolyFaceMesh* m_pShellMesh = nullptr;
  const OdInt32* m_pShellFaceList = nullptr;
  OdInt32 m_shellFaceListSize = 0;

  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdStaticRxObject<OdGiIdentityViewport> m_viewport;
};

// Nested entities that cannot be copied are drawn into primitives; text styles are found or made.
class OdGiDrawObjectForExplodeGeometry : public OdGiDrawObjectForExplode {
protected:
  int nestedDropFlag() const override { return 0; }
  OdDbObjectId textStyleIdFor(const OdGiTextStyle& style) override {
    return findOrMakeTextStyle(style);
  }
};

// The explode drawer of saves to R12: the entity's own draw for R12, lightweight polylines broken
// into segments, TEXT only, xlines as rays and rays as zero-length LINEs at their base points.
class OdGiDrawObjectForExplodeAsR12 : public OdGiDrawObjectForExplode {
public:
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  // The simplifier's runs: straight runs as polylines, arcs tessellated by the deviation set.
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  // Elliptical arcs and NURBS curves as polylines of points counted by R12SaveAccuracy (A):
  // an arc gets floor(A x sweep / (pi / 2) + 1.5) points, a curve of n control points
  // A x (n - 1) + 1, at least 2 each; points by the deviation first, evenly when they are fewer.
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;

protected:
  void drawEntity(const OdDbEntity* entity) override;
  bool styledTextAsText() const override { return true; }

private:
  OdInt32 saveAccuracy() const;
  // The curve's points between the parameters: by the deviation, else `count` evenly.
  void samplePoints(const OdGeCurve3d& curve, double from, double to, OdInt32 count,
                    const OdGePoint3d& near, OdGePoint3dArray& points) const;
};

// The explode drawer of polylines: every segment becomes a LINE or an ARC (widths are dropped).
class OdGiDrawObjectForExplodePolylineGeometry : public OdGiDrawObjectForExplodeGeometry {
public:
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                OdGsMarker baseSubEntMarker) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  // A shell of four vertices becomes a polygon.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void getModelToWorldTransform(OdGeMatrix3d& transform) const override;
  using OdGiGeometrySimplifier::polylineOut;

private:
  bool m_bShellAsPolygon = false;
};

// The explode drawer of a block reference's geometry: an entity copied whole on layer "0" takes
// the reference's layer, and its ByBlock linetype, lineweight, material and colour take the
// reference's (the layer's where the reference's is ByLayer). Attribute definitions are skipped.
class OdGiDrawObjectForExplodeBlockRefGeometry : public OdGiDrawObjectForExplodeGeometry {
public:
  // The property inheritance for one piece of the reference.
  static void inheritProperties(OdDbEntity* piece, const OdDbEntity* reference);

protected:
  void beginExplode(const OdDbEntity* entity) override { m_pReference = entity; }
  void appendEntity(OdDbEntity* entity) override;
  void drawNestedEntity(const OdGiDrawable* drawable, int dropFlag) override;

  const OdDbEntity* m_pReference = nullptr;
};

// The explode drawer of dimensions: as the block reference's, without point entities, and nested
// entities that cannot be copied are dropped.
class OdGiDrawObjectForExplodeDimension : public OdGiDrawObjectForExplodeBlockRefGeometry {
protected:
  int nestedDropFlag() const override { return 1; }
  void drawNestedEntity(const OdGiDrawable* drawable, int dropFlag) override;
};

// The explode drawer of multi-line text: each drawn fragment becomes a TEXT.
class OdGiDrawObjectForExplodeMText : public OdGiDrawObjectForExplode {
public:
  // The text style record of every text made; set before explode.
  void setTextStyleId(const OdDbObjectId& textStyleId) { m_textStyleId = textStyleId; }
  const OdDbObjectId& textStyleId() const { return m_textStyleId; }

protected:
  OdDbObjectId textStyleIdFor(const OdGiTextStyle&) override { return m_textStyleId; }
  bool styledTextAsText() const override { return true; }

  OdDbObjectId m_textStyleId;
};

class OdGiDrawObjectForExplodeMTextGeometry : public OdGiDrawObjectForExplodeMText {
protected:
  OdDbObjectId textStyleIdFor(const OdGiTextStyle& style) override {
    return findOrMakeTextStyle(style);
  }
};

// The explode drawer of leaders: a NURBS curve becomes a SPLINE.
class OdGiDrawObjectForExplodeLeader : public OdGiDrawObjectForExplode {
public:
  void nurbs(const OdGeNurbCurve3d& nurbsCurve) override;
};

// The explode drawer of hatches: every face of a shell becomes a SOLID (faces of more than four
// corners or with holes one per triangle).
class OdGiDrawObjectForExplodeHatch : public OdGiDrawObjectForExplode {
public:
  // The shell's faces through the simplifier's fill faces with the limit 4 (the edge data is not
  // passed on).
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  using OdGiDrawObjectForExplode::polygonOut;
  // One face of at most four corners, or a triangle of a larger one, becomes a solid.
  void polygonOut(const OdInt32* faceList, const OdInt32* runningNumbers,
                  const OdGeVector3d* normal) override;
  // A solid of a face of 3 or 4 corners (null for other counts): corners 0, 1, 3, 2 are the
  // face's in order (2 repeats 3 for a triangle); the normal given, else that of the corners
  // when they lie in a plane.
  static OdDbEntityPtr makeSolid(OdInt32 count, const OdGePoint3d* corners,
                                 const OdGeVector3d* normal);

private:
  void addSolid(const OdGePoint3d* corners, OdInt32 count, const OdGeVector3d* normal = nullptr);
};
