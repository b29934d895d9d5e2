#pragma once
// Implementations of the annotation-scale context data.

#include "database/core/contexts/OdDbObjectContextDataImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"

class OdDbTextObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdGePoint2d m_position;
  OdGePoint2d m_alignmentPoint;
  double m_rotation = 0.0;
  OdInt16 m_horizontalMode = 0;
};

class OdDbMTextObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdGePoint3d m_location;
  bool m_bNeedsLayout = false;
  OdGeVector3d m_direction = OdGeVector3d::kXAxis;
  double m_width = 0.0;
  double m_definedHeight = 0.0;
  OdUInt8 m_attachment = 1;
  OdInt32 m_columnType = 0;
  OdInt32 m_columnCount = 0;
  double m_columnWidth = 0.0;
  double m_columnGutter = 0.0;
  bool m_bColumnAutoHeight = false;
  bool m_bColumnFlowReversed = false;
  OdArray<double> m_columnHeights;
};

class OdDbMTextAttributeObjectContextDataImpl : public OdDbTextObjectContextDataImpl {
public:
  OdDbMTextObjectContextDataPtr m_pMTextContext;
};

class OdDbBlkRefObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdGePoint3d m_positionInEcs;
  double m_rotation = 0.0;
  OdGeScale3d m_scale;
};

class OdDbFcfObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdGePoint3d m_location;
  OdGeVector3d m_direction;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbDimensionObjectContextDataImpl, OdDbAnnotScaleObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbAlignedDimensionObjectContextDataImpl,
                         OdDbDimensionObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbAngularDimensionObjectContextDataImpl,
                         OdDbDimensionObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbDiametricDimensionObjectContextDataImpl,
                         OdDbDimensionObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbOrdinateDimensionObjectContextDataImpl,
                         OdDbDimensionObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbRadialDimensionObjectContextDataImpl,
                         OdDbDimensionObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbRadialDimensionLargeObjectContextDataImpl,
                         OdDbRadialDimensionObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbLeaderObjectContextDataImpl, OdDbAnnotScaleObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbMLeaderObjectContextDataImpl, OdDbAnnotScaleObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbHatchScaleContextDataImpl, OdDbAnnotScaleObjectContextDataImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbHatchViewContextDataImpl, OdDbHatchScaleContextDataImpl)
