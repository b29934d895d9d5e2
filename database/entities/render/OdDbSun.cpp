/*
 * Works out where the sun stands for a date, time and place, and gives a sun object its light
 * properties and direction. oddbSolarPosition() turns local time into universal time, derives
 * declination and hour angle from the time in Julian centuries, and ends with altitude, azimuth
 * and a direction vector. The sun object keeps that result in a cache together with the inputs it
 * came from, and computes it anew when the date, daylight saving or the drawing's location
 * variables differ. Setting an angle or a direction overwrites the cached position instead, and it
 * holds until one of those inputs changes. Position queries need the object to be in a database.
 */
#include "database/entities/render/OdDbSun.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/render/OdDbSunImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) {
  return degrees * kPi / 180.0;
}

double degrees(double radians) {
  return radians * 180.0 / kPi;
}

OdDbSunImpl* sunImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbSunImpl*>(impl);
}

const OdDbSunImpl* sunImpl(const OdDbObjectImpl* impl) {
  return static_cast<const OdDbSunImpl*>(impl);
}

// Julian day of a calendar date at 0 h UT.
double julianDay(OdInt16 year, OdInt16 month, OdInt16 day) {
  // January and February count as months 13 and 14 of the previous year, which puts the leap day
  // at the end of the counted year. For 1 January 2000: year 1999, month 13, a = 19, b = -13, and
  // the sum is 2451544.5.
  if (month <= 2) {
    year = OdInt16(year - 1);
    month = OdInt16(month + 12);
  }
  const double a = std::floor(year / 100.0);
  const double b = 2.0 - a + std::floor(a * 0.25);
  return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

// Result in degrees, brought into 0..360. The argument t, here and in the functions below, is in
// Julian centuries from the epoch subtracted in oddbSolarPosition().
double geometricMeanLongitude(double t) {
  double l0 = 280.46646 + t * (36000.76983 + t * 0.0003032);
  while (l0 > 360.0)
    l0 -= 360.0;
  while (l0 < 0.0)
    l0 += 360.0;
  return l0;
}

// Degrees, not reduced to one turn; the callers use it only inside sines, where whole turns do not
// matter.
double meanAnomaly(double t) {
  return 357.52911 + t * (35999.05029 - 0.0001537 * t);
}

double omega(double t) {
  return 125.04 - 1934.136 * t;
}

// Tilt of the earth's axis in degrees. The mean value is built from 23 degrees, 26 minutes and a
// seconds term, then corrected by a small periodic part. At t = 0 this gives 23.43929 - 0.00147,
// about 23.4378.
double obliquityCorrected(double t) {
  const double seconds = 21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t));
  const double mean = 23.0 + (26.0 + seconds / 60.0) / 60.0;
  return mean + 0.00256 * std::cos(radians(omega(t)));
}

// Minutes.
double equationOfTime(double t) {
  const double l0 = radians(geometricMeanLongitude(t));
  const double m = radians(meanAnomaly(t));
  const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  const double y = std::pow(std::tan(radians(obliquityCorrected(t)) / 2.0), 2.0);
  const double value = y * std::sin(2.0 * l0) - 2.0 * e * std::sin(m) +
                       4.0 * e * y * std::sin(m) * std::cos(2.0 * l0) -
                       0.5 * y * y * std::sin(4.0 * l0) - 1.25 * e * e * std::sin(2.0 * m);
  // The sum is an angle in radians. The earth turns one degree in four minutes, hence the factor
  // 4.
  return 4.0 * degrees(value);
}

double equationOfCenter(double t) {
  const double m = radians(meanAnomaly(t));
  return std::sin(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
         std::sin(2.0 * m) * (0.019993 - 0.000101 * t) + std::sin(3.0 * m) * 0.000289;
}

// Degrees north of the equator. The true longitude is the mean longitude plus the equation of
// center, and the remaining terms turn it into the apparent one.
double declination(double t) {
  const double apparentLongitude = geometricMeanLongitude(t) + equationOfCenter(t) - 0.00569 -
                                   0.00478 * std::sin(radians(omega(t)));
  return degrees(
      std::asin(std::sin(radians(obliquityCorrected(t))) * std::sin(radians(apparentLongitude))));
}

double zenith(double latitude, double decl, double hourAngle) {
  const double phi = radians(latitude);
  const double delta = radians(decl);
  double c = std::sin(phi) * std::sin(delta) +
             std::cos(phi) * std::cos(delta) * std::cos(radians(hourAngle));
  // Rounding can push the cosine slightly past 1, for which acos would return NaN.
  c = std::clamp(c, -1.0, 1.0);
  return degrees(std::acos(c));
}

// 0..360 from north.
double azimuthFromNorth(double latitude, double zenithAngle, double decl, double hourAngle) {
  const double phi = radians(latitude);
  const double z = radians(zenithAngle);
  const double d = std::cos(phi) * std::sin(z);
  // With the sun overhead or the observer at a pole the divisor vanishes and the azimuth has no
  // meaning, so a fixed answer is given.
  if (std::fabs(d) <= 0.001)
    return latitude > 0.0 ? 180.0 : 0.0;
  double x = (std::sin(phi) * std::cos(z) - std::sin(radians(decl))) / d;
  if (std::fabs(x) > 1.0)
    x = x < 0.0 ? -1.0 : 1.0;
  double azimuth = 180.0 - degrees(std::acos(x));
  // The formula alone cannot tell morning from afternoon; the sign of the hour angle does. At
  // latitude 45 with declination 0, hour angle 90 gives 90, then -90, then 270, which is west.
  if (hourAngle > 0.0)
    azimuth = -azimuth;
  if (azimuth < 0.0)
    azimuth += 360.0;
  return azimuth;
}

} // namespace

// Takes the geometric zenith angle in degrees and returns the lift of the sun in degrees. The
// formulas yield arc seconds, hence the division by 3600; on the horizon the result is 1735 /
// 3600, about 0.48.
double oddbAtmosphericRefraction(double zenithAngle) {
  const double elevation = 90.0 - zenithAngle;
  if (elevation > 85.0)
    return 0.0;
  const double te = std::tan(radians(elevation));
  if (elevation > 5.0)
    return (58.1 / te - 0.07 / std::pow(te, 3.0) + 0.000086 / std::pow(te, 5.0)) / 3600.0;
  if (elevation > -0.575)
    return (1735.0 +
            elevation * (-518.2 + elevation * (103.4 + elevation * (-12.79 + elevation * 0.711)))) /
           3600.0;
  return (-20.774 / te) / 3600.0;
}

OdDbSunPosition oddbSolarPosition(const OdDbSunInputs& inputs) {
  // Universal time.
  OdJulianDateTime universal = inputs.dateTime;
  // Widened before abs, so that the most negative 32-bit value has a representable magnitude.
  const OdUInt32 zone = OdUInt32(std::abs(OdInt64(inputs.timeZone)));
  OdJulianDateTime offset(OdJulianDateTime::kInitZero);
  offset.setHour(OdUInt16(std::min<OdUInt32>(zone / 1000, 0xFFFF)));
  offset.setMinute(OdUInt16(zone % 1000));
  // Zones east of Greenwich are ahead of universal time, so their offset is subtracted. With
  // -8000, eight hours are added and 12:00 local becomes 20:00.
  if (inputs.timeZone > 0)
    universal -= offset;
  else
    universal += offset;
  if (inputs.daylightSavings) {
    // Daylight-saving time is one hour ahead of standard time in every zone.
    OdJulianDateTime hour(OdJulianDateTime::kInitZero);
    hour.setHour(1);
    universal -= hour;
  }

  OdUInt16 hour = 0, minute = 0, second = 0, msec = 0;
  universal.getTime(hour, minute, second, msec);
  OdInt16 month = 0, day = 0, year = 0;
  universal.getDate(month, day, year);

  const double jd = julianDay(year, month, day) + ((hour + minute / 60.0) + second / 3600.0) / 24.0;
  // Days since 2451545.0, noon on 1 January 2000, divided by the 36525 days of a Julian century.
  const double t = (jd - 2451545.0) / 36525.0;

  double trueSolarTime =
      hour * 60.0 + minute + second / 60.0 + (equationOfTime(t) - 4.0 * -inputs.longitude);
  while (trueSolarTime > 1440.0)
    trueSolarTime -= 1440.0;
  // Zero at solar noon and positive afterwards. At 12:00 UT, longitude 15 and no equation of time,
  // 720 + 60 = 780 minutes gives 15 degrees. A negative solar time needs no loop of its own,
  // because the correction below adds a full turn.
  double hourAngle = trueSolarTime / 4.0 - 180.0;
  if (hourAngle < -180.0)
    hourAngle += 360.0;

  const double decl = declination(t);
  const double zenithAngle = zenith(inputs.latitude, decl, hourAngle);
  const double refraction = oddbAtmosphericRefraction(zenithAngle);

  OdDbSunPosition position;
  // Refraction makes the sun appear higher, so it reduces the zenith angle. The azimuth below uses
  // the uncorrected angle.
  position.altitude = 90.0 - (zenithAngle - refraction);
  // Changes 0..360 into -180..180 with east positive: 270 becomes -90, 90 becomes -270 and then
  // 90, while 180 stays at -180.
  position.azimuth = azimuthFromNorth(inputs.latitude, zenithAngle, decl, hourAngle) - 360.0;
  if (position.azimuth < -180.0)
    position.azimuth += 360.0;
  position.direction =
      oddbSunAnglesToDirection(position.altitude, position.azimuth, inputs.northDirection);
  return position;
}

// Starts at +Y, tilts up by the altitude, then turns about Z. The final mirroring of x makes the
// azimuth run clockwise, so altitude 0 and azimuth 90 with no north offset give +X. Altitude and
// azimuth are in degrees but northDirection is in radians.
OdGeVector3d oddbSunAnglesToDirection(double altitude, double azimuth, double northDirection) {
  OdGeVector3d direction(0.0, 1.0, 0.0);
  direction.rotateBy(radians(altitude), OdGeVector3d::kXAxis);
  direction.rotateBy(radians(azimuth), OdGeVector3d::kZAxis);
  direction.rotateBy(northDirection, OdGeVector3d::kZAxis);
  direction.x = -direction.x;
  return direction;
}

// Undoes oddbSunAnglesToDirection() step by step in reverse order. Both angles come from atan2, so
// the direction need not have unit length.
void oddbSunDirectionToAngles(const OdGeVector3d& direction, double northDirection, double& azimuth,
                              double& altitude) {
  OdGeVector3d w(-direction.x, direction.y, direction.z);
  w.rotateBy(-northDirection, OdGeVector3d::kZAxis);
  azimuth = -degrees(std::atan2(w.x, w.y));
  w.rotateBy(-radians(azimuth), OdGeVector3d::kZAxis);
  altitude = degrees(std::atan2(w.z, w.y));
}

OdDbSunImpl::OdDbSunImpl() {
  m_color.setRGB(255, 255, 255);
  m_dateTime.setJulianDate(2455826, 54000000);
}

// Returns true when the inputs differ from the cached ones. The cache is marked valid at once,
// before a position exists for the new inputs, so the caller has to supply it. Throws eNoDatabase
// for an object outside a database.
bool OdDbSunImpl::refreshInputs() const {
  const OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDbSunInputs inputs;
  inputs.dateTime = m_dateTime;
  inputs.daylightSavings = m_daylightSavingsOn;
  inputs.latitude = db->getLATITUDE();
  inputs.longitude = db->getLONGITUDE();
  inputs.timeZone = db->getTIMEZONE();
  inputs.northDirection = db->getNORTHDIRECTION();
  if (m_cache.valid && m_cache.inputs == inputs)
    return false;
  m_cache.inputs = inputs;
  m_cache.valid = true;
  return true;
}

// The returned reference points into the cache, so what it shows changes with a later
// recomputation or position setter.
const OdDbSunPosition& OdDbSunImpl::currentPosition() const {
  if (refreshInputs())
    m_cache.position = oddbSolarPosition(m_cache.inputs);
  return m_cache.position;
}

OD_RX_DEFINE_CLASS(OdDbSun, OdDbObject, &OdDbSun::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 0x481, .dxfName = u"SUN", .appName = u"SCENEOE",
                   .customFlags = 0x80, .className = u"AcDbSun")

void OdDbSun::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSun, OdDbSunImpl)

bool OdDbSun::isOn() const {
  return sunImpl(requireOpenForRead())->m_on;
}

void OdDbSun::setOn(bool on) {
  requireOpenForWrite();
  sunImpl(m_pImpl)->m_on = on;
}

double OdDbSun::intensity() const {
  return sunImpl(requireOpenForRead())->m_intensity;
}

void OdDbSun::setIntensity(double intensity) {
  requireOpenForWrite();
  sunImpl(m_pImpl)->m_intensity = intensity;
}

const OdCmColor& OdDbSun::sunColor() const {
  return sunImpl(requireOpenForRead())->m_color;
}

void OdDbSun::setSunColor(const OdCmColor& color) {
  requireOpenForWrite();
  sunImpl(m_pImpl)->m_color = color;
}

OdGiLightShadowSettings OdDbSun::shadowParameters() const {
  const OdDbSunImpl* impl = sunImpl(requireOpenForRead());
  OdGiLightShadowSettings shadow;
  shadow.m_shadowsOn = impl->m_shadowsOn;
  shadow.m_shadowKind = impl->m_shadowType;
  shadow.m_mapSize = impl->m_shadowMapSize;
  shadow.m_softness = impl->m_shadowSoftness;
  return shadow;
}

void OdDbSun::setShadowParameters(const OdGiLightShadowSettings& shadow) {
  requireOpenForWrite();
  OdDbSunImpl* impl = sunImpl(m_pImpl);
  impl->m_shadowsOn = shadow.m_shadowsOn;
  impl->m_shadowType = shadow.m_shadowKind;
  impl->m_shadowMapSize = shadow.m_mapSize;
  impl->m_shadowSoftness = shadow.m_softness;
}

// The cache needs no reset here: the next refreshInputs() compares the stored date and notices the
// change.
void OdDbSun::setDateTime(const OdJulianDateTime& dateTime) {
  requireOpenForWrite();
  sunImpl(m_pImpl)->m_dateTime = dateTime;
}

OdJulianDateTime OdDbSun::dateTime() const {
  return sunImpl(requireOpenForRead())->m_dateTime;
}

void OdDbSun::setDaylightSavingsOn(bool on) {
  requireOpenForWrite();
  sunImpl(m_pImpl)->m_daylightSavingsOn = on;
}

bool OdDbSun::isDaylightSavingsOn() const {
  return sunImpl(requireOpenForRead())->m_daylightSavingsOn;
}

OdResult OdDbSun::setAzimuth(double azimuth) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(azimuth >= -180.0 && azimuth <= 180.0))
    return eInvalidInput;
  requireOpenForWrite();
  const OdDbSunImpl* impl = sunImpl(m_pImpl);
  // Brings the cached inputs up to date, so that the next query finds them unchanged and returns
  // the azimuth set here instead of computing one.
  impl->refreshInputs();
  OdDbSunPositionCache& cache = impl->m_cache;
  cache.position.azimuth = azimuth;
  cache.position.direction =
      oddbSunAnglesToDirection(cache.position.altitude, azimuth, cache.inputs.northDirection);
  return eOk;
}

double OdDbSun::azimuth() const {
  return sunImpl(requireOpenForRead())->currentPosition().azimuth;
}

OdResult OdDbSun::setAltitude(double altitude) {
  // The same NaN-proof form as in setAzimuth(), with the range -90..90 from nadir to zenith.
  if (!(altitude >= -90.0 && altitude <= 90.0))
    return eInvalidInput;
  requireOpenForWrite();
  const OdDbSunImpl* impl = sunImpl(m_pImpl);
  impl->refreshInputs();
  OdDbSunPositionCache& cache = impl->m_cache;
  cache.position.altitude = altitude;
  cache.position.direction =
      oddbSunAnglesToDirection(altitude, cache.position.azimuth, cache.inputs.northDirection);
  return eOk;
}

double OdDbSun::altitude() const {
  return sunImpl(requireOpenForRead())->currentPosition().altitude;
}

const OdGeVector3d& OdDbSun::sunDirection() const {
  return sunImpl(requireOpenForRead())->currentPosition().direction;
}

void OdDbSun::setSunDirection(const OdGeVector3d& direction) {
  requireOpenForWrite();
  const OdDbSunImpl* impl = sunImpl(m_pImpl);
  impl->refreshInputs();
  OdDbSunPositionCache& cache = impl->m_cache;
  // Kept exactly as passed, without normalising; the two angles are derived from it so that the
  // three cached values agree.
  cache.position.direction = direction;
  oddbSunDirectionToAngles(direction, cache.inputs.northDirection, cache.position.azimuth,
                           cache.position.altitude);
}

OdUInt32 OdDbSun::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdDbSunImpl* impl = sunImpl(requireOpenForRead());
  const OdUInt32 flags = OdDbObject::subSetAttributes(traits);
  const OdSmartPtr<OdGiStandardLightTraits> light = OdGiStandardLightTraits::cast(traits);
  // Traits that are not for a light get nothing, and no position is computed for them.
  if (light.isNull())
    return flags;
  light->setOn(impl->m_on);
  light->setLightColor(impl->m_color.entityColor());
  light->setIntensity(impl->m_intensity);
  light->setShadowSettings(shadowParameters());
  const auto distant = OdGiDistantLightTraits::castChecked(light.get());
  distant->setIsSunlight(true);
  // The position is evaluated on demand here, so a drawing whose location or north direction has
  // changed gets the new direction without any notification.
  distant->setLightDirection(sunDirection());
  return flags;
}
