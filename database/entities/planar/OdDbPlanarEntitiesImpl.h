#pragma once
// Implementations of the point, face, solid, trace, shape, tolerance, multiline and hatch
// entities.

#include "database/entities/base/OdDbEntityImpl.h"
#include "geometry/hatch/OdHatchPatternLine.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/text/OdString.h"

#include <memory>
#include <vector>

class OdDbPoint;
class OdGeCurve2d;
class OdGiGeometry;
class OdGiWorldDraw;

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
class OdDbFaceImpl : public OdDbEntityImpl {
public:
  OdGePoint3d m_corners[4];
  OdUInt8 m_invisibleEdges = 0; // bit i: the edge from corner i is invisible
};
// The data and operations of traces and solids: four world corners, default the origin.
class OdDbTraceImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbTraceImpl* getImpl(const OdDbEntity* traceOrSolid);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // The planar base transform, then the corners as points; any matrix, always eOk.
  OdResult transformBy(const OdGeMatrix3d& transform) override;

  // The corner at `index`; OdError 28 outside 0 to 3.
  OdGePoint3d& pointAt(OdUInt16 index);
  const OdGePoint3d& pointAt(OdUInt16 index) const;
  // In the coordinate system of the normal, as filed: the point read last while it still gives
  // the corner exactly (the conversion there and back may round), else converted.
  OdGePoint3d ocsPointAt(OdUInt16 index) const;
  // The corners from points in the coordinate system of the normal, which are kept for writing.
  void setOcsPoints(const OdGePoint3d (&points)[4]);

  void writeDwgFields(OdDbDwgFiler* filer) const;
  void readDwgFields(OdDbDwgFiler* filer, const OdDbObjectId& objectId);
  void writeDxfFields(OdDbDxfFiler* filer) const;
  void readDxfFields(OdDbEntity* entity, OdDbDxfFiler* filer);
  void writeDxfFieldsR12(OdDbDxfFiler* filer) const;
  void readDxfFieldsR12(OdDbEntity* entity, OdDbDxfFiler* filer);

  // Extents (regeneration type 7), or the outline as one shell: a triangle, a quadrilateral, or
  // two triangles meeting where the outline crosses itself; with a thickness, the prism over it.
  void draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const;

  OdGePoint3d m_points[4];
  OdGePoint3d m_filedPoints[4];
  bool m_hasFiledPoints = false;
};
// A solid is built as a trace.
OD_DB_DECLARE_LEAST_IMPL(OdDbSolidImpl, OdDbTraceImpl)
class OdDbShapeImpl : public OdDbEntityImpl, public OdDb2dEntityImpl {
public:
  static OdDbShapeImpl* getImpl(const OdDbEntity* shape);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  // The rotation, oblique, size and width after the matrix; always eOk.
  OdResult transformBy(const OdGeMatrix3d& transform) override;
  // A null style or a number 0 is an error; fix mode erases the shape.
  void audit(OdDbEntity* entity, OdAuditInfo* auditInfo) override;

  void setShapeNumber(OdUInt16 shapeNumber);
  // The cached name, looked up by number when empty.
  const OdString& name();
  // See OdDbShape::setName.
  OdResult setName(const OdString& name);
  OdGePoint3d worldPosition() const;

  OdGePoint3d m_position; // in the coordinate system of the normal
  double m_size = 1.0;
  double m_rotation = 0.0;
  double m_widthFactor = 1.0;
  double m_oblique = 0.0;
  OdUInt16 m_shapeNumber = 0;
  OdDbObjectId m_styleId;
  OdString m_name;
};
OD_DB_DECLARE_LEAST_IMPL(OdDbFcfImpl, OdDbEntityImpl)
OD_DB_DECLARE_LEAST_IMPL(OdDbMlineImpl, OdDbEntityImpl)
class OdDbHatchImpl : public OdDbEntityImpl {
public:
  // The pattern definition lines that the filing and the drawing share.
  OdHatchPattern& patternLines() { return m_patternLines; }
  const OdHatchPattern& patternLines() const { return m_patternLines; }

  // The pattern angle (DXF 52), which is also the gradient angle (DXF 460), in radians.
  double m_angle = 0.0;
  // DXF 461.
  double m_gradientShift = 0.0;
  OdString m_gradientName;
  OdHatchPattern m_patternLines;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  // DXF 76 and 2.
  OdInt32 m_patternType = 1;
  OdString m_patternName;
  // The boundary loops: their type flags (DXF 92) and edges in the hatch plane.
  struct Loop {
    OdInt32 type = 0;
    std::vector<std::shared_ptr<OdGeCurve2d>> edges;
  };
  std::vector<Loop> m_loops;
};

// The gradient shape of a gradient name: a leading "INV" marks the inverted form and is removed;
// then 1 "SPHERICAL", 2 "HEMISPHERICAL", 3 "CURVED", 4 "LINEAR", 5 "CYLINDER", 0 any other name.
int oddbHatchGradientKind(const OdString& gradientName, bool& inverted);
// The place in [0, 1] of the point between the two ends of the gradient of the given shape over
// the box from lower to upper, in the hatch plane (1 − that for an inverted form). A box of
// no width or height gives 0. OdError 5 for a kind other than 1 to 5.
double oddbHatchGradientParameter(const OdDbHatchImpl* hatch, const OdGePoint2d& lower,
                                  const OdGePoint2d& upper, const OdGePoint2d& point, int kind,
                                  bool inverted);
