/*
 * Passes curve primitives on to the destination with the stored extrusion pointer in place of the
 * one the caller gave. The same pointer decides the routing: while it is null, inputGeometry names
 * the destination itself, so linked sources draw past the overrides here.
 */
#include "graphics/vectorise/conveyor/AddExtrusion.h"

void AddExtrusion::setExtrusion(const OdGeVector3d* extrusion) {
  const bool wasActive = m_pExtrusion != nullptr;
  // Stored before inputGeometry is asked, because that reads the member to choose the link target.
  m_pExtrusion = extrusion;
  // Only a change between null and non-null moves the link; going from one vector to another needs
  // no relink, as the overrides read the member afresh on each call.
  if (wasActive != (extrusion != nullptr))
    relinkSources(inputGeometry());
}

OdGiConveyorGeometry& AddExtrusion::inputGeometry() {
  if (m_pExtrusion)
    return *this;
  return destGeometry();
}

void AddExtrusion::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                const OdGeVector3d* normal, const OdGeVector3d*,
                                OdGsMarker baseSubEntMarker) {
  // Normal and marker pass unchanged; the caller's extrusion is left unnamed because it is
  // dropped.
  destGeometry().polylineProc(numPoints, vertexList, normal, m_pExtrusion, baseSubEntMarker);
}

void AddExtrusion::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                              const OdGePoint3d& thirdPoint, const OdGeVector3d*) {
  destGeometry().circleProc(firstPoint, secondPoint, thirdPoint, m_pExtrusion);
}

void AddExtrusion::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                              const OdGeVector3d*) {
  destGeometry().circleProc(center, radius, normal, m_pExtrusion);
}

void AddExtrusion::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                   const OdGePoint3d& end, OdGiArcType arcType,
                                   const OdGeVector3d*) {
  destGeometry().circularArcProc(start, point, end, arcType, m_pExtrusion);
}

void AddExtrusion::circularArcProc(const OdGePoint3d& center, double radius,
                                   const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                   double sweepAngle, OdGiArcType arcType, const OdGeVector3d*) {
  destGeometry().circularArcProc(center, radius, normal, startVector, sweepAngle, arcType,
                                 m_pExtrusion);
}

void AddExtrusion::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                const OdGeVector3d*) {
  destGeometry().ellipArcProc(ellipArc, endPointOverrides, arcType, m_pExtrusion);
}
