/*
 * Builds each light class as a stack of templates around a single record, m_data. The bottom layer
 * owns the record and the common settings, a layer per kind adds position, target, cone or
 * direction, and OdGiLightTraits2Impl can be put on top for the photometric settings. The concrete
 * classes only choose the interface and the record, and add what is theirs alone. Setters write
 * straight into the record and need no order among themselves; only the spot cone is checked
 * before it is stored.
 */
#pragma once
// The light traits classes the graphics-system module registers: accessor layers over their
// records (OdGiLightTraits.h), built from templates by kind. data() gives the record for the
// graphics system to copy.

#include "graphics/vectorise/traits/OdGiLightTraits.h"

// Interface is the abstract traits class being implemented, and Data a record with the members of
// OdGiLightCommonData. The overrides compile only if Interface declares the matching virtuals.
template <class Interface, class Data>
class OdGiLightTraitsImpl : public Interface {
public:
  using DataType = Data;

  // Refers to the live record: later setter calls show through it, and it lasts no longer than
  // this object, so copy it to keep a state.
  const Data& data() const { return m_data; }

  void setOn(bool on) override { m_data.m_on = on; }
  bool isOn() const override { return m_data.m_on; }
  void setIntensity(double intensity) override { m_data.m_intensity = intensity; }
  double intensity() const override { return m_data.m_intensity; }
  void setLightColor(const OdCmPackedColor& color) override { m_data.m_color = color; }
  void lightColor(OdCmPackedColor& color) const override { color = m_data.m_color; }
  // Field by field on purpose: the samples and shape fields keep their values. If
  // setFullShadowSettings stored m_samples 64, a call here with m_samples 16 leaves 64 in the
  // record.
  void setShadowSettings(const OdGiLightShadowSettings& settings) override {
    m_data.m_shadow.m_shadowsOn = settings.m_shadowsOn;
    m_data.m_shadow.m_shadowKind = settings.m_shadowKind;
    m_data.m_shadow.m_mapSize = settings.m_mapSize;
    m_data.m_shadow.m_softness = settings.m_softness;
  }
  // The caller's other fields are left as they were, so a struct meant to be complete must come
  // from fullShadowSettings instead.
  void shadowSettings(OdGiLightShadowSettings& settings) const override {
    settings.m_shadowsOn = m_data.m_shadow.m_shadowsOn;
    settings.m_shadowKind = m_data.m_shadow.m_shadowKind;
    settings.m_mapSize = m_data.m_shadow.m_mapSize;
    settings.m_softness = m_data.m_shadow.m_softness;
  }

protected:
  // The record's constructor fixes m_kind, for example 2 for point and 10 for web, and no setter
  // changes it. Derived templates must write this->m_data, because the member sits in a base that
  // depends on their parameters.
  Data m_data;
};

// The photometric operations of the second versions over any light record.
template <class Base>
class OdGiLightTraits2Impl : public Base {
public:
  // Separate from setIntensity: the two values have their own fields and defaults, 1500.0 here and
  // 0.0 there, and setting one leaves the other alone. Base must bring a record with photometric
  // fields and an interface that includes OdGiLightTraits2.
  void setPhotometricIntensity(double intensity) override {
    this->m_data.m_photometricIntensity = intensity;
  }
  double photometricIntensity() const override { return this->m_data.m_photometricIntensity; }
  void setLampColor(const OdGiLightTriple& color) override { this->m_data.m_lampColor = color; }
  void lampColor(OdGiLightTriple& color) const override { color = this->m_data.m_lampColor; }
  // Replaces the whole struct, including the four fields setShadowSettings writes; for those the
  // later of the two calls wins.
  void setFullShadowSettings(const OdGiLightShadowSettings& settings) override {
    this->m_data.m_shadow = settings;
  }
  void fullShadowSettings(OdGiLightShadowSettings& settings) const override {
    settings = this->m_data.m_shadow;
  }
};

// Shared by both point light versions and the web light, whose records all have a position and an
// attenuation.
template <class Interface, class Data>
class OdGiPointLightTraitsBaseImpl : public OdGiLightTraitsImpl<Interface, Data> {
public:
  void setPosition(const OdGePoint3d& position) override { this->m_data.m_position = position; }
  void position(OdGePoint3d& position) const override { position = this->m_data.m_position; }
  void attenuation(OdGiLightAttenuation& attenuation) const override {
    attenuation = this->m_data.m_attenuation;
  }
  // The limits are stored even when m_limitsOn is false, so switching them on later needs the full
  // struct again, with the limits in it.
  void setAttenuation(const OdGiLightAttenuation& attenuation) override {
    this->m_data.m_attenuation = attenuation;
  }
};

// Puts the photometric layer over the point layer and adds the target. It serves the second point
// version and the web light, whose interfaces each declare the target methods themselves.
template <class Interface, class Data>
class OdGiPointLightTraits2BaseImpl
    : public OdGiLightTraits2Impl<OdGiPointLightTraitsBaseImpl<Interface, Data>> {
public:
  // The flag and the target point are independent: setTargetLocation does not raise the flag, and
  // clearing the flag keeps the point.
  void setHasTarget(bool hasTarget) override { this->m_data.m_hasTarget = hasTarget; }
  bool hasTarget() const override { return this->m_data.m_hasTarget; }
  void setTargetLocation(const OdGePoint3d& target) override { this->m_data.m_target = target; }
  void targetLocation(OdGePoint3d& target) const override { target = this->m_data.m_target; }
};

// Neither above the other nor negative nor above 160 degrees (radians in).
bool odgiHotspotAndFalloffAccepted(double hotspot, double falloff);

// Unlike the point light, the spot has a target without a flag, since its record always carries
// one.
template <class Interface, class Data>
class OdGiSpotLightTraitsBaseImpl : public OdGiLightTraitsImpl<Interface, Data> {
public:
  void setPosition(const OdGePoint3d& position) override { this->m_data.m_position = position; }
  void position(OdGePoint3d& position) const override { position = this->m_data.m_position; }
  void setTargetLocation(const OdGePoint3d& target) override { this->m_data.m_target = target; }
  void targetLocation(OdGePoint3d& target) const override { target = this->m_data.m_target; }
  // The angles come as a pair because they are checked against each other. A refusal keeps both
  // old values: with 0.5 and 0.7 stored, a call with 0.9 and 0.7 returns false and the getters
  // still give 0.5 and 0.7.
  bool setHotspotAndFalloff(double hotspot, double falloff) override {
    if (!odgiHotspotAndFalloffAccepted(hotspot, falloff))
      return false;
    this->m_data.m_hotspot = hotspot;
    this->m_data.m_falloff = falloff;
    return true;
  }
  // Both angles read 0.0 until a pair has been accepted.
  double hotspot() const override { return this->m_data.m_hotspot; }
  double falloff() const override { return this->m_data.m_falloff; }
  void attenuation(OdGiLightAttenuation& attenuation) const override {
    attenuation = this->m_data.m_attenuation;
  }
  void setAttenuation(const OdGiLightAttenuation& attenuation) override {
    this->m_data.m_attenuation = attenuation;
  }
};

// A distant light has a direction only; its record holds no position or attenuation.
template <class Interface, class Data>
class OdGiDistantLightTraitsBaseImpl : public OdGiLightTraitsImpl<Interface, Data> {
public:
  // The vector is stored with the length it came with; nothing here normalises it.
  void setLightDirection(const OdGeVector3d& direction) override {
    this->m_data.m_direction = direction;
  }
  void lightDirection(OdGeVector3d& direction) const override {
    direction = this->m_data.m_direction;
  }
  void setIsSunlight(bool isSunlight) override { this->m_data.m_isSunlight = isSunlight; }
  bool isSunlight() const override { return this->m_data.m_isSunlight; }
};

// Leaves the class in a public section. The pseudoConstructor body comes from
// OD_GI_DEFINE_LIGHT_TRAITS in the .cpp, so a new class needs a line in both places.
#define OD_GI_LIGHT_TRAITS_CLASS(ClassName)                                                        \
  OD_RX_DECLARE_CLASS(ClassName);                                                                  \
                                                                                                   \
public:                                                                                            \
  static OdRxObjectPtr pseudoConstructor();

// Uses the same record as the second version but has no setters for the photometric and target
// fields, which therefore stay at their defaults.
class OdGiPointLightTraitsImpl
    : public OdGiPointLightTraitsBaseImpl<OdGiPointLightTraits, OdGiPointLightTraitsData> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiPointLightTraitsImpl)
};

class OdGiSpotLightTraitsImpl
    : public OdGiSpotLightTraitsBaseImpl<OdGiSpotLightTraits, OdGiSpotLightTraitsData> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiSpotLightTraitsImpl)
};

class OdGiDistantLightTraitsImpl
    : public OdGiDistantLightTraitsBaseImpl<OdGiDistantLightTraits, OdGiDistantLightTraitsData> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiDistantLightTraitsImpl)
};

class OdGiPointLightTraits2Impl
    : public OdGiPointLightTraits2BaseImpl<OdGiPointLightTraits2, OdGiPointLightTraitsData> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiPointLightTraits2Impl)
};

// The interface adds no methods of its own: the spot layer implements one half and the photometric
// layer over it the other.
class OdGiSpotLightTraits2Impl
    : public OdGiLightTraits2Impl<
          OdGiSpotLightTraitsBaseImpl<OdGiSpotLightTraits2, OdGiSpotLightTraitsData>> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiSpotLightTraits2Impl)
};

class OdGiDistantLightTraits2Impl
    : public OdGiLightTraits2Impl<
          OdGiDistantLightTraitsBaseImpl<OdGiDistantLightTraits2, OdGiDistantLightTraitsData>> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiDistantLightTraits2Impl)

public:
  // Both are pure in the interface, so these empty bodies are needed for the class to be
  // instantiated at all. A caller reading the record gets back whatever it passed in.
  void setReservedRecord(const OdGiDistantLightReservedRecord&) override {}
  void reservedRecord(OdGiDistantLightReservedRecord&) const override {}
};

// The web record extends the point record, so the point, photometric and target layers work on it
// unchanged.
class OdGiWebLightTraitsImpl
    : public OdGiPointLightTraits2BaseImpl<OdGiWebLightTraits, OdGiWebLightTraitsData> {
  OD_GI_LIGHT_TRAITS_CLASS(OdGiWebLightTraitsImpl)

public:
  void setWebFile(const OdString& webFile) override { m_data.m_webFile = webFile; }
  OdString webFile() const override { return m_data.m_webFile; }
  // The arguments fill the triple in order: 10, 20, 30 become m_first 10, m_second 20 and m_third
  // 30.
  void setWebRotation(double x, double y, double z) override { m_data.m_webRotation = {x, y, z}; }
  void webRotation(OdGiLightTriple& rotation) const override { rotation = m_data.m_webRotation; }
  void setWebValue(double value) override { m_data.m_webValue = value; }
  double webValue() const override { return m_data.m_webValue; }
  // Both modes are kept as plain integers without a range check; they start at 3 and 0.
  void setWebModeA(OdInt32 mode) override { m_data.m_webModeA = mode; }
  OdInt32 webModeA() const override { return m_data.m_webModeA; }
  void setWebModeB(OdInt32 mode) override { m_data.m_webModeB = mode; }
  OdInt32 webModeB() const override { return m_data.m_webModeB; }
  void setWebFlag(bool flag) override { m_data.m_webFlag = flag; }
  bool webFlag() const override { return m_data.m_webFlag; }
};

#undef OD_GI_LIGHT_TRAITS_CLASS
