/*
 * Provides grips, stretch points and object snaps for lines and arcs, and a general version that
 * offers the middle of an entity's extents and moves the entity whole. Get methods append points
 * in a fixed order and move methods read an index by that order, so the two must change together.
 * Stretch points of lines and arcs are their grips with the last entries cut off. Dragging an
 * arc's end or middle grip builds a new arc through three points, whose values are then written
 * back to the entity.
 */
#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLine3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// The point halfway between the curve's start and end parameters.
OdResult midParamPoint(const OdDbCurve& curve, OdGePoint3d& point) {
  // Each call runs only if the one before it succeeded, so the caller gets the first failure.
  double startParam = 0.0;
  double endParam = 0.0;
  OdResult result = curve.getStartParam(startParam);
  if (result == eOk)
    result = curve.getEndParam(endParam);
  if (result == eOk)
    result = curve.getPointAtParam((startParam + endParam) / 2.0, point);
  return result;
}

OdResult translate(OdDbEntity* entity, const OdGeVector3d& offset) {
  return entity->transformBy(OdGeMatrix3d::translation(offset));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Entity

OdResult OdDbEntityGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                               OdGePoint3dArray& gripPoints) const {
  OdGeExtents3d extents;
  const OdResult result = entity->getGeomExtents(extents);
  if (result != eOk)
    return result;
  gripPoints.append(extents.minPoint() + (extents.maxPoint() - extents.minPoint()) * 0.5);
  return eOk;
}

OdResult OdDbEntityGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                  const OdGeVector3d& offset) const {
  // There is only one grip, so the index values don't matter: a list that isn't empty moves the
  // whole entity once.
  if (indices.isEmpty())
    return eOk;
  return translate(entity, offset);
}

OdResult OdDbEntityGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                                OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                                const OdGeMatrix3d&, OdGePoint3dArray& snapPoints,
                                                const OdGeMatrix3d&) const {
  // Two pairs give a point: the centre snap on a circle and the node snap on a point entity. Other
  // combinations return eOk with nothing added.
  if (snapMode == OdDb::kOsnapCenter) {
    if (const OdDbCircle* circle = OdDbCircle::cast(entity))
      snapPoints.append(circle->center());
  } else if (snapMode == OdDb::kOsnapNode) {
    if (const OdDbPoint* point = OdDbPoint::cast(entity))
      snapPoints.append(point->position());
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Line

OdResult OdDbLineGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                             OdGePoint3dArray& gripPoints) const {
  const OdDbLinePtr line = OdDbLine::castChecked(entity);
  const OdGePoint3d start = line->startPoint();
  const OdGePoint3d end = line->endPoint();
  // Order: 0 start, 1 end, 2 midpoint. The midpoint must stay last, because getStretchPoints cuts
  // off the last entry.
  gripPoints.append(start);
  gripPoints.append(end);
  gripPoints.append(start + (end - start) * 0.5);
  return eOk;
}

OdResult OdDbLineGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                const OdGeVector3d& offset) const {
  const OdDbLinePtr line = OdDbLine::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  // One end moves alone only when its grip is the sole selection. Several grips, or the midpoint
  // alone, carry both ends and so keep length and direction. A single index outside 0 to 2 changes
  // nothing.
  const bool single = indices.length() == 1;
  if (single && indices[0] == 0) {
    line->setStartPoint(line->startPoint() + offset);
  } else if (single && indices[0] == 1) {
    line->setEndPoint(line->endPoint() + offset);
  } else if (!single || indices[0] == 2) {
    line->setStartPoint(line->startPoint() + offset);
    line->setEndPoint(line->endPoint() + offset);
  }
  return eOk;
}

OdResult OdDbLineGripPointsPE::getStretchPoints(const OdDbEntity* entity,
                                                OdGePoint3dArray& stretchPoints) const {
  const OdResult result = getGripPoints(entity, stretchPoints);
  if (result == eOk)
    stretchPoints.resize(stretchPoints.length() - 1);
  return result;
}

OdResult OdDbLineGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                              OdGsMarker, const OdGePoint3d& pickPoint,
                                              const OdGePoint3d& lastPoint, const OdGeMatrix3d&,
                                              OdGePoint3dArray& snapPoints,
                                              const OdGeMatrix3d&) const {
  const OdDbLinePtr line = OdDbLine::castChecked(entity);
  OdGePoint3d start;
  OdGePoint3d end;
  line->getStartPoint(start);
  line->getEndPoint(end);
  switch (snapMode) {
  case OdDb::kOsnapEnd:
    snapPoints.append(start);
    snapPoints.append(end);
    break;
  case OdDb::kOsnapMid:
    snapPoints.append(start + (end - start) * 0.5);
    break;
  case OdDb::kOsnapPerpendicular:
    // A line of no length has no direction: its start stands for it.
    if (start.isEqualTo(end)) {
      snapPoints.append(start);
    } else {
      // The foot of the perpendicular is taken on the endless line, so it may lie beyond the ends:
      // for a line from (0, 0, 0) to (10, 0, 0), last point (12, 3, 0) gives (12, 0, 0).
      const OdGeLine3d unbounded(start, end);
      snapPoints.append(unbounded.evalPoint(unbounded.paramOf(lastPoint)));
    }
    break;
  case OdDb::kOsnapNear: {
    if (start.isEqualTo(end)) {
      snapPoints.append(start);
      break;
    }
    const OdGeLine3d unbounded(start, end);
    // The parameter is 0 at the start and 1 at the end; outside that range the nearest point of
    // the segment is an end. From (0, 0, 0) to (10, 0, 0), a pick at (4, 3, 0) gives 0.4 and the
    // point (4, 0, 0), while (12, 3, 0) gives 1.2 and so the end.
    const double param = unbounded.paramOf(pickPoint);
    if (param > 1.0)
      snapPoints.append(end);
    else if (param < 0.0)
      snapPoints.append(start);
    else
      snapPoints.append(unbounded.evalPoint(param));
    break;
  }
  default:
    break;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Arc

void odgeApplyCircArcToArc(OdDbArc* arc, const OdGeCircArc3d& geArc) {
  // The two arcs count angles from different directions: geArc from its reference vector, the
  // entity from the x axis of the plane its normal defines. In plane coordinates, atan2 of the
  // reference vector is the angle between the two, which is added to the start.
  const OdGeVector3d normal = geArc.normal();
  OdGeVector3d reference = geArc.refVec();
  reference.transformBy(OdGeMatrix3d::worldToPlane(normal));
  arc->setCenter(geArc.center());
  arc->setNormal(normal);
  arc->setRadius(geArc.radius());
  arc->setStartAngle(std::atan2(reference.y, reference.x) + geArc.startAng());
  // Adds the sweep to the new start, so the arc keeps its extent. In degrees, a reference at 90
  // and a geArc from 0 to 60 give 90 to 150.
  arc->setEndAngle(arc->startAngle() + (geArc.endAng() - geArc.startAng()));
}

OdResult OdDbArcGripPointsPE::getGripPointsWithInfo(const OdDbEntity* entity,
                                                    OdDbGripDataPtrArray& grips, double, OdInt32,
                                                    const OdGeVector3d&, OdInt32) const {
  OdGePoint3dArray points;
  const OdResult result = getGripPoints(entity, points);
  if (result != eOk)
    return result;
  // The app data is the index plus one, so the first grip carries 1 and not zero.
  // moveGripPointsWithInfo takes the one off again.
  for (OdUInt32 i = 0; i < points.length(); ++i)
    grips.append(OdDbGripInfoPtr(new OdDbGripInfo(OdIntPtr(i + 1), points[i])));
  return eOk;
}

OdResult OdDbArcGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                            OdGePoint3dArray& gripPoints) const {
  const OdDbArcPtr arc = OdDbArc::castChecked(entity);
  // Collected locally first, so that a failure part-way adds nothing to the caller's array. The
  // order is 0 start, 1 end, 2 middle, 3 centre; the stretch and snap methods rely on it.
  OdGePoint3d points[3];
  OdResult result = arc->getStartPoint(points[0]);
  if (result == eOk)
    result = arc->getEndPoint(points[1]);
  if (result == eOk)
    result = midParamPoint(*arc, points[2]);
  if (result != eOk)
    return result;
  for (const OdGePoint3d& point : points)
    gripPoints.append(point);
  gripPoints.append(arc->center());
  return eOk;
}

OdResult OdDbArcGripPointsPE::moveGripPointsWithInfo(OdDbEntity* entity,
                                                     const OdDbVoidPtrArray& grips,
                                                     const OdGeVector3d& offset, OdInt32) const {
  if (grips.isEmpty())
    return eOk;
  OdGeIntArray indices(grips.length());
  for (const OdIntPtr appData : grips)
    indices.append(OdInt32(appData - 1));
  return moveGripPointsAt(entity, indices, offset);
}

OdResult OdDbArcGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                               const OdGeVector3d& offset) const {
  const OdDbArcPtr arc = OdDbArc::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  // The centre grip, or several grips dragged out of the arc's plane, move the arc bodily: the
  // centre changes while radius and angles stay. A 3 later in the list is left to the mask below.
  if (indices[0] == 3 || (indices.length() >= 2 && !offset.isPerpendicularTo(arc->normal()))) {
    arc->setCenter(arc->center() + offset);
    return eOk;
  }
  OdGePoint3dArray grips;
  const OdResult result = getGripPoints(entity, grips);
  if (result != eOk)
    return result;
  unsigned moved = 0;
  for (const OdInt32 index : indices) {
    if (index < 0 || index >= 4)
      continue;
    grips[OdUInt32(index)] += offset;
    moved |= 1u << index;
  }
  try {
    // Refits the arc through start, middle and end, in that order along the curve, hence 0, 2, 1.
    // Example: ends (1, 0) and (-1, 0) with the middle dragged from (0, 1) to (0, 2) give centre
    // (0, 0.75) and radius 1.25.
    if (moved & 0x7)
      odgeApplyCircArcToArc(arc.get(), OdGeCircArc3d(grips[0], grips[2], grips[1]));
    // Must follow the refit, which sets a centre of its own and would overwrite this one.
    if (moved & 0x8)
      arc->setCenter(grips[3]);
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdResult OdDbArcGripPointsPE::getStretchPoints(const OdDbEntity* entity,
                                               OdGePoint3dArray& stretchPoints) const {
  const OdResult result = getGripPoints(entity, stretchPoints);
  // Cuts off the middle and the centre, which leaves the start as 0 and the end as 1.
  if (result == eOk)
    stretchPoints.resize(stretchPoints.length() - 2);
  return result;
}

OdResult OdDbArcGripPointsPE::moveStretchPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                                  const OdGeVector3d& offset) const {
  if (indices.isEmpty())
    return eOk;
  if (indices.length() >= 2)
    return translate(entity, offset);
  try {
    const OdDbArcPtr arc = OdDbArc::castChecked(entity);
    const OdInt32 index = indices[0];
    if (index != 0 && index != 1)
      return eOk;
    OdGePoint3d end;
    const OdResult result = index == 0 ? arc->getStartPoint(end) : arc->getEndPoint(end);
    if (result != eOk)
      return result;
    const OdGePoint3d center = arc->center();
    // The end slides along the circle towards the dragged point as seen from the centre; centre
    // and radius stay. With centre (0, 0) and normal +z, a start at (1, 0) dragged by (0, 1) aims
    // at (1, 1), so the start angle grows by 45 degrees.
    const double angle = (end - center).angleTo((end + offset) - center, arc->normal());
    if (index == 0)
      arc->setStartAngle(arc->startAngle() + angle);
    else
      arc->setEndAngle(arc->endAngle() + angle);
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdResult OdDbArcGripPointsPE::getOsnapPoints(const OdDbEntity* entity, OdDb::OsnapMode snapMode,
                                             OdGsMarker, const OdGePoint3d& pickPoint,
                                             const OdGePoint3d& lastPoint,
                                             const OdGeMatrix3d& worldToEye,
                                             OdGePoint3dArray& snapPoints,
                                             const OdGeMatrix3d&) const {
  OdGePoint3dArray grips;
  const OdResult result = getGripPoints(entity, grips);
  if (result != eOk)
    return result;
  const OdDbArcPtr arc = OdDbArc::castChecked(entity);
  const OdGePoint3d center = arc->center();
  const double radius = arc->radius();
  const OdGeVector3d normal = arc->normal();
  // The direction from the centre to the last point projected into the arc's plane.
  const auto towardsLastPoint = [&](OdGeVector3d& direction) {
    OdGePoint3d projected;
    // A last point that can't be projected, or that falls on the centre, gives no direction, and
    // the perpendicular and tangent snaps then return eNotApplicable.
    if (!OdGePlane(center, normal).project(lastPoint, projected))
      return false;
    direction = projected - center;
    return !direction.isZeroLength();
  };
  switch (snapMode) {
  case OdDb::kOsnapEnd:
    snapPoints.append(grips[0]);
    snapPoints.append(grips[1]);
    break;
  case OdDb::kOsnapMid:
    snapPoints.append(grips[2]);
    break;
  case OdDb::kOsnapCenter:
    snapPoints.append(grips[3]);
    break;
  case OdDb::kOsnapQuadrant: {
    // An arc outside a database has the world axes.
    OdGeVector3d xAxis = OdGeVector3d::kXAxis;
    OdGeVector3d yAxis = OdGeVector3d::kYAxis;
    if (const OdDbDatabase* database = arc->database()) {
      xAxis = database->getUCSXDIR();
      yAxis = database->getUCSYDIR();
    }
    // The axes must lie in the arc's plane, or the centre plus an axis times the radius would
    // leave the circle. The four points belong to the full circle, whatever the arc's sweep.
    if (!normal.isParallelTo(xAxis.crossProduct(yAxis)))
      return eInvalidAxis;
    snapPoints.append(center + xAxis * radius);
    snapPoints.append(center - xAxis * radius);
    snapPoints.append(center + yAxis * radius);
    snapPoints.append(center - yAxis * radius);
    break;
  }
  case OdDb::kOsnapPerpendicular: {
    OdGeVector3d direction;
    if (!towardsLastPoint(direction))
      return eNotApplicable;
    direction.normalize();
    // A line through the centre meets the circle squarely on both sides. Centre (0, 0), radius 2
    // and last point (5, 0) give (2, 0) and (-2, 0).
    snapPoints.append(center + direction * radius);
    snapPoints.append(center - direction * radius);
    break;
  }
  case OdDb::kOsnapTangent: {
    OdGeVector3d direction;
    if (!towardsLastPoint(direction))
      return eNotApplicable;
    const double distance = direction.length();
    // A tangent needs a last point outside the circle. Zero distance was already ruled out by
    // towardsLastPoint.
    if (!(radius / distance < 1.0))
      return eNotApplicable;
    // The radius meets the tangent at a right angle, so the cosine of theta is radius / distance.
    // With centre (0, 0), radius 5 and last point (10, 0), theta is 60 degrees, toCircle is (5, 0)
    // and the points are about (2.5, 4.33) and (2.5, -4.33).
    const double theta = std::acos(radius / distance);
    const OdGeVector3d toCircle = direction * (radius / distance);
    snapPoints.append(center + OdGeVector3d(toCircle).rotateBy(theta, normal));
    snapPoints.append(center + OdGeVector3d(toCircle).rotateBy(-theta, normal));
    break;
  }
  case OdDb::kOsnapNear: {
    // The eye's z axis brought back into world space, so that nearness is judged as the user sees
    // it. If the search fails, no point is added and the result is still eOk.
    const OdGeVector3d viewDirection = worldToEye.inverse() * OdGeVector3d::kZAxis;
    OdGePoint3d nearest;
    if (arc->getClosestPointTo(pickPoint, viewDirection, nearest, false) == eOk)
      snapPoints.append(nearest);
    break;
  }
  default:
    break;
  }
  return eOk;
}
