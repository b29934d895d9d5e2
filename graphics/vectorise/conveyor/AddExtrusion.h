#pragma once
// AddExtrusion: the node that gives curves a thickness. With an extrusion set, polylines,
// circles, arcs and elliptical arcs go on with the node's extrusion in place of their own and
// every other primitive is dropped; with none the node bypasses itself. Used on the stack as
// OdStaticRxObject<AddExtrusion> by the routines that draw glyphs.

#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"

class AddExtrusion : public OdGiConveyorNodeImpl<AddExtrusion, OdGiConveyorNode>,
                     public OdGiEmptyGeometry {
public:
  AddExtrusion() = default;

  // Null switches the node off; its sources are relinked when that changes. The vector must
  // outlive the node's use.
  void setExtrusion(const OdGeVector3d* extrusion);
  const OdGeVector3d* extrusion() const { return m_pExtrusion; }

  // Its own geometry while an extrusion is set, else the destination.
  OdGiConveyorGeometry& inputGeometry();

  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;

private:
  const OdGeVector3d* m_pExtrusion = nullptr;
};
