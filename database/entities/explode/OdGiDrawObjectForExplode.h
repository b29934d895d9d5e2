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
#include "graphics/vectorise/OdGiBaseVectorizer.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/RxObjectImpl.h"

#include <list>

class OdGiDrawObjectForExplode : public OdGiBaseVectorizer, public OdGiGeometrySimplifier {
public:
  OdGiDrawObjectForExplode();
  ~OdGiDrawObjectForExplode() override;

  // Binds the entity's database, draws the entity and appends the entities made to `entities`:
  // 0, or 153 when nothing could be made.
  OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entities);

protected:
  // The traits in force while the entity draws.
  class Traits : public OdGiSubEntityTraits {
  public:
    OdUInt32 auxMode() const override { return kWantsPlotStyle | kWantsMaterial; }
    void setTrueColor(const OdCmPackedColor& color) override { m_color = color; }
    void setLayer(OdDbStub* layerId) override { m_layer = OdDbObjectId(layerId); }
    void setLineType(OdDbStub* linetypeId) override { m_linetype = OdDbObjectId(linetypeId); }
    void setLineWeight(OdDb::LineWeight lineWeight) override { m_lineWeight = lineWeight; }
    void setLineTypeScale(double scale) override { m_linetypeScale = scale; }
    void setThickness(double thickness) override { m_thickness = thickness; }
    void setTransparency(const OdCmPackedTransparency& transparency) override {
      m_transparency = transparency;
    }
    void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
    void setMaterial(OdDbStub* materialId) override { m_material = OdDbObjectId(materialId); }
    void setMapper(const OdGiMapper*) override {}
    void setShadowFlags(OdUInt8) override {}
    void setFillType(OdGiFillType) override {}
    void setFillPlane(const OdGeVector3d*) override {}

    OdCmPackedColor m_color{0xC0000000u};
    OdDbObjectId m_layer;
    OdDbObjectId m_linetype;
    OdDbObjectId m_material;
    OdDb::LineWeight m_lineWeight = OdDb::kLnWtByLayer;
    double m_linetypeScale = 1.0;
    double m_thickness = 0.0;
    OdCmPackedTransparency m_transparency;
  };

  // The drawing context bound to the exploded entity's database.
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
  void textProc(const OdGePoint3d& position, const OdGeVector3d& normal,
                const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
                const OdGiTextStyle* style) override;
  // A copy of a nested entity, transformed into place; other drawables draw through this drawer.
  void drawProc(const OdGiDrawable* drawable) override;

  // The text style record of a text primitive's style: the record the style was filled from (by
  // name), else one with the same fonts; null when none matches.
  virtual OdDbObjectId textStyleIdFor(const OdGiTextStyle& style);
  // As textStyleIdFor, else a new record "EXPLODED<n>" (the first free n from 0) made from the
  // style's fonts and flags in the database's text style table.
  OdDbObjectId findOrMakeTextStyle(const OdGiTextStyle& style);

  // Gives the entity the traits in force, moves it by the model transform and collects it; an
  // entity that cannot take the transform is dropped.
  void addEntity(OdDbEntity* entity);
  // Lines or one lightweight polyline through the points.
  void addPolyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   bool closed);

  OdStaticRxObject<Traits> m_traits;
  OdStaticRxObject<Context> m_context;
  std::list<OdDbEntityPtr> m_entities;
};

// The explode drawer of saves to R12: lightweight polylines become 2D polylines.
class OdGiDrawObjectForExplodeAsR12 : public OdGiDrawObjectForExplode {
protected:
  void plineProc(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
};

class OdGiDrawObjectForExplodeGeometry : public OdGiDrawObjectForExplode {
protected:
  // A nested drawable draws its geometry through this drawer.
  void drawProc(const OdGiDrawable* drawable) override;
  OdDbObjectId textStyleIdFor(const OdGiTextStyle& style) override {
    return findOrMakeTextStyle(style);
  }
};

// The explode drawer of polylines: every segment becomes a line or an arc (widths are dropped).
class OdGiDrawObjectForExplodePolylineGeometry : public OdGiDrawObjectForExplodeGeometry {
protected:
  void polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void plineProc(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) override;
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
