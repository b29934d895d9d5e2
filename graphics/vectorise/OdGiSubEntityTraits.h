#pragma once
// The traits a drawable hands to the vectoriser before it draws (OdGiDrawable::setAttributes):
// OdGiDrawableTraits is the base of every kind of traits, OdGiSubEntityTraits the traits of the
// geometry an entity draws next; layer, linetype and text style records fill the traits of their
// own kinds. Ids are the database's object stubs, compared and never dereferenced here.

#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdGiLinetypeDashEntry;
class OdGiTextStyle;
class OdGiToneOperatorParameters;
class OdGeVector3d;
struct OdGiMapper;

class OdGiDrawableTraits : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiDrawableTraits);
};
using OdGiDrawableTraitsPtr = OdSmartPtr<OdGiDrawableTraits>;

// The traits of what a drawable draws next. Operations that came after the first implementers
// have bodies here: setters that ignore the value, getters that answer the defaults of a new
// traits record (colour index 7, fill type 2, lineweight 0, linetype scale 1, plot style type 2,
// opaque transparency, nothing else set).
class OdGiSubEntityTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiSubEntityTraits);

public:
  // Bits of auxMode: the optional traits the vectoriser wants set.
  enum AuxModeFlags : OdUInt32 {
    kWantsPlotStyle = 0x1,
    kWantsMaterial = 0x2, // material, mapper and shadow flags
  };

  // The colour of an index (0 by block, 256 by layer, 257 none); through setTrueColor by
  // default. OdError 5 above 257.
  virtual void setColor(OdUInt16 colorIndex);
  virtual void setTrueColor(const OdCmPackedColor& color) = 0;
  virtual void setLayer(OdDbStub* layerId) = 0;
  virtual void setLineType(OdDbStub* linetypeId) = 0;
  // Names the geometry drawn next for selection.
  virtual void setSelectionMarker(OdGsMarker marker);
  virtual void setFillType(OdGiFillType fillType) = 0;
  // The plane fills are laid in; null: the plane of the filled geometry.
  virtual void setFillPlane(const OdGeVector3d* normal) = 0;
  virtual void setLineWeight(OdDb::LineWeight lineWeight) = 0;
  virtual void setLineTypeScale(double scale) = 0;
  virtual void setAuxTrait(OdUInt32 trait);
  virtual void setThickness(double thickness) = 0;
  // The id is null unless the type names a plot style by id.
  virtual void setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) = 0;
  virtual void setMaterial(OdDbStub* materialId) = 0;
  // Null: no mapper of the drawable's own.
  virtual void setMapper(const OdGiMapper* mapper) = 0;
  virtual void setVisualStyle(OdDbStub* visualStyleId);
  virtual void setTransparency(const OdCmPackedTransparency& transparency) = 0;
  // Flags that tell the device how to draw what follows (bit 0x10000: a fill in the drawing's
  // background colour, 0x8000: a contour fill).
  virtual void setDrawFlags(OdUInt32 drawFlags);
  virtual void setSelectionGeom(bool selectionGeom);
  // Bit 0 and bit 1 each switch one shadow option off.
  virtual void setShadowFlags(OdUInt8 shadowFlags) = 0;
  virtual void setSectionable(bool sectionable);
  virtual void setSelectionFlags(OdUInt8 selectionFlags);

  // The colour index of trueColor (256 by layer, 0 by block, 257 none).
  virtual OdUInt16 color() const;
  virtual OdCmPackedColor trueColor() const;
  virtual OdDbStub* layer() const;
  virtual OdDbStub* lineType() const;
  virtual OdGiFillType fillType() const;
  // False: no fill plane of its own (the normal is left).
  virtual bool fillPlane(OdGeVector3d& normal);
  virtual OdDb::LineWeight lineWeight() const;
  virtual double lineTypeScale() const;
  virtual double thickness() const;
  virtual OdDb::PlotStyleNameType plotStyleNameType() const;
  virtual OdDbStub* plotStyleNameId() const;
  virtual OdDbStub* material() const;
  // Null when no mapper is set.
  virtual const OdGiMapper* mapper() const;
  virtual OdDbStub* visualStyle() const;
  virtual OdCmPackedTransparency transparency() const;
  virtual OdUInt32 drawFlags() const;
  virtual bool selectionGeom() const;
  virtual OdUInt8 shadowFlags() const;
  virtual bool sectionable() const;
  virtual OdUInt8 selectionFlags() const;

  // The second colour of contour fills (the fill, with the outline in the first).
  virtual void setSecondaryTrueColor(const OdCmPackedColor& color);
  virtual OdCmPackedColor secondaryTrueColor() const;
  // Which of the optional traits to set (AuxModeFlags).
  virtual OdUInt32 auxMode() const = 0;
  virtual void setAuxMode(OdUInt32 mode);
};
using OdGiSubEntityTraitsPtr = OdSmartPtr<OdGiSubEntityTraits>;

// What a layer record gives the vectoriser. The getters answer the defaults of a layer that
// sets nothing unless a class keeps the values.
class OdGiLayerTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiLayerTraits);

public:
  virtual OdCmPackedColor color() const;
  virtual OdDb::LineWeight lineweight() const;
  virtual OdDbStub* linetype() const;
  virtual OdDb::PlotStyleNameType plotStyleNameType() const;
  virtual OdDbStub* plotStyleNameId() const;
  virtual OdDbStub* materialId() const;
  virtual OdCmPackedTransparency transparency() const;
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

// Sub-entity traits that ignore what they are given and answer neutral values (colours black
// by colour, fill type 2, the defaults of a new traits record otherwise): the base of traits
// classes that share the sub-entity operations but keep none of them.
template <class T>
class OdGiDummySubEntityTraits : public T {
public:
  void setTrueColor(const OdCmPackedColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setFillType(OdGiFillType) override {}
  void setFillPlane(const OdGeVector3d*) override {}
  void setLineWeight(OdDb::LineWeight) override {}
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDb::PlotStyleNameType, OdDbStub*) override {}
  void setMaterial(OdDbStub*) override {}
  void setMapper(const OdGiMapper*) override {}
  void setTransparency(const OdCmPackedTransparency&) override {}
  void setShadowFlags(OdUInt8) override {}
  OdCmPackedColor trueColor() const override { return OdCmPackedColor(0xC2000000u); }
  OdCmPackedColor secondaryTrueColor() const override { return OdCmPackedColor(0xC2000000u); }
  OdUInt32 auxMode() const override { return 0; }
};

// What a view-like record gives the graphics system: its rendering settings. The sub-entity
// operations come first (the visual style is the viewport's own; the others are neutral in the
// graphics system's traits); the class is registered under the drawable traits, not as
// sub-entity traits. Ids are null when the record has none.
class OdGiViewportTraits : public OdGiSubEntityTraits {
  OD_RX_DECLARE_CLASS(OdGiViewportTraits);

public:
  void setVisualStyle(OdDbStub* visualStyleId) override = 0;
  OdDbStub* visualStyle() const override = 0;
  virtual void setSun(OdDbStub* sunId) = 0;
  virtual bool isDefaultLightingOn() const = 0;
  virtual void setDefaultLightingOn(bool on) = 0;
  virtual OdUInt8 defaultLightingType() const = 0;
  virtual void setDefaultLightingType(OdUInt8 type) = 0;
  virtual void setAmbientLightColor(const OdCmPackedColor& color) = 0;
  virtual void ambientLightColor(OdCmPackedColor& color) const = 0;
  virtual void setContrast(double contrast) = 0;
  virtual double contrast() const = 0;
  virtual void setBrightness(double brightness) = 0;
  virtual double brightness() const = 0;
  virtual void setBackground(OdDbStub* backgroundId) = 0;
  virtual OdDbStub* background() const = 0;
  virtual void setRenderEnvironment(OdDbStub* renderEnvironmentId) = 0;
  virtual OdDbStub* renderEnvironment() const = 0;
  virtual void setRenderSettings(OdDbStub* renderSettingsId) = 0;
  virtual OdDbStub* renderSettings() const = 0;
  virtual void setToneOperatorParameters(const OdGiToneOperatorParameters& parameters) = 0;
  virtual void toneOperatorParameters(OdGiToneOperatorParameters& parameters) const = 0;
};
using OdGiViewportTraitsPtr = OdSmartPtr<OdGiViewportTraits>;
