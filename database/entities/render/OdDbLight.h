#pragma once
// OdDbLight ("AcDbLight", DXF "LIGHT"): one distant, point, spot or web light of a drawing with
// its colour, intensity, position, target, attenuation, cone angles, shadow settings and optional
// photometric data. Files keep the photometric data in the xrecord
// "ADSK_XREC_PHOTOMETRICLIGHTINFO" of the light's extension dictionary; in memory it is on the
// light.

#include "database/entities/base/OdDbEntity.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"

class OdCmColor;

class OdDbLight : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbLight)

public:
  enum LightType : OdInt32 { kDistantLight = 1, kPointLight = 2, kSpotLight = 3, kWebLight = 10 };

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();

  OdString name() const;
  OdInt32 lightType() const;
  bool isOn() const;
  bool isPlottable() const;
  OdCmColor lightColor() const;
  double intensity() const;
  OdGePoint3d position() const;
  OdGePoint3d targetLocation() const;
  OdGeVector3d lightDirection() const;
  OdGiLightAttenuation lightAttenuation() const;
  double hotspotAngle() const;
  double falloffAngle() const;
  OdGiLightShadowSettings shadowParameters() const;
  bool hasPhotometricData() const;
  // Unit vector in the XY plane across the light's horizontal direction.
  OdGeVector3d horizontalAxis() const;

  void setName(const OdString& name);
  void setLightType(OdInt32 type);
  void setOn(bool on);
  void setPlottable(bool plottable);
  void setLightColor(const OdCmColor& color);
  void setIntensity(double intensity);
  // Copies the four basic members (shadows on, kind, map size, softness) only.
  void setShadowParameters(const OdGiLightShadowSettings& shadow);
  void setLightAttenuation(const OdGiLightAttenuation& attenuation);
  // Radians. A falloff not above the hotspot becomes the hotspot plus one degree (before the
  // hotspot is clamped); then the hotspot is clamped to 0..159 degrees and the falloff to
  // 1..160 degrees.
  void setHotspotAndFalloff(double hotspot, double falloff);
  void setPosition(const OdGePoint3d& position);
  void setTargetLocation(const OdGePoint3d& target);
  // The target becomes the position plus the vector.
  void setLightDirection(const OdGeVector3d& direction);

  DrawableType drawableType() const override;

  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;

protected:
  // Fills the light traits of the light's type (OdError_NotThatKindOfClass for light traits of
  // another kind) and adds bits 0x800 and 0x1000 to the entity's flags.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
  // False for the standard display, hide/shade and render regenerations (the glyph is drawn per
  // viewport); a point at the position for extents; else nothing.
  bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
  // The glyph, of a fixed pixel size, as the glyph display and LIGHTGLYPHDISPLAY allow.
  void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;
  // Moves the target and the position by the matrix and updates the horizontal axis.
  OdResult subTransformBy(const OdGeMatrix3d& transform) override;

  explicit OdDbLight(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}
};
using OdDbLightPtr = OdSmartPtr<OdDbLight>;

// The lamp colour of a colour temperature (kelvin, clamped to 1000..20000): a uniform cubic
// B-spline over the table of 39 colours from 1000 K to 20000 K.
OdGiLightTriple oddbLampColorFromTemperature(double kelvin);
