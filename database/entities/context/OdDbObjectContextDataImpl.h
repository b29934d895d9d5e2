#pragma once
// Implementations of the annotation-scale context data.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"

class OdDbObjectContextDataImpl : public OdDbObjectImpl {
public:
  bool m_bDefault = false;
};

class OdDbTextObjectContextDataImpl : public OdDbObjectContextDataImpl {
public:
  OdGePoint2d m_position;
  OdGePoint2d m_alignmentPoint;
  double m_rotation = 0.0;
  OdInt16 m_horizontalMode = 0;
  OdDbObjectId m_scaleId;
};

class OdDbMTextObjectContextDataImpl : public OdDbObjectContextDataImpl {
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
  OdDbObjectId m_scaleId;
};

class OdDbMTextAttributeObjectContextDataImpl : public OdDbTextObjectContextDataImpl {
public:
  OdDbMTextObjectContextDataPtr m_pMTextContext;
};

class OdDbBlkRefObjectContextDataImpl : public OdDbObjectContextDataImpl {
public:
  OdGePoint3d m_positionInEcs;
  double m_rotation = 0.0;
  OdGeScale3d m_scale;
  OdDbObjectId m_scaleId;
};
