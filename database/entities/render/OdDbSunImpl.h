#pragma once
// The data of a sun, its position cache and the solar-position computation.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdCmColor.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/values/OdJulianDateTime.h"

// What the solar computation takes, besides the north direction.
struct OdDbSunInputs {
  OdJulianDateTime dateTime; // local
  bool daylightSavings = false;
  double longitude = 0.0;      // degrees, east positive
  double latitude = 0.0;       // degrees
  OdInt32 timeZone = 0;        // hours * 1000 + minutes, signed
  double northDirection = 0.0; // radians

  bool operator==(const OdDbSunInputs& other) const = default;
};

struct OdDbSunPosition {
  double azimuth = 0.0;  // degrees, [-180, 180), 0 north, 90 east
  double altitude = 0.0; // degrees, refraction included
  OdGeVector3d direction;
};

// The sun's position for the inputs (NOAA's calculator after Meeus). A time zone whose hour part
// exceeds 23 or whose minutes reach 60 throws OdError 145.
OdDbSunPosition oddbSolarPosition(const OdDbSunInputs& inputs);
// The refraction (degrees) at a zenith angle (degrees): none above an elevation of 85 degrees.
double oddbAtmosphericRefraction(double zenithAngle);
// The unit vector from the ground towards the sun (y north when the north direction is 0).
OdGeVector3d oddbSunAnglesToDirection(double altitude, double azimuth, double northDirection);
// Azimuth and altitude (degrees) of a direction.
void oddbSunDirectionToAngles(const OdGeVector3d& direction, double northDirection, double& azimuth,
                              double& altitude);

struct OdDbSunPositionCache {
  OdDbSunPosition position;
  bool valid = false;
  OdDbSunInputs inputs;
};

class OdDbSunImpl : public OdDbObjectImpl {
public:
  OdDbSunImpl();

  // Takes the current inputs (OdError 122 without a database): true when they differ from the
  // cached ones or the cache was invalid; the cache is then valid.
  bool refreshInputs() const;
  // refreshInputs, recomputing the position when it answers true.
  const OdDbSunPosition& currentPosition() const;

  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  bool m_on = false;
  double m_intensity = 1.0;
  OdCmColor m_color;
  bool m_shadowsOn = true;
  OdInt32 m_shadowType = 2;
  OdUInt16 m_shadowMapSize = 256;
  OdUInt8 m_shadowSoftness = 1;
  OdJulianDateTime m_dateTime;
  bool m_daylightSavingsOn = false;
  // Written by the const getters: a sun is used by one thread at a time.
  mutable OdDbSunPositionCache m_cache;
};

// A shadow map size the readers take: a power of two from 64 to 4096.
inline bool oddbIsValidShadowMapSize(OdInt64 size) {
  return size >= 64 && size <= 4096 && (size & (size - 1)) == 0;
}
