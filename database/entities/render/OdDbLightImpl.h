#pragma once
// The data of a light entity and its save and load conversion of the photometric data.

#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"
#include "runtime/text/OdString.h"

class OdGiContext;
class OdGiContextualColors;
class OdGiGeometry;
class OdGiSubEntityTraits;
class OdResBuf;

class OdDbLightImpl : public OdDbEntityImpl {
public:
  OdDbLightImpl();

  // (1, 0) turned to lie across the horizontal projection of target - position (z kept).
  void updateHorizontalAxis();
  // The photometric items as the round-trip xrecord holds them.
  OdSmartPtr<OdResBuf> photometricChain() const;
  // Takes the items of the round-trip xrecord (unknown codes skipped).
  void setPhotometricFromChain(const OdResBuf* item);

  // The photometric intensity in candela: from luminous flux (method 1) through the light's cone,
  // from illuminance (method 2) at the illuminance distance, else the value itself.
  double physicalIntensityInCandela() const;
  // The lamp colour: from the colour temperature (type 0), from the preset (type 1), else the RGB.
  OdGiLightTriple lampColor() const;
  // Presets 0..13 are constant; 14 is the lamp colour RGB; any other index is black.
  OdGiLightTriple presetLampColor(OdInt32 preset) const;

  // The glyph of a point, web or spot light at the light's position; pixel is the size of one
  // pixel in drawing units. Colours come from the contextual colours when given.
  void drawGlyph(OdGiGeometry& geometry, OdGiSubEntityTraits& traits, const OdGiContext* context,
                 const OdGiContextualColors* colors, double pixel,
                 const OdGeVector3d& viewDirection) const;

  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdInt32 m_classVersion = 1;
  OdString m_name;
  OdInt32 m_lightType = 3;
  bool m_on = true;
  bool m_plotGlyph = false;
  OdCmColor m_lightColor;
  double m_intensity = 1.0;
  OdGePoint3d m_position;
  OdGePoint3d m_target{1.0, 1.0, 1.0};
  OdGiLightAttenuation m_attenuation;
  double m_hotspot = 0.7853981633974483;
  double m_falloff = 0.8726646259971648;
  OdGiLightShadowSettings m_shadow;

  bool m_hasPhotometricData = false;
  OdInt32 m_photometricMethod = 0;
  double m_photometricIntensity = 1500.0;
  double m_illuminanceDistance = 1.0;
  OdInt32 m_lampColorType = 1;
  double m_lampColorTemperature = 3600.0;
  OdInt32 m_lampColorPreset = 0;
  double m_lampColorRgb[3] = {1.0, 1.0, 1.0};
  OdString m_webFile;
  double m_webRotation[3] = {0.0, 0.0, 0.0};
  bool m_hasTarget = false;
  OdInt32 m_glyphDisplay = 0;
  double m_auxiliaryValue = 0.0;
  double m_auxiliaryAngles[2] = {0.0, 0.0};
  double m_horizontalAxis[3] = {1.0, 0.0, 0.0};
};
