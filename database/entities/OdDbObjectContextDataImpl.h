/*
 * Holds the fields of the context data objects as plain public members with no checks of their
 * own; the gates are in the accessors of the public classes. The inheritance follows that of the
 * public classes, which the accessors' static casts depend on.
 */
#pragma once
// Implementations of the annotation-scale context data.

#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/OdDbObjectContextData.h"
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
};

// Inherits the position, rotation and scale id of the text context and adds a link to a separate
// multiline text context.
class OdDbMTextAttributeObjectContextDataImpl : public OdDbTextObjectContextDataImpl {
public:
  OdDbMTextObjectContextDataPtr m_pMTextContext;
};

// Derives straight from the common base, so its rotation and scale id are its own fields,
// unrelated to those of the text context.
class OdDbBlkRefObjectContextDataImpl : public OdDbObjectContextDataImpl {
public:
  OdGePoint3d m_positionInEcs;
  double m_rotation = 0.0;
  OdGeScale3d m_scale;
  OdDbObjectId m_scaleId;
};
