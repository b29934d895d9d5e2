/*
 * Supplies the editing grips of dimensions and turns a dragged grip back into changes of the
 * dimension's defining points. moveGripPointsAt drives this: it collects the grips from the
 * overriding class, shifts the chosen ones, hands the array to applyMovedGripPoints and then has
 * the dimension block recomputed. A point's place in that array is the link between the two
 * halves, so the order in which getGripPoints fills it must match the case numbers used when
 * applying. Most of the constructions run in 2D in the plane of the dimension's normal and return
 * to world at the elevation of one of its own points. The helpers report unusable input by
 * throwing OdError, which moveGripPointsAt turns into a result code.
 */
#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/entities/dimensions/OdDbDimension.h"
#include "geometry/curves/OdGeLine2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kAngleTolerance = 1e-10;

// The plane system of a dimension's normal: world coordinates when the normal is the Z axis.
class PlaneSystem {
public:
  // For a Z normal the matrices are neither set up nor used, so points pass through unchanged. The
  // flag has to be consulted before either matrix is applied.
  explicit PlaneSystem(const OdGeVector3d& normal) : m_world(normal == OdGeVector3d::kZAxis) {
    if (!m_world) {
      m_toPlane = OdGeMatrix3d::worldToPlane(normal);
      m_toWorld = OdGeMatrix3d::planeToWorld(normal);
    }
  }
  OdGePoint3d toPlane(const OdGePoint3d& point) const {
    return m_world ? point : m_toPlane * point;
  }
  // The plane point as a 2D point (its z dropped).
  OdGePoint2d flat(const OdGePoint3d& point) const {
    const OdGePoint3d p = toPlane(point);
    return OdGePoint2d(p.x, p.y);
  }
  double elevationOf(const OdGePoint3d& point) const { return toPlane(point).z; }
  // Takes back the elevation that flat() dropped; a caller that passes the wrong one shifts the
  // point along the normal.
  OdGePoint3d toWorld(const OdGePoint2d& point, double elevation) const {
    const OdGePoint3d p(point.x, point.y, elevation);
    return m_world ? p : m_toWorld * p;
  }

private:
  bool m_world;
  OdGeMatrix3d m_toPlane;
  OdGeMatrix3d m_toWorld;
};

// The intersection of two infinite lines; `point` is left as it was when they are parallel.
void intersect(const OdGePoint2d& p, const OdGeVector2d& u, const OdGePoint2d& q,
               const OdGeVector2d& v, OdGePoint2d& point) {
  // The result of intersectWith is dropped, so a caller that needs a fallback for parallel lines
  // has to preset `point`.
  OdGeLine2d(p, u).intersectWith(OdGeLine2d(q, v), point);
}

// Takes the vector by value because rotateBy turns it in place; the caller's vector stays as it
// was.
OdGeVector2d rotated(OdGeVector2d vector, double angle) {
  return vector.rotateBy(angle);
}

// The counter-clockwise angle from a to b, 0 to 2 pi.
double ccwAngle(const OdGeVector2d& a, const OdGeVector2d& b) {
  // Cross and dot product give the signed angle, and neither vector needs unit length. From (1, 0)
  // to (0, -1) they are -1 and 0, so atan2 gives -pi/2, which the shift below turns into 3 pi/2.
  double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  if (angle < 0.0)
    angle += 2.0 * kPi;
  return angle;
}

// The unit vector; OdError 5 for a zero vector.
OdGeVector3d unit(const OdGeVector3d& vector) {
  if (vector.isZeroLength())
    throw OdError(eInvalidInput);
  return vector / vector.length();
}
OdGeVector2d unit(const OdGeVector2d& vector) {
  const double length = vector.length();
  if (length <= 1e-300)
    throw OdError(eInvalidInput);
  return vector / length;
}

// The first index when it names a grip of the array: −1 for no index; OdError 28 beyond it.
OdInt32 draggedGrip(const OdGePoint3dArray& points, const OdGeIntArray& indices) {
  // Only the first index selects the grip to apply. Further indices have had their points shifted
  // by moveGripPointsAt, but start no change of their own.
  if (indices.isEmpty())
    return -1;
  const OdInt32 k = indices[0];
  if (k < 0 || OdUInt32(k) >= points.length())
    throw OdError(eInvalidIndex);
  return k;
}

// Grows the array by `count` points and answers where the new ones start.
OdUInt32 grow(OdGePoint3dArray& points, OdUInt32 count) {
  // Points already in the array are kept, and the caller writes from the returned start onwards.
  const OdUInt32 start = points.length();
  points.resize(start + count);
  return start;
}

// The linear kinds: their points, directions and the shared moves of grips 3 to 5.
template <class Dimension>
struct Linear {
  // Copies of the points as they were at construction. The setters called in apply() therefore
  // don't disturb the geometry it is still computing from.
  const PlaneSystem plane;
  const OdGePoint3d origin1;
  const OdGePoint3d origin2;
  const OdGePoint3d line;

  explicit Linear(const Dimension& dimension)
      : plane(dimension.normal()), origin1(dimension.firstExtensionOrigin()),
        origin2(dimension.secondExtensionOrigin()), line(dimension.dimensionLineLocation()) {}

  // The end of the dimension line at the first extension line.
  OdGePoint3d lineEnd(const OdGeVector2d& along, const OdGeVector2d& extension) const {
    // With origins (0, 0) and (10, 0), the line point at (10, 5) and perpendicular extension
    // lines, the horizontal through (10, 5) meets the vertical through (0, 0) at (0, 5).
    OdGePoint2d end;
    intersect(plane.flat(line), along, plane.flat(origin1), extension, end);
    return plane.toWorld(end, plane.elevationOf(origin1));
  }

  // Grip 3 dragged to `to`, displaced by `by` in the plane.
  static void moveLine(Dimension& dimension, const PlaneSystem& plane, const OdGePoint3d& to,
                       const OdGeVector2d& by, const OdGePoint3dArray& points) {
    // The line point is written directly when the text has its default place or DIMTMOVE doesn't
    // tie the line to the text. Otherwise just the text position is shifted.
    if (dimension.isUsingDefaultTextPosition() || dimension.dimtmove() != 0) {
      dimension.setDimensionLineLocation(to);
      return;
    }
    // `by` runs from the new place back to the old one, hence the subtraction. A line point
    // dragged from (10, 5) to (10, 7) gives by = (0, -2), and the text moves up by 2. Index 4 is
    // the text grip in the order set by appendGrips.
    const OdGePoint3d text = plane.toPlane(points[4]);
    dimension.setTextPosition(plane.toWorld(OdGePoint2d(text.x - by.x, text.y - by.y), text.z));
  }

  void apply(Dimension& dimension, OdInt32 k, const OdGePoint3d& moved,
             const OdGePoint3dArray& points, const OdGeVector2d& along,
             const OdGeVector2d& extension) const {
    // The case numbers are the positions in which appendGrips adds the points. Index 5 exists just
    // for a dimension with a jog; without one, draggedGrip refuses it as out of range.
    switch (k) {
    case 0:
      dimension.setFirstExtensionOrigin(moved);
      break;
    case 1:
      dimension.setSecondExtensionOrigin(moved);
      break;
    case 2: {
      const OdGePoint2d p = plane.flat(moved);
      OdGePoint2d end;
      intersect(plane.flat(line), along, plane.flat(origin1), extension, end);
      OdGePoint2d newLine;
      // This grip sits on the first extension line while the stored point lies elsewhere on the
      // dimension line, so the drag is carried over. With the stored point at (10, 5) and the grip
      // dragged from (0, 5) to (1, 7), the horizontal through (1, 7) meets the vertical through
      // (10, 5) at (10, 7).
      intersect(p, along, plane.flat(line), extension, newLine);
      moveLine(dimension, plane, plane.toWorld(newLine, plane.elevationOf(origin1)), end - p,
               points);
      break;
    }
    case 3:
      moveLine(dimension, plane, moved, plane.flat(line) - plane.flat(moved), points);
      break;
    case 4:
      dimension.setTextPosition(moved);
      dimension.useSetTextPosition();
      break;
    case 5: {
      if (dimension.isUsingDefaultTextPosition() || dimension.dimtmove() != 0) {
        dimension.setDimensionLineLocation(moved);
      } else {
        // The direction from the second origin to the dimension line. When the two coincide it
        // stays zero, which skips the division and leaves the text in place.
        OdGeVector2d w = plane.flat(line) - plane.flat(origin2);
        if (w.length() > 0.0)
          w /= w.length();
        const OdGeVector2d drag = plane.flat(moved) - plane.flat(dimension.jogPosition());
        const OdGePoint3d text = plane.toPlane(points[4]);
        // Only the part of the drag along the extension direction moves the text; sliding the jog
        // along the dimension line doesn't. A drag of (3, 2) with w = (0, 1) shifts the text by
        // (0, 2). Here `by` points with the drag, so it is added.
        const OdGeVector2d by = w * drag.dotProduct(w);
        dimension.setTextPosition(plane.toWorld(OdGePoint2d(text.x + by.x, text.y + by.y), text.z));
      }
      // Comes last because the drag above is measured from the old jog position.
      dimension.setJogPosition(moved);
      break;
    }
    default:
      break;
    }
  }

  void appendGrips(const Dimension& dimension, OdGePoint3dArray& points,
                   const OdGePoint3d& end) const {
    // This order defines the grip indices used by apply() and by the text lookup in moveLine. The
    // jog has to stay last, since it is optional and would shift the others.
    points.append(origin1);
    points.append(origin2);
    points.append(end);
    points.append(line);
    points.append(dimension.textPosition());
    if (dimension.hasJog())
      points.append(dimension.jogPosition());
  }
};

// The directions of a rotated dimension: along the dimension line, and along its extension lines.
std::pair<OdGeVector2d, OdGeVector2d> rotatedDirections(const OdDbRotatedDimension& dimension) {
  const double oblique = dimension.obliqueAngle();
  const double rotation = dimension.rotationAngle();
  const OdGeVector2d along = rotated(OdGeVector2d::kXAxis, rotation);
  // An oblique angle of zero means extension lines square to the dimension line, not parallel to
  // it. Otherwise the quarter turn is taken off so that the angle counts from the dimension line:
  // rotation 0 and oblique 60 degrees turn Y by -30, giving a direction at 60 degrees.
  const OdGeVector2d extension =
      rotated(OdGeVector2d::kYAxis,
              rotation + oblique - (std::fabs(oblique) > kAngleTolerance ? kPi / 2.0 : 0.0));
  return {along, extension};
}

// The arc of an angular construction about `vertex` between the directions `first` and `second`
// (pointing towards the vertex), placed by a point `through` on the side the arc is to span: the
// directions turned to that side, the direction the arc starts from, and the arc point.
struct AngularArc {
  OdGeVector2d first;
  OdGeVector2d second;
  OdGeVector2d base;
  OdGePoint2d arcPoint;
};

AngularArc angularArcThrough(const OdGePoint2d& vertex, const OdGeVector2d& first,
                             const OdGeVector2d& second, const OdGePoint2d& through) {
  // The arc point starts as `through`, which remains the answer if the final intersection finds
  // parallel lines.
  AngularArc arc{first, second, second, through};
  const OdGeVector2d l = vertex - through;
  // The two lines split the plane into four sectors, and the sums and differences of these
  // unsigned angles tell which one holds l. With first at 0, second at 90 and l at -45 degrees, a2
  // - a1 = 135 - 45 equals the sweep, so second is turned to -90. If l lies between the given
  // directions, no test matches.
  const double sweep = second.angleTo(first);
  const double a1 = first.angleTo(l);
  const double a2 = second.angleTo(l);
  if (std::fabs((a2 - a1) - sweep) <= kAngleTolerance)
    arc.second = -second;
  if (std::fabs((a1 - a2) - sweep) <= kAngleTolerance)
    arc.first = -first;
  // Assigning from the parameters instead of negating again keeps the result right when l lies on
  // a sector border and meets more than one test.
  if (std::fabs((2.0 * kPi - (a1 + a2)) - sweep) <= kAngleTolerance) {
    arc.second = -second;
    arc.first = -first;
  }
  // Picks the clockwise end of the sector, so that turning counter-clockwise from base sweeps
  // across it. With l at 45, first at 0 and second at 90 degrees, the angle from l to first is
  // 315, so base is first.
  arc.base = ccwAngle(l, arc.first) <= kPi ? arc.second : arc.first;
  // The arc point is put a third of the way into the sector, whatever the direction of `through`,
  // which keeps it off both border lines.
  const OdGeVector2d r = rotated(arc.base, arc.second.angleTo(arc.first) / 3.0);
  // Vertex, `through` and the arc point form an isosceles triangle, so the chord meets r at half
  // of what the apex angle leaves of pi. This keeps the distance from the vertex: with l at 0 and
  // r at 60 degrees, q is at 120, parallel to the chord between two points of the same circle.
  const OdGeVector2d q = rotated(r, (kPi - ccwAngle(l, r)) / 2.0);
  intersect(through, q, vertex, r, arc.arcPoint);
  return arc;
}

// The point at the distance of `point` from the vertex, on the ray from the vertex through `arc`.
OdGePoint2d onArcRay(const OdGePoint2d& vertex, const OdGePoint2d& arc, const OdGePoint2d& point) {
  // For vertex (0, 0), arc (0, 2) and point (3, 4) the result is (0, 5). An arc point on the
  // vertex gives no ray, and unit() throws eInvalidInput.
  return vertex - unit(vertex - arc) * vertex.distanceTo(point);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared

OdResult OdDbDimGripPointsPE::moveGripPointsAt(OdDbEntity* entity, const OdGeIntArray& indices,
                                               const OdGeVector3d& offset) const {
  if (indices.isEmpty())
    return eOk;
  try {
    // Starts empty, because getGripPoints appends: only then do the indices equal the grip numbers
    // that applyMovedGripPoints switches on.
    OdGePoint3dArray points;
    getGripPoints(entity, points);
    for (const OdInt32 index : indices) {
      if (index < 0)
        throw OdError(eInvalidIndex);
      // An index past the end is skipped here, but when it comes first draggedGrip refuses it with
      // eInvalidIndex. An index listed twice is offset twice.
      if (OdUInt32(index) < points.length())
        points[index] += offset;
    }
    const OdResult result = applyMovedGripPoints(entity, points, indices);
    if (result != eOk)
      return result;
    // Reached only after a successful apply; the setters change the defining data, and the block
    // is rebuilt from it here.
    OdDbDimension::castChecked(entity)->recomputeDimBlock(true);
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

OdResult OdDbDimGripPointsPE::getOsnapPoints(const OdDbEntity*, OdDb::OsnapMode, OdGsMarker,
                                             const OdGePoint3d&, const OdGePoint3d&,
                                             const OdGeMatrix3d&, OdGePoint3dArray&,
                                             const OdGeMatrix3d&) const {
  // Reports success without adding a point, so dimensions contribute no snap points through this
  // call.
  return eOk;
}

OdResult OdDbDimGripPointsPE::applyMovedGripPoints(OdDbEntity*, const OdGePoint3dArray&,
                                                   const OdGeIntArray&) const {
  // The fallback for a class without its own override; moveGripPointsAt passes this code on and
  // leaves the block alone.
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------------------------
// Rotated and aligned

OdResult OdDbRotatedDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                   OdGePoint3dArray& gripPoints) const {
  const OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::castChecked(entity);
  const Linear<OdDbRotatedDimension> linear(*dimension);
  const auto [along, extension] = rotatedDirections(*dimension);
  linear.appendGrips(*dimension, gripPoints, linear.lineEnd(along, extension));
  return eOk;
}

OdResult OdDbRotatedDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                          const OdGePoint3dArray& points,
                                                          const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbRotatedDimensionPtr dimension = OdDbRotatedDimension::castChecked(entity);
  const Linear<OdDbRotatedDimension> linear(*dimension);
  const auto [along, extension] = rotatedDirections(*dimension);
  linear.apply(*dimension, k, points[k], points, along, extension);
  return eOk;
}

OdResult OdDbAlignedDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                   OdGePoint3dArray& gripPoints) const {
  const OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::castChecked(entity);
  const Linear<OdDbAlignedDimension> linear(*dimension);
  const double oblique = dimension->obliqueAngle();
  // Turns the extension direction back to the dimension line direction. Adding 2 pi to -oblique
  // changes nothing in the result, and neither does the sign of the direction, since infinite
  // lines are intersected.
  const double turn = std::fabs(oblique) > kAngleTolerance ? 2.0 * kPi - oblique : kPi / 2.0;
  const PlaneSystem& plane = linear.plane;
  OdGeVector2d extension = plane.flat(linear.line) - plane.flat(linear.origin2);
  // A dimension line through the second origin gives no direction, so a perpendicular of the
  // measured direction takes its place, or the Y axis when both origins coincide as well.
  if (extension.length() <= 1e-10) {
    const OdGeVector2d between = plane.flat(linear.origin2) - plane.flat(linear.origin1);
    if (between.length() > 1e-10) {
      const OdGeVector3d perpendicular = OdGeVector3d(between.x, between.y, 0.0).perpVector();
      extension = OdGeVector2d(perpendicular.x, perpendicular.y);
    } else {
      extension = OdGeVector2d::kYAxis;
    }
  }
  linear.appendGrips(*dimension, gripPoints, linear.lineEnd(rotated(extension, turn), extension));
  return eOk;
}

OdResult OdDbAlignedDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                          const OdGePoint3dArray& points,
                                                          const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::castChecked(entity);
  const Linear<OdDbAlignedDimension> linear(*dimension);
  const double oblique = dimension->obliqueAngle();
  // Here the dimension line's direction comes from the two origins rather than from the stored
  // line point. It is read before apply() writes a dragged origin, so it describes the dimension
  // before the move.
  const OdGeVector2d along = linear.plane.flat(linear.origin2) - linear.plane.flat(linear.origin1);
  const OdGeVector2d extension =
      rotated(along, std::fabs(oblique) > kAngleTolerance ? oblique : kPi / 2.0);
  linear.apply(*dimension, k, points[k], points, along, extension);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Radial and diametric

OdResult OdDbRadialDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                  OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 3);
  const OdDbRadialDimensionPtr dimension = OdDbRadialDimension::castChecked(entity);
  gripPoints[start] = dimension->centre();
  gripPoints[start + 1] = dimension->curvePoint();
  gripPoints[start + 2] = dimension->textPosition();
  return eOk;
}

OdResult OdDbRadialDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                         const OdGePoint3dArray& points,
                                                         const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbRadialDimensionPtr dimension = OdDbRadialDimension::castChecked(entity);
  const OdGePoint3d moved = points[k];
  const OdGePoint3d centre = dimension->centre();
  const OdGePoint3d chord = dimension->curvePoint();
  const OdGePoint3d text = dimension->textPosition();
  switch (k) {
  case 0: {
    // The text stays put and the curve point is placed towards it at the old radius. With centre
    // (0, 0), curve point (5, 0), text (8, 0) and the centre dragged to (8, -10), the curve point
    // becomes (8, -5). A centre dropped on the text throws before anything is set.
    const double radius = centre.distanceTo(chord);
    dimension->setCurvePoint(moved + unit(text - moved) * radius);
    dimension->setCentre(moved);
    break;
  }
  case 1: {
    const double textDistance = centre.distanceTo(text);
    const PlaneSystem plane(dimension->normal());
    const OdGePoint2d c = plane.flat(centre);
    const OdGePoint2d h = plane.flat(chord);
    const OdGeVector2d b = c - plane.flat(moved);
    OdGeVector2d f = c - h;
    // Keeps the radius, so only the direction of the drag counts. For centre (0, 0), curve point
    // (5, 0) and a drag to (0, 9), the angle from f to b is 90 degrees. Turning f by 315 gives the
    // chord direction (-1, 1), which meets the ray at (0, 5).
    f = rotated(f, 2.0 * kPi - (kPi - ccwAngle(f, b)) / 2.0);
    OdGePoint2d newChord;
    intersect(h, f, c, b, newChord);
    const OdGePoint3d chordPoint = plane.toWorld(newChord, plane.elevationOf(centre));
    // The text follows onto the new ray at its old distance: in that example, a text at (8, 0)
    // goes to (0, 8).
    dimension->setTextPosition(centre + unit(chordPoint - centre) * textDistance);
    dimension->setCurvePoint(chordPoint);
    break;
  }
  case 2: {
    const double radius = centre.distanceTo(chord);
    // The curve point swings to the side of the text at an unchanged radius; a text dropped on the
    // centre has no direction and throws eInvalidInput.
    dimension->setCurvePoint(centre + unit(moved - centre) * radius);
    dimension->setTextPosition(moved);
    break;
  }
  default:
    break;
  }
  return eOk;
}

OdResult OdDbDiametricDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                     OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 3);
  const OdDbDiametricDimensionPtr dimension = OdDbDiametricDimension::castChecked(entity);
  gripPoints[start] = dimension->curvePoint();
  gripPoints[start + 1] = dimension->oppositeCurvePoint();
  gripPoints[start + 2] = dimension->textPosition();
  return eOk;
}

OdResult OdDbDiametricDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                            const OdGePoint3dArray& points,
                                                            const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbDiametricDimensionPtr dimension = OdDbDiametricDimension::castChecked(entity);
  if (k > 2)
    return eOk;
  const PlaneSystem plane(dimension->normal());
  const double elevation = plane.elevationOf(dimension->curvePoint());
  const OdGePoint2d a = plane.flat(dimension->curvePoint());
  const OdGePoint2d b = plane.flat(dimension->oppositeCurvePoint());
  OdGePoint2d text = plane.flat(dimension->textPosition());
  const OdGePoint2d p = plane.flat(points[k]);
  const OdGePoint2d c(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
  // The turn is measured at the curve point's end. Grip 1 is the opposite end, so half a turn is
  // added to make its drag comparable.
  double turn = ccwAngle(c - a, c - p);
  if (k == 1)
    turn += kPi;
  // Dragging grip 1 also resizes: the half diameter becomes its distance from the centre. Grips 0
  // and 2 keep the length and just turn it. With ends (-5, 0) and (5, 0), grip 1 dragged to (0, 8)
  // gives (0, -8) and (0, 8), while grip 0 dragged to (0, -7) gives (0, -5) and (0, 5).
  OdGeVector2d e = rotated(b - a, turn);
  if (k == 1)
    e = unit(e) * c.distanceTo(p);
  else
    e *= 0.5;
  OdGePoint2d chord = c - e;
  OdGePoint2d far = c + e;
  if (std::fabs(turn) > kAngleTolerance)
    text = c + rotated(text - c, turn);
  if (k == 2) {
    text = p;
    dimension->useSetTextPosition();
    // Keeps the curve point as the end nearer to the text.
    if (text.distanceTo(chord) > text.distanceTo(far))
      std::swap(chord, far);
  }
  dimension->setOppositeCurvePoint(plane.toWorld(far, elevation));
  dimension->setCurvePoint(plane.toWorld(chord, elevation));
  dimension->setTextPosition(plane.toWorld(text, elevation));
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Ordinate

OdResult OdDbOrdinateDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                    OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 4);
  const OdDbOrdinateDimensionPtr dimension = OdDbOrdinateDimension::castChecked(entity);
  gripPoints[start] = dimension->featureLocation();
  gripPoints[start + 1] = dimension->leaderEnd();
  gripPoints[start + 2] = dimension->ordinateOrigin();
  gripPoints[start + 3] = dimension->textPosition();
  return eOk;
}

OdResult OdDbOrdinateDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                           const OdGePoint3dArray& points,
                                                           const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbOrdinateDimensionPtr dimension = OdDbOrdinateDimension::castChecked(entity);
  const OdGePoint3d moved = points[k];
  const PlaneSystem plane(dimension->normal());
  const double elevation = plane.elevationOf(dimension->featureLocation());
  // The offset from leader end to text, taken before any setter runs, so that dragging one can
  // carry the other along.
  const OdGeVector2d x = plane.flat(dimension->textPosition()) - plane.flat(dimension->leaderEnd());
  const bool textFollows = dimension->isUsingDefaultTextPosition() || dimension->dimtmove() != 2;
  switch (k) {
  case 0:
    dimension->setFeatureLocation(moved);
    break;
  case 2:
    dimension->setOrdinateOrigin(moved);
    break;
  case 1: {
    // With the leader end at (10, 0) and the text at (12, 0), a drag to (10, 5) puts the text at
    // (12, 5). unit() throws eInvalidInput when the two coincide, as the offset then has no
    // direction.
    const OdGePoint2d text = plane.flat(moved) + unit(x) * x.length();
    if (textFollows)
      dimension->setTextPosition(plane.toWorld(text, elevation));
    else
      dimension->setLeaderEnd(moved);
    break;
  }
  case 3:
    dimension->setTextPosition(moved);
    if (dimension->isUsingDefaultTextPosition() && dimension->dimtmove() != 2)
      dimension->setLeaderEnd(plane.toWorld(plane.flat(moved) - x, elevation));
    break;
  default:
    break;
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Angular

OdResult OdDb3PointAngularDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                         OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 5);
  const OdDb3PointAngularDimensionPtr dimension = OdDb3PointAngularDimension::castChecked(entity);
  gripPoints[start] = dimension->firstExtensionOrigin();
  gripPoints[start + 1] = dimension->secondExtensionOrigin();
  gripPoints[start + 2] = dimension->angleVertex();
  gripPoints[start + 3] = dimension->arcLocation();
  gripPoints[start + 4] = dimension->textPosition();
  return eOk;
}

OdResult OdDb3PointAngularDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                                const OdGePoint3dArray& points,
                                                                const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDb3PointAngularDimensionPtr dimension = OdDb3PointAngularDimension::castChecked(entity);
  const OdGePoint3d moved = points[k];
  // Dragging a defining point gives up a manually set text place, so that the text can follow the
  // new geometry. Index 4, the text itself, is left out.
  if (k < 4 && !dimension->isUsingDefaultTextPosition())
    dimension->useDefaultTextPosition();
  switch (k) {
  case 0:
    dimension->setFirstExtensionOrigin(moved);
    break;
  case 1:
    dimension->setSecondExtensionOrigin(moved);
    break;
  case 2:
    dimension->setAngleVertex(moved);
    break;
  case 3:
    dimension->setArcLocation(moved);
    break;
  case 4: {
    const PlaneSystem plane(dimension->normal());
    // The dragged text is brought back to the elevation of the first extension origin, so a drag
    // along the normal has no effect.
    dimension->setTextPosition(
        plane.toWorld(plane.flat(moved), plane.elevationOf(dimension->firstExtensionOrigin())));
    dimension->useSetTextPosition();
    break;
  }
  default:
    break;
  }
  return eOk;
}

OdResult OdDb2LineAngularDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                        OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 6);
  const OdDb2LineAngularDimensionPtr dimension = OdDb2LineAngularDimension::castChecked(entity);
  gripPoints[start] = dimension->firstLineStart();
  gripPoints[start + 1] = dimension->firstLineEnd();
  gripPoints[start + 2] = dimension->secondLineStart();
  gripPoints[start + 3] = dimension->secondLineEnd();
  gripPoints[start + 4] = dimension->arcLocation();
  gripPoints[start + 5] = dimension->textPosition();
  return eOk;
}

OdResult OdDb2LineAngularDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                               const OdGePoint3dArray& points,
                                                               const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDb2LineAngularDimensionPtr dimension = OdDb2LineAngularDimension::castChecked(entity);
  const OdGePoint3d moved = points[k];
  // Applies to the line ends and the arc point; just the text grip keeps a manually set text
  // place.
  if (k < 5 && !dimension->isUsingDefaultTextPosition())
    dimension->useDefaultTextPosition();
  switch (k) {
  case 0:
    dimension->setFirstLineStart(moved);
    return eOk;
  case 1:
    dimension->setFirstLineEnd(moved);
    return eOk;
  case 2:
    dimension->setSecondLineStart(moved);
    return eOk;
  case 3:
    dimension->setSecondLineEnd(moved);
    return eOk;
  case 4:
  case 5:
    break;
  default:
    return eOk;
  }
  const PlaneSystem plane(dimension->normal());
  const double elevation = plane.elevationOf(dimension->firstLineStart());
  const OdGePoint2d s1 = plane.flat(dimension->firstLineStart());
  const OdGePoint2d e1 = plane.flat(dimension->firstLineEnd());
  const OdGePoint2d s2 = plane.flat(dimension->secondLineStart());
  const OdGePoint2d e2 = plane.flat(dimension->secondLineEnd());
  const OdGePoint2d arc = plane.flat(dimension->arcLocation());
  const OdGePoint2d p = plane.flat(moved);
  OdGePoint2d vertex;
  intersect(e1, e1 - s1, s2, s2 - e2, vertex);
  // The same two directions as in the intersection above, which angularArcThrough turns to the
  // dragged side. A dragged text stands in for the arc point by its distance alone: the arc keeps
  // to its present ray and takes the radius of the text.
  const OdGePoint2d newArc =
      angularArcThrough(vertex, e1 - s1, s2 - e2, k == 4 ? p : onArcRay(vertex, arc, p)).arcPoint;
  // A text drag takes the arc along only when DIMTMOVE is 0; with other settings the text moves
  // alone.
  if (k == 4 || dimension->dimtmove() == 0)
    dimension->setArcLocation(plane.toWorld(newArc, elevation));
  if (k == 5) {
    dimension->useSetTextPosition();
    dimension->setTextPosition(moved);
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Arc length and jogged radius

OdResult OdDbArcDimGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                               OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 4);
  const OdDbArcDimensionPtr dimension = OdDbArcDimension::castChecked(entity);
  gripPoints[start] = dimension->firstExtensionOrigin();
  gripPoints[start + 1] = dimension->secondExtensionOrigin();
  gripPoints[start + 2] = dimension->arcLocation();
  gripPoints[start + 3] = dimension->textPosition();
  return eOk;
}

OdResult OdDbArcDimGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                      const OdGePoint3dArray& points,
                                                      const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbArcDimensionPtr dimension = OdDbArcDimension::castChecked(entity);
  const OdGePoint3d moved = points[k];
  if (k < 3 && !dimension->isUsingDefaultTextPosition())
    dimension->useDefaultTextPosition();
  if (k == 0) {
    dimension->setFirstExtensionOrigin(moved);
    return eOk;
  }
  if (k == 1) {
    dimension->setSecondExtensionOrigin(moved);
    return eOk;
  }
  if (k > 3)
    return eOk;
  // The two-line angular construction with the arc centre as vertex.
  const PlaneSystem plane(dimension->normal());
  const double elevation = plane.elevationOf(dimension->firstExtensionOrigin());
  // The lines through the two origins meet in the arc centre, so no intersection is needed to find
  // the vertex.
  const OdGePoint2d centre = plane.flat(dimension->arcCentre());
  const OdGePoint2d o1 = plane.flat(dimension->firstExtensionOrigin());
  const OdGePoint2d o2 = plane.flat(dimension->secondExtensionOrigin());
  const OdGePoint2d p = plane.flat(moved);
  if (k == 3)
    dimension->useSetTextPosition();
  const OdGePoint2d a = plane.flat(dimension->arcLocation());
  const AngularArc arc =
      angularArcThrough(centre, centre - o1, centre - o2, k == 2 ? p : onArcRay(centre, a, p));
  // The directions point towards the centre, so the text is found by going the other way from the
  // middle one. With centre (0, 0), origins (5, 0) and (0, 5) and the arc dragged to (6, 6), the
  // middle direction is at 225 degrees and the text lands on (6, 6), while the arc point is stored
  // at 30 degrees on the same radius.
  const OdGeVector2d middle = rotated(arc.base, arc.first.angleTo(arc.second) / 2.0);
  const OdGePoint2d text = k == 3 ? p : centre - unit(middle) * centre.distanceTo(arc.arcPoint);
  if (k == 2 || dimension->dimtmove() == 0)
    dimension->setArcLocation(plane.toWorld(arc.arcPoint, elevation));
  dimension->setTextPosition(plane.toWorld(text, elevation));
  return eOk;
}

OdResult OdDbRadialDimLargeGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                       OdGePoint3dArray& gripPoints) const {
  const OdUInt32 start = grow(gripPoints, 4);
  const OdDbRadialDimensionLargePtr dimension = OdDbRadialDimensionLarge::castChecked(entity);
  gripPoints[start] = dimension->curvePoint();
  gripPoints[start + 1] = dimension->displayedCentre();
  gripPoints[start + 2] = dimension->jogLocation();
  gripPoints[start + 3] = dimension->textPosition();
  return eOk;
}

OdResult OdDbRadialDimLargeGripPointsPE::applyMovedGripPoints(OdDbEntity* entity,
                                                              const OdGePoint3dArray& points,
                                                              const OdGeIntArray& indices) const {
  const OdInt32 k = draggedGrip(points, indices);
  if (k < 0)
    return eOk;
  const OdDbRadialDimensionLargePtr dimension = OdDbRadialDimensionLarge::castChecked(entity);
  if (k > 3)
    return eOk;
  const PlaneSystem plane(dimension->normal());
  const double elevation = plane.elevationOf(dimension->curvePoint());
  const OdGePoint2d centre = plane.flat(dimension->largeRadiusCentre());
  OdGePoint2d chord = plane.flat(dimension->curvePoint());
  OdGePoint2d displayed = plane.flat(dimension->displayedCentre());
  const OdGePoint2d text = plane.flat(dimension->textPosition());
  const OdGePoint2d p = plane.flat(points[k]);
  auto write = [&](const OdGePoint2d& point) { return plane.toWorld(point, elevation); };
  switch (k) {
  case 0: {
    // Curve point and text both go onto the ray through the dragged point, each at its old
    // distance from the large centre. With centre (0, 0) and curve point (10, 0), a drag to (0, 3)
    // gives (0, 10).
    const OdGeVector2d towards = unit(centre - p);
    chord = centre - towards * centre.distanceTo(chord);
    dimension->setCurvePoint(write(chord));
    dimension->setTextPosition(write(centre - towards * text.distanceTo(centre)));
    break;
  }
  case 1:
    displayed = p;
    dimension->setDisplayedCentre(write(displayed));
    break;
  case 2: {
    const OdGeVector2d g = centre - chord;
    const OdGeVector2d n = rotated(g, dimension->dimjogang());
    // Presetting both to p keeps the jog at the dragged point when the jog direction is parallel
    // to g and there is no intersection.
    OdGePoint2d q1 = p;
    OdGePoint2d q2 = p;
    intersect(centre, g, p, n, q1);
    intersect(displayed, g, p, n, q2);
    // Halfway between the two radius lines, measured along the jog direction. With centre (0, 0),
    // curve point (10, 0), displayed centre (4, 2), a jog angle of 90 degrees and a drag to (7,
    // 0), the crossings are (7, 0) and (7, 2), giving (7, 1). Returning here keeps the reset below
    // from overwriting it.
    dimension->setJogLocation(write(OdGePoint2d((q1.x + q2.x) / 2.0, (q1.y + q2.y) / 2.0)));
    return eOk;
  }
  case 3:
    chord = centre - unit(centre - p) * centre.distanceTo(chord);
    dimension->setCurvePoint(write(chord));
    dimension->setTextPosition(write(p));
    dimension->useSetTextPosition();
    break;
  default:
    break;
  }
  // After any other grip the jog goes back to the midpoint of curve point and displayed centre, so
  // a place chosen by hand is lost. It uses the updated locals: (10, 0) and (4, 2) give (7, 1).
  dimension->setJogLocation(
      write(OdGePoint2d((chord.x + displayed.x) / 2.0, (chord.y + displayed.y) / 2.0)));
  return eOk;
}
