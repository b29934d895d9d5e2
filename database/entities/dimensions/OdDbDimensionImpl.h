#pragma once
// Implementations of the dimension entities.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/text/OdString.h"

// The values of an R12 DIMENSION record, kept as the record gives them (points in the plane of
// the normal where the record keeps them so). The dimension's own drawing and filing take them
// over later.
struct OdDbDimensionValues {
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGePoint3d m_arcPoint;
  OdDbObjectId m_dimBlockId;
  OdGePoint3d m_dimLinePoint;
  OdGePoint3d m_textPosition;
  OdGePoint2d m_cloneInsertionPoint;
  OdUInt8 m_typeFlags = 0;
  OdString m_dimensionText;
  OdGePoint3d m_definitionPoints[3];
  double m_leaderLength = 0.0;
  double m_rotation = 0.0;
  double m_obliqueAngle = 0.0;
  double m_textRotation = 0.0;
  double m_group54Value = 0.0;
  double m_horizontalRotation = 0.0;
  OdDbObjectId m_dimStyleId;
};

class OdDbDimensionImpl : public OdDbEntityImpl, public OdDbDimensionValues {
public:
  // The dimension-type value of DXF group 70.
  enum DimensionType : OdUInt8 {
    kRotated = 0,
    kAligned = 1,
    kTwoLineAngular = 2,
    kDiametric = 3,
    kRadial = 4,
    kThreePointAngular = 5,
    kOrdinate = 6,
  };

  virtual OdUInt8 dimensionType() const = 0;

  const OdGeVector3d& normal() const { return m_normal; }
  void setNormal(const OdGeVector3d& normal) { m_normal = normal; }
  // The point that fixes where the arc of a two-line angular dimension lies, in world
  // coordinates.
  const OdGePoint3d& arcPoint() const { return m_arcPoint; }
  void setArcPoint(const OdGePoint3d& point) { m_arcPoint = point; }

  // The values of an R12 DIMENSION record (OdDbDimensionValues).
  const OdDbObjectId& dimBlockId() const { return m_dimBlockId; }
  void setDimBlockId(const OdDbObjectId& blockId) { m_dimBlockId = blockId; }
  // The definition point (DXF 10).
  const OdGePoint3d& dimLinePoint() const { return m_dimLinePoint; }
  void setDimLinePoint(const OdGePoint3d& point) { m_dimLinePoint = point; }
  // The text midpoint (DXF 11): x and y, the elevation as z.
  const OdGePoint3d& textPosition() const { return m_textPosition; }
  void setTextPosition(const OdGePoint3d& point) { m_textPosition = point; }
  // The insertion point of clones of the dimension's block (DXF 12).
  const OdGePoint2d& cloneInsertionPoint() const { return m_cloneInsertionPoint; }
  void setCloneInsertionPoint(const OdGePoint2d& point) { m_cloneInsertionPoint = point; }
  // Bits 0x20, 0x40 and 0x80 of the type byte, carried unchanged.
  OdUInt8 typeFlags() const { return m_typeFlags; }
  void setTypeFlags(OdUInt8 flags) { m_typeFlags = OdUInt8(flags & 0xE0); }
  const OdString& dimensionText() const { return m_dimensionText; }
  void setDimensionText(const OdString& text) { m_dimensionText = text; }
  // The definition points of the type (DXF 13, 14, 15): extension-line or angle points, the
  // third angle point or the chord point.
  const OdGePoint3d& definitionPoint(int index) const { return m_definitionPoints[index]; }
  void setDefinitionPoint(int index, const OdGePoint3d& point) {
    m_definitionPoints[index] = point;
  }
  double leaderLength() const { return m_leaderLength; }
  void setLeaderLength(double length) { m_leaderLength = length; }
  double rotation() const { return m_rotation; }
  void setRotation(double angle) { m_rotation = angle; }
  double obliqueAngle() const { return m_obliqueAngle; }
  void setObliqueAngle(double angle) { m_obliqueAngle = angle; }
  double textRotation() const { return m_textRotation; }
  void setTextRotation(double angle) { m_textRotation = angle; }
  // The value of DXF group 54.
  double group54Value() const { return m_group54Value; }
  void setGroup54Value(double value) { m_group54Value = value; }
  double horizontalRotation() const { return m_horizontalRotation; }
  void setHorizontalRotation(double angle) { m_horizontalRotation = angle; }
  const OdDbObjectId& dimStyleId() const { return m_dimStyleId; }
  void setDimStyleId(const OdDbObjectId& styleId) { m_dimStyleId = styleId; }
};

// R12 files keep the arc point of a two-line angular dimension in the plane of its normal:
// moved to world coordinates (plane-to-world of the normal) unless the normal is (0, 0, 1)
// within the global tolerance.
void oddbR12ArcPointToWorld(OdDbDimensionImpl* impl);

#define OD_DB_DECLARE_DIMENSION_IMPL(ImplClass, type)                                              \
  class ImplClass : public OdDbDimensionImpl {                                                     \
  public:                                                                                          \
    OdUInt8 dimensionType() const override { return type; }                                        \
  };

OD_DB_DECLARE_DIMENSION_IMPL(OdDbOrdinateDimensionImpl, kOrdinate)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRotatedDimensionImpl, kRotated)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbAlignedDimensionImpl, kAligned)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb3PointAngularDimensionImpl, kThreePointAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDb2LineAngularDimensionImpl, kTwoLineAngular)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbRadialDimensionImpl, kRadial)
OD_DB_DECLARE_DIMENSION_IMPL(OdDbDiametricDimensionImpl, kDiametric)

#undef OD_DB_DECLARE_DIMENSION_IMPL
