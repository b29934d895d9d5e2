#pragma once
// The traits a drawable hands to the vectoriser before it draws (OdGiDrawable::setAttributes):
// OdGiDrawableTraits is the base of every kind of traits, OdGiSubEntityTraits the traits of the
// geometry an entity draws next; layer, linetype and text style records fill the traits of their
// own kinds. Ids are the database's object stubs; the colour and
// transparency are the database's packed words.

#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdCmPackedColor;
class OdGiLinetypeDashEntry;
class OdGiTextStyle;
class OdGiToneOperatorParameters;
class OdCmPackedTransparency;
class OdGeVector3d;
struct OdGiMapper;

class OdGiDrawableTraits : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiDrawableTraits);
};
using OdGiDrawableTraitsPtr = OdSmartPtr<OdGiDrawableTraits>;

class OdGiSubEntityTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiSubEntityTraits);

public:
  // Bits of auxMode: the optional traits the vectoriser wants set.
  enum AuxModeFlags : OdUInt32 {
    kWantsPlotStyle = 0x1,
    kWantsMaterial = 0x2, // material, mapper and shadow flags
  };

  // Which of the optional traits to set (AuxModeFlags).
  virtual OdUInt32 auxMode() const = 0;

  virtual void setTrueColor(const OdCmPackedColor& color) = 0;
  virtual void setLayer(OdDbStub* layerId) = 0;
  virtual void setLineType(OdDbStub* linetypeId) = 0;
  // The linetype in force; traits that do not keep it answer null.
  virtual OdDbStub* lineType() const { return nullptr; }
  virtual void setLineWeight(OdDb::LineWeight lineWeight) = 0;
  virtual void setLineTypeScale(double scale) = 0;
  virtual void setThickness(double thickness) = 0;
  virtual void setTransparency(const OdCmPackedTransparency& transparency) = 0;
  // The id is null unless the type names a plot style by id.
  virtual void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) = 0;
  virtual void setMaterial(OdDbStub* materialId) = 0;
  // Null: no mapper of the drawable's own.
  virtual void setMapper(const OdGiMapper* mapper) = 0;
  // Bit 0 and bit 1 each switch one shadow option off.
  virtual void setShadowFlags(OdUInt8 shadowFlags) = 0;
  virtual void setFillType(OdGiFillType fillType) = 0;
  // The fill type in force; traits that do not keep it answer kOdGiFillNever.
  virtual OdGiFillType fillType() const { return kOdGiFillNever; }
  // The plane fills are laid in; null: the plane of the filled geometry.
  virtual void setFillPlane(const OdGeVector3d* normal) = 0;
  // Flags that tell the device how to draw what follows (bit 0x10000: a fill in the drawing's
  // background colour). Traits that do not keep them ignore the setter and answer 0.
  virtual void setDrawFlags(OdUInt32 drawFlags) { (void)drawFlags; }
  virtual OdUInt32 drawFlags() const { return 0; }
};
using OdGiSubEntityTraitsPtr = OdSmartPtr<OdGiSubEntityTraits>;

// What a layer record gives the vectoriser.
class OdGiLayerTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiLayerTraits);

public:
  virtual void setColor(const OdCmPackedColor& color) = 0;
  virtual void setLineweight(OdDb::LineWeight lineWeight) = 0;
  virtual void setLinetype(OdDbStub* linetypeId) = 0;
  // The id is null unless the type names a plot style by id.
  virtual void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) = 0;
  virtual void setMaterial(OdDbStub* materialId) = 0;
  virtual void setTransparency(const OdCmPackedTransparency& transparency) = 0;
};
using OdGiLayerTraitsPtr = OdSmartPtr<OdGiLayerTraits>;

// What a linetype record gives the vectoriser: the dashes of its pattern and their scale.
class OdGiLinetypeTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiLinetypeTraits);

public:
  // The pattern length, from the dashes when the stored one is not valid.
  virtual double patternLength() const = 0;
  // A copy of the dashes.
  virtual void dashes(OdArray<OdGiLinetypeDashEntry>& dashes) const = 0;
  virtual double scale() const = 0;
  // Takes the record's dashes; the traits' own pattern length becomes invalid.
  virtual void setDashes(const OdArray<OdGiLinetypeDashEntry>& dashes) = 0;
  virtual void setScale(double scale) = 0;
  // Stored with the 1e-10 rule of OdGiLinetype::assignPatternLength.
  virtual void setPatternLength(double length) = 0;
};
using OdGiLinetypeTraitsPtr = OdSmartPtr<OdGiLinetypeTraits>;

// What a text style record gives the vectoriser.
class OdGiTextStyleTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiTextStyleTraits);

public:
  virtual void setTextStyle(const OdGiTextStyle& style) = 0;
};
using OdGiTextStyleTraitsPtr = OdSmartPtr<OdGiTextStyleTraits>;

// What a view-like record gives the vectoriser: its rendering settings. Ids are null when the
// record has none.
class OdGiViewportTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiViewportTraits);

public:
  virtual void setVisualStyle(OdDbStub* visualStyleId) = 0;
  virtual void setSun(OdDbStub* sunId) = 0;
  virtual void setDefaultLightingOn(bool on) = 0;
  virtual void setDefaultLightingType(OdUInt8 type) = 0;
  virtual void setAmbientLightColor(const OdCmPackedColor& color) = 0;
  virtual void setContrast(double contrast) = 0;
  virtual void setBrightness(double brightness) = 0;
  virtual void setBackground(OdDbStub* backgroundId) = 0;
  virtual void setRenderEnvironment(OdDbStub* renderEnvironmentId) = 0;
  virtual void setRenderSettings(OdDbStub* renderSettingsId) = 0;
  virtual void setToneOperatorParameters(const OdGiToneOperatorParameters& parameters) = 0;
};
using OdGiViewportTraitsPtr = OdSmartPtr<OdGiViewportTraits>;
