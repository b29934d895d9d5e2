#pragma once
// What the vectoriser keeps of the current layer: OdGiLayerTraitsData, filled by the layer
// record's setAttributes (and its viewport draw) through OdGiLayerTraitsTaker. The taker is also
// a world and viewport draw that swallows geometry, and sub-entity traits whose layer values are
// its own; the rest it asks of its vectoriser. Its counting does nothing: the vectoriser embeds
// it.

#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "graphics/vectorise/vectorizer/OdGiDummyGeometry.h"
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

class OdGiBaseVectorizer;

struct OdGiLayerTraitsData {
  // Bits of m_flags, the layer's setAttributes answer.
  enum Flags : OdUInt32 {
    kLayerZero = 0x8000, // the layer named "0"
    kFrozen = 0x10000,
    kOff = 0x20000,
    kPlottable = 0x40000,
  };

  OdUInt32 m_flags = kPlottable;
  OdInt32 m_lineweight = -3;
  OdInt32 m_plotStyleNameType = 3;
  OdCmPackedColor m_color{0xC3000007u};
  OdDbStub* m_linetype = nullptr;
  OdDbStub* m_plotStyleNameId = nullptr;
  OdDbStub* m_material = nullptr;
  OdCmPackedTransparency m_transparency{0x020000FFu};
};

// The layer traits with trueColor, which color answers.
class OdGiLayerTraits_ : public OdGiLayerTraits {
public:
  OdCmPackedColor color() const override { return trueColor(); }
  virtual OdCmPackedColor trueColor() const = 0;
};

class OdGiLayerTraitsTaker : public OdGiLayerTraits_,
                             public OdGiDummyGeometry<OdGiWorldDraw_>,
                             public OdGiDummyGeometry<OdGiViewportDraw_>,
                             public OdGiSubEntityTraits,
                             public OdGiLayerTraitsData {
public:
  OdGiLayerTraitsTaker() = default;
  OdGiLayerTraitsTaker(const OdGiLayerTraitsTaker&) = delete;
  OdGiLayerTraitsTaker& operator=(const OdGiLayerTraitsTaker&) = delete;

  void setVectorizer(OdGiBaseVectorizer* vectorizer) { m_pVectorizer = vectorizer; }
  OdGiBaseVectorizer* vectorizer() const { return m_pVectorizer; }
  OdGiLayerTraitsData& layerTraitsData() { return *this; }
  const OdGiLayerTraitsData& layerTraitsData() const { return *this; }
  // Back to the defaults of a layer that sets nothing.
  void resetLayerTraitsData() { layerTraitsData() = OdGiLayerTraitsData(); }

  // OdRxObject: inert counting; the protocol of each interface it has.
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;

  // Layer traits (and the sub-entity traits of the same name): the data.
  OdCmPackedColor trueColor() const override { return m_color; }
  OdDb::LineWeight lineweight() const override { return OdDb::LineWeight(m_lineweight); }
  OdDbStub* linetype() const override { return m_linetype; }
  OdDb::PlotStyleNameType plotStyleNameType() const override {
    return OdDb::PlotStyleNameType(m_plotStyleNameType);
  }
  OdDbStub* plotStyleNameId() const override { return m_plotStyleNameId; }
  // The vectoriser's current material, not the layer's.
  OdDbStub* materialId() const override;
  OdCmPackedTransparency transparency() const override { return m_transparency; }
  void setColor(const OdCmPackedColor& color) override { m_color = color; }
  void setLineweight(OdDb::LineWeight lineWeight) override { m_lineweight = lineWeight; }
  void setLinetype(OdDbStub* linetypeId) override { m_linetype = linetypeId; }
  void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) override {
    m_plotStyleNameType = type;
    m_plotStyleNameId = plotStyleNameId;
  }
  void setMaterial(OdDbStub* materialId) override { m_material = materialId; }
  void setTransparency(const OdCmPackedTransparency& transparency) override {
    m_transparency = transparency;
  }

  // Draws: asked of the vectoriser, with this object as traits and geometry.
  OdGiRegenType regenType() const override;
  bool regenAbort() const override;
  OdGiSubEntityTraits& subEntityTraits() const override;
  bool isDragging() const override;
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override;
  OdUInt32 numberOfIsolines() const override;
  OdGiContext* context() const override;
  const OdGiViewport& viewport() const override;
  OdUInt32 viewportDrawQueryA() const override;
  bool isValidId(OdDbStub* id) const override;
  OdDbStub* viewportObjectId() const override;

  // Geometry: the transforms are the vectoriser's; everything drawn is dropped.
  void getModelToWorldTransform(OdGeMatrix3d& transform) const override;
  void getWorldToModelTransform(OdGeMatrix3d& transform) const override;
  void pushModelTransform(const OdGeMatrix3d&) override {}
  void popModelTransform() override {}
  void draw(const OdGiDrawable*) override {}

  // Sub-entity traits: the layer's values are written to and read from the data, the others
  // are read from the vectoriser and set nowhere.
  void setTrueColor(const OdCmPackedColor& color) override { m_color = color; }
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub* linetypeId) override { m_linetype = linetypeId; }
  void setFillType(OdGiFillType) override {}
  void setFillPlane(const OdGeVector3d*) override {}
  void setLineWeight(OdDb::LineWeight lineWeight) override { m_lineweight = lineWeight; }
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setMapper(const OdGiMapper*) override {}
  void setShadowFlags(OdUInt8) override {}
  OdDbStub* layer() const override;
  OdDbStub* lineType() const override { return m_linetype; }
  OdGiFillType fillType() const override;
  bool fillPlane(OdGeVector3d&) override { return false; }
  OdDb::LineWeight lineWeight() const override { return OdDb::LineWeight(m_lineweight); }
  double lineTypeScale() const override;
  double thickness() const override;
  OdDbStub* material() const override;
  const OdGiMapper* mapper() const override;
  OdDbStub* visualStyle() const override;
  OdUInt32 drawFlags() const override;
  bool selectionGeom() const override;
  OdUInt8 shadowFlags() const override;
  bool sectionable() const override;
  OdUInt8 selectionFlags() const override;
  OdCmPackedColor secondaryTrueColor() const override;
  OdUInt32 auxMode() const override { return kWantsPlotStyle | kWantsMaterial; }

private:
  const OdGiSubEntityTraits& vectorizerTraits() const;

  OdGiBaseVectorizer* m_pVectorizer = nullptr;
};
