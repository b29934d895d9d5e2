#pragma once
// Light traits: the data objects through which a light drawable (1 distant, 2 point, 3 spot, 10
// web light) hands its settings to the graphics system. Each traits object is a thin accessor
// layer over one plain record, whose defaults are the data here; the second versions add
// photometric data, and the first and second versions of a kind share one record. The graphics
// system copies the records directly; copying a traits object throws OdError 4.

#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/text/OdString.h"

struct OdGiLightShadowSettings {
  bool m_shadowsOn = true;
  OdInt32 m_shadowKind = 0;
  OdUInt16 m_mapSize = 256;
  OdUInt8 m_softness = 1;
  OdUInt16 m_samples = 16;
  bool m_shapeVisible = false;
  OdInt32 m_shapeKind = 4;
  double m_shapeLength = 0.0;
  double m_shapeWidth = 0.0;
  double m_shapeRadius = 0.0;
};

struct OdGiLightAttenuation {
  OdInt32 m_kind = 0;
  bool m_limitsOn = false;
  double m_startLimit = 1.0;
  double m_endLimit = 10.0;
};

// Three doubles: the lamp colour (red, green, blue) or the web rotation (x, y, z).
struct OdGiLightTriple {
  double m_first = 0.0;
  double m_second = 0.0;
  double m_third = 0.0;
};

struct OdGiLightCommonData {
  explicit OdGiLightCommonData(OdInt32 kind) : m_kind(kind) {}

  bool m_on = false;
  double m_intensity = 0.0;
  OdCmPackedColor m_color{0xC2000000u};
  OdGiLightShadowSettings m_shadow;
  // The drawable type: 1 distant, 2 point, 3 spot, 10 web.
  OdInt32 m_kind;
};

struct OdGiPointLightTraitsData : OdGiLightCommonData {
  explicit OdGiPointLightTraitsData(OdInt32 kind = 2) : OdGiLightCommonData(kind) {}

  OdGePoint3d m_position;
  OdGiLightAttenuation m_attenuation;
  double m_photometricIntensity = 1500.0;
  OdGiLightTriple m_lampColor{1.0, 1.0, 1.0};
  bool m_hasTarget = false;
  OdGePoint3d m_target;
};

struct OdGiSpotLightTraitsData : OdGiLightCommonData {
  OdGiSpotLightTraitsData() : OdGiLightCommonData(3) {}

  OdGePoint3d m_position;
  OdGePoint3d m_target;
  OdGiLightAttenuation m_attenuation;
  // Radians.
  double m_hotspot = 0.0;
  double m_falloff = 0.0;
  double m_photometricIntensity = 1500.0;
  OdGiLightTriple m_lampColor{1.0, 1.0, 1.0};
};

struct OdGiDistantLightTraitsData : OdGiLightCommonData {
  OdGiDistantLightTraitsData() : OdGiLightCommonData(1) {}

  OdGeVector3d m_direction;
  bool m_isSunlight = false;
  double m_photometricIntensity = 1500.0;
  OdGiLightTriple m_lampColor{1.0, 1.0, 1.0};
};

struct OdGiWebLightTraitsData : OdGiPointLightTraitsData {
  OdGiWebLightTraitsData() : OdGiPointLightTraitsData(10) {}

  OdString m_webFile;
  OdGiLightTriple m_webRotation;
  double m_webValue = 0.0;
  OdInt32 m_webModeA = 3;
  OdInt32 m_webModeB = 0;
  bool m_webFlag = false;
};

// A record the distant light of the second version takes and gives back untouched.
struct OdGiDistantLightReservedRecord {
  double m_values[4] = {0.0, 0.0, 0.0, 0.0};
};

class OdGiLightTraits : public OdGiDrawableTraits {
  OD_RX_DECLARE_CLASS(OdGiLightTraits);

public:
  virtual void setOn(bool on) = 0;
  virtual bool isOn() const = 0;
  virtual void setIntensity(double intensity) = 0;
  virtual double intensity() const = 0;
  virtual void setLightColor(const OdCmPackedColor& color) = 0;
  virtual void lightColor(OdCmPackedColor& color) const = 0;
  // Only the first four fields: shadows on, kind, map size and softness.
  virtual void setShadowSettings(const OdGiLightShadowSettings& settings) = 0;
  virtual void shadowSettings(OdGiLightShadowSettings& settings) const = 0;
};

class OdGiStandardLightTraits : public OdGiLightTraits {
  OD_RX_DECLARE_CLASS(OdGiStandardLightTraits);
};

class OdGiPointLightTraits : public OdGiStandardLightTraits {
  OD_RX_DECLARE_CLASS(OdGiPointLightTraits);

public:
  virtual void setPosition(const OdGePoint3d& position) = 0;
  virtual void position(OdGePoint3d& position) const = 0;
  virtual void attenuation(OdGiLightAttenuation& attenuation) const = 0;
  virtual void setAttenuation(const OdGiLightAttenuation& attenuation) = 0;
};

class OdGiSpotLightTraits : public OdGiStandardLightTraits {
  OD_RX_DECLARE_CLASS(OdGiSpotLightTraits);

public:
  virtual void setPosition(const OdGePoint3d& position) = 0;
  virtual void position(OdGePoint3d& position) const = 0;
  virtual void setTargetLocation(const OdGePoint3d& target) = 0;
  virtual void targetLocation(OdGePoint3d& target) const = 0;
  // Radians. Refused (false, nothing stored) when the hotspot exceeds the falloff, either is
  // negative or either exceeds 160 degrees.
  virtual bool setHotspotAndFalloff(double hotspot, double falloff) = 0;
  virtual double hotspot() const = 0;
  virtual double falloff() const = 0;
  virtual void attenuation(OdGiLightAttenuation& attenuation) const = 0;
  virtual void setAttenuation(const OdGiLightAttenuation& attenuation) = 0;
};

class OdGiDistantLightTraits : public OdGiStandardLightTraits {
  OD_RX_DECLARE_CLASS(OdGiDistantLightTraits);

public:
  virtual void setLightDirection(const OdGeVector3d& direction) = 0;
  virtual void lightDirection(OdGeVector3d& direction) const = 0;
  virtual void setIsSunlight(bool isSunlight) = 0;
  virtual bool isSunlight() const = 0;
};

// The photometric operations of the second versions (not a class of its own at run time).
class OdGiLightTraits2 {
public:
  virtual void setPhotometricIntensity(double intensity) = 0;
  virtual double photometricIntensity() const = 0;
  virtual void setLampColor(const OdGiLightTriple& color) = 0;
  virtual void lampColor(OdGiLightTriple& color) const = 0;
  // Every field of the shadow settings.
  virtual void setFullShadowSettings(const OdGiLightShadowSettings& settings) = 0;
  virtual void fullShadowSettings(OdGiLightShadowSettings& settings) const = 0;

protected:
  ~OdGiLightTraits2() = default;
};

class OdGiPointLightTraits2 : public OdGiPointLightTraits, public OdGiLightTraits2 {
  OD_RX_DECLARE_CLASS(OdGiPointLightTraits2);

public:
  virtual void setHasTarget(bool hasTarget) = 0;
  virtual bool hasTarget() const = 0;
  virtual void setTargetLocation(const OdGePoint3d& target) = 0;
  virtual void targetLocation(OdGePoint3d& target) const = 0;
};

class OdGiSpotLightTraits2 : public OdGiSpotLightTraits, public OdGiLightTraits2 {
  OD_RX_DECLARE_CLASS(OdGiSpotLightTraits2);
};

class OdGiDistantLightTraits2 : public OdGiDistantLightTraits, public OdGiLightTraits2 {
  OD_RX_DECLARE_CLASS(OdGiDistantLightTraits2);

public:
  // Stores nothing.
  virtual void setReservedRecord(const OdGiDistantLightReservedRecord& record) = 0;
  // Leaves the record as it was.
  virtual void reservedRecord(OdGiDistantLightReservedRecord& record) const = 0;
};

class OdGiWebLightTraits : public OdGiPointLightTraits, public OdGiLightTraits2 {
  OD_RX_DECLARE_CLASS(OdGiWebLightTraits);

public:
  virtual void setHasTarget(bool hasTarget) = 0;
  virtual bool hasTarget() const = 0;
  virtual void setTargetLocation(const OdGePoint3d& target) = 0;
  virtual void targetLocation(OdGePoint3d& target) const = 0;
  virtual void setWebFile(const OdString& webFile) = 0;
  virtual OdString webFile() const = 0;
  virtual void setWebRotation(double x, double y, double z) = 0;
  virtual void webRotation(OdGiLightTriple& rotation) const = 0;
  virtual void setWebValue(double value) = 0;
  virtual double webValue() const = 0;
  virtual void setWebModeA(OdInt32 mode) = 0;
  virtual OdInt32 webModeA() const = 0;
  virtual void setWebModeB(OdInt32 mode) = 0;
  virtual OdInt32 webModeB() const = 0;
  virtual void setWebFlag(bool flag) = 0;
  virtual bool webFlag() const = 0;
};
