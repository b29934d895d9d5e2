#pragma once
// The data of a visual style: the face, edge and display styles with their typed members, and
// the visual style holding one of each by value, its type, the 58 operation codes and the values
// of properties 28 to 57. The typed member setters store values as given and never change an
// operation code; the numbered interface checks each value's kind, never throws (but
// propertyType above 57) and passes each member setter the current state of its own modifier
// bit, so it never changes a modifier set. Stand-alone instances come from the registered
// classes and count; the database object embeds a visual style whose counting does nothing.

#include "database/core/values/OdCmColor.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

class OdGiFaceStyleImpl : public OdGiFaceStyle {
  OD_RX_DECLARE_CLASS(OdGiFaceStyleImpl);

public:
  OdGiFaceStyleImpl();

  void setLightingModel(OdInt32 model) override { m_shadingModel = model; }
  OdInt32 lightingModel() const override { return m_shadingModel; }
  void setLightingQuality(OdInt32 quality) override { m_shadingQuality = quality; }
  OdInt32 lightingQuality() const override { return m_shadingQuality; }
  void setFaceColorMode(OdInt32 mode) override { m_colorMode = mode; }
  OdInt32 faceColorMode() const override { return m_colorMode; }
  void setFaceModifiers(OdUInt32 modifiers) override { m_modifiers = modifiers; }
  void setFaceModifierFlag(OdUInt32 flags, bool enable) override;
  OdUInt32 faceModifiers() const override { return m_modifiers; }
  bool isFaceModifierFlagSet(OdUInt32 flags) const override { return (m_modifiers & flags) != 0; }
  // With `enableModifier` bit kOpacity is set; it is never cleared here.
  void setOpacityLevel(double level, bool enableModifier) override;
  double opacityLevel() const override { return m_opacity; }
  // With `enableModifier` bit kSpecular is set.
  void setSpecularAmount(double amount, bool enableModifier) override;
  double specularAmount() const override { return m_specular; }
  // With `enableModifier` the colour mode becomes 3.
  void setMonoColor(const OdCmColorBase& color, bool enableModifier) override;
  OdCmColorBase& monoColor() override { return m_monoColor; }
  const OdCmColorBase& monoColor() const override { return m_monoColor; }

  static OdRxObjectPtr pseudoConstructor();

private:
  OdUInt32 m_modifiers = 0;
  OdInt32 m_shadingModel = 2;
  OdInt32 m_shadingQuality = 2;
  OdInt32 m_colorMode = 0;
  double m_opacity = 0.6;
  double m_specular = 30.0;
  OdCmColor m_monoColor;
};

class OdGiEdgeStyleImpl : public OdGiEdgeStyle {
  OD_RX_DECLARE_CLASS(OdGiEdgeStyleImpl);

public:
  OdGiEdgeStyleImpl();

  void setEdgeModel(OdInt32 model) override { m_edgeModel = model; }
  OdInt32 edgeModel() const override { return m_edgeModel; }
  void setEdgeStyles(OdUInt32 styles) override { m_edgeStyles = styles; }
  void setEdgeStyleFlag(OdUInt32 flags, bool enable) override;
  OdUInt32 edgeStyles() const override { return m_edgeStyles; }
  bool isEdgeStyleFlagSet(OdUInt32 flags) const override { return (m_edgeStyles & flags) != 0; }
  void setIntersectionColor(const OdCmColorBase& color) override { m_color64 = color; }
  OdCmColorBase& intersectionColor() override { return m_color64; }
  const OdCmColorBase& intersectionColor() const override { return m_color64; }
  void setObscuredColor(const OdCmColorBase& color) override { m_color65 = color; }
  OdCmColorBase& obscuredColor() override { return m_color65; }
  const OdCmColorBase& obscuredColor() const override { return m_color65; }
  void setObscuredLinePattern(OdInt32 pattern) override { m_linePattern75 = pattern; }
  OdInt32 obscuredLinePattern() const override { return m_linePattern75; }
  void setIntersectionLinePattern(OdInt32 pattern) override { m_linePattern175 = pattern; }
  OdInt32 intersectionLinePattern() const override { return m_linePattern175; }
  void setCreaseAngle(double angle) override { m_creaseAngle = angle; }
  double creaseAngle() const override { return m_creaseAngle; }
  void setEdgeModifiers(OdUInt32 modifiers) override { m_modifiers = modifiers; }
  void setEdgeModifierFlag(OdUInt32 flags, bool enable) override;
  OdUInt32 edgeModifiers() const override { return m_modifiers; }
  bool isEdgeModifierFlagSet(OdUInt32 flags) const override { return (m_modifiers & flags) != 0; }
  void setEdgeColor(const OdCmColorBase& color) override { setEdgeColor(color, false); }
  // With `enableModifier` bit 8 (colour) is set.
  void setEdgeColor(const OdCmColorBase& color, bool enableModifier);
  OdCmColorBase& edgeColor() override { return m_edgeColor; }
  const OdCmColorBase& edgeColor() const override { return m_edgeColor; }
  // Each setter with `enableModifier` sets its bit and never clears it.
  void setOpacityLevel(double level, bool enableModifier) override;
  double opacityLevel() const override { return m_opacity; }
  void setEdgeWidth(OdInt32 width, bool enableModifier) override;
  OdInt32 edgeWidth() const override { return m_width; }
  void setOverhangAmount(OdInt32 amount, bool enableModifier) override;
  OdInt32 overhangAmount() const override { return m_overhang; }
  void setJitterAmount(OdInt32 amount, bool enableModifier) override;
  OdInt32 jitterAmount() const override { return m_jitter; }
  void setWiggleAmount(OdInt32 amount, bool enableModifier) override;
  OdInt32 wiggleAmount() const override { return m_value53; }
  void setSilhouetteColor(const OdCmColorBase& color) override { m_color67 = color; }
  OdCmColorBase& silhouetteColor() override { return m_color67; }
  const OdCmColorBase& silhouetteColor() const override { return m_color67; }
  void setSilhouetteWidth(OdInt16 width) override { m_value79 = width; }
  OdInt16 silhouetteWidth() const override { return m_value79; }
  void setHaloGap(OdInt32 gap, bool enableModifier) override;
  OdInt32 haloGap() const override { return m_value170; }
  void setIsolines(OdUInt16 isolines) override { m_value171 = isolines; }
  OdUInt16 isolines() const override { return m_value171; }
  void setHidePrecision(bool hidePrecision) override { m_flag290 = hidePrecision; }
  bool hidePrecision() const override { return m_flag290; }
  // Value 174, which has no property number.
  void setExtraEdgeSetting(OdInt32 value) override { m_value174 = value; }
  OdInt32 extraEdgeSetting() const override { return m_value174; }

  static OdRxObjectPtr pseudoConstructor();

private:
  void enable(OdUInt32 bit, bool enableModifier) {
    if (enableModifier)
      m_modifiers |= bit;
  }

  OdInt32 m_jitter = 6;
  OdInt32 m_overhang = 2;
  OdInt16 m_value79 = 5;
  OdInt32 m_value170 = 0;
  OdUInt16 m_value171 = 0;
  bool m_flag290 = false;
  OdInt32 m_edgeModel = 1;
  OdUInt32 m_edgeStyles = 4;
  OdInt32 m_linePattern75 = 1;
  OdInt32 m_linePattern175 = 1;
  double m_creaseAngle = 1.0;
  OdUInt32 m_modifiers = 8;
  double m_opacity = 1.0;
  OdInt32 m_width = 1;
  OdCmColor m_edgeColor;
  OdCmColor m_color67;
  OdCmColor m_color64;
  OdCmColor m_color65;
  OdInt32 m_value174 = 0;
  OdInt32 m_value53 = 2;
};

class OdGiDisplayStyleImpl : public OdGiDisplayStyle {
  OD_RX_DECLARE_CLASS(OdGiDisplayStyleImpl);

public:
  void setDisplaySettings(OdUInt32 settings) override { m_settings = settings; }
  void setDisplaySettingsFlag(OdUInt32 flags, bool enable) override;
  OdUInt32 displaySettings() const override { return m_settings; }
  bool isDisplaySettingsFlagSet(OdUInt32 flags) const override { return (m_settings & flags) != 0; }
  void setBrightness(double brightness) override { m_brightness = brightness; }
  double brightness() const override { return m_brightness; }
  // Flags 173 (property 27).
  void setShadowType(OdInt32 type) override { m_flags173 = type; }
  OdInt32 shadowType() const override { return m_flags173; }

  static OdRxObjectPtr pseudoConstructor();

private:
  OdUInt32 m_settings = 1;
  OdInt32 m_flags173 = 0;
  double m_brightness = 0.0;
};

class OdGiVisualStyleImpl : public OdGiVisualStyle {
  OD_RX_DECLARE_CLASS(OdGiVisualStyleImpl);

public:
  // Type 10, the initial values, every operation 1 but 51 and 52 (0).
  OdGiVisualStyleImpl();
  OdGiVisualStyleImpl(const OdGiVisualStyleImpl&) = delete;
  OdGiVisualStyleImpl& operator=(const OdGiVisualStyleImpl&) = delete;

  const OdGiFaceStyle& faceStyle() const override { return m_face; }
  OdGiFaceStyle& faceStyle() override { return m_face; }
  const OdGiEdgeStyle& edgeStyle() const override { return m_edge; }
  OdGiEdgeStyle& edgeStyle() override { return m_edge; }
  const OdGiDisplayStyle& displayStyle() const override { return m_display; }
  OdGiDisplayStyle& displayStyle() override { return m_display; }
  // The member styles as their own classes.
  OdGiFaceStyleImpl& faceStyleImpl() { return m_face; }
  const OdGiFaceStyleImpl& faceStyleImpl() const { return m_face; }
  OdGiEdgeStyleImpl& edgeStyleImpl() { return m_edge; }
  const OdGiEdgeStyleImpl& edgeStyleImpl() const { return m_edge; }
  OdGiDisplayStyleImpl& displayStyleImpl() { return m_display; }
  const OdGiDisplayStyleImpl& displayStyleImpl() const { return m_display; }

  // The type's defaults, then the type; false, the type kept, when applying them raised.
  bool setType(OdInt32 type) override;
  OdInt32 type() const override { return m_type; }
  // Stores the type without its defaults (filing).
  void setTypeOnly(OdInt32 type) { m_type = type; }

  using OdGiVisualStyle::setProperty;
  bool setProperty(OdInt32 index, const OdGiVariant* value, Operation operation) override;
  // The colour with its names into the member that holds it; false above 57 or for a property
  // that is no colour.
  bool setProperty(OdInt32 index, const OdCmColorBase& value, Operation operation = kSet) override;
  bool setPropertyOperation(OdInt32 index, Operation operation) override;
  // A new variant; an empty one above 57.
  OdGiVariantPtr property(OdInt32 index, Operation* operation = nullptr) const override;
  Operation propertyOperation(OdInt32 index) const override;

  // The stored colour of a colour property (6, 9, 10, 15, 20, 41, 44, 51); null for another.
  const OdCmColor* colorProperty(OdInt32 index) const;

  static OdRxObjectPtr pseudoConstructor();

private:
  friend class OdGiVisualStyleImplWriter;

  // The value of a property of that kind, as the variant form stores it, without the operation.
  void storeBoolean(OdInt32 index, bool value);
  void storeDouble(OdInt32 index, double value);
  void storeInt(OdInt32 index, OdInt32 value);
  // The colour of a packed word with its operation; false for a word no colour takes.
  bool storeColorWord(OdInt32 index, OdUInt32 word, Operation operation);

  // The storage of the properties 28 to 57 but 53, by number.
  bool* boolField(OdInt32 index);
  OdInt32* intField(OdInt32 index);
  double* doubleField(OdInt32 index);
  OdCmColor* colorField(OdInt32 index);
  const OdCmColor* colorField(OdInt32 index) const {
    return const_cast<OdGiVisualStyleImpl*>(this)->colorField(index);
  }

  OdStaticRxObject<OdGiFaceStyleImpl> m_face;
  OdStaticRxObject<OdGiEdgeStyleImpl> m_edge;
  OdStaticRxObject<OdGiDisplayStyleImpl> m_display;
  OdInt32 m_type = 10;
  OdInt32 m_operations[kPropertyCount];
  bool m_flags28to36[9] = {false, true, true, false, false, false, false, false, false};
  OdInt32 m_prop37 = 50;
  double m_prop38 = 0.0;
  double m_prop39 = 1.0;
  OdInt32 m_prop40 = 0;
  OdCmColor m_prop41;
  OdInt32 m_prop42 = 50;
  OdInt32 m_prop43 = 3;
  OdCmColor m_prop44;
  bool m_prop45 = false;
  OdInt32 m_prop46to48[3] = {50, 50, 50};
  bool m_prop49 = false;
  OdInt32 m_prop50 = 50;
  OdCmColor m_prop51;
  double m_prop52 = 1.0;
  OdString m_prop54;
  bool m_prop55 = false;
  double m_prop56 = 1.0;
  double m_prop57 = 1.0;
};

// Registers the four classes (parents the drawing interfaces' style classes), each the class the
// interface's createObject makes; OdError 312 when they are registered already. The removal
// goes in reverse; OdError 254 when they are not registered.
void oddbRegisterVisualStyleDataClasses();
void oddbUnregisterVisualStyleDataClasses();
