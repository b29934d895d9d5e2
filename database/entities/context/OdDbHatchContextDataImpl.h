#pragma once
// Implementations of the hatch's per-scale data: its pattern lines, pattern scale and boundary
// loops at one annotation scale, with the hatch line segments computed for it; and the view
// values of the view collection's data.

#include "database/entities/context/OdDbObjectContextDataImpl.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include <vector>

class OdDbHatchScaleContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdHatchPattern m_patternLines;
  double m_patternScale = 1.0;
  OdGeVector3d m_vector10 = OdGeVector3d::kXAxis;
  std::vector<OdDbHatchImpl::Loop> m_loops;
  OdGePoint2dArray m_segmentStarts;
  OdGePoint2dArray m_segmentEnds;
  bool m_bSegmentsValid = false;
};

class OdDbHatchViewContextDataImpl : public OdDbHatchScaleContextDataImpl {
public:
  // After the common load, the context of the scale's name in the view collection is cached
  // (null when it has none); OdError_NotThatKindOfClass when the scale id names no scale.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  OdDbObjectId m_viewObjectId;
  OdGeVector3d m_viewVector;
  double m_viewAngle = 0.0;
  bool m_bViewFlag = false;
};
