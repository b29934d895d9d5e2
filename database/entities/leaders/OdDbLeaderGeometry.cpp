// Leaders: drawing, transformation, explode, subentities and curve queries. Until the path's
// geometry (arrowhead, spline path, hook line) is built a leader draws its vertices as a polyline
// and answers the curve defaults.

#include "database/entities/leaders/OdDbLeader.h"

#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"

bool OdDbLeader::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const int count = numVertices();
  if (count < 2)
    return true;
  OdGePoint3dArray points;
  points.reserve(count);
  for (int index = 0; index < count; ++index)
    points.append(vertexAt(index));
  worldDraw->geometry().polyline(count, points.asArrayPtr());
  return true;
}

void OdDbLeader::subViewportDraw(OdGiViewportDraw* /*viewportDraw*/) const {}

OdResult OdDbLeader::subTransformBy(const OdGeMatrix3d& transform) {
  return OdDbCurve::subTransformBy(transform);
}

OdResult OdDbLeader::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                           OdSmartPtr<OdDbEntity>& copy) const {
  return OdDbCurve::subGetTransformedCopy(transform, copy);
}

OdResult OdDbLeader::subExplode(OdRxObjectPtrArray& entities) const {
  return OdDbCurve::subExplode(entities);
}

OdResult OdDbLeader::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                         const OdGePoint3d& pickPoint,
                                         const OdGeMatrix3d& viewTransform,
                                         OdDbSubentityPathArray& paths,
                                         const OdDbObjectIdArray* nestingPath) const {
  return OdDbCurve::subSubentityQuery17(type, selectionMarker, pickPoint, viewTransform, paths,
                                        nestingPath);
}

OdResult OdDbLeader::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                 OdGsMarkerArray& markers) const {
  return OdDbCurve::subGetGsMarkersAtSubentPath(path, markers);
}

OdResult OdDbLeader::getStartParam(double& startParam) const {
  return OdDbCurve::getStartParam(startParam);
}

OdResult OdDbLeader::getEndParam(double& endParam) const {
  return OdDbCurve::getEndParam(endParam);
}

OdResult OdDbLeader::getStartPoint(OdGePoint3d& startPoint) const {
  return OdDbCurve::getStartPoint(startPoint);
}

OdResult OdDbLeader::getEndPoint(OdGePoint3d& endPoint) const {
  return OdDbCurve::getEndPoint(endPoint);
}

OdResult OdDbLeader::getPointAtParam(double param, OdGePoint3d& point) const {
  return OdDbCurve::getPointAtParam(param, point);
}

OdResult OdDbLeader::getParamAtPoint(const OdGePoint3d& point, double& param) const {
  return OdDbCurve::getParamAtPoint(point, param);
}

OdResult OdDbLeader::getDistAtParam(double param, double& dist) const {
  return OdDbCurve::getDistAtParam(param, dist);
}

OdResult OdDbLeader::getParamAtDist(double dist, double& param) const {
  return OdDbCurve::getParamAtDist(dist, param);
}

OdResult OdDbLeader::getFirstDeriv(double param, OdGeVector3d& firstDeriv) const {
  return OdDbCurve::getFirstDeriv(param, firstDeriv);
}

OdResult OdDbLeader::getSecondDeriv(double param, OdGeVector3d& secondDeriv) const {
  return OdDbCurve::getSecondDeriv(param, secondDeriv);
}
