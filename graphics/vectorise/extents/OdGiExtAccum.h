#pragma once
// OdGiExtAccum: a conveyor node that swallows geometry and keeps the box that contains it.
// Circles, arcs and elliptical arcs grow the box by their exact extents (with their extrusion);
// everything else goes through the geometry simplifier it is built on, whose polylines, polygons
// and triangles grow the box. Nothing goes on to the destination.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGiExtAccum : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiExtAccum);

public:
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  // The node's own geometry, for callers that feed it directly.
  virtual OdGiConveyorGeometry& geometry() = 0;
  // False while the box is empty; else the box.
  virtual bool getExtents(OdGeExtents3d& extents) const = 0;
  // Replaces the box (an empty box restarts the accumulation).
  virtual void setExtents(const OdGeExtents3d& extents) = 0;
};
using OdGiExtAccumPtr = OdSmartPtr<OdGiExtAccum>;

class OdGiExtAccumImpl : public OdGiConveyorNodeImpl<OdGiExtAccumImpl, OdGiExtAccum>,
                         public OdGiGeometrySimplifier {
public:
  OdGiExtAccumImpl() = default;

  static OdRxObjectPtr pseudoConstructor();

  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  OdGiConveyorGeometry& geometry() override { return *this; }
  bool getExtents(OdGeExtents3d& extents) const override;
  void setExtents(const OdGeExtents3d& extents) override { m_extents = extents; }

  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  // Points that define no circle add their box.
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  // A sector adds its centre.
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  // With the end points when given, and the centre of a sector.
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

private:
  void addPoints(OdInt32 numPoints, const OdGePoint3d* vertexList);
  // Grows the box by the box B, first expanded by the extrusion when there is one.
  void addBox(OdGeExtents3d box, const OdGeVector3d* extrusion);

  OdGeExtents3d m_extents;
};
