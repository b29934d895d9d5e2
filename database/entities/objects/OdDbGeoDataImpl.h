#pragma once
// The data of a geographic data object with its defaults.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdDbGeoDataImpl : public OdDbObjectImpl {
public:
  struct Face {
    OdInt32 indices[3] = {0, 0, 0};
  };

  // The GeoRSS tag is made from the reference point.
  OdDbGeoDataImpl();

  // The format version the target release holds: 1 up to AC1021, 2 for AC1024, else 3.
  static OdInt32 formatVersionFor(OdDb::DwgVersion version);
  // The angle from the Y axis to the north direction, 0 to pi (its side is lost).
  double northAngle() const;
  // The north direction of an angle read back: (0, 1) turned by minus the angle.
  void setNorthFromAngle(double angle);

  OdInt32 m_formatVersion = 0; // as read; 0 for an object made here
  OdDbObjectId m_hostBlockId;
  OdInt16 m_coordinateType = 1;
  OdGePoint3d m_designPoint;
  OdGePoint3d m_referencePoint{-122.394, 37.795, 1.0};
  double m_horizontalUnitScale = 1.0;
  OdInt32 m_horizontalUnits = 6;
  double m_verticalUnitScale = 1.0;
  OdInt32 m_verticalUnits = 6;
  OdGeVector3d m_upDirection{0, 0, 1};
  OdGeVector2d m_northDirection{0, 1};
  OdInt32 m_scaleEstimationMethod = 3;
  double m_userScaleFactor = 1.0;
  bool m_seaLevelCorrection = false;
  double m_seaLevelElevation = 0.0;
  double m_projectionRadius = 0.0;
  OdString m_coordinateSystem;
  OdString m_geoRssTag;
  OdString m_observationFromTag;
  OdString m_observationToTag;
  OdString m_observationCoverageTag;
  OdArray<OdGePoint2d> m_sourcePoints;
  OdArray<OdGePoint2d> m_destinationPoints;
  OdArray<Face> m_faces;
};
