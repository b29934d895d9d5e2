/*
 * Hands a light's data to the traits object of the renderer and works out its photometric
 * intensity and lamp colour. subSetAttributes sets the values common to all lights, then branches
 * on the light type for position, direction and cone. When the light has photometric data and the
 * traits support it, setPhotometric adds the intensity in candela and the lamp colour. That colour
 * comes from a temperature table smoothed by a spline, from a preset table or from the stored RGB
 * values.
 */
#include "database/entities/render/OdDbLight.h"

#include "database/entities/render/OdDbLightImpl.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TemperatureRow {
  double kelvin;
  double red;
  double green;
  double blue;
};

// Row i holds 1000 + 500 i kelvin.
constexpr TemperatureRow kTemperatureColors[39] = {
    {1000, 1.0, 0.75, 0.75},          {1500, 1.0, 0.76386, 0.730263},
    {2000, 1.0, 0.787474, 0.710899},  {2500, 1.0, 0.812225, 0.709929},
    {3000, 1.0, 0.836764, 0.720981},  {3500, 1.0, 0.860438, 0.742646},
    {4000, 1.0, 0.882938, 0.77311},   {4500, 1.0, 0.904141, 0.81058},
    {5000, 1.0, 0.924027, 0.853459},  {5500, 1.0, 0.942648, 0.900401},
    {6000, 1.0, 0.961257, 0.95177},   {6500, 0.997889, 0.976421, 1.0},
    {7000, 0.956737, 0.950378, 1.0},  {7500, 0.926, 0.930236, 1.0},
    {8000, 0.902652, 0.914468, 1.0},  {8500, 0.884705, 0.902022, 1.0},
    {9000, 0.870803, 0.892153, 1.0},  {9500, 0.859997, 0.884317, 1.0},
    {10000, 0.851603, 0.878113, 1.0}, {10500, 0.845123, 0.873234, 1.0},
    {11000, 0.840177, 0.869444, 1.0}, {11500, 0.836483, 0.86656, 1.0},
    {12000, 0.833817, 0.864435, 1.0}, {12500, 0.832007, 0.862953, 1.0},
    {13000, 0.830915, 0.862019, 1.0}, {13500, 0.830431, 0.861556, 1.0},
    {14000, 0.830465, 0.861499, 1.0}, {14500, 0.830944, 0.861797, 1.0},
    {15000, 0.831807, 0.862404, 1.0}, {15500, 0.833005, 0.863283, 1.0},
    {16000, 0.834496, 0.864402, 1.0}, {16500, 0.836243, 0.865733, 1.0},
    {17000, 0.838217, 0.867255, 1.0}, {17500, 0.840393, 0.868945, 1.0},
    {18000, 0.842748, 0.870788, 1.0}, {18500, 0.845262, 0.872768, 1.0},
    {19000, 0.847921, 0.874872, 1.0}, {19500, 0.850708, 0.877088, 1.0},
    {20000, 0.853613, 0.879406, 1.0},
};
// Must stay the index of the table's last row: 1000 + 500 * 38 = 20000 kelvin, the upper limit of
// the clamp.
constexpr int kLastTemperatureRow = 38;

constexpr OdGiLightTriple kPresetColors[14] = {
    {1.0, 1.0, 1.0},           {1.0, 0.993047, 0.898936}, {1.0, 0.993043, 0.898932},
    {1.0, 0.978353, 0.868331}, {0.975703, 1.0, 0.975703}, {1.0, 0.957703, 0.841648},
    {1.0, 0.989105, 1.0},      {1.0, 0.970823, 0.860656}, {1.0, 0.970819, 0.860652},
    {1.0, 0.982097, 0.882574}, {0.917281, 1.0, 0.917281}, {0.870988, 1.0, 0.870988},
    {1.0, 0.928827, 0.800875}, {1.0, 0.903386, 0.8},
};
// The first index after the constant presets, so it must grow with the table.
constexpr OdInt32 kCustomPreset = 14;

// One channel of the uniform cubic B-spline through four control values at parameter t.
double bSpline(double p0, double p1, double p2, double p3, double t) {
  // The coefficients belong to falling powers of t. At t = 0 the result is (p0 + 4 p1 + p2) / 6,
  // so the curve smooths the table and need not pass through its values. Four equal values give
  // that same value.
  const double c0 = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
  const double c1 = 3.0 * p0 - 6.0 * p1 + 3.0 * p2;
  const double c2 = -3.0 * p0 + 3.0 * p2;
  const double c3 = p0 + 4.0 * p1 + p2;
  return (((c0 * t + c1) * t + c2) * t + c3) / 6.0;
}

const OdDbLightImpl* lightImplOf(const OdDbObjectImpl* impl) {
  // Unchecked cast: the argument must belong to a light.
  return static_cast<const OdDbLightImpl*>(impl);
}

// The photometric values every second-version traits object takes.
void setPhotometric(OdGiLightTraits2& traits, const OdDbLightImpl& light) {
  traits.setPhotometricIntensity(light.physicalIntensityInCandela());
  traits.setLampColor(light.lampColor());
  traits.setFullShadowSettings(light.m_shadow);
}

} // namespace

OdGiLightTriple oddbLampColorFromTemperature(double kelvin) {
  // Temperatures outside the table take the colour at its nearest end; 500 kelvin is treated as
  // 1000.
  const double clamped = std::clamp(kelvin, 1000.0, 20000.0);
  // These starting values serve 20000 kelvin: four times the last row at t = 0 gives that row's
  // colour, with no row needed beyond it.
  int rows[4] = {kLastTemperatureRow, kLastTemperatureRow, kLastTemperatureRow,
                 kLastTemperatureRow};
  double t = 0.0;
  if (clamped < 20000.0) {
    int row = 0;
    // Stops at the last row not above the temperature; 6600 kelvin stops at row 11, which holds
    // 6500.
    while (row + 1 <= kLastTemperatureRow && kTemperatureColors[row + 1].kelvin <= clamped)
      ++row;
    // Takes one row before the interval and one after it, repeating the end rows where none
    // exists. 1000 kelvin uses rows 0, 0, 1, 2 and 19750 uses 36, 37, 38, 38.
    for (int k = 0; k < 4; ++k)
      rows[k] = std::clamp(row - 1 + k, 0, kLastTemperatureRow);
    const double from = kTemperatureColors[rows[1]].kelvin;
    const double to = kTemperatureColors[rows[2]].kelvin;
    // The position within the interval from 0 up to 1: 6600 kelvin gives (6600 - 6500) / 500 =
    // 0.2.
    t = to == from ? 0.0 : (clamped - from) / (to - from);
  }
  const TemperatureRow& p0 = kTemperatureColors[rows[0]];
  const TemperatureRow& p1 = kTemperatureColors[rows[1]];
  const TemperatureRow& p2 = kTemperatureColors[rows[2]];
  const TemperatureRow& p3 = kTemperatureColors[rows[3]];
  return {bSpline(p0.red, p1.red, p2.red, p3.red, t),
          bSpline(p0.green, p1.green, p2.green, p3.green, t),
          bSpline(p0.blue, p1.blue, p2.blue, p3.blue, t)};
}

double OdDbLightImpl::physicalIntensityInCandela() const {
  switch (m_photometricMethod) {
  case 1: {
    // A full turn stands for light in all directions, as for point and web lights. Distant lights
    // use half of it, and spot lights the angle midway between hotspot and falloff, 47.5 degrees
    // with the default 45 and 50.
    double cone = 2.0 * kPi;
    if (m_lightType == OdDbLight::kDistantLight)
      cone = kPi;
    else if (m_lightType == OdDbLight::kSpotLight)
      cone = m_hotspot + (m_falloff - m_hotspot) * 0.5;
    // The flux is divided by the solid angle of the cone, 2 pi (1 - cos(cone / 2)). For a point
    // light that is 4 pi, so 1500 lumens give about 119.4 candela.
    return m_photometricIntensity / ((1.0 - std::cos(cone / 2.0)) * 2.0 * kPi);
  }
  case 2:
    // Intensity grows with the square of the distance: a value of 1500 at distance 2000 gives
    // 6000.
    return m_photometricIntensity * m_illuminanceDistance * m_illuminanceDistance / 1000000.0;
  default:
    return m_photometricIntensity;
  }
}

OdGiLightTriple OdDbLightImpl::presetLampColor(OdInt32 preset) const {
  // The range is tested before the table is indexed, since the stored preset can be any integer.
  if (preset >= 0 && preset < kCustomPreset)
    return kPresetColors[preset];
  if (preset == kCustomPreset)
    return {m_lampColorRgb[0], m_lampColorRgb[1], m_lampColorRgb[2]};
  return {0.0, 0.0, 0.0};
}

OdGiLightTriple OdDbLightImpl::lampColor() const {
  switch (m_lampColorType) {
  case 0:
    return oddbLampColorFromTemperature(m_lampColorTemperature);
  case 1:
    return presetLampColor(m_lampColorPreset);
  default:
    // Gives the same colour as preset 14, so the stored RGB can be reached through either setting.
    return {m_lampColorRgb[0], m_lampColorRgb[1], m_lampColorRgb[2]};
  }
}

OdUInt32 OdDbLight::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdDbLightImpl* impl = lightImplOf(requireOpenForRead());
  // The base class sets the entity's own attributes first, and its flags are kept in every result.
  const OdUInt32 flags = OdDbEntity::subSetAttributes(traits);
  const OdSmartPtr<OdGiStandardLightTraits> light = OdGiStandardLightTraits::cast(traits);
  // Traits that are not for lights receive just the entity attributes and the base class flags.
  if (light.isNull())
    return flags;
  light->setOn(impl->m_on);
  light->setLightColor(impl->m_lightColor.entityColor());
  light->setIntensity(impl->m_intensity);
  light->setShadowSettings(impl->m_shadow);
  const bool photometric = impl->m_hasPhotometricData;
  switch (impl->m_lightType) {
  case kDistantLight: {
    const auto distant = OdGiDistantLightTraits::castChecked(light.get());
    // The vector runs from position to target and keeps its length; a distant light passes no
    // position.
    distant->setLightDirection(impl->m_target - impl->m_position);
    distant->setIsSunlight(false);
    if (photometric) {
      // The second-version traits are optional: if the cast gives null, the light keeps the basic
      // values already set. The checked cast above, in contrast, demands the matching basic
      // traits.
      if (const auto second = OdGiDistantLightTraits2::cast(light.get()); !second.isNull())
        setPhotometric(*second, *impl);
    }
    break;
  }
  case kPointLight:
  case kWebLight: {
    // Web lights go through the point light traits as well, so their traits object must also be of
    // that type.
    const auto point = OdGiPointLightTraits::castChecked(light.get());
    point->setPosition(impl->m_position);
    point->setAttenuation(impl->m_attenuation);
    // A web light without photometric data leaves here, so its web file and rotation are not
    // passed on.
    if (!photometric)
      break;
    // Generic because the point and web traits are different types. The location is passed only
    // when the light has a target, as m_target otherwise still holds a value that must not be
    // used.
    const auto setTarget = [impl](auto& second) {
      second.setHasTarget(impl->m_hasTarget);
      if (impl->m_hasTarget)
        second.setTargetLocation(impl->m_target);
    };
    if (impl->m_lightType == kPointLight) {
      if (const auto second = OdGiPointLightTraits2::cast(light.get()); !second.isNull()) {
        setPhotometric(*second, *impl);
        setTarget(*second);
      }
    } else if (const auto web = OdGiWebLightTraits::cast(light.get()); !web.isNull()) {
      setPhotometric(*web, *impl);
      setTarget(*web);
      web->setWebFile(impl->m_webFile);
      web->setWebRotation(impl->m_webRotation[0], impl->m_webRotation[1], impl->m_webRotation[2]);
    }
    break;
  }
  case kSpotLight: {
    const auto spot = OdGiSpotLightTraits::castChecked(light.get());
    spot->setPosition(impl->m_position);
    spot->setTargetLocation(impl->m_target);
    spot->setAttenuation(impl->m_attenuation);
    // Both angles are in radians, the hotspot first.
    spot->setHotspotAndFalloff(impl->m_hotspot, impl->m_falloff);
    if (photometric) {
      if (const auto second = OdGiSpotLightTraits2::cast(light.get()); !second.isNull())
        setPhotometric(*second, *impl);
    }
    break;
  }
  default:
    break;
  }
  // Both bits are added for every light traits object, even when the light type matched no case.
  return flags | 0x800 | 0x1000;
}
