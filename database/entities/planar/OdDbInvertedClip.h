#pragma once
// Inverted clips: the vectoriser clips to the inside of a polygon only, so a clip that hides the
// inside becomes an ordinary one around an outer rectangle and, through a slit 8e-5 wide, around
// the clip polygon the other way. Files keep the defining polygon in the round-trip record
// "ACAD_XREC_ROUNDTRIP" (102 "ACAD_INVERTEDCLIP_ROUNDTRIP", its points as 10, 102
// "ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE", the outer polygon as 10).

#include "geometry/values/OdGePoint2d.h"
#include "runtime/containers/OdArray.h"

class OdDbObject;
class OdDbObjectId;
class OdDbSpatialFilter;
class OdGeExtents3d;
class OdGeMatrix3d;

using OdDbClipPolygon = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

// A clip rectangle given by two opposite corners as its four corners, in the order p, (p.x, q.y),
// q, (q.x, p.y); any other polygon as it is.
OdDbClipPolygon oddbClipRectangleCorners(const OdDbClipPolygon& polygon);
// The outer polygon of the clip polygon within the rectangle (x0, y0)-(x1, y1); false when the
// result is not a proper polygon. OdError_InvalidIndex for an empty polygon.
bool oddbBuildInvertedClipPolygon(const OdDbClipPolygon& polygon, double x0, double y0, double x1,
                                  double y1, OdDbClipPolygon& outer);
// The block reference that owns the filter (through "ACAD_FILTER" and its extension dictionary)
// and its block transform; false when the filter belongs to none.
bool oddbFindClippedReference(const OdDbSpatialFilter* filter, OdGeMatrix3d& blockTransform,
                              OdDbObjectId& referenceId);
// The reference's extents together with its clip polygon (measured by
// OdGiFastExtCalcForSpatialFilter), grown by 0.05 of their size on each side, or by 1e10 when the
// reference draws an xline or a ray; an empty result is the origin. False when the reference does
// not open.
bool oddbReferenceExtentsWithClip(const OdDbObjectId& referenceId, OdGeExtents3d& extents);
// Writes the record into the object's extension dictionary (made when missing); false without
// writing for fewer than 2 defining or 3 outer points.
bool oddbWriteInvertedClipRoundTrip(OdDbObject* object, const OdDbClipPolygon& defining,
                                    const OdDbClipPolygon& outer);
// Reads and erases the record (and an extension dictionary left empty). With listFirst the
// defining points are appended to `result` and the outer ones compared with `compare`; without,
// the other way round. False when the record is missing, malformed or does not match.
bool oddbReadInvertedClipRoundTrip(OdDbObject* object, const OdDbClipPolygon& compare,
                                   bool listFirst, OdDbClipPolygon& result);
