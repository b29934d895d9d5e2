/*
 * Builds a single ring covering the area between a clip polygon and an outer rectangle, joining
 * the two by a narrow slit so that one outline can describe a region with a hole. Other functions
 * follow the owners of a spatial filter up to its block reference and measure a reference with a
 * margin. The defining polygon and the built ring can be stored together in an Xrecord; the reader
 * returns one of the lists, checks the other against the points it is given, and then deletes the
 * record.
 */
#include "database/entities/planar/OdDbInvertedClip.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/planar/OdGiFastExtCalcForSpatialFilter.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <limits>

namespace {

// The shift along the rectangle's edge that keeps the two sides of the slit apart.
constexpr double kSlitHalfWidth = 4e-5;
constexpr double kExtentsGrowth = 0.05;
constexpr double kUnboundedGrowth = 1e10; // an xline or a ray was drawn
const OdChar kRecordKey[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kListMarker[] = u"ACAD_INVERTEDCLIP_ROUNDTRIP";
const OdChar kCompareMarker[] = u"ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE";

// Distance from p to the segment a-b, with the foot of the perpendicular when it meets it.
double distanceToSegment(const OdGePoint2d& p, const OdGePoint2d& a, const OdGePoint2d& b,
                         OdGePoint2d& foot, bool& meets) {
  // The distance uses the clamped t, the foot the unclamped one. For p (3,2) and the segment
  // (0,0)-(10,0), t is 0.3, the foot (3,0) and the distance 2. For p (12,0), t is 1.2, so `meets`
  // is false, the foot lies past the end and the distance is 2. A segment of no length gives t = 0
  // and its own point.
  const OdGeVector2d edge = b - a;
  const double length2 = edge.lengthSquared();
  const double t = length2 > 0 ? (p - a).dotProduct(edge) / length2 : 0.0;
  meets = t >= 0.0 && t <= 1.0;
  const OdGePoint2d closest = a + edge * std::clamp(t, 0.0, 1.0);
  foot = a + edge * t;
  return p.distanceTo(closest);
}

// Where the line through p along d crosses the segment a-b.
bool crossSegment(const OdGePoint2d& p, const OdGeVector2d& d, const OdGePoint2d& a,
                  const OdGePoint2d& b, OdGePoint2d& crossing) {
  // The line is endless both ways; just the segment is bounded. With p (0,0), d (0,1) and the
  // segment (-1,5)-(3,5), the denominator is -4 and s is -1 / -4 = 0.25, so the crossing is (0,5).
  // Parallel lines and sides of no length have no crossing.
  const OdGeVector2d side = b - a;
  const double denominator = d.x * side.y - d.y * side.x;
  if (std::fabs(denominator) < 1e-300)
    return false;
  const OdGeVector2d ap = a - p;
  const double s = (ap.x * d.y - ap.y * d.x) / denominator; // along the side
  if (s < 0.0 || s > 1.0)
    return false;
  crossing = a + side * s;
  return true;
}

} // namespace

OdDbClipPolygon oddbClipRectangleCorners(const OdDbClipPolygon& polygon) {
  // Two points stand for opposite corners: (0,0) and (4,3) become (0,0), (0,3), (4,3), (4,0).
  // Another count is returned as it is.
  if (polygon.length() != 2)
    return polygon;
  const OdGePoint2d p = polygon[0];
  const OdGePoint2d q = polygon[1];
  OdDbClipPolygon corners;
  corners.append(p);
  corners.append(OdGePoint2d(p.x, q.y));
  corners.append(q);
  corners.append(OdGePoint2d(q.x, p.y));
  return corners;
}

bool oddbBuildInvertedClipPolygon(const OdDbClipPolygon& polygon, double x0, double y0, double x1,
                                  double y1, OdDbClipPolygon& outer) {
  // An empty polygon throws, while a ring that fails the final check returns false and leaves
  // `outer` untouched.
  if (polygon.isEmpty())
    throw OdError(eInvalidIndex);
  OdDbClipPolygon b = oddbClipRectangleCorners(polygon);
  if (polygon.length() == 2) {
    // The outline starts at (p.x, q.y).
    const OdGePoint2d first = b[0];
    b.removeAt(0);
    b.append(first);
  }
  const OdUInt32 n = b.length();
  // The corners run round the rectangle, so edge i goes from corner i to corner (i + 1) % 4.
  const OdGePoint2d corner[4] = {OdGePoint2d(x0, y0), OdGePoint2d(x0, y1), OdGePoint2d(x1, y1),
                                 OdGePoint2d(x1, y0)};
  // The vertex and rectangle edge nearest each other.
  OdUInt32 k = 0;
  unsigned edge = 0;
  double best = std::numeric_limits<double>::max();
  for (OdUInt32 vertex = 0; vertex < n; ++vertex) {
    for (unsigned i = 0; i < 4; ++i) {
      OdGePoint2d foot;
      bool meets = false;
      const double distance =
          distanceToSegment(b[vertex], corner[i], corner[(i + 1) % 4], foot, meets);
      // The strict comparison lets the first pair win a tie, so equal distances give a repeatable
      // choice.
      if (distance < best) {
        best = distance;
        k = vertex;
        edge = i;
      }
    }
  }
  OdGePoint2d f;
  bool meets = false;
  distanceToSegment(b[k], corner[edge], corner[(edge + 1) % 4], f, meets);
  if (!meets)
    f = OdGePoint2d(0.0, 0.0);
  // u runs along the chosen edge and `across` at right angles to it, the direction of the slit. An
  // edge of no length leaves u at zero, as it can't be normalized.
  OdGeVector2d u = corner[(edge + 1) % 4] - corner[edge];
  if (!u.isZeroLength())
    u.normalize();
  const OdGeVector2d across(-u.y, u.x);
  // The side of the polygon a slit line crosses nearest the vertex.
  OdUInt32 j = 0;
  OdGePoint2d x;
  OdGeVector2d v;
  best = std::numeric_limits<double>::max();
  for (OdUInt32 side = 0; side < n; ++side) {
    // A line through the vertex itself would meet the polygon at that vertex. Shifting it to
    // either side gives a second point on a nearby side, and v keeps the shift so that the slit's
    // far end moves by the same amount.
    for (const double offset : {-kSlitHalfWidth, kSlitHalfWidth}) {
      OdGePoint2d crossing;
      if (!crossSegment(b[k] + u * offset, across, b[side], b[(side + 1) % n], crossing))
        continue;
      const double distance = crossing.distanceTo(b[k]);
      if (distance < best) {
        best = distance;
        j = side;
        x = crossing;
        v = u * offset;
      }
    }
  }
  // The side into vertex 0 is the last one: start the polygon one vertex earlier, so that the
  // points between the slit's ends are not dropped.
  if (k == 0 && j == n - 1 && n > 2) {
    // With n = 4, k = 0 and j = 3 the order becomes b3, b0, b1, b2. The old vertex 0 is now at 1,
    // and the side leading into it is side 0.
    OdDbClipPolygon rotated;
    rotated.append(b[n - 1]);
    for (OdUInt32 i = 0; i + 1 < n; ++i)
      rotated.append(b[i]);
    b = rotated;
    k = 1;
    j = 0;
  }
  const OdUInt32 lo = std::min(j, k);
  const OdUInt32 hi = std::max(j, k);
  OdDbClipPolygon p;
  // Room for the n vertices, the crossing, the two slit ends on the rectangle and its four
  // corners.
  p.setCapacity(n + 7);
  for (OdUInt32 i = 0; i <= lo; ++i)
    p.append(b[i]);
  // The ring leaves the polygon at whichever slit end comes first in vertex order, the crossing or
  // vertex k, and returns at the other after going round the rectangle.
  if (j < k) {
    p.append(x);
    p.append(f + v);
  } else {
    p.append(f);
  }
  // Going backwards from the start of the edge finishes at its other end, leaving the slit's edge
  // open: edge 1 gives corners 1, 0, 3, 2.
  for (int step = 0; step < 4; ++step)
    p.append(corner[(edge + 4 - step) % 4]);
  if (j < k) {
    p.append(f);
    p.append(b[k]);
  } else {
    p.append(f + v);
    p.append(x);
  }
  const OdUInt32 m = p.length();
  // Tests whether the corners run the right way between the slit ends. On an edge of length 10
  // with the ends at 4 and 4.00004, the two outer pieces add up to 9.99996, and the order stays.
  // With the second end at 3.99996 they add up to 10.00004: the pieces overlap, and the four
  // corners are reversed.
  if (m >= 7 && p[m - 6].distanceTo(p[m - 3]) <
                    p[m - 7].distanceTo(p[m - 6]) + p[m - 3].distanceTo(p[m - 2])) {
    std::swap(p[m - 6], p[m - 3]);
    std::swap(p[m - 5], p[m - 4]);
  }
  for (OdUInt32 i = hi + 1; i < n; ++i)
    p.append(b[i]);
  if (!odgiIsProperPolygon(p))
    return false;
  outer = p;
  return true;
}

bool oddbFindClippedReference(const OdDbSpatialFilter* filter, OdGeMatrix3d& blockTransform,
                              OdDbObjectId& referenceId) {
  // The filter belongs to a dictionary, which belongs to the extension dictionary of the
  // reference. A missing link or an owner that is no block reference gives false, with both
  // outputs unchanged.
  const OdDbObjectPtr filters = filter->ownerId().openObjectOrNull();
  if (filters.isNull())
    return false;
  const OdDbObjectPtr extension = filters->ownerId().openObjectOrNull();
  if (extension.isNull())
    return false;
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(extension->ownerId().openObjectOrNull().get());
  if (reference.isNull())
    return false;
  blockTransform = reference->blockTransform();
  referenceId = reference->objectId();
  return true;
}

bool oddbReferenceExtentsWithClip(const OdDbObjectId& referenceId, OdGeExtents3d& extents) {
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrNull().get());
  if (reference.isNull())
    return false;
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(reference->database(), false);
  OdStaticRxObject<OdGiFastExtCalcForSpatialFilter> calculator;
  calculator.setContext(&context);
  calculator.draw(reference.get());
  OdGeExtents3d measured;
  calculator.getExtents(measured);
  // A reference that draws nothing measurable is given a box of no size at the origin.
  if (!measured.isValidExtents())
    measured.set(OdGePoint3d::kOrigin, OdGePoint3d::kOrigin);
  // The margin applies on both ends of an axis: a box of 100 by 40 grows by 5 and 2 per side to
  // 110 by 44. An unbounded line has no usable size, so a fixed huge margin replaces the share.
  const OdGeVector3d grow = calculator.unboundedSeen()
                                ? OdGeVector3d(kUnboundedGrowth, kUnboundedGrowth, kUnboundedGrowth)
                                : (measured.maxPoint() - measured.minPoint()) * kExtentsGrowth;
  extents.set(measured.minPoint() - grow, measured.maxPoint() + grow);
  return extents.isValidExtents();
}

bool oddbWriteInvertedClipRoundTrip(OdDbObject* object, const OdDbClipPolygon& defining,
                                    const OdDbClipPolygon& outer) {
  // Refused before the record is opened, so a polygon that is too short leaves the object
  // unchanged.
  if (defining.length() < 2 || outer.length() < 3)
    return false;
  // The layout is a marker, the defining points, a second marker and the ring's points. The reader
  // tells the lists apart by the markers alone, as both use group 10.
  const OdResBufPtr head = OdResBuf::newRbFromWideChars(102, kListMarker);
  OdResBufPtr last = head;
  for (const OdGePoint2d& point : defining)
    last = last->setNext(OdResBuf::newRbPoint2d(10, point));
  last = last->setNext(OdResBuf::newRbFromWideChars(102, kCompareMarker));
  for (const OdGePoint2d& point : outer)
    last = last->setNext(OdResBuf::newRbPoint2d(10, point));
  const OdDbXrecordPtr record = oddbOpenXrecord(object, OdString(kRecordKey), true);
  record->setFromResBufChain(head);
  return true;
}

bool oddbReadInvertedClipRoundTrip(OdDbObject* object, const OdDbClipPolygon& compare,
                                   bool listFirst, OdDbClipPolygon& result) {
  // listFirst selects the list that is appended to `result`; the other must equal `compare`.
  // Points may already have been added when this returns false, so check the answer before using
  // them.
  const OdDbObjectId extensionId = object->extensionDictionary();
  if (extensionId.isNull())
    return false;
  bool ok = true;
  {
    // The inner scope releases the dictionary and the record, both opened for writing, before the
    // extension dictionary is cleaned up below.
    const OdDbDictionaryPtr extension =
        OdDbDictionary::castChecked(extensionId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbXrecordPtr record = OdDbXrecord::cast(
        extension->getEntryId(OdString(kRecordKey)).openObjectOrNull(OdDb::kForWrite).get());
    if (record.isNull())
      return false;
    OdResBufPtr item = record->getResBufChain();
    // The group-10 items from `item` on, appended or compared.
    const auto takePoints = [&](bool append) {
      OdUInt32 position = 0;
      // Stops at the first other group and leaves `item` there, which is where the marker test
      // picks up.
      for (; !item.isNull() && item->groupCode() == 10; item = item->next()) {
        const OdGePoint3d& point = item->getPoint3d();
        if (append)
          result.append(OdGePoint2d(point.x, point.y));
        else if (position >= compare.length() ||
                 !compare[position].isEqualTo(OdGePoint2d(point.x, point.y)))
          ok = false;
        ++position;
      }
      // The loop catches extra or differing points; this catches a stored list that is shorter
      // than the expected one.
      if (!append && position != compare.length())
        ok = false;
    };
    const auto atMarker = [&](const OdChar* marker) {
      return !item.isNull() && item->groupCode() == 102 && item->getString() == OdString(marker);
    };
    if (atMarker(kListMarker)) {
      item = item->next();
      takePoints(listFirst);
      if (atMarker(kCompareMarker)) {
        item = item->next();
        takePoints(!listFirst);
      }
    }
    if (result.isEmpty())
      ok = false;
    // The record goes even when the lists differ, so it can't be read a second time.
    record->erase();
  }
  // Removes the extension dictionary too if the record was its last entry.
  object->eraseEmptyExtensionDictionary();
  return ok;
}
