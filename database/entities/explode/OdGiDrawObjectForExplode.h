#pragma once
// The explode drawers: vectorisers that turn what an entity draws into new database entities
// (a two-point polyline into a line, a longer one into a lightweight polyline when it is planar,
// a circle into a circle, an arc into an arc, a lightweight polyline into a copy of it, a ray or
// construction line into one, a nested entity into a transformed copy of it). Each new entity
// takes the traits in force when its primitive was drawn. A drawer is built on the caller's stack
// for one explode.
//
// A text primitive becomes a single-line text of the primitive's place, size and style flags: the
// text without trailing spaces, "%%" doubled for raw text, "%%U" / "%%O" in front when the style
// is underlined / overlined. Its text style record is textStyleIdFor's answer.
//
// OdGiDrawObjectForExplodeGeometry keeps geometry only: a nested entity is exploded in its turn.
// OdGiDrawObjectForExplodePolylineGeometry breaks polylines into their segments.
// OdGiDrawObjectForExplodeBlockRefGeometry gives the pieces of a block reference its properties
// and finds or makes text style records as the geometry drawer does.
// OdGiDrawObjectForExplodeMText gives every text the text style record it was told;
// OdGiDrawObjectForExplodeMTextGeometry finds or makes one as the geometry drawer does.

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/explode/OdGiIdentityViewport.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiDefaultContext.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/RxObjectImpl.h"

#include <list>

// The drawers are vectorisers whose own geometry takes what reaches the end of their conveyor,
// in the drawing's coordinates (the model transforms of nested blocks already applied). The
// traits of a piece are those the drawable set, unresolved.
class OdGiDrawObjectForExplode : public OdGiBaseVectorizer, public OdGiGeometrySimplifier {
public:
  OdGiDrawObjectForExplode();
  ~OdGiDrawObjectForExplode() override;

  // Binds the entity's database, draws the entity and appends the entities made to `entities`:
  // 0, or 153 when nothing could be made.
  OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entities);

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }

  OdGiRegenType regenType() const override { return kOdGiRegenForExplode; }
  // A view down the world Z axis, for what a drawable leaves to its viewport draw.
  const OdGiViewport& viewport() const override { return m_viewport; }

  // A nested entity becomes a transformed copy of itself; other drawables draw through this
  // drawer.
  void draw(const OdGiDrawable* drawable) override;
  // Text becomes a text entity (in the drawable's coordinates, then moved into place).
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            double height, double width, double obliquingAngle, const OdString& message) override;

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
  // Every face of a mesh (its cells) and of a shell becomes a closed polyline.
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;

protected:
  // The drawing context bound to the exploded entity's database.
  class Context : public OdGiDefaultContext {
  public:
    OdRxObject* database() const override { return m_pDatabase; }
    OdGsModel* gsModelHint() const override { return nullptr; }
    void setGsModelHint(OdGsModel*) override {}
    void setPlotGeneration(bool) override {}
    OdRxObject* m_pDatabase = nullptr;
  };

  // A nested drawable: a copy of an entity, else its drawing through this drawer.
  virtual void drawNested(const OdGiDrawable* drawable);

  // The text style record of a text primitive's style: the record the style was filled from (by
  // name), else one with the same fonts; null when none matches.
  virtual OdDbObjectId textStyleIdFor(const OdGiTextStyle& style);
  // As textStyleIdFor, else a new record "EXPLODED<n>" (the first free n from 0) made from the
  // style's fonts and flags in the database's text style table.
  OdDbObjectId findOrMakeTextStyle(const OdGiTextStyle& style);

  // Gives the entity the traits in force and collects it.
  void addEntity(OdDbEntity* entity);
  // Lines or one lightweight polyline through the points.
  void addPolyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   bool closed);
  // The traits in force, as the drawable set them.
  const OdGiSubEntityTraitsValues& pieceTraits() const { return entityTraitsData(); }
  OdGeMatrix3d modelToWorldTransform() const;

  OdStaticRxObject<Context> m_context;
  OdStaticRxObject<OdGiIdentityViewport> m_viewport;
  std::list<OdDbEntityPtr> m_entities;
};

// The explode drawer of saves to R12: lightweight polylines become 2D polylines, whatever drew
// them (polylines, polygons, shell faces, arc sectors).
class OdGiDrawObjectForExplodeAsR12 : public OdGiDrawObjectForExplode {
public:
  OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entities);
};

class OdGiDrawObjectForExplodeGeometry : public OdGiDrawObjectForExplode {
protected:
  // A nested drawable draws its geometry through this drawer.
  void drawNested(const OdGiDrawable* drawable) override;
  OdDbObjectId textStyleIdFor(const OdGiTextStyle& style) override {
    return findOrMakeTextStyle(style);
  }
};

// The explode drawer of polylines: every segment becomes a line or an arc (widths are dropped).
class OdGiDrawObjectForExplodePolylineGeometry : public OdGiDrawObjectForExplodeGeometry {
public:
  void polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
};

// The explode drawer of a block reference's geometry: the block's entities are copied into
// place as by the plain drawer, then each piece on layer "0" takes the reference's layer and its
// ByBlock colour, linetype and lineweight take the reference's.
class OdGiDrawObjectForExplodeBlockRefGeometry : public OdGiDrawObjectForExplode {
public:
  // Explodes the reference and gives the pieces it made the reference's properties; 0, or 153
  // when nothing could be made.
  OdResult explode(const OdDbEntity* reference, OdRxObjectPtrArray& entities);
  // The property inheritance for one piece of the reference.
  static void inheritProperties(OdDbEntity* piece, const OdDbEntity* reference);

protected:
  OdDbObjectId textStyleIdFor(const OdGiTextStyle& style) override {
    return findOrMakeTextStyle(style);
  }
};

// The explode drawer of multi-line text: each drawn fragment becomes a single-line text.
class OdGiDrawObjectForExplodeMText : public OdGiDrawObjectForExplode {
public:
  // The text style record of every text made; set before explode.
  void setTextStyleId(const OdDbObjectId& textStyleId) { m_textStyleId = textStyleId; }
  const OdDbObjectId& textStyleId() const { return m_textStyleId; }

protected:
  OdDbObjectId textStyleIdFor(const OdGiTextStyle&) override { return m_textStyleId; }

  OdDbObjectId m_textStyleId;
};

class OdGiDrawObjectForExplodeMTextGeometry : public OdGiDrawObjectForExplodeMText {
protected:
  OdDbObjectId textStyleIdFor(const OdGiTextStyle& style) override {
    return findOrMakeTextStyle(style);
  }
};
