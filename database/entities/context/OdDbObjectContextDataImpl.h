#pragma once
// Implementations of the annotation-scale context data.

#include "database/core/contexts/OdDbObjectContextDataImpl.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/text/OdMTextLayout.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"

class OdDbDimension;
class OdGeMatrix3d;

class OdDbTextObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdGePoint2d m_position;
  OdGePoint2d m_alignmentPoint;
  double m_rotation = 0.0;
  OdInt16 m_horizontalMode = 0;
};

class OdDbMTextObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  // The text's own records, kept whole; the filing writes only the placement, sizes, attachment
  // and the column settings without the per-column contents.
  OdMTextRendererData m_rendererData;
  OdMTextColumnSettings m_columns;
  bool m_bNeedsLayout = false;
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

// The dimension data and, for the kinds, up to three points (filed as DXF 11, 12, 13).
class OdDbDimensionObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  // The number of points of the kind; 0 here.
  virtual int pointCount() const { return 0; }
  // Takes the kind's points from a dimension the kind serves; false for another dimension.
  virtual bool copyPoints(const OdDbDimension* dimension);
  // The text position as (x, y, 0), then the kind's points.
  void transformBy(const OdGeMatrix3d& transform);

  OdDbObjectPtr m_pCachedBlock;
  OdDbObjectId m_blockId;
  bool m_flag293 = false;
  bool m_bDefaultTextPosition = false;
  bool m_dimsoxd = false;
  bool m_dimtofl = false;
  bool m_dimtix = false;
  bool m_flag295 = false;
  bool m_bSecondArrowFlipped = false;
  bool m_bFirstArrowFlipped = false;
  OdGePoint2d m_textPosition;
  double m_textRotation = 0.0;
  OdInt16 m_dimatfit = 0;
  OdInt16 m_dimtmove = 0;
  OdUInt8 m_overrideFlags = 0;
  OdGePoint3d m_points[3];
};

#define OD_DB_DIMENSION_CONTEXT_IMPL(ImplClass, BaseImpl, Count)                                   \
  class ImplClass : public BaseImpl {                                                              \
  public:                                                                                          \
    int pointCount() const override { return Count; }                                              \
    bool copyPoints(const OdDbDimension* dimension) override;                                      \
  };
OD_DB_DIMENSION_CONTEXT_IMPL(OdDbAlignedDimensionObjectContextDataImpl,
                             OdDbDimensionObjectContextDataImpl, 1)
OD_DB_DIMENSION_CONTEXT_IMPL(OdDbAngularDimensionObjectContextDataImpl,
                             OdDbDimensionObjectContextDataImpl, 1)
OD_DB_DIMENSION_CONTEXT_IMPL(OdDbDiametricDimensionObjectContextDataImpl,
                             OdDbDimensionObjectContextDataImpl, 2)
OD_DB_DIMENSION_CONTEXT_IMPL(OdDbOrdinateDimensionObjectContextDataImpl,
                             OdDbDimensionObjectContextDataImpl, 2)
OD_DB_DIMENSION_CONTEXT_IMPL(OdDbRadialDimensionObjectContextDataImpl,
                             OdDbDimensionObjectContextDataImpl, 1)
OD_DB_DIMENSION_CONTEXT_IMPL(OdDbRadialDimensionLargeObjectContextDataImpl,
                             OdDbRadialDimensionObjectContextDataImpl, 3)
#undef OD_DB_DIMENSION_CONTEXT_IMPL

class OdDbLeaderObjectContextDataImpl : public OdDbAnnotScaleObjectContextDataImpl {
public:
  OdGePoint3dArray m_vertices;
  OdGeVector3d m_annotationOffset;
  OdGeVector3d m_blockOffset;
  OdGeVector3d m_xDirection;
  bool m_bHookLineOnXDir = false;
  // Set and read by the leader when it picks its current data; never filed or copied.
  double m_scaleRatio = 1.0;
};
