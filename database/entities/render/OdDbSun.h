#pragma once
// OdDbSun ("AcDbSun", DXF "SUN"): the sun of a viewport or viewport record, owned by it. A
// distant light whose direction follows from its local date and time and from the drawing's
// LATITUDE, LONGITUDE, TIMEZONE and NORTHDIRECTION; the position is computed on demand and cached
// until one of those changes. Angles of the position are degrees: azimuth 0 north, 90 east, in
// [-180, 180); altitude above the horizon.

#include "database/core/objects/OdDbObject.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "graphics/vectorise/OdGiTraitsData.h"
#include "graphics/vectorise/traits/OdGiLightTraits.h"
#include "runtime/values/OdJulianDateTime.h"

class OdCmColor;

// The sky parameters the sun keeps for the sky background, in an OdGiSkyParametersRecord:
// m_firstFlag, m_firstValues[0..3], m_colors[0..1], m_secondFlag, m_secondValues[0..3] and m_count
// are filed; m_lastValues[0..2] is the sun's direction and m_lastValues[3..4] two unfiled values.
// A sun without stored parameters hands out oddbDefaultSkyParameters with its own direction.
OdGiSkyParametersRecord oddbDefaultSkyParameters();

class OdDbSun : public OdDbObject {
  OD_DB_DECLARE_CLASS(OdDbSun)

public:
  bool isOn() const;
  void setOn(bool on);
  double intensity() const;
  void setIntensity(double intensity);
  const OdCmColor& sunColor() const;
  void setSunColor(const OdCmColor& color);
  // The four basic members (shadows on, kind, map size, softness); the setter copies only those.
  OdGiLightShadowSettings shadowParameters() const;
  void setShadowParameters(const OdGiLightShadowSettings& shadow);
  // Local date and time of the sun position.
  void setDateTime(const OdJulianDateTime& dateTime);
  OdJulianDateTime dateTime() const;
  void setDaylightSavingsOn(bool on);
  bool isDaylightSavingsOn() const;

  // The position getters compute the position when an input changed since the last time. They
  // and the position setters need the sun in a database (OdError 122 otherwise); a time zone
  // whose minutes reach 60 gives OdError 145 when the position is computed.
  // The setters answer 5 for a value outside [-180, 180] (azimuth) or [-90, 90] (altitude) and
  // overwrite the computed position until an input changes.
  OdResult setAzimuth(double azimuth);
  double azimuth() const;
  OdResult setAltitude(double altitude);
  double altitude() const;
  const OdGeVector3d& sunDirection() const;
  // Stores the direction as given and derives azimuth and altitude from it.
  void setSunDirection(const OdGeVector3d& direction);

  // Moves the sun to the record's direction and keeps the other filed values in the xrecord
  // "ADSK_XREC_SKYINFO" of the extension dictionary.
  void setSkyParameters(const OdGiSkyParametersRecord& parameters);
  // The stored parameters with the sun's direction, the defaults without stored ones; a damaged
  // xrecord leaves `parameters` as passed.
  void skyParameters(OdGiSkyParametersRecord& parameters) const;

  OdResult readDwgFields(OdDbDwgFiler* filer) override;
  void writeDwgFields(OdDbDwgFiler* filer) const override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  void writeDxfFields(OdDbDxfFiler* filer) const override;

  // 312 when registered already; unregisterClass: 254 when not.
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

protected:
  // Distant-light traits flagged as sunlight with the sun's direction (OdError 63 for standard
  // light traits of another kind); other traits get nothing.
  OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

  explicit OdDbSun(OdDbObjectImpl* impl) noexcept : OdDbObject(impl) {}
};
using OdDbSunPtr = OdSmartPtr<OdDbSun>;

// Brings the cameras of the named views of the view table up to date (oddbSyncAllViewCameras).
void oddbUpdateNamedViewCameras(OdDbDatabase* database);
