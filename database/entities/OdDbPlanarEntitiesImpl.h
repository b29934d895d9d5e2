#pragma once
// Implementations of the point, face, solid, trace, shape, tolerance, multiline and hatch
// entities.

#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGePoint3d.h"

class OdDbPoint;
class OdGiGeometry;

class OdDbPointImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbPointImpl* getImpl(const OdDbPoint* point);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }

  // The position, thickness, normal and angle of the DWG form.
  OdResult readDwgFields(OdDbDwgFiler* filer, const OdDbObjectId& objectId);
  // The marker of mode `mode` and size `size` about the position, in the plane of the normal and
  // turned by the negated x-axis angle: 64 adds a square, 32 a circle, and the rest picks a dot
  // (0), nothing (1), a plus (2), a cross (3) or a tick (4).
  void drawDisplayGeometry(OdGiGeometry& geometry, double size, OdInt32 mode) const;

  OdGePoint3d m_position;
  double m_xAxisAngle = 0.0;
};
OD_DB_DECLARE_LEAST_IMPL(OdDbFaceImpl, OdDbEntityImpl)
class OdDbTraceImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {};
// A solid is built as a trace.
OD_DB_DECLARE_LEAST_IMPL(OdDbSolidImpl, OdDbTraceImpl)
class OdDbShapeImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {};
OD_DB_DECLARE_LEAST_IMPL(OdDbFcfImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbMlineImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbHatchImpl, OdDbEntityImpl)
