/*
 * Implements the light entity in memory: its registration, its getters and setters and its
 * transform. Getters go through the read check and setters through the write check before they
 * touch the impl. The horizontal axis is derived from position and target, so whatever moves one
 * of these points here recomputes it afterwards, and a new method that moves them has to do the
 * same. The cone angles are brought into range when they are set, so their getters simply return
 * what is stored.
 */
#include "database/entities/render/OdDbLight.h"

#include "database/entities/render/OdDbLightImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>

namespace {

// Serves both as the smallest falloff and as the gap put above a hotspot that is not below its
// falloff.
constexpr double kOneDegree = 0.017453292519943295;
constexpr double kMaxHotspot = 2.775073510670984; // 159 degrees
constexpr double kMaxFalloff = 2.792526803190927; // 160 degrees

OdDbLightImpl* lightImpl(OdDbObjectImpl* impl) {
  // The cast is unchecked; it relies on the pseudo constructor below pairing OdDbLight with
  // OdDbLightImpl.
  return static_cast<OdDbLightImpl*>(impl);
}

} // namespace

OdDbLightImpl::OdDbLightImpl() {
  // A new light is white until a colour is set or read.
  m_lightColor.setRGB(255, 255, 255);
}

void OdDbLightImpl::updateHorizontalAxis() {
  const double dx = m_target.x - m_position.x;
  const double dy = m_target.y - m_position.y;
  // The X axis stands in when the light points straight up or down, or when target and position
  // coincide. The third component is not touched here.
  m_horizontalAxis[0] = 1.0;
  m_horizontalAxis[1] = 0.0;
  const double length = std::hypot(dx, dy);
  if (length > 1e-10) {
    // The direction in the XY plane, turned by -90 degrees and scaled to unit length: a light at
    // the origin aimed at (3, 4) gets (0.8, -0.6).
    m_horizontalAxis[0] = dy / length;
    m_horizontalAxis[1] = -dx / length;
  }
}

OD_RX_DEFINE_CLASS(OdDbLight, OdDbEntity, &OdDbLight::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 1025, .dxfName = u"LIGHT",
                   .appName = u"SCENEOE", .customFlags = 131, .className = u"AcDbLight")

void OdDbLight::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbLight, OdDbLightImpl)

void OdDbLight::registerClass() {
  rxInit();
}

void OdDbLight::unregisterClass() {
  rxUninit();
}

OdString OdDbLight::name() const {
  return lightImpl(requireOpenForRead())->m_name;
}

OdInt32 OdDbLight::lightType() const {
  return lightImpl(requireOpenForRead())->m_lightType;
}

bool OdDbLight::isOn() const {
  return lightImpl(requireOpenForRead())->m_on;
}

bool OdDbLight::isPlottable() const {
  return lightImpl(requireOpenForRead())->m_plotGlyph;
}

OdCmColor OdDbLight::lightColor() const {
  return lightImpl(requireOpenForRead())->m_lightColor;
}

double OdDbLight::intensity() const {
  return lightImpl(requireOpenForRead())->m_intensity;
}

OdGePoint3d OdDbLight::position() const {
  return lightImpl(requireOpenForRead())->m_position;
}

OdGePoint3d OdDbLight::targetLocation() const {
  return lightImpl(requireOpenForRead())->m_target;
}

OdGeVector3d OdDbLight::lightDirection() const {
  const OdDbLightImpl* impl = lightImpl(requireOpenForRead());
  // Not normalized: its length is the distance to the target, and adding it to the position gives
  // the target back.
  return impl->m_target - impl->m_position;
}

OdGiLightAttenuation OdDbLight::lightAttenuation() const {
  return lightImpl(requireOpenForRead())->m_attenuation;
}

double OdDbLight::hotspotAngle() const {
  return lightImpl(requireOpenForRead())->m_hotspot;
}

double OdDbLight::falloffAngle() const {
  return lightImpl(requireOpenForRead())->m_falloff;
}

OdGiLightShadowSettings OdDbLight::shadowParameters() const {
  return lightImpl(requireOpenForRead())->m_shadow;
}

bool OdDbLight::hasPhotometricData() const {
  return lightImpl(requireOpenForRead())->m_hasPhotometricData;
}

OdGeVector3d OdDbLight::horizontalAxis() const {
  const double* axis = lightImpl(requireOpenForRead())->m_horizontalAxis;
  return OdGeVector3d(axis[0], axis[1], axis[2]);
}

void OdDbLight::setName(const OdString& name) {
  // In the setters the write check comes before the change, so a refused call leaves the light as
  // it was.
  requireOpenForWrite();
  lightImpl(m_pImpl)->m_name = name;
}

void OdDbLight::setLightType(OdInt32 type) {
  requireOpenForWrite();
  // The number is stored as given, without a check against LightType; drawableType returns the
  // same number.
  lightImpl(m_pImpl)->m_lightType = type;
}

void OdDbLight::setOn(bool on) {
  requireOpenForWrite();
  lightImpl(m_pImpl)->m_on = on;
}

void OdDbLight::setPlottable(bool plottable) {
  requireOpenForWrite();
  lightImpl(m_pImpl)->m_plotGlyph = plottable;
}

void OdDbLight::setLightColor(const OdCmColor& color) {
  requireOpenForWrite();
  lightImpl(m_pImpl)->m_lightColor = color;
}

void OdDbLight::setIntensity(double intensity) {
  requireOpenForWrite();
  lightImpl(m_pImpl)->m_intensity = intensity;
}

void OdDbLight::setShadowParameters(const OdGiLightShadowSettings& shadow) {
  requireOpenForWrite();
  // Copied one by one because the same structure also holds the photometric shape and sample
  // values, which a plain assignment would overwrite.
  OdGiLightShadowSettings& own = lightImpl(m_pImpl)->m_shadow;
  own.m_shadowsOn = shadow.m_shadowsOn;
  own.m_shadowKind = shadow.m_shadowKind;
  own.m_mapSize = shadow.m_mapSize;
  own.m_softness = shadow.m_softness;
}

void OdDbLight::setLightAttenuation(const OdGiLightAttenuation& attenuation) {
  requireOpenForWrite();
  lightImpl(m_pImpl)->m_attenuation = attenuation;
}

void OdDbLight::setHotspotAndFalloff(double hotspot, double falloff) {
  requireOpenForWrite();
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  // An angle that is no number is refused: the stored angles stay.
  if (std::isnan(hotspot) || std::isnan(falloff))
    return;
  // A hotspot of 50 degrees with a falloff of 40 gives a falloff of 51.
  if (!(hotspot < falloff))
    falloff = hotspot + kOneDegree;
  // The limits lie one degree apart at both ends, so the hotspot stays below the falloff after
  // clamping: 170 and 165 degrees first become 170 and 171, then 159 and 160.
  impl->m_hotspot = hotspot > kMaxHotspot ? kMaxHotspot : (hotspot < 0.0 ? 0.0 : hotspot);
  impl->m_falloff =
      falloff > kMaxFalloff ? kMaxFalloff : (falloff < kOneDegree ? kOneDegree : falloff);
}

void OdDbLight::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  // The target stays where it is, so moving the position also changes the light's direction.
  impl->m_position = position;
  impl->updateHorizontalAxis();
}

void OdDbLight::setTargetLocation(const OdGePoint3d& target) {
  requireOpenForWrite();
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  impl->m_target = target;
  impl->updateHorizontalAxis();
}

void OdDbLight::setLightDirection(const OdGeVector3d& direction) {
  requireOpenForWrite();
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  // The position is kept and the target moves, so the vector's length becomes the new distance to
  // the target.
  impl->m_target = impl->m_position + direction;
  impl->updateHorizontalAxis();
}

OdGiDrawable::DrawableType OdDbLight::drawableType() const {
  // The light type numbers double as drawable types, so the stored number is cast without a table.
  return DrawableType(lightImpl(requireOpenForRead())->m_lightType);
}

OdResult OdDbLight::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  impl->m_target.transformBy(transform);
  impl->m_position.transformBy(transform);
  // The axis is worked out again from the moved points rather than transformed itself, which keeps
  // it a unit vector in the XY plane under scaling or tilting.
  impl->updateHorizontalAxis();
  return eOk;
}
