#include "graphics/vectorise/extents/OdGiExtAccum.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "graphics/vectorise/internal/OdGiCurveSetup.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <numbers>

OD_RX_DEFINE_CLASS(OdGiExtAccum, OdGiConveyorNode, OdGiExtAccumImpl::pseudoConstructor)

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
} // namespace

OdRxObjectPtr OdGiExtAccumImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiExtAccum*>(new OdRxObjectImpl<OdGiExtAccumImpl, OdGiExtAccumImpl>()),
      kOdRxObjAttach);
}

void OdGiExtAccumImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

void OdGiExtAccumImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

bool OdGiExtAccumImpl::getExtents(OdGeExtents3d& extents) const {
  if (!m_extents.isValidExtents())
    return false;
  extents = m_extents;
  return true;
}

void OdGiExtAccumImpl::addPoints(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (!vertexList)
    return;
  for (OdInt32 i = 0; i < numPoints; ++i)
    m_extents.addPoint(vertexList[i]);
}

void OdGiExtAccumImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  addPoints(numPoints, vertexList);
}

void OdGiExtAccumImpl::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                  const OdGeVector3d*) {
  addPoints(numPoints, vertexList);
}

void OdGiExtAccumImpl::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  if (!vertexIndices || !m_pVertices)
    return;
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] >= 0 && vertexIndices[i] < m_numVertices)
      m_extents.addPoint(m_pVertices[vertexIndices[i]]);
}

void OdGiExtAccumImpl::addBox(OdGeExtents3d box, const OdGeVector3d* extrusion) {
  if (!box.isValidExtents())
    return;
  if (extrusion)
    box.expandBy(*extrusion);
  m_extents.addExt(box);
}

void OdGiExtAccumImpl::circleProc(const OdGePoint3d& center, double radius,
                                  const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  const OdGeCircArc3d circle(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
  addBox(odgiCurveExtents(circle), extrusion);
}

void OdGiExtAccumImpl::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  addBox(odgiCircleExtents(firstPoint, secondPoint, thirdPoint), extrusion);
}

void OdGiExtAccumImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                       const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                       double sweepAngle, OdGiArcType arcType,
                                       const OdGeVector3d* extrusion) {
  addBox(odgiSweptArcExtents(center, radius, normal, startVector, sweepAngle,
                             arcType == kOdGiArcSector),
         extrusion);
}

void OdGiExtAccumImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                       const OdGePoint3d& end, OdGiArcType arcType,
                                       const OdGeVector3d* extrusion) {
  OdGeCircArc3d arc;
  OdGeStatus status = kGeStatusOk;
  arc.set(start, point, end, status);
  OdGeExtents3d box;
  if (status != kGeStatusOk) {
    box.addPoint(start).addPoint(point).addPoint(end);
  } else {
    box = odgiCurveExtents(arc);
    if (arcType == kOdGiArcSector)
      box.addPoint(arc.center());
  }
  addBox(box, extrusion);
}

void OdGiExtAccumImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                    const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                    const OdGeVector3d* extrusion) {
  OdGeExtents3d box = odgiCurveExtents(ellipArc);
  if (endPointOverrides)
    box.addPoint(endPointOverrides[0]).addPoint(endPointOverrides[1]);
  if (arcType == kOdGiArcSector)
    box.addPoint(ellipArc.center());
  addBox(box, extrusion);
}

void OdGiExtAccumImpl::setExtentsProc(const OdGePoint3d* points, bool) {
  if (points)
    addPoints(2, points);
}
