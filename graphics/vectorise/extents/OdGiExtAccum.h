#pragma once
// OdGiExtAccum: a conveyor node that swallows geometry and keeps the box that contains it. It is
// built on the geometry simplifier: curves reach its outputs sampled at the node's deviation (0
// by default), and polylines, polygons and triangles grow the box. Nothing goes on to the
// destination.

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

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                  const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polygonOut;
  using OdGiGeometrySimplifier::polylineOut;

private:
  void addPoints(OdInt32 numPoints, const OdGePoint3d* vertexList);

  OdGeExtents3d m_extents;
};
