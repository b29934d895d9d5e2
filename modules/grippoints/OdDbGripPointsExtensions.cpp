#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/curves/OdGeCircArc3d.h"

namespace {

// The point halfway between the curve's start and end parameters.
OdResult appendMidParamPoint(const OdDbCurve& curve, OdGePoint3dArray& snapPoints) {
  double startParam = 0.0;
  double endParam = 0.0;
  OdResult result = curve.getStartParam(startParam);
  if (result == eOk)
    result = curve.getEndParam(endParam);
  OdGePoint3d point;
  if (result == eOk)
    result = curve.getPointAtParam((startParam + endParam) / 2.0, point);
  if (result == eOk)
    snapPoints.append(point);
  return result;
}

} // namespace

OdResult OdDbEntityGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                                OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                                const OdGeMatrix3d&, OdGePoint3dArray& snapPoints,
                                                const OdGeMatrix3d&) const {
  if (snapMode == OdDb::kOsnapCenter) {
    if (const OdDbCircle* circle = OdDbCircle::cast(entity))
      snapPoints.append(circle->center());
  } else if (snapMode == OdDb::kOsnapNode) {
    if (const OdDbPoint* point = OdDbPoint::cast(entity))
      snapPoints.append(point->position());
  }
  return eOk;
}

OdResult OdDbLineGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                              OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                              const OdGeMatrix3d&, OdGePoint3dArray& snapPoints,
                                              const OdGeMatrix3d&) const {
  const OdDbLine* line = OdDbLine::castChecked(entity);
  const OdGePoint3d start = line->startPoint();
  const OdGePoint3d end = line->endPoint();
  if (snapMode == OdDb::kOsnapEnd) {
    snapPoints.append(start);
    snapPoints.append(end);
  } else if (snapMode == OdDb::kOsnapMid) {
    snapPoints.append(start + (end - start) / 2.0);
  }
  return eOk;
}

OdResult OdDbArcGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                             OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                             const OdGeMatrix3d&, OdGePoint3dArray& snapPoints,
                                             const OdGeMatrix3d&) const {
  const OdDbArc* arc = OdDbArc::castChecked(entity);
  switch (snapMode) {
  case OdDb::kOsnapEnd: {
    OdGePoint3d start;
    OdGePoint3d end;
    OdResult result = arc->getStartPoint(start);
    if (result == eOk)
      result = arc->getEndPoint(end);
    if (result != eOk)
      return result;
    snapPoints.append(start);
    snapPoints.append(end);
    return eOk;
  }
  case OdDb::kOsnapMid:
    return appendMidParamPoint(*arc, snapPoints);
  case OdDb::kOsnapCenter:
    snapPoints.append(arc->center());
    return eOk;
  default:
    return eOk;
  }
}

OdResult OdDbPolylineGripPointsPE::getOsnapPoints(const OdDbEntity* entity,
                                                  OdDb::OsnapMode snapMode, OdGsMarker,
                                                  const OdGePoint3d&, const OdGePoint3d&,
                                                  const OdGeMatrix3d&, OdGePoint3dArray& snapPoints,
                                                  const OdGeMatrix3d&) const {
  const OdDbPolyline* polyline = OdDbPolyline::castChecked(entity);
  const OdUInt32 vertices = polyline->numVerts();
  // An open polyline has one segment less than vertices; a closed one as many.
  const OdUInt32 segments = vertices < 2 ? 0 : (polyline->isClosed() ? vertices : vertices - 1);
  switch (snapMode) {
  case OdDb::kOsnapEnd:
    for (OdUInt32 i = 0; i < vertices; ++i) {
      OdGePoint3d point;
      polyline->getPointAt(i, point);
      snapPoints.append(point);
    }
    break;
  case OdDb::kOsnapMid:
    for (OdUInt32 i = 0; i < segments; ++i) {
      const OdDbPolyline::SegType type = polyline->segmentType(i);
      if (type != OdDbPolyline::kLine && type != OdDbPolyline::kArc)
        continue;
      OdGePoint3d point;
      if (polyline->getPointAtParam(i + 0.5, point) == eOk)
        snapPoints.append(point);
    }
    break;
  case OdDb::kOsnapCenter:
    for (OdUInt32 i = 0; i < segments; ++i) {
      if (polyline->segmentType(i) != OdDbPolyline::kArc)
        continue;
      OdGeCircArc3d arc;
      polyline->getArcSegment3d(i, arc);
      snapPoints.append(arc.center());
    }
    break;
  default:
    break;
  }
  return eOk;
}
