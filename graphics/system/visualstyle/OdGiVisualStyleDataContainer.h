/*
 * Keeps 58 property slots and one operation for each in two parallel arrays, indexed 0 to 57. The
 * face, edge and display views point back to their container and, apart from one extra edge
 * setting, hold no values of their own, so what a view writes is read back through property() and
 * the other way round. Colour objects take a shorter path: each points straight at one slot and
 * changes its packed word in place. All these pointers lead into the container itself, so it must
 * stay at one address and outlive every reference taken from it.
 */
#pragma once
// A self-contained visual style of the graphics system: the 58 property variants, their
// operation codes and the remembered type, with face, edge and display views that read and
// write the same properties and colour objects bound to the colour properties. Every part setter
// stores with operation 1; one with `enableModifier` sets or clears its modifier bit. A static
// object: counting does nothing; its owner keeps it (on the stack, as a member).

#include "graphics/vectorise/traits/OdCmColorBase.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"

class OdGiVisualStyleDataContainer : public OdGiVisualStyle {
public:
  // A colour object over a colour property: every operation reads or changes the packed word in
  // that property's variant (OdError_InvalidVariantType when it holds no colour).
  class OdCmColorBaseAdapt : public OdCmColorBase {
  public:
    // Keeps the bare pointer and neither copies nor owns the variant, so the slot must outlive
    // this object. Nothing is read here, which lets the object be built before the slot is.
    explicit OdCmColorBaseAdapt(OdGiVariant* variant) : m_variant(variant) {}

    ColorMethod colorMethod() const override;
    void setColorMethod(ColorMethod method) override;
    bool isByColor() const override;
    bool isByLayer() const override;
    bool isByBlock() const override;
    bool isByACI() const override;
    bool isForeground() const override;
    bool isLayerFrozen() const override;
    OdUInt32 color() const override;
    void setColor(OdUInt32 word) override;
    // Replaces the method along with the three bytes: 10, 20, 30 gives 0xC20A141E, whatever the
    // word was before. The single-byte setters below change only their own part of the word.
    void setRGB(OdUInt8 red, OdUInt8 green, OdUInt8 blue) override;
    void setRed(OdUInt8 red) override;
    // Green lies in bits 8 to 15, between red above and blue below: setting 99 (0x63) turns
    // 0xC20A141E into 0xC20A631E.
    void setGreen(OdUInt8 green) override;
    void setBlue(OdUInt8 blue) override;
    OdUInt8 red() const override;
    OdUInt8 green() const override;
    OdUInt8 blue() const override;
    OdUInt16 colorIndex() const override;
    // Some indices select a method instead of a palette entry: 0 becomes by block, 256 by layer
    // (0xC0000000) and 257 no colour (0xC8000000).
    void setColorIndex(OdUInt16 index) override;
    // Names are not kept: false.
    bool setNames(const OdString& colorName, const OdString& bookName = OdString()) override;
    OdString colorName() const override;
    OdString bookName() const override;
    OdString getDisplayText() const override;

  private:
    // Fetches the word anew on each call, so a value stored through the style is seen at once.
    // Only the variant is reachable from here, so a colour change leaves the property's operation
    // as it was.
    OdCmPackedColor& packed() { return m_variant->asColor(); }
    const OdCmPackedColor& packed() const { return m_variant->asColor(); }
    // Replaces the byte at `shift`.
    void setByte(unsigned shift, OdUInt8 value);

    OdGiVariant* m_variant;
  };

  class OdGiFaceStyleDataContainer : public OdGiFaceStyle {
  public:
    explicit OdGiFaceStyleDataContainer(OdGiVisualStyleDataContainer* container);
    // Counting is empty because the view is a member of its container; holding a smart pointer to
    // the view does not keep the container alive.
    void addReference() override {}
    void releaseReference() override {}

    void setLightingModel(OdInt32 model) override;
    OdInt32 lightingModel() const override;
    void setLightingQuality(OdInt32 quality) override;
    OdInt32 lightingQuality() const override;
    void setFaceColorMode(OdInt32 mode) override;
    OdInt32 faceColorMode() const override;
    void setFaceModifiers(OdUInt32 modifiers) override;
    void setFaceModifierFlag(OdUInt32 flags, bool enable) override;
    OdUInt32 faceModifiers() const override;
    bool isFaceModifierFlagSet(OdUInt32 flags) const override;
    // Stores property 4 and then sets or clears bit 1 of property 3. The level is kept even when
    // the flag is false.
    void setOpacityLevel(double level, bool enableModifier) override;
    double opacityLevel() const override;
    void setSpecularAmount(double amount, bool enableModifier) override;
    double specularAmount() const override;
    // Unlike the two setters above, this one has no modifier bit: with the flag true it also sets
    // the face colour mode, property 2, to 3, and with false it leaves the mode alone.
    void setMonoColor(const OdCmColorBase& color, bool enableModifier) override;
    // Hands out the live object over property 6, not a copy; a change made through it skips
    // setMonoColor and so never touches the face colour mode.
    OdCmColorBase& monoColor() override { return m_monoColor; }
    const OdCmColorBase& monoColor() const override { return m_monoColor; }

  private:
    OdGiVisualStyleDataContainer* m_container;
    OdCmColorBaseAdapt m_monoColor;
  };

  class OdGiEdgeStyleDataContainer : public OdGiEdgeStyle {
  public:
    explicit OdGiEdgeStyleDataContainer(OdGiVisualStyleDataContainer* container);
    void addReference() override {}
    void releaseReference() override {}

    void setEdgeModel(OdInt32 model) override;
    OdInt32 edgeModel() const override;
    void setEdgeStyles(OdUInt32 styles) override;
    void setEdgeStyleFlag(OdUInt32 flags, bool enable) override;
    OdUInt32 edgeStyles() const override;
    bool isEdgeStyleFlagSet(OdUInt32 flags) const override;
    void setIntersectionColor(const OdCmColorBase& color) override;
    OdCmColorBase& intersectionColor() override { return m_intersectionColor; }
    const OdCmColorBase& intersectionColor() const override { return m_intersectionColor; }
    void setObscuredColor(const OdCmColorBase& color) override;
    OdCmColorBase& obscuredColor() override { return m_obscuredColor; }
    const OdCmColorBase& obscuredColor() const override { return m_obscuredColor; }
    void setObscuredLinePattern(OdInt32 pattern) override;
    OdInt32 obscuredLinePattern() const override;
    void setIntersectionLinePattern(OdInt32 pattern) override;
    OdInt32 intersectionLinePattern() const override;
    void setCreaseAngle(double angle) override;
    double creaseAngle() const override;
    void setEdgeModifiers(OdUInt32 modifiers) override;
    void setEdgeModifierFlag(OdUInt32 flags, bool enable) override;
    OdUInt32 edgeModifiers() const override;
    bool isEdgeModifierFlagSet(OdUInt32 flags) const override;
    void setEdgeColor(const OdCmColorBase& color) override;
    OdCmColorBase& edgeColor() override { return m_edgeColor; }
    const OdCmColorBase& edgeColor() const override { return m_edgeColor; }
    void setOpacityLevel(double level, bool enableModifier) override;
    double opacityLevel() const override;
    void setEdgeWidth(OdInt32 width, bool enableModifier) override;
    OdInt32 edgeWidth() const override;
    void setOverhangAmount(OdInt32 amount, bool enableModifier) override;
    OdInt32 overhangAmount() const override;
    // Property order and bit order are crossed here: jitter is property 18 with bit 1, overhang is
    // property 19 with bit 2.
    void setJitterAmount(OdInt32 amount, bool enableModifier) override;
    OdInt32 jitterAmount() const override;
    // Wiggle is property 53, away from the other edge properties, so code that walks the edge
    // range 7 to 24 must add it separately.
    void setWiggleAmount(OdInt32 amount, bool enableModifier) override;
    OdInt32 wiggleAmount() const override;
    void setSilhouetteColor(const OdCmColorBase& color) override;
    OdCmColorBase& silhouetteColor() override { return m_silhouetteColor; }
    const OdCmColorBase& silhouetteColor() const override { return m_silhouetteColor; }
    // The property is a plain integer while the interface is 16 bits wide and signed, so negative
    // widths such as -3 come back unchanged.
    void setSilhouetteWidth(OdInt16 width) override;
    OdInt16 silhouetteWidth() const override;
    void setHaloGap(OdInt32 gap, bool enableModifier) override;
    OdInt32 haloGap() const override;
    void setIsolines(OdUInt16 isolines) override;
    OdUInt16 isolines() const override;
    void setHidePrecision(bool hidePrecision) override;
    bool hidePrecision() const override;
    // Lives in this view and not in a property, so it has no operation, and a comparison of
    // properties 0 to 57 does not see it.
    void setExtraEdgeSetting(OdInt32 value) override { m_extraSetting = value; }
    OdInt32 extraEdgeSetting() const override { return m_extraSetting; }

  private:
    // Stores the value of a modifier property, then sets or clears its bit of property 14.
    void setWithModifier(OdInt32 index, const OdGiVariant& value, OdUInt32 bit, bool enable);

    OdGiVisualStyleDataContainer* m_container;
    OdCmColorBaseAdapt m_intersectionColor;
    OdCmColorBaseAdapt m_obscuredColor;
    OdCmColorBaseAdapt m_edgeColor;
    OdCmColorBaseAdapt m_silhouetteColor;
    OdInt32 m_extraSetting = 0;
  };

  class OdGiDisplayStyleDataContainer : public OdGiDisplayStyle {
  public:
    explicit OdGiDisplayStyleDataContainer(OdGiVisualStyleDataContainer* container)
        : m_container(container) {}
    void addReference() override {}
    void releaseReference() override {}

    void setDisplaySettings(OdUInt32 settings) override;
    void setDisplaySettingsFlag(OdUInt32 flags, bool enable) override;
    OdUInt32 displaySettings() const override;
    bool isDisplaySettingsFlagSet(OdUInt32 flags) const override;
    void setBrightness(double brightness) override;
    double brightness() const override;
    void setShadowType(OdInt32 type) override;
    OdInt32 shadowType() const override;

  private:
    OdGiVisualStyleDataContainer* m_container;
  };

  // Type 10, the standard values (operations 1, 0 for properties 51 and 52) and
  // "strokes_ogs.tif" for property 54; no type's defaults applied.
  OdGiVisualStyleDataContainer();
  ~OdGiVisualStyleDataContainer() override;
  // Copying is barred because the views and colour objects hold pointers into their own container;
  // a memberwise copy would go on writing to the source. Use copyFrom to transfer the contents.
  OdGiVisualStyleDataContainer(const OdGiVisualStyleDataContainer&) = delete;
  OdGiVisualStyleDataContainer& operator=(const OdGiVisualStyleDataContainer&) = delete;

  void addReference() override {}
  void releaseReference() override {}

  const OdGiFaceStyle& faceStyle() const override { return m_face; }
  OdGiFaceStyle& faceStyle() override { return m_face; }
  const OdGiEdgeStyle& edgeStyle() const override { return m_edge; }
  OdGiEdgeStyle& edgeStyle() override { return m_edge; }
  const OdGiDisplayStyle& displayStyle() const override { return m_display; }
  OdGiDisplayStyle& displayStyle() override { return m_display; }
  // Returns false and keeps the former type when applying the defaults raises an OdError. Type 10
  // and unknown numbers return true and change only the remembered type.
  bool setType(OdInt32 type) override;
  OdInt32 type() const override { return m_type; }

  using OdGiVisualStyle::setProperty;
  // Stores a copy of the variant. A bad index, a null value or a variant of another kind returns
  // false and leaves both the value and the operation as they were.
  bool setProperty(OdInt32 index, const OdGiVariant* value, Operation operation) override;
  bool setPropertyOperation(OdInt32 index, Operation operation) override;
  // Above 57 (or below 0) a new empty variant made through the class, the operation untouched;
  // else the property's own variant.
  OdGiVariantPtr property(OdInt32 index, Operation* operation = nullptr) const override;
  Operation propertyOperation(OdInt32 index) const override;

private:
  // The stored value of a valid index.
  const OdGiVariant& value(OdInt32 index) const { return m_values[index]; }
  // Gives write access to a slot without any check of index or kind; the caller must pass 0 to 57
  // and keep the kind.
  OdGiVariant* variant(OdInt32 index) { return &m_values[index]; }

  // Members are built in the order of declaration, so the views come before m_values. Their
  // constructors may take the address of a slot but must not read or write one.
  OdGiFaceStyleDataContainer m_face;
  OdGiEdgeStyleDataContainer m_edge;
  OdGiDisplayStyleDataContainer m_display;
  OdInt32 m_type = 10;
  // Each slot keeps the kind that propertyType gives for its index. The pointers property()
  // returns for valid indices lead to these slots, so they must not be used after the container is
  // gone.
  OdGiVariant m_values[kPropertyCount];
  // Parallel to m_values: entry i belongs to value i. The zero start equals kInherit until the
  // constructor stores the standard operations.
  Operation m_operations[kPropertyCount] = {};
};
