/*
 * Implements the sub-entity traits interface by storage alone: a setter keeps the value it is
 * given and the matching getter hands it back, with no ByLayer or ByBlock resolution on the way.
 * Code that holds this type can read or preset the whole record through values(). The setters do
 * not depend on each other and may be called in any order.
 */
#pragma once
// OdGiSubEntityTraitsForData: sub-entity traits kept in a record: every setter stores into the
// embedded OdGiSubEntityTraitsValues and every getter reads it. The fill plane and the secondary
// colour, which the record has no field for, are kept beside it. Concrete objects add reference
// counting (OdRxObjectImpl or OdStaticRxObject).

#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

class OdGiSubEntityTraitsForData : public OdGiSubEntityTraits {
public:
  const OdGiSubEntityTraitsValues& values() const { return m_values; }
  // Writing through this reference bypasses the setters, so the caller must keep m_hasMapper in
  // step with m_mapper and respect the shared bits of m_selection.
  OdGiSubEntityTraitsValues& values() { return m_values; }

  void setTrueColor(const OdCmPackedColor& color) override { m_values.m_color = color; }
  void setLayer(OdDbStub* layerId) override { m_values.m_layer = layerId; }
  void setLineType(OdDbStub* linetypeId) override { m_values.m_linetype = linetypeId; }
  void setFillType(OdGiFillType fillType) override { m_values.m_fillType = fillType; }
  void setFillPlane(const OdGeVector3d* normal) override;
  void setLineWeight(OdDb::LineWeight lineWeight) override { m_values.m_lineWeight = lineWeight; }
  void setLineTypeScale(double scale) override { m_values.m_linetypeScale = scale; }
  void setThickness(double thickness) override { m_values.m_thickness = thickness; }
  // The id is stored whatever the type is, so it can be present even when the type is not by id.
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) override;
  void setMaterial(OdDbStub* materialId) override { m_values.m_material = materialId; }
  void setMapper(const OdGiMapper* mapper) override;
  void setVisualStyle(OdDbStub* visualStyleId) override { m_values.m_visualStyle = visualStyleId; }
  void setTransparency(const OdCmPackedTransparency& transparency) override {
    m_values.m_transparency = transparency;
  }
  void setDrawFlags(OdUInt32 drawFlags) override { m_values.m_drawFlags = drawFlags; }
  void setSelectionGeom(bool selectionGeom) override;
  void setShadowFlags(OdUInt8 shadowFlags) override { m_values.m_shadowFlags = shadowFlags; }
  void setSectionable(bool sectionable) override;
  void setSelectionFlags(OdUInt8 selectionFlags) override;
  void setSecondaryTrueColor(const OdCmPackedColor& color) override { m_secondaryColor = color; }

  OdCmPackedColor trueColor() const override { return m_values.m_color; }
  OdDbStub* layer() const override { return m_values.m_layer; }
  OdDbStub* lineType() const override { return m_values.m_linetype; }
  // The record keeps enumerations as plain integers, hence the cast back here and in lineWeight()
  // and plotStyleNameType().
  OdGiFillType fillType() const override { return OdGiFillType(m_values.m_fillType); }
  bool fillPlane(OdGeVector3d& normal) override;
  OdDb::LineWeight lineWeight() const override { return OdDb::LineWeight(m_values.m_lineWeight); }
  double lineTypeScale() const override { return m_values.m_linetypeScale; }
  double thickness() const override { return m_values.m_thickness; }
  OdDb::PlotStyleNameType plotStyleNameType() const override {
    return OdDb::PlotStyleNameType(m_values.m_plotStyleNameType);
  }
  OdDbStub* plotStyleNameId() const override { return m_values.m_plotStyleNameId; }
  OdDbStub* material() const override { return m_values.m_material; }
  // The pointer leads into this object's own record: it lasts no longer than the object, and a
  // later setMapper with another mapper changes what it points at.
  const OdGiMapper* mapper() const override {
    return m_values.m_hasMapper ? &m_values.m_mapper : nullptr;
  }
  OdDbStub* visualStyle() const override { return m_values.m_visualStyle; }
  OdCmPackedTransparency transparency() const override { return m_values.m_transparency; }
  OdUInt32 drawFlags() const override { return m_values.m_drawFlags; }
  bool selectionGeom() const override { return m_values.selectionGeom(); }
  // The field is wider than the result; values stored through setShadowFlags fit in a byte and
  // lose nothing here.
  OdUInt8 shadowFlags() const override { return OdUInt8(m_values.m_shadowFlags); }
  bool sectionable() const override { return m_values.sectionable(); }
  OdUInt8 selectionFlags() const override { return m_values.selectionFlags(); }
  OdCmPackedColor secondaryTrueColor() const override { return m_secondaryColor; }
  // A fixed answer that does not depend on what has been set; the record has fields for both the
  // plot style and the material.
  OdUInt32 auxMode() const override { return kWantsPlotStyle | kWantsMaterial; }

private:
  OdGiSubEntityTraitsValues m_values;
  // Meaningful only while m_hasFillPlane is true.
  OdGeVector3d m_fillNormal;
  // False until setFillPlane receives a normal, so a new object reports no fill plane.
  bool m_hasFillPlane = false;
  // Copying values() from one object to another leaves this colour and the fill plane behind.
  OdCmPackedColor m_secondaryColor{0xC2000000u};
};
