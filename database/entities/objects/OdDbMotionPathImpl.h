/*
 * Holds the data that the filing code of the path classes reads and writes; the starting values
 * remain where a DXF record leaves a group out.
 */
#pragma once
// The data of motion paths and named paths.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbMotionPathImpl : public OdDbObjectImpl {
public:
  static constexpr OdInt32 kFormatVersion = 1;

  OdDbObjectId m_ids[3];
  OdInt32 m_counts[2] = {30, 30};
  bool m_flag = false;
};

class OdDbCurvePathImpl : public OdDbObjectImpl {
public:
  static constexpr OdInt32 kFormatVersion = 1;

  OdDbObjectId m_curveId;
};

class OdDbPointPathImpl : public OdDbObjectImpl {
public:
  static constexpr OdInt32 kFormatVersion = 1;

  OdGePoint3d m_point;
};
