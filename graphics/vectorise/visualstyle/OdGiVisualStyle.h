#pragma once
// Visual styles: how faces, edges and the display as a whole are rendered. A style is 58
// numbered properties, each a typed variant with an operation code (0 left to the style
// underneath, 1 set by this style, 2 bits combined with those underneath). OdGiVisualStyle gives
// the typed setters, the bit-set operations, copying, comparison and the defaults of the style
// types 0 to 31 over the storage a derived class keeps; the face, edge and display parts are
// views of the same properties.

#include "graphics/vectorise/variant/OdGiVariant.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdCmColorBase;
class OdCmPackedColor;
class OdString;

// Properties 0 to 6. Whether a setter also sets the property's operation code, and whether a
// false `enableModifier` clears its modifier bit, is the storage's to say.
class OdGiFaceStyle : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiFaceStyle);

public:
  // Bits of the face modifiers (property 3).
  enum FaceModifier : OdUInt32 { kOpacity = 1, kSpecular = 2 };

  virtual void setLightingModel(OdInt32 model) = 0;
  virtual OdInt32 lightingModel() const = 0;
  virtual void setLightingQuality(OdInt32 quality) = 0;
  virtual OdInt32 lightingQuality() const = 0;
  virtual void setFaceColorMode(OdInt32 mode) = 0;
  virtual OdInt32 faceColorMode() const = 0;
  virtual void setFaceModifiers(OdUInt32 modifiers) = 0;
  virtual void setFaceModifierFlag(OdUInt32 flags, bool enable) = 0;
  virtual OdUInt32 faceModifiers() const = 0;
  virtual bool isFaceModifierFlagSet(OdUInt32 flags) const = 0;
  // `enableModifier` sets kOpacity of property 3.
  virtual void setOpacityLevel(double level, bool enableModifier) = 0;
  virtual double opacityLevel() const = 0;
  // `enableModifier` sets kSpecular of property 3.
  virtual void setSpecularAmount(double amount, bool enableModifier) = 0;
  virtual double specularAmount() const = 0;
  // With `enableModifier` the face colour mode (property 2) becomes 3.
  virtual void setMonoColor(const OdCmColorBase& color, bool enableModifier) = 0;
  // The colour object of property 6: changing it changes the property.
  virtual OdCmColorBase& monoColor() = 0;
  virtual const OdCmColorBase& monoColor() const = 0;
};

using OdGiFaceStylePtr = OdSmartPtr<OdGiFaceStyle>;

// Properties 7 to 24 and 53, and one setting that is no property. A setter with
// `enableModifier` sets its bit of property 14; operation codes as for the face style.
class OdGiEdgeStyle : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiEdgeStyle);

public:
  // Bits of the edge modifiers (property 14).
  enum EdgeModifier : OdUInt32 {
    kJitter = 1,
    kOverhang = 2,
    kWidth = 4,
    kHaloGap = 16,
    kOpacity = 128,
    kWiggle = 256
  };

  virtual void setEdgeModel(OdInt32 model) = 0;
  virtual OdInt32 edgeModel() const = 0;
  virtual void setEdgeStyles(OdUInt32 styles) = 0;
  virtual void setEdgeStyleFlag(OdUInt32 flags, bool enable) = 0;
  virtual OdUInt32 edgeStyles() const = 0;
  virtual bool isEdgeStyleFlagSet(OdUInt32 flags) const = 0;
  virtual void setIntersectionColor(const OdCmColorBase& color) = 0;
  virtual OdCmColorBase& intersectionColor() = 0;
  virtual const OdCmColorBase& intersectionColor() const = 0;
  virtual void setObscuredColor(const OdCmColorBase& color) = 0;
  virtual OdCmColorBase& obscuredColor() = 0;
  virtual const OdCmColorBase& obscuredColor() const = 0;
  virtual void setObscuredLinePattern(OdInt32 pattern) = 0;
  virtual OdInt32 obscuredLinePattern() const = 0;
  virtual void setIntersectionLinePattern(OdInt32 pattern) = 0;
  virtual OdInt32 intersectionLinePattern() const = 0;
  virtual void setCreaseAngle(double angle) = 0;
  virtual double creaseAngle() const = 0;
  virtual void setEdgeModifiers(OdUInt32 modifiers) = 0;
  virtual void setEdgeModifierFlag(OdUInt32 flags, bool enable) = 0;
  virtual OdUInt32 edgeModifiers() const = 0;
  virtual bool isEdgeModifierFlagSet(OdUInt32 flags) const = 0;
  virtual void setEdgeColor(const OdCmColorBase& color) = 0;
  virtual OdCmColorBase& edgeColor() = 0;
  virtual const OdCmColorBase& edgeColor() const = 0;
  virtual void setOpacityLevel(double level, bool enableModifier) = 0;
  virtual double opacityLevel() const = 0;
  virtual void setEdgeWidth(OdInt32 width, bool enableModifier) = 0;
  virtual OdInt32 edgeWidth() const = 0;
  virtual void setOverhangAmount(OdInt32 amount, bool enableModifier) = 0;
  virtual OdInt32 overhangAmount() const = 0;
  virtual void setJitterAmount(OdInt32 amount, bool enableModifier) = 0;
  virtual OdInt32 jitterAmount() const = 0;
  virtual void setWiggleAmount(OdInt32 amount, bool enableModifier) = 0;
  virtual OdInt32 wiggleAmount() const = 0;
  virtual void setSilhouetteColor(const OdCmColorBase& color) = 0;
  virtual OdCmColorBase& silhouetteColor() = 0;
  virtual const OdCmColorBase& silhouetteColor() const = 0;
  virtual void setSilhouetteWidth(OdInt16 width) = 0;
  virtual OdInt16 silhouetteWidth() const = 0;
  virtual void setHaloGap(OdInt32 gap, bool enableModifier) = 0;
  virtual OdInt32 haloGap() const = 0;
  virtual void setIsolines(OdUInt16 isolines) = 0;
  virtual OdUInt16 isolines() const = 0;
  virtual void setHidePrecision(bool hidePrecision) = 0;
  virtual bool hidePrecision() const = 0;
  virtual void setExtraEdgeSetting(OdInt32 value) = 0;
  virtual OdInt32 extraEdgeSetting() const = 0;
};

using OdGiEdgeStylePtr = OdSmartPtr<OdGiEdgeStyle>;

// Properties 25 to 27.
class OdGiDisplayStyle : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiDisplayStyle);

public:
  virtual void setDisplaySettings(OdUInt32 settings) = 0;
  virtual void setDisplaySettingsFlag(OdUInt32 flags, bool enable) = 0;
  virtual OdUInt32 displaySettings() const = 0;
  virtual bool isDisplaySettingsFlagSet(OdUInt32 flags) const = 0;
  virtual void setBrightness(double brightness) = 0;
  virtual double brightness() const = 0;
  virtual void setShadowType(OdInt32 type) = 0;
  virtual OdInt32 shadowType() const = 0;
};

using OdGiDisplayStylePtr = OdSmartPtr<OdGiDisplayStyle>;

class OdGiVisualStyle : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiVisualStyle);

public:
  enum Operation : OdInt32 { kInherit = 0, kSet = 1, kCombine = 2 };

  // The style types that have names; 10 and 28 to 30 have none.
  enum Type : OdInt32 {
    kFlat = 0,
    kFlatWithEdges = 1,
    kGouraud = 2,
    kGouraudWithEdges = 3,
    k2DWireframe = 4,
    k3DWireframe = 5,
    kHidden = 6,
    kBasic = 7,
    kRealistic = 8,
    kConceptual = 9,
    kDim = 11,
    kBrighten = 12,
    kThicken = 13,
    kLinePattern = 14,
    kFacePattern = 15,
    kColorChange = 16,
    kFaceOnly = 17,
    kEdgeOnly = 18,
    kDisplayOnly = 19,
    kJitterOff = 20,
    kOverhangOff = 21,
    kEdgeColorOff = 22,
    kShadesOfGray = 23,
    kSketchy = 24,
    kXRay = 25,
    kShadedWithEdges = 26,
    kShaded = 27,
    kEmptyStyle = 31
  };

  static constexpr OdInt32 kPropertyCount = 58;

  virtual const OdGiFaceStyle& faceStyle() const = 0;
  virtual OdGiFaceStyle& faceStyle() = 0;
  virtual const OdGiEdgeStyle& edgeStyle() const = 0;
  virtual OdGiEdgeStyle& edgeStyle() = 0;
  virtual const OdGiDisplayStyle& displayStyle() const = 0;
  virtual OdGiDisplayStyle& displayStyle() = 0;
  // Copy one part from another style's part, through this style's part setters.
  virtual void setFaceStyle(const OdGiFaceStyle& other);
  virtual void setEdgeStyle(const OdGiEdgeStyle& other);
  virtual void setDisplayStyle(const OdGiDisplayStyle& other);
  // Applies the type's defaults and remembers the type; false (type kept) when an OdError was
  // raised while applying.
  virtual bool setType(OdInt32 type) = 0;
  virtual OdInt32 type() const = 0;

  // Typed forms: a temporary variant holding the value, stored through the variant form.
  virtual bool setProperty(OdInt32 index, const OdString& value, Operation operation = kSet);
  virtual bool setProperty(OdInt32 index, const OdCmPackedColor& value, Operation operation = kSet);
  // The object's packed colour.
  virtual bool setProperty(OdInt32 index, const OdCmColorBase& value, Operation operation = kSet);
  // Each component clamped to [0, 1] (NaN as 0), times 255, rounded half away from zero; packed
  // as RGB.
  virtual bool setProperty(OdInt32 index, double red, double green, double blue,
                           Operation operation = kSet);
  virtual bool setProperty(OdInt32 index, double value, Operation operation = kSet);
  virtual bool setProperty(OdInt32 index, bool value, Operation operation = kSet);
  virtual bool setProperty(OdInt32 index, OdInt32 value, Operation operation = kSet);
  // False, nothing changed, for an index outside 0..57, a null variant or a variant whose kind
  // is not propertyType(index); else stores a copy and the operation.
  virtual bool setProperty(OdInt32 index, const OdGiVariant* value, Operation operation) = 0;
  // False for an index outside 0..57.
  virtual bool setPropertyOperation(OdInt32 index, Operation operation) = 0;
  // The property's variant and, when asked, its operation.
  virtual OdGiVariantPtr property(OdInt32 index, Operation* operation = nullptr) const = 0;
  // -1 for an index outside 0..57.
  virtual Operation propertyOperation(OdInt32 index) const = 0;
  // The bit-set properties 3, 8, 14, 25 and 27: sets or clears the bits keeping the operation.
  // OdError 5 for an index outside 0..57; false for another property.
  virtual bool setPropertyFlag(OdInt32 index, OdUInt32 bits, bool enable);
  // Whether any of the bits is set; the same checks.
  virtual bool isPropertyFlagSet(OdInt32 index, OdUInt32 bits) const;

  // The kind of a property's value; OdError 5 for an index outside 0..57.
  static OdGiVariant::VariantType propertyType(OdInt32 index);

  // The other's type (with its defaults), then its 58 values and operations.
  void copyFrom(const OdGiVisualStyle& other);
  // OdError 4 when `source` is not a visual style.
  void copyFromObject(const OdRxObject* source) override;
  // Same type, and all 58 values and operations equal.
  bool isEqualTo(const OdGiVisualStyle& other) const;

  // The defaults of a style type: 0 to 9 and 11 to 16 write every property but 54, 17 to 31
  // start from the standard values; 10 and any other number change nothing.
  void applyDefaultsForType(OdInt32 type);
  // The standard values of properties 0 to 27, 53 and the extra edge setting, written through
  // the parts, then setCommonEffectDefaults(false).
  void setStandardDefaults();
  // Properties 28 to 52 and 55 to 57; the operations of 0 to 27 become 1.
  void setCommonEffectDefaults(bool firstSetting);
};
using OdGiVisualStylePtr = OdSmartPtr<OdGiVisualStyle>;
