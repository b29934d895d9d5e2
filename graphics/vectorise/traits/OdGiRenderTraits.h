#pragma once
// The traits through which backgrounds, render settings, the render environment and visual
// styles hand their settings to the graphics system (the viewport traits are in
// OdGiSubEntityTraits.h), and the classes the graphics-system module registers for them: thin
// accessor layers over the records of OdGiTraitsData.h. Setters store, getters answer (colours
// and records through a reference they fill). Copying a traits object throws OdError 4.

#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTraitsData.h"
#include "runtime/objects/OdError.h"

class OdGiSolidBackgroundTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiSolidBackgroundTraits);

public:
  virtual void setColor(const OdCmPackedColor& color) = 0;
  virtual void color(OdCmPackedColor& color) const = 0;
};

// Three colours and three values, by index 0 to 2 in the order of the record.
class OdGiGradientBackgroundTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiGradientBackgroundTraits);

public:
  virtual void setColor(OdUInt32 index, const OdCmPackedColor& color) = 0;
  virtual void color(OdUInt32 index, OdCmPackedColor& color) const = 0;
  virtual void setValue(OdUInt32 index, double value) = 0;
  virtual double value(OdUInt32 index) const = 0;
};

// The image file name, three flags and four values (indexes 0 to 2 and 0 to 3).
class OdGiImageBackgroundTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiImageBackgroundTraits);

public:
  virtual void setImageFileName(const OdString& fileName) = 0;
  // The stored string itself.
  virtual const OdString& imageFileName() const = 0;
  virtual void setFlag(OdUInt32 index, bool flag) = 0;
  virtual bool flag(OdUInt32 index) const = 0;
  virtual void setValue(OdUInt32 index, double value) = 0;
  virtual double value(OdUInt32 index) const = 0;
};

// Six colours (indexes 0 to 5).
class OdGiGroundPlaneBackgroundTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiGroundPlaneBackgroundTraits);

public:
  virtual void setColor(OdUInt32 index, const OdCmPackedColor& color) = 0;
  virtual void color(OdUInt32 index, OdCmPackedColor& color) const = 0;
};

class OdGiSkyBackgroundTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiSkyBackgroundTraits);

public:
  virtual void setSkyParameters(const OdGiSkyParametersRecord& parameters) = 0;
  virtual void skyParameters(OdGiSkyParametersRecord& parameters) const = 0;
};

// Five flags (indexes 0 to 4) and the scale.
class OdGiRenderSettingsTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiRenderSettingsTraits);

public:
  virtual void setFlag(OdUInt32 index, bool flag) = 0;
  virtual bool flag(OdUInt32 index) const = 0;
  virtual void setScale(double scale) = 0;
  virtual double scale() const = 0;
};

// The render settings, then one setter and getter per mental-ray row (OdGiTraitsData.h), in row
// order; a row of several values takes and gives them all at once.
class OdGiMentalRayRenderSettingsTraits : public OdGiRenderSettingsTraits {
  OD_RX_DECLARE_CLASS(OdGiMentalRayRenderSettingsTraits);

public:
  virtual void setRow1(OdInt32 a, OdInt32 b) = 0;
  virtual void row1(OdInt32& a, OdInt32& b) const = 0;
  virtual void setRow2(OdInt32 a, double b, double c) = 0;
  virtual void row2(OdInt32& a, double& b, double& c) const = 0;
  virtual void setRow3(float a, float b, float c, float d) = 0;
  virtual void row3(float& a, float& b, float& c, float& d) const = 0;
  virtual void setRow4(OdInt32 value) = 0;
  virtual OdInt32 row4() const = 0;
  virtual void setRow5(bool value) = 0;
  virtual bool row5() const = 0;
  virtual void setRow6(bool value) = 0;
  virtual bool row6() const = 0;
  virtual void setRow7(OdInt32 a, OdInt32 b, OdInt32 c) = 0;
  virtual void row7(OdInt32& a, OdInt32& b, OdInt32& c) const = 0;
  virtual void setRow8(bool value) = 0;
  virtual bool row8() const = 0;
  virtual void setRow9(OdInt32 value) = 0;
  virtual OdInt32 row9() const = 0;
  virtual void setRow10(bool value) = 0;
  virtual bool row10() const = 0;
  virtual void setRow11(double value) = 0;
  virtual double row11() const = 0;
  virtual void setRow12(OdInt32 value) = 0;
  virtual OdInt32 row12() const = 0;
  virtual void setRow13(OdInt32 a, OdInt32 b, OdInt32 c) = 0;
  virtual void row13(OdInt32& a, OdInt32& b, OdInt32& c) const = 0;
  virtual void setRow14(bool value) = 0;
  virtual bool row14() const = 0;
  virtual void setRow15(OdInt32 value) = 0;
  virtual OdInt32 row15() const = 0;
  virtual void setRow16(bool a, bool b, bool c) = 0;
  virtual void row16(bool& a, bool& b, bool& c) const = 0;
  virtual void setRow17(double a, double b) = 0;
  virtual void row17(double& a, double& b) const = 0;
  virtual void setRow18(double value) = 0;
  virtual double row18() const = 0;
  virtual void setRow19(OdInt32 value) = 0;
  virtual OdInt32 row19() const = 0;
  virtual void setRow20(OdInt32 a, float b) = 0;
  virtual void row20(OdInt32& a, float& b) const = 0;
  virtual void setRow21(OdInt32 value) = 0;
  virtual OdInt32 row21() const = 0;
  virtual void setRow22(OdInt32 value) = 0;
  virtual OdInt32 row22() const = 0;
  virtual void setRow23(bool value) = 0;
  virtual bool row23() const = 0;
  virtual void setRow24(const OdString& value) = 0;
  virtual OdString row24() const = 0;
  virtual void setRow25(OdInt32 value) = 0;
  virtual OdInt32 row25() const = 0;
  virtual void setRow26(OdInt32 value) = 0;
  virtual OdInt32 row26() const = 0;
  virtual void setRow27(OdInt32 value) = 0;
  virtual OdInt32 row27() const = 0;
  virtual void setRow28(float value) = 0;
  virtual float row28() const = 0;
  virtual void setRow29(OdInt32 value) = 0;
  virtual OdInt32 row29() const = 0;
  virtual void setRow30(OdInt32 value) = 0;
  virtual OdInt32 row30() const = 0;
  virtual void setRow31(OdInt32 value) = 0;
  virtual OdInt32 row31() const = 0;
  virtual void setRow32(double value) = 0;
  virtual double row32() const = 0;
  virtual void setRow33(OdInt32 value) = 0;
  virtual OdInt32 row33() const = 0;
};

class OdGiRenderEnvironmentTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiRenderEnvironmentTraits);

public:
  virtual void setFirstSwitch(bool on) = 0;
  virtual bool firstSwitch() const = 0;
  virtual void setSecondSwitch(bool on) = 0;
  virtual bool secondSwitch() const = 0;
  virtual void setColor(const OdCmPackedColor& color) = 0;
  virtual void color(OdCmPackedColor& color) const = 0;
  // The near, far, second near and second far values (indexes 0 to 3).
  virtual void setValue(OdUInt32 index, double value) = 0;
  virtual double value(OdUInt32 index) const = 0;
  // Keeps a clone of the texture (null releases the held one).
  virtual void setEnvironmentMap(const OdGiMaterialTexture* texture) = 0;
  // The held texture with a reference added.
  virtual OdSmartPtr<OdGiMaterialTexture> environmentMap() const = 0;
};

class OdGiVisualStyleTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiVisualStyleTraits);

public:
  virtual void setVisualStyle(OdDbStub* visualStyleId) = 0;
  virtual OdDbStub* visualStyle() const = 0;
  // The style object a visual-style drawable hands over (kept by address, not counted).
  virtual void setVisualStyle(const OdGiVisualStyle& visualStyle) = 0;
  virtual const OdGiVisualStyle* visualStyleObject() const = 0;
};

// The record of a traits class, for the graphics system to copy.
template <class Interface, class Data>
class OdGiTraitsOverData : public Interface {
public:
  using DataType = Data;
  const Data& data() const { return m_data; }

protected:
  Data m_data;
};

// The background classes over their records.
template <class Interface, class Data>
class OdGiBackgroundTraitsImpl : public OdGiTraitsOverData<Interface, Data> {};

#define OD_GI_RENDER_TRAITS_CLASS(ClassName)                                                       \
  OD_RX_DECLARE_CLASS(ClassName);                                                                  \
                                                                                                   \
public:                                                                                            \
  static OdRxObjectPtr pseudoConstructor();

class OdGiSolidBackgroundTraitsImpl
    : public OdGiBackgroundTraitsImpl<OdGiSolidBackgroundTraits, OdGiSolidBackgroundTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiSolidBackgroundTraitsImpl)
  void setColor(const OdCmPackedColor& color) override { m_data.m_color = color; }
  void color(OdCmPackedColor& color) const override { color = m_data.m_color; }
};

// Indexes outside a record's arrays throw OdError 28.
class OdGiGradientBackgroundTraitsImpl
    : public OdGiBackgroundTraitsImpl<OdGiGradientBackgroundTraits,
                                      OdGiGradientBackgroundTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiGradientBackgroundTraitsImpl)
  void setColor(OdUInt32 index, const OdCmPackedColor& color) override;
  void color(OdUInt32 index, OdCmPackedColor& color) const override;
  void setValue(OdUInt32 index, double value) override;
  double value(OdUInt32 index) const override;
};

class OdGiImageBackgroundTraitsImpl
    : public OdGiBackgroundTraitsImpl<OdGiImageBackgroundTraits, OdGiImageBackgroundTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiImageBackgroundTraitsImpl)
  void setImageFileName(const OdString& fileName) override { m_data.m_imageName = fileName; }
  const OdString& imageFileName() const override { return m_data.m_imageName; }
  void setFlag(OdUInt32 index, bool flag) override;
  bool flag(OdUInt32 index) const override;
  void setValue(OdUInt32 index, double value) override;
  double value(OdUInt32 index) const override;
};

class OdGiGroundPlaneBackgroundTraitsImpl
    : public OdGiBackgroundTraitsImpl<OdGiGroundPlaneBackgroundTraits,
                                      OdGiGroundPlaneBackgroundTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiGroundPlaneBackgroundTraitsImpl)
  void setColor(OdUInt32 index, const OdCmPackedColor& color) override;
  void color(OdUInt32 index, OdCmPackedColor& color) const override;
};

class OdGiSkyBackgroundTraitsImpl
    : public OdGiBackgroundTraitsImpl<OdGiSkyBackgroundTraits, OdGiSkyBackgroundTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiSkyBackgroundTraitsImpl)
  void setSkyParameters(const OdGiSkyParametersRecord& parameters) override {
    m_data.m_parameters = parameters;
  }
  void skyParameters(OdGiSkyParametersRecord& parameters) const override {
    parameters = m_data.m_parameters;
  }
};

template <class Interface, class Data>
class OdGiRenderSettingsTraitsBaseImpl : public OdGiTraitsOverData<Interface, Data> {
public:
  void setFlag(OdUInt32 index, bool flag) override { flagAt(index) = flag; }
  bool flag(OdUInt32 index) const override {
    return const_cast<OdGiRenderSettingsTraitsBaseImpl*>(this)->flagAt(index);
  }
  void setScale(double scale) override { this->m_data.m_scale = scale; }
  double scale() const override { return this->m_data.m_scale; }

private:
  // OdError 28 past the fifth flag.
  bool& flagAt(OdUInt32 index) {
    if (index < 4)
      return this->m_data.m_flags[index];
    if (index == 4)
      return this->m_data.m_fifthFlag;
    throw OdError(eInvalidIndex);
  }
};

class OdGiRenderSettingsTraitsImpl
    : public OdGiRenderSettingsTraitsBaseImpl<OdGiRenderSettingsTraits,
                                              OdGiRenderSettingsTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiRenderSettingsTraitsImpl)
};

class OdGiMentalRayRenderSettingsTraitsImpl
    : public OdGiRenderSettingsTraitsBaseImpl<OdGiMentalRayRenderSettingsTraits,
                                              OdGiMentalRayRenderSettingsTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiMentalRayRenderSettingsTraitsImpl)
  void setRow1(OdInt32 a, OdInt32 b) override {
    m_data.m_row1[0] = a;
    m_data.m_row1[1] = b;
  }
  void row1(OdInt32& a, OdInt32& b) const override {
    a = m_data.m_row1[0];
    b = m_data.m_row1[1];
  }
  void setRow2(OdInt32 a, double b, double c) override {
    m_data.m_row2Int = a;
    m_data.m_row2[0] = b;
    m_data.m_row2[1] = c;
  }
  void row2(OdInt32& a, double& b, double& c) const override {
    a = m_data.m_row2Int;
    b = m_data.m_row2[0];
    c = m_data.m_row2[1];
  }
  void setRow3(float a, float b, float c, float d) override {
    m_data.m_row3[0] = a;
    m_data.m_row3[1] = b;
    m_data.m_row3[2] = c;
    m_data.m_row3[3] = d;
  }
  void row3(float& a, float& b, float& c, float& d) const override {
    a = m_data.m_row3[0];
    b = m_data.m_row3[1];
    c = m_data.m_row3[2];
    d = m_data.m_row3[3];
  }
  void setRow4(OdInt32 value) override { m_data.m_row4 = value; }
  OdInt32 row4() const override { return m_data.m_row4; }
  void setRow5(bool value) override { m_data.m_row5 = value; }
  bool row5() const override { return m_data.m_row5; }
  void setRow6(bool value) override { m_data.m_row6 = value; }
  bool row6() const override { return m_data.m_row6; }
  void setRow7(OdInt32 a, OdInt32 b, OdInt32 c) override {
    m_data.m_row7[0] = a;
    m_data.m_row7[1] = b;
    m_data.m_row7[2] = c;
  }
  void row7(OdInt32& a, OdInt32& b, OdInt32& c) const override {
    a = m_data.m_row7[0];
    b = m_data.m_row7[1];
    c = m_data.m_row7[2];
  }
  void setRow8(bool value) override { m_data.m_row8 = value; }
  bool row8() const override { return m_data.m_row8; }
  void setRow9(OdInt32 value) override { m_data.m_row9 = value; }
  OdInt32 row9() const override { return m_data.m_row9; }
  void setRow10(bool value) override { m_data.m_row10 = value; }
  bool row10() const override { return m_data.m_row10; }
  void setRow11(double value) override { m_data.m_row11 = value; }
  double row11() const override { return m_data.m_row11; }
  void setRow12(OdInt32 value) override { m_data.m_row12 = value; }
  OdInt32 row12() const override { return m_data.m_row12; }
  void setRow13(OdInt32 a, OdInt32 b, OdInt32 c) override {
    m_data.m_row13[0] = a;
    m_data.m_row13[1] = b;
    m_data.m_row13[2] = c;
  }
  void row13(OdInt32& a, OdInt32& b, OdInt32& c) const override {
    a = m_data.m_row13[0];
    b = m_data.m_row13[1];
    c = m_data.m_row13[2];
  }
  void setRow14(bool value) override { m_data.m_row14 = value; }
  bool row14() const override { return m_data.m_row14; }
  void setRow15(OdInt32 value) override { m_data.m_row15 = value; }
  OdInt32 row15() const override { return m_data.m_row15; }
  void setRow16(bool a, bool b, bool c) override {
    m_data.m_row16[0] = a;
    m_data.m_row16[1] = b;
    m_data.m_row16[2] = c;
  }
  void row16(bool& a, bool& b, bool& c) const override {
    a = m_data.m_row16[0];
    b = m_data.m_row16[1];
    c = m_data.m_row16[2];
  }
  void setRow17(double a, double b) override {
    m_data.m_row17[0] = a;
    m_data.m_row17[1] = b;
  }
  void row17(double& a, double& b) const override {
    a = m_data.m_row17[0];
    b = m_data.m_row17[1];
  }
  void setRow18(double value) override { m_data.m_row18 = value; }
  double row18() const override { return m_data.m_row18; }
  void setRow19(OdInt32 value) override { m_data.m_row19 = value; }
  OdInt32 row19() const override { return m_data.m_row19; }
  void setRow20(OdInt32 a, float b) override {
    m_data.m_row20Int = a;
    m_data.m_row20 = b;
  }
  void row20(OdInt32& a, float& b) const override {
    a = m_data.m_row20Int;
    b = m_data.m_row20;
  }
  void setRow21(OdInt32 value) override { m_data.m_row21 = value; }
  OdInt32 row21() const override { return m_data.m_row21; }
  void setRow22(OdInt32 value) override { m_data.m_row22 = value; }
  OdInt32 row22() const override { return m_data.m_row22; }
  void setRow23(bool value) override { m_data.m_row23 = value; }
  bool row23() const override { return m_data.m_row23; }
  void setRow24(const OdString& value) override { m_data.m_row24 = value; }
  OdString row24() const override { return m_data.m_row24; }
  void setRow25(OdInt32 value) override { m_data.m_row25 = value; }
  OdInt32 row25() const override { return m_data.m_row25; }
  void setRow26(OdInt32 value) override { m_data.m_row26 = value; }
  OdInt32 row26() const override { return m_data.m_row26; }
  void setRow27(OdInt32 value) override { m_data.m_row27 = value; }
  OdInt32 row27() const override { return m_data.m_row27; }
  void setRow28(float value) override { m_data.m_row28 = value; }
  float row28() const override { return m_data.m_row28; }
  void setRow29(OdInt32 value) override { m_data.m_row29 = value; }
  OdInt32 row29() const override { return m_data.m_row29; }
  void setRow30(OdInt32 value) override { m_data.m_row30 = value; }
  OdInt32 row30() const override { return m_data.m_row30; }
  void setRow31(OdInt32 value) override { m_data.m_row31 = value; }
  OdInt32 row31() const override { return m_data.m_row31; }
  void setRow32(double value) override { m_data.m_row32 = value; }
  double row32() const override { return m_data.m_row32; }
  void setRow33(OdInt32 value) override { m_data.m_row33 = value; }
  OdInt32 row33() const override { return m_data.m_row33; }
};

class OdGiRenderEnvironmentTraitsImpl
    : public OdGiTraitsOverData<OdGiRenderEnvironmentTraits, OdGiRenderEnvironmentTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiRenderEnvironmentTraitsImpl)
  void setFirstSwitch(bool on) override { m_data.m_firstSwitch = on; }
  bool firstSwitch() const override { return m_data.m_firstSwitch; }
  void setSecondSwitch(bool on) override { m_data.m_secondSwitch = on; }
  bool secondSwitch() const override { return m_data.m_secondSwitch; }
  void setColor(const OdCmPackedColor& color) override { m_data.m_color = color; }
  void color(OdCmPackedColor& color) const override { color = m_data.m_color; }
  void setValue(OdUInt32 index, double value) override;
  double value(OdUInt32 index) const override;
  void setEnvironmentMap(const OdGiMaterialTexture* texture) override;
  OdSmartPtr<OdGiMaterialTexture> environmentMap() const override {
    return m_data.m_environmentMap;
  }
};

class OdGiViewportTraitsImpl
    : public OdGiTraitsOverData<OdGiDummySubEntityTraits<OdGiViewportTraits>,
                                OdGiViewportTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiViewportTraitsImpl)
  void setVisualStyle(OdDbStub* visualStyleId) override { m_data.m_visualStyle = visualStyleId; }
  OdDbStub* visualStyle() const override { return m_data.m_visualStyle; }
  // The sun is no part of the record the graphics system compares.
  void setSun(OdDbStub*) override {}
  bool isDefaultLightingOn() const override { return m_data.m_defaultLightingOn; }
  void setDefaultLightingOn(bool on) override { m_data.m_defaultLightingOn = on; }
  OdUInt8 defaultLightingType() const override { return OdUInt8(m_data.m_defaultLightingType); }
  void setDefaultLightingType(OdUInt8 type) override { m_data.m_defaultLightingType = type; }
  void setAmbientLightColor(const OdCmPackedColor& color) override {
    m_data.m_ambientLightColor = color;
  }
  void ambientLightColor(OdCmPackedColor& color) const override {
    color = m_data.m_ambientLightColor;
  }
  void setContrast(double contrast) override { m_data.m_contrast = contrast; }
  double contrast() const override { return m_data.m_contrast; }
  void setBrightness(double brightness) override { m_data.m_brightness = brightness; }
  double brightness() const override { return m_data.m_brightness; }
  void setBackground(OdDbStub* backgroundId) override { m_data.m_background = backgroundId; }
  OdDbStub* background() const override { return m_data.m_background; }
  void setRenderEnvironment(OdDbStub* id) override { m_data.m_renderEnvironment = id; }
  OdDbStub* renderEnvironment() const override { return m_data.m_renderEnvironment; }
  void setRenderSettings(OdDbStub* id) override { m_data.m_renderSettings = id; }
  OdDbStub* renderSettings() const override { return m_data.m_renderSettings; }
  void setToneOperatorParameters(const OdGiToneOperatorParameters& parameters) override {
    static_cast<OdGiToneOperatorParameters&>(m_data.m_toneOperatorParameters) = parameters;
  }
  void toneOperatorParameters(OdGiToneOperatorParameters& parameters) const override {
    parameters = m_data.m_toneOperatorParameters;
  }
};

class OdGiVisualStyleTraitsImpl
    : public OdGiTraitsOverData<OdGiVisualStyleTraits, OdGiVisualStyleTraitsData> {
  OD_GI_RENDER_TRAITS_CLASS(OdGiVisualStyleTraitsImpl)
  void setVisualStyle(OdDbStub* visualStyleId) override { m_data.m_visualStyle = visualStyleId; }
  OdDbStub* visualStyle() const override { return m_data.m_visualStyle; }
  void setVisualStyle(const OdGiVisualStyle& visualStyle) override {
    m_data.m_visualStyleObject = &visualStyle;
  }
  const OdGiVisualStyle* visualStyleObject() const override { return m_data.m_visualStyleObject; }
};

#undef OD_GI_RENDER_TRAITS_CLASS
