#pragma once
// Bases of objects that are at once a draw and its geometry. OdGiWorldDraw_ answers its
// geometry() with itself as OdGiWorldGeometry, OdGiViewportDraw_ with itself as
// OdGiViewportGeometry, so that one object can derive from both (the two geometry() operations
// live in separate branches). OdGiWorldDrawImpl adds the sub-entity traits interface with the
// record of the traits as set and the drawing context.

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

class OdGiWorldDraw_ : public OdGiWorldDraw, public OdGiWorldGeometry {
public:
  OdGiWorldGeometry& geometry() const override { return const_cast<OdGiWorldDraw_&>(*this); }
};

class OdGiViewportDraw_ : public OdGiViewportDraw, public OdGiViewportGeometry {
public:
  OdGiViewportGeometry& geometry() const override { return const_cast<OdGiViewportDraw_&>(*this); }
};

// The traits interface writes straight into the record: each setter stores its value (the
// selection geometry, sectionable and selection flags into the selection word), with no change
// tracking; the selection marker, fill plane, auxiliary trait, secondary colour and auxiliary
// mode are not kept. The getters read the record.
class OdGiWorldDrawImpl : public OdGiWorldDraw_, public OdGiSubEntityTraits {
public:
  OdGiContext* context() const override { return m_pDrawContext; }

  void setTrueColor(const OdCmPackedColor& color) override;
  void setLayer(OdDbStub* layerId) override;
  void setLineType(OdDbStub* linetypeId) override;
  void setSelectionMarker(OdGsMarker marker) override;
  void setFillType(OdGiFillType fillType) override;
  void setFillPlane(const OdGeVector3d* normal) override;
  void setLineWeight(OdDb::LineWeight lineWeight) override;
  void setLineTypeScale(double scale) override;
  void setAuxTrait(OdUInt32 trait) override;
  void setThickness(double thickness) override;
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) override;
  void setMaterial(OdDbStub* materialId) override;
  void setMapper(const OdGiMapper* mapper) override;
  void setVisualStyle(OdDbStub* visualStyleId) override;
  void setTransparency(const OdCmPackedTransparency& transparency) override;
  void setDrawFlags(OdUInt32 drawFlags) override;
  void setSelectionGeom(bool selectionGeom) override;
  void setShadowFlags(OdUInt8 shadowFlags) override;
  void setSectionable(bool sectionable) override;
  void setSelectionFlags(OdUInt8 selectionFlags) override;
  OdCmPackedColor trueColor() const override;
  OdDbStub* layer() const override;
  OdDbStub* lineType() const override;
  OdGiFillType fillType() const override;
  bool fillPlane(OdGeVector3d& normal) override;
  OdDb::LineWeight lineWeight() const override;
  double lineTypeScale() const override;
  double thickness() const override;
  OdDb::PlotStyleNameType plotStyleNameType() const override;
  OdDbStub* plotStyleNameId() const override;
  OdDbStub* material() const override;
  const OdGiMapper* mapper() const override;
  OdDbStub* visualStyle() const override;
  OdCmPackedTransparency transparency() const override;
  OdUInt32 drawFlags() const override;
  bool selectionGeom() const override;
  OdUInt8 shadowFlags() const override;
  bool sectionable() const override;
  OdUInt8 selectionFlags() const override;
  void setSecondaryTrueColor(const OdCmPackedColor& color) override;
  OdUInt32 auxMode() const override;
  void setAuxMode(OdUInt32 mode) override;
  // The record as the drawable set it.
  const OdGiSubEntityTraitsValues& traitsRecord() const { return m_entityTraitsData; }

protected:
  OdGiWorldDrawImpl();

  // The traits as the current drawable set them.
  OdGiSubEntityTraitsValues m_entityTraitsData;
  // Never null: a vectoriser without a context of its own uses odgiDummyContext.
  OdGiContext* m_pDrawContext;
};
