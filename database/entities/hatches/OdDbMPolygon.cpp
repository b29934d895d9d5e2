// The polygon entity: loops handed to its embedded hatch, the crossing check, its own DWG and DXF
// records, drawing, explode, and its removal from R12 saves.

#include "database/entities/hatches/OdDbMPolygon.h"
#include "database/entities/hatches/OdDbMPolygonImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Serves both ways: dxfOutFields writes it ahead of the polygon's groups, and readDxfFields tests
// for it before handing over to dxfInFields. A change on one side alone would make the reader skip
// the data.
const OdChar kMarker[] = u"AcDbMPolygon";
// Precision argument for loop vertices and bulges in DXF. The elevation, angles and gradient
// values are written without it and take the filer's own default.
constexpr int kDxfPrecision = 16;
// The least bits a DWG filer gives a loop and a vertex.
constexpr OdUInt32 kLoopBits = 3;
constexpr OdUInt32 kVertexBits = 2;
constexpr OdUInt32 kGradientColorBits = 8;

} // namespace

namespace {

// True for filers that are after object ids. The polygon's own record writes none, so both
// dwgOutFields and dwgInFields leave at once for them. The two must use the same test, or a filer
// would read fields that were not written.
bool isIdOnlyFiler(const OdDbFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler;
}

OdDbHatchImpl::Loop polylineLoopOf(const OdGePoint2dArray& vertices,
                                   const OdGeDoubleArray& bulges) {
  OdDbHatchImpl::Loop loop;
  loop.loopType = OdDbHatchImpl::kPolylineLoop;
  auto chain = std::make_unique<OdGeSegmentChain2d>();
  chain->vertices() = vertices;
  chain->bulges() = bulges;
  chain->setClosed(true);
  loop.polyline = std::move(chain);
  return loop;
}

// A closed loop read back keeps no vertex equal to its first at the end.
void dropClosingVertex(OdGeSegmentChain2d& chain) {
  OdGePoint2dArray& vertices = chain.vertices();
  const OdUInt32 count = vertices.length();
  // A lone vertex equals itself, so the count test keeps a one-point loop from being emptied.
  // Example: (0,0), (4,0), (4,4), (0,0) has count 4 and shrinks to three vertices; the span from
  // (4,4) back to (0,0) is then implied by the chain being closed.
  if (count > 1 && vertices[count - 1].isEqualTo(vertices[0])) {
    vertices.resize(count - 1);
    // The bulge of the dropped vertex belongs to a zero-length span and goes with it. A bulge list
    // that is already shorter, such as the empty list of a straight loop, stays as it is.
    if (chain.bulges().length() >= count)
      chain.bulges().resize(count - 1);
  }
}

// One span of a loop: a straight segment for a bulge within 1e-10, else an arc.
bool spansTouch(const OdGePoint2d& a0, const OdGePoint2d& a1, double bulgeA, const OdGePoint2d& b0,
                const OdGePoint2d& b1, double bulgeB, const OdGeTol& tolerance) {
  // The two flags select one of three tests: segment with segment, arc with arc, or one of each.
  // The sign of the bulge gives the arc's direction, so the threshold looks at its size alone.
  const bool arcA = std::fabs(bulgeA) > 1e-10;
  const bool arcB = std::fabs(bulgeB) > 1e-10;
  int count = 0;
  OdGePoint2d p1, p2;
  if (!arcA && !arcB) {
    const OdGeLineSeg2d a(a0, a1);
    const OdGeLineSeg2d b(b0, b1);
    OdGePoint2d point;
    if (a.intersectWith(b, point, tolerance))
      return true;
    // Collinear overlaps and shared ends: an end point on the other segment.
    return a.isOn(b0, tolerance) || a.isOn(b1, tolerance) || b.isOn(a0, tolerance) ||
           b.isOn(a1, tolerance);
  }
  if (arcA && arcB) {
    const OdGeCircArc2d a(a0, a1, bulgeA);
    const OdGeCircArc2d b(b0, b1, bulgeB);
    // Both the result and the number of points must agree before the spans count as touching. The
    // points themselves go unused, since the caller wants a yes or no.
    return a.intersectWith(b, count, p1, p2, tolerance) && count > 0;
  }
  // Exactly one span is an arc here, so both choices hang on arcA. With bulgeA 0 and bulgeB 0.5,
  // the arc is built from b0 and b1 and the line from a0 and a1.
  const OdGeCircArc2d arc = arcA ? OdGeCircArc2d(a0, a1, bulgeA) : OdGeCircArc2d(b0, b1, bulgeB);
  const OdGeLineSeg2d line = arcA ? OdGeLineSeg2d(b0, b1) : OdGeLineSeg2d(a0, a1);
  return arc.intersectWith(line, count, p1, p2, tolerance) && count > 0;
}

// The vertices mapped from the plane of `normal` at `elevation` into the hatch plane.
void mapIntoPlane(OdGePoint2dArray& points, const OdGeVector3d& normal, double elevation,
                  const OdDbHatchImpl& hatch) {
  // Equal normals give the same plane axes, and a difference in elevation moves points along the
  // normal alone, so x and y already fit. A point (2,3) at elevation 5 is still (2,3) in a
  // parallel plane at elevation 0.
  if (normal.isEqualTo(hatch.m_normal))
    return;
  // Products apply from right to left: the plane axes are turned into world axes first, then the
  // result is moved along the normal by the elevation. The normal is brought to unit length so
  // that the elevation counts as a distance.
  const OdGeMatrix3d toWorld =
      OdGeMatrix3d::translation(normal.normal() * elevation) * OdGeMatrix3d::planeToWorld(normal);
  // The inverse order for the hatch plane: the elevation is taken off in world space, then the
  // point is turned into the axes of the hatch.
  const OdGeMatrix3d toPlane =
      OdGeMatrix3d::worldToPlane(hatch.m_normal) *
      OdGeMatrix3d::translation(-(hatch.m_normal.normal() * hatch.m_elevation));
  const OdGeMatrix3d matrix = toPlane * toWorld;
  for (OdGePoint2d& point : points) {
    // The mapped z is dropped, which projects the point onto the hatch plane. Example: (2,3) in
    // the plane with normal (1,0,0) and elevation 5 is (5,2,3) in the world, and becomes (5,2) in
    // a hatch plane with normal (0,0,1) and elevation 0.
    const OdGePoint3d mapped = matrix * OdGePoint3d(point.x, point.y, 0.0);
    point.set(mapped.x, mapped.y);
  }
}

} // namespace

// The cast is unchecked. It relies on an OdDbMPolygon being created together with an
// OdDbMPolygonImpl, which the pseudo constructor below pairs up.
OdDbMPolygonImpl* OdDbMPolygonImpl::getImpl(const OdDbMPolygon* polygon) {
  return static_cast<OdDbMPolygonImpl*>(OdDbObjectImpl::getImpl(polygon));
}

// The hatch is created here so that m_hatch is set from the start; hatchImpl and the methods built
// on it use it without a null test.
OdDbMPolygonImpl::OdDbMPolygonImpl() : m_hatch(OdDbHatch::createObject()) {
  hatchImpl()->m_hatchStyle = 0;
}

// Though const, this hands out a changeable implementation, because the hatch is a separate object
// behind a smart pointer. Setters and getters share it, so the open-for-read or open-for-write
// checks in the public methods are what tells them apart.
OdDbHatchImpl* OdDbMPolygonImpl::hatchImpl() const {
  return OdDbHatchImpl::getImpl(m_hatch.get());
}

void OdDbMPolygonImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  if (version <= OdDb::kAC1009) {
    // An object with no id is not in a database and has nothing to be removed from, and one
    // already erased must not be erased again.
    if (!object->objectId().isNull() && !object->isErased())
      object->erase(true);
    // Leaves before the base class step, which has nothing to do for an entity that is not going
    // to be saved.
    return;
  }
  OdDbEntityImpl::decomposeForSave(object, format, version);
}

// Compares each span of the new loop with each span of the existing loops and stops at the first
// contact. Both lists are treated as closed. Touching counts as crossing, so a shared corner is
// refused, while a loop lying wholly inside another without contact passes. The new loop is not
// compared with itself.
bool OdDbMPolygonImpl::crossesLoops(const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges,
                                    double tolerance) const {
  OdGeTol tol(tolerance, tolerance);
  // A bulge list may be shorter than its vertex list, and is empty for a straight loop; a vertex
  // without an entry starts a straight span.
  const auto bulgeOf = [](const OdGeDoubleArray& list, OdUInt32 i) {
    return i < list.length() ? list[i] : 0.0;
  };
  const OdUInt32 newCount = vertices.length();
  for (const OdDbHatchImpl::Loop& loop : hatchImpl()->m_loops) {
    // Loops stored as separate edges have no polyline and take no part in the check.
    if (!loop.polyline)
      continue;
    const OdGePoint2dArray& own = loop.polyline->vertices();
    const OdGeDoubleArray& ownBulges = loop.polyline->bulges();
    const OdUInt32 count = own.length();
    // The remainder brings the last vertex back to the first: with count 4, j = 3 gives the span
    // from vertex 3 to vertex 0. If either list is empty the inner body never runs, so there is no
    // remainder by zero.
    for (OdUInt32 j = 0; j < count; ++j)
      for (OdUInt32 k = 0; k < newCount; ++k)
        if (spansTouch(own[j], own[(j + 1) % count], bulgeOf(ownBulges, j), vertices[k],
                       vertices[(k + 1) % newCount], bulgeOf(bulges, k), tol))
          return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbMPolygonImpl::dwgOutFields(OdDbDwgFiler* filer) const {
  // dwgInFields reads this record by position, without tags. A change in the order, width or
  // condition of a write has to be made there too, or the fields after it are read out of step.
  if (isIdOnlyFiler(filer))
    return;
  const OdDbHatchImpl& hatch = *hatchImpl();
  filer->writeInt16(OdInt16(m_value70));
  // The gradient block exists in versions above kAC1015. The reader makes the same comparison with
  // the version of its own filer.
  if (filer->dwgVersion() > OdDb::kAC1015) {
    filer->writeInt32(hatch.m_hatchObjectType);
    filer->writeInt32(0);
    filer->writeDouble(hatch.m_angle);
    filer->writeDouble(hatch.m_gradientShift);
    filer->writeInt32(hatch.m_gradientOneColorMode ? 1 : 0);
    filer->writeDouble(hatch.m_gradientTint);
    // Colours and values go out in pairs, so the shorter list sets the count: three colours with
    // two values make two pairs.
    const OdUInt32 colors =
        std::min(hatch.m_gradientColors.length(), hatch.m_gradientValues.length());
    filer->writeInt32(OdInt32(colors));
    for (OdUInt32 i = 0; i < colors; ++i) {
      filer->writeDouble(hatch.m_gradientValues[i]);
      hatch.m_gradientColors[i].dwgOutColor(filer);
    }
    filer->writeString(hatch.m_gradientName);
  }
  filer->writeDouble(hatch.m_elevation);
  oddbWriteNormal(filer, hatch.m_normal);
  filer->writeString(hatch.m_patternName);
  filer->writeBool(hatch.m_solidFill);
  filer->writeInt32(OdInt32(hatch.m_loops.size()));
  for (const OdDbHatchImpl::Loop& loop : hatch.m_loops) {
    // A loop without a polyline is written as a loop of zero vertices. Skipping it would leave
    // fewer loop records than the count just written, and the reader would take later fields for
    // loops.
    const OdGeSegmentChain2d empty;
    const OdGeSegmentChain2d& chain = loop.polyline ? *loop.polyline : empty;
    // The casts give access to the lists through a const chain; nothing is changed through them.
    const OdGePoint2dArray& vertices = const_cast<OdGeSegmentChain2d&>(chain).vertices();
    const OdGeDoubleArray& bulges = const_cast<OdGeSegmentChain2d&>(chain).bulges();
    const bool hasBulges = chain.hasBulges();
    // A constant flag: dwgInFields reads it, drops the value and marks the chain closed by itself.
    filer->writeBool(true);
    filer->writeBool(hasBulges);
    filer->writeInt32(OdInt32(vertices.length()));
    for (OdUInt32 i = 0; i < vertices.length(); ++i) {
      filer->writePoint2d(vertices[i]);
      // Once hasBulges is written as true the reader expects a bulge after each vertex, so a short
      // list is filled up with 0.0.
      if (hasBulges)
        filer->writeDouble(i < bulges.length() ? bulges[i] : 0.0);
    }
  }
  filer->writeInt16(OdInt16(hatch.m_patternType));
  // The reader decides on this block from the solid flag it has read earlier, which is why that
  // flag is written before the loops.
  if (!hatch.m_solidFill) {
    filer->writeDouble(hatch.m_angle);
    filer->writeDouble(hatch.m_patternScale);
    filer->writeBool(hatch.m_patternDouble);
    OdDbHatchImpl::dwgOutPatternLines(filer, hatch.m_patternLines);
  }
  // The colour of the embedded hatch, used for the fill. The polygon's own colour, used for the
  // boundary, is an entity property and is not part of this record.
  m_hatch->color().dwgOutColor(filer);
  filer->writeVector2d(hatch.m_offsetVector);
  filer->writeInt32(m_value99);
}

OdResult OdDbMPolygonImpl::dwgInFields(OdDbDwgFiler* filer) {
  if (isIdOnlyFiler(filer))
    return eOk;
  OdDbHatchImpl& hatch = *hatchImpl();
  filer->readInt16();
  if (filer->dwgVersion() > OdDb::kAC1015) {
    // Any value other than zero becomes 1, so the type held in memory is 0 or 1.
    hatch.m_hatchObjectType = filer->readInt32() != 0 ? 1 : 0;
    filer->readInt32();
    // The gradient angle and the pattern angle share one field. For a fill that is not solid, the
    // pattern angle read further down replaces this value.
    hatch.m_angle = filer->readDouble();
    hatch.m_gradientShift = filer->readDouble();
    hatch.m_gradientOneColorMode = filer->readInt32() != 0;
    hatch.m_gradientTint = filer->readDouble();
    // The count from the file passes through checkedCount, with the least size of an item, before
    // it controls a loop. The loop and vertex counts below are treated the same way.
    const OdUInt32 colorCount = filer->checkedCount(filer->readInt32(), kGradientColorBits);
    hatch.m_gradientColors.clear();
    hatch.m_gradientValues.clear();
    for (OdUInt32 i = 0; i < colorCount; ++i) {
      hatch.m_gradientValues.append(filer->readDouble());
      OdCmColor color;
      color.dwgInColor(filer);
      hatch.m_gradientColors.append(color);
    }
    hatch.m_gradientName = filer->readString();
  }
  hatch.m_elevation = filer->readDouble();
  oddbReadNormal(filer, hatch.m_normal);
  hatch.m_patternName = filer->readString();
  hatch.m_solidFill = filer->readBool();
  const OdUInt32 loopCount = filer->checkedCount(filer->readInt32(), kLoopBits);
  hatch.m_loops.clear();
  // The memory is reserved from the checked count, not from the raw number in the file.
  hatch.m_loops.reserve(loopCount);
  for (OdUInt32 i = 0; i < loopCount; ++i) {
    OdDbHatchImpl::Loop loop;
    loop.loopType = OdDbHatchImpl::kPolylineLoop;
    auto chain = std::make_unique<OdGeSegmentChain2d>();
    filer->readBool();
    const bool hasBulges = filer->readBool();
    chain->setClosed(true);
    const OdUInt32 count = filer->checkedCount(filer->readInt32(), kVertexBits);
    for (OdUInt32 k = 0; k < count; ++k) {
      chain->vertices().append(filer->readPoint2d());
      // With hasBulges set, the two lists grow together, so bulge k belongs to the span that
      // starts at vertex k.
      if (hasBulges)
        chain->bulges().append(filer->readDouble());
    }
    // Has to follow the vertex loop, as it compares the last vertex with the first and shortens
    // the bulges to match.
    dropClosingVertex(*chain);
    loop.polyline = std::move(chain);
    hatch.m_loops.push_back(std::move(loop));
  }
  // The DWG record holds no hatch style, so the value set by the constructor is put back.
  hatch.m_hatchStyle = 0;
  hatch.m_patternType = filer->readInt16();
  if (!hatch.m_solidFill) {
    hatch.m_angle = filer->readDouble();
    hatch.m_patternScale = filer->readDouble();
    hatch.m_patternDouble = filer->readBool();
    hatch.m_patternLines.clear();
    oddbReadPatternLinesDwg(filer, hatch.m_patternLines);
  }
  OdCmColor color;
  color.dwgInColor(filer);
  hatch.setColor(color, true);
  hatch.m_offsetVector = filer->readVector2d();
  m_value99 = filer->readInt32();
  // Comes after the fields have been replaced, so that nothing worked out from the earlier loops
  // or pattern is kept.
  hatch.clearCache();
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbMPolygonImpl::dxfOutFields(OdDbDxfFiler* filer) const {
  const OdDbHatchImpl& hatch = *hatchImpl();
  filer->writeSubclassMarker(OdString(kMarker));
  filer->writeInt16(70, OdInt16(m_value70));
  // Only z carries data; the reader takes the elevation from it and ignores x and y.
  filer->writePoint3d(10, OdGePoint3d(0.0, 0.0, hatch.m_elevation));
  filer->writeVector3d(210, hatch.m_normal);
  filer->writeString(2, hatch.m_patternName);
  filer->writeInt16(71, hatch.m_solidFill ? 1 : 0);
  filer->writeInt32(91, OdInt32(hatch.m_loops.size()));
  for (const OdDbHatchImpl::Loop& loop : hatch.m_loops) {
    OdGeSegmentChain2d empty;
    OdGeSegmentChain2d& chain = loop.polyline ? *loop.polyline : empty;
    const bool hasBulges = chain.hasBulges();
    // After group 92 the reader looks for 73, 72 and 93 in just this order, then for the vertices.
    // In another order it would fall back to no bulges or to a count of zero.
    filer->writeInt32(92, loop.loopType);
    filer->writeInt16(73, 0);
    filer->writeInt16(72, hasBulges ? 1 : 0);
    filer->writeInt32(93, OdInt32(chain.vertices().length()));
    for (OdUInt32 i = 0; i < chain.vertices().length(); ++i) {
      filer->writePoint2d(10, chain.vertices()[i], kDxfPrecision);
      if (hasBulges)
        filer->writeDouble(42, i < chain.bulges().length() ? chain.bulges()[i] : 0.0,
                           kDxfPrecision);
    }
  }
  filer->writeInt16(76, OdInt16(hatch.m_patternType));
  // Unlike in DWG, the pattern groups are also left out when there are no pattern lines. The DXF
  // reader goes by group code, so it needs no matching condition.
  if (!hatch.m_solidFill && !hatch.m_patternLines.isEmpty()) {
    filer->writeAngle(52, hatch.m_angle);
    filer->writeDouble(41, hatch.m_patternScale);
    filer->writeInt16(77, hatch.m_patternDouble ? 1 : 0);
    OdDbHatchImpl::dxfOutPatternLines(filer, hatch.m_patternLines);
  }
  const bool gradients = filer->dwgVersion() > OdDb::kAC1015;
  // The fill colour is reduced to a colour index here, whereas the DWG record writes the colour
  // through dwgOutColor.
  if (gradients)
    filer->writeInt16(63, OdInt16(OdCmColor::colorIndexOfValue(m_hatch->color().color())));
  filer->writeVector2d(11, hatch.m_offsetVector);
  filer->writeInt32(99, m_value99);
  if (!gradients)
    return;
  filer->writeInt32(450, hatch.m_hatchObjectType);
  filer->writeInt32(451, 0);
  filer->writeDouble(460, hatch.m_angle);
  filer->writeDouble(461, hatch.m_gradientShift);
  filer->writeInt32(452, hatch.m_gradientOneColorMode ? 1 : 0);
  filer->writeDouble(462, hatch.m_gradientTint);
  const OdUInt32 colors =
      std::min(hatch.m_gradientColors.length(), hatch.m_gradientValues.length());
  // The reader empties its gradient lists on group 453 and appends on each 463, so the count must
  // come before the pairs.
  filer->writeInt32(453, OdInt32(colors));
  for (OdUInt32 i = 0; i < colors; ++i) {
    filer->writeDouble(463, hatch.m_gradientValues[i]);
    // The 1 shifts the colour groups by one from those used with 0, so an index goes out as 63 and
    // not 62. The reader passes the same 1 for gradient colours.
    hatch.m_gradientColors[i].dxfOutColor(filer, 1);
  }
  filer->writeString(470, hatch.m_gradientName);
}

OdResult OdDbMPolygonImpl::dxfInFields(OdDbDxfFiler* filer, OdDbMPolygon* polygon) {
  OdDbHatchImpl& hatch = *hatchImpl();
  // Groups 92 and 78 add to these lists, so they are emptied first; reading into a polygon that
  // already has loops would otherwise keep the old ones.
  hatch.m_loops.clear();
  hatch.m_patternLines.clear();
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 2:
      filer->readString(hatch.m_patternName);
      break;
    case 10: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      // Loop vertices and seed points use group 10 too, but they are consumed inside cases 92 and
      // 98, so they do not come through here as elevations.
      hatch.m_elevation = point.z;
      break;
    }
    case 11: {
      OdGeVector2d offset;
      filer->readVector2d(offset);
      hatch.m_offsetVector = offset;
      break;
    }
    case 41:
      hatch.m_patternScale = filer->readDouble();
      break;
    case 47:
      hatch.m_pixelSize = filer->readDouble();
      break;
    case 52:
      hatch.m_angle = filer->readAngle();
      break;
    case 62:
    case 420:
    case 430: {
      // dxfInColor fetches the groups itself, so the one that led here is put back first. The
      // colour goes to the polygon, whereas group 63 below colours the embedded hatch.
      filer->pushBackItem();
      OdCmColor color;
      color.dxfInColor(filer, 0);
      setColor(color, false);
      break;
    }
    case 63:
      hatch.setColorIndex(OdUInt16(filer->readInt16()), true);
      break;
    case 70:
      m_value70 = filer->readInt16();
      break;
    case 71:
      hatch.m_solidFill = filer->readInt16() == 1;
      break;
    case 75:
      hatch.m_hatchStyle = filer->readInt16();
      break;
    case 76:
      hatch.m_patternType = filer->readInt16();
      break;
    case 77:
      hatch.m_patternDouble = filer->readInt16() == 1;
      break;
    case 78:
      oddbReadPatternLinesDxf(filer, hatch.m_patternLines);
      break;
    case 92: {
      OdDbHatchImpl::Loop loop;
      const OdInt32 type = filer->readInt32();
      // The chain is complete before it joins m_loops: flags, count and vertices are all read in
      // this one case. A group 73, 72 or 93 that is absent leaves its default, so without a 93 the
      // loop is stored with no vertices.
      auto chain = std::make_unique<OdGeSegmentChain2d>();
      chain->setClosed(true);
      if (oddbDxfNextGroupIs(filer, 73))
        filer->readInt16();
      bool hasBulges = false;
      if (oddbDxfNextGroupIs(filer, 72))
        hasBulges = filer->readInt16() == 1;
      OdInt32 count = 0;
      if (oddbDxfNextGroupIs(filer, 93))
        count = filer->readInt32();
      // The count sizes nothing: the vertices end at a group of another code.
      for (OdInt32 i = 0; i < count && oddbDxfNextGroupIs(filer, 10); ++i) {
        // With a count of 4 and three groups 10 in the file, the loop ends with three vertices and
        // the following group goes to the main switch.
        OdGePoint2d vertex;
        filer->readPoint2d(vertex);
        chain->vertices().append(vertex);
        if (hasBulges) {
          // A vertex without a group 42 gets 0.0, so that the bulges stay in line with the
          // vertices. If only the second of three vertices has a bulge of 1, the list is 0, 1, 0.
          double bulge = 0.0;
          if (oddbDxfNextGroupIs(filer, 42))
            bulge = filer->readDouble();
          chain->bulges().append(bulge);
        }
      }
      dropClosingVertex(*chain);
      loop.loopType = type;
      loop.polyline = std::move(chain);
      hatch.m_loops.push_back(std::move(loop));
      break;
    }
    case 98: {
      const OdInt32 count = filer->readInt32();
      hatch.m_seedPoints.clear();
      for (OdInt32 i = 0; i < count && oddbDxfNextGroupIs(filer, 10); ++i) {
        OdGePoint2d seed;
        filer->readPoint2d(seed);
        hatch.m_seedPoints.append(seed);
      }
      break;
    }
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      hatch.m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    case 450:
      hatch.m_hatchObjectType = filer->readInt32() != 0 ? 1 : 0;
      break;
    case 452:
      hatch.m_gradientOneColorMode = filer->readInt32() != 0;
      break;
    case 453:
      hatch.m_gradientColors.clear();
      hatch.m_gradientValues.clear();
      break;
    case 460:
      // Shares m_angle with group 52, so the group that comes later decides. dxfOutFields writes
      // 460 after 52 and gives both the same angle.
      hatch.m_angle = filer->readDouble();
      break;
    case 461:
      hatch.m_gradientShift = filer->readDouble();
      break;
    case 462:
      hatch.m_gradientTint = filer->readDouble();
      break;
    case 463: {
      hatch.m_gradientValues.append(filer->readDouble());
      // Looks one group ahead for a colour and puts the group back either way. A 63 right after
      // 463 belongs to this gradient value and is consumed here; left to the main switch, it would
      // be taken for the fill colour.
      const bool withColor = filer->nextItem() == 63;
      filer->pushBackItem();
      if (withColor) {
        OdCmColor color;
        color.dxfInColor(filer, 1);
        hatch.m_gradientColors.append(color);
      }
      break;
    }
    case 470:
      filer->readString(hatch.m_gradientName);
      break;
    default:
      break;
    }
  }
  // Waits until the loop has ended, since the gradient groups 450 to 470 are taken in whatever
  // order they arrive.
  hatch.fixGradientFlags(polygon, filer);
  hatch.clearCache();
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Class

OD_RX_DEFINE_CLASS(OdDbMPolygon, OdDbEntity, &OdDbMPolygon::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 12, .proxyFlags = 3071, .dxfName = u"MPOLYGON",
                   .appName = u"AcMPolygonObj15|Version(1.0.0.0) Product Desc:     Object enabler "
                              u"for the AcDbMPolygon entity|Company:          Autodesk,Inc.|WEB "
                              u"Address:      www.lumdex.example",
                   .customFlags = 131, .className = u"AcDbMPolygon")

void OdDbMPolygon::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMPolygon, OdDbMPolygonImpl)

void OdDbMPolygon::registerClass() {
  rxInit();
}

void OdDbMPolygon::unregisterClass() {
  rxUninit();
}

// ---------------------------------------------------------------------------------------------
// Properties

OdDbHatchPtr OdDbMPolygon::hatch() {
  // Needs write access although it changes nothing itself: the caller gets the embedded hatch, not
  // a copy, and can alter the polygon through it.
  requireOpenForWrite();
  return OdDbMPolygonImpl::getImpl(this)->m_hatch;
}

double OdDbMPolygon::elevation() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_elevation;
}

// Stores the value and leaves the loops alone. Their vertices are coordinates in the plane, so the
// whole figure moves along the normal.
void OdDbMPolygon::setElevation(double elevation) {
  requireOpenForWrite();
  OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_elevation = elevation;
}

OdGeVector3d OdDbMPolygon::normal() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_normal;
}

void OdDbMPolygon::setNormal(const OdGeVector3d& normal) {
  requireOpenForWrite();
  // The vector is stored as given. The loops keep their plane coordinates, so the figure turns
  // with the new plane; vertices are converted between planes when a polyline is appended, not
  // here.
  OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_normal = normal;
}

OdResult OdDbMPolygon::evaluateHatch(bool underLimit) {
  requireOpenForWrite();
  OdDbHatchImpl* hatch = OdDbMPolygonImpl::getImpl(this)->hatchImpl();
  // The density limit is looked up from the database when underLimit is set; otherwise 0 is passed
  // in its place.
  return hatch->evaluateHatch(underLimit ? oddbHatchDensityLimit(database()) : 0);
}

OdInt32 OdDbMPolygon::patternType() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_patternType;
}

OdString OdDbMPolygon::patternName() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_patternName;
}

void OdDbMPolygon::setPattern(OdInt32 patternType, const OdString& name) {
  requireOpenForWrite();
  OdDbMPolygonImpl::getImpl(this)->hatchImpl()->setPattern(patternType, name);
}

double OdDbMPolygon::patternAngle() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_angle;
}

void OdDbMPolygon::setPatternAngle(double angle) {
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  impl->hatchImpl()->setPatternAngle(impl->m_hatch.get(), angle);
}

double OdDbMPolygon::patternScale() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_patternScale;
}

// Scale and spacing are read from the same stored number, while their setters call different
// methods of the hatch.
double OdDbMPolygon::patternSpace() const {
  return patternScale();
}

void OdDbMPolygon::setPatternScale(double scale) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  impl->hatchImpl()->setPatternScale(impl->m_hatch.get(), scale);
}

void OdDbMPolygon::setPatternSpace(double space) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  impl->hatchImpl()->setPatternSpace(impl->m_hatch.get(), space);
}

bool OdDbMPolygon::patternDouble() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_patternDouble;
}

void OdDbMPolygon::setPatternDouble(bool isDouble) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  impl->hatchImpl()->setPatternDouble(impl->m_hatch.get(), isDouble);
}

OdInt32 OdDbMPolygon::numPatternDefinitions() const {
  requireOpenForRead();
  const OdDbHatchImpl* hatch = OdDbMPolygonImpl::getImpl(this)->hatchImpl();
  // Pattern lines can still be stored while the fill is solid, for instance when a solid record is
  // read over a patterned one, since dwgInFields leaves them alone. The count is therefore 0
  // whenever the fill is solid.
  return hatch->m_solidFill ? 0 : OdInt32(hatch->m_patternLines.length());
}

void OdDbMPolygon::getPatternDefinitionAt(OdInt32 index, double& angle, double& baseX,
                                          double& baseY, double& offsetX, double& offsetY,
                                          OdGeDoubleArray& dashes) const {
  requireOpenForRead();
  OdDbMPolygonImpl::getImpl(this)->m_hatch->getPatternDefinitionAt(index, angle, baseX, baseY,
                                                                   offsetX, offsetY, dashes);
}

OdCmColor OdDbMPolygon::patternColor() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->m_hatch->color();
}

void OdDbMPolygon::setPatternColor(const OdCmColor& color) {
  requireOpenForWrite();
  OdDbMPolygonImpl::getImpl(this)->hatchImpl()->setColor(color, true);
}

OdResult OdDbMPolygon::getArea(double& area) const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->m_hatch->getArea(area);
}

OdGeVector2d OdDbMPolygon::offsetVector() const {
  requireOpenForRead();
  return OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_offsetVector;
}

// ---------------------------------------------------------------------------------------------
// Loops

OdInt32 OdDbMPolygon::numLoops() const {
  requireOpenForRead();
  return OdInt32(OdDbMPolygonImpl::getImpl(this)->hatchImpl()->m_loops.size());
}

OdResult OdDbMPolygon::getLoopAt(OdInt32 index, OdGePoint2dArray& vertices,
                                 OdGeDoubleArray& bulges) const {
  requireOpenForRead();
  const OdDbHatchImpl* hatch = OdDbMPolygonImpl::getImpl(this)->hatchImpl();
  // The two kinds of bad index are reported differently: a negative one throws, and one past the
  // end returns eInvalidInput. Callers have to be ready for both.
  if (index < 0)
    throw OdError_InvalidIndex();
  if (OdUInt32(index) >= hatch->m_loops.size())
    return eInvalidInput;
  const OdDbHatchImpl::Loop& loop = hatch->m_loops[std::size_t(index)];
  // A loop without a polyline still returns eOk, with an empty vertex list, so the result code
  // alone does not show that there is a boundary to use.
  if (!loop.polyline) {
    vertices.clear();
    return eOk;
  }
  vertices = loop.polyline->vertices();
  if (loop.polyline->hasBulges())
    bulges = loop.polyline->bulges();
  return eOk;
}

OdResult OdDbMPolygon::appendLoop(const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges,
                                  bool excludeCrossing, double tolerance) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  // The check comes before the change, so a refused loop leaves the polygon as it was. Without
  // excludeCrossing the tolerance has no effect.
  if (excludeCrossing && impl->crossesLoops(vertices, bulges, tolerance))
    return eAmbiguousInput;
  impl->m_hatch->appendLoop(OdDbHatchImpl::kPolylineLoop, vertices, bulges);
  return eOk;
}

OdResult OdDbMPolygon::insertLoopAt(OdInt32 index, const OdGePoint2dArray& vertices,
                                    const OdGeDoubleArray& bulges, bool excludeCrossing,
                                    double tolerance) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  // An index equal to the number of loops is allowed and places the new one at the end. With three
  // loops, 0 to 3 can be inserted at, while removeLoopAt accepts 0 to 2.
  if (index < 0 || OdUInt32(index) > impl->hatchImpl()->m_loops.size())
    return eInvalidIndex;
  if (excludeCrossing && impl->crossesLoops(vertices, bulges, tolerance))
    return eAmbiguousInput;
  impl->m_hatch->insertLoopAt(index, OdDbHatchImpl::kPolylineLoop, vertices, bulges);
  return eOk;
}

OdResult OdDbMPolygon::removeLoopAt(OdInt32 index) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  if (index < 0 || OdUInt32(index) >= impl->hatchImpl()->m_loops.size())
    return eInvalidIndex;
  impl->m_hatch->removeLoopAt(index);
  return eOk;
}

// Collects a vertex and a bulge for each polyline vertex, moves the points into the hatch plane
// and passes them to appendLoop. The write access check and the crossing check happen there, so
// the tolerance applies to the converted points.
OdResult OdDbMPolygon::appendLoopFromPolyline(const OdDbPolyline* polyline, bool excludeCrossing,
                                              double tolerance) {
  if (!polyline)
    return eNullEntityPointer;
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  for (OdUInt32 i = 0; i < polyline->numVerts(); ++i) {
    OdGePoint2d point;
    polyline->getPointAt(i, point);
    vertices.append(point);
    bulges.append(polyline->getBulgeAt(i));
  }
  mapIntoPlane(vertices, polyline->normal(), polyline->elevation(),
               *OdDbMPolygonImpl::getImpl(this)->hatchImpl());
  return appendLoop(vertices, bulges, excludeCrossing, tolerance);
}

OdResult OdDbMPolygon::appendLoopFromPolyline2d(const OdDb2dPolyline* polyline,
                                                bool excludeCrossing, double tolerance) {
  if (!polyline)
    return eNullEntityPointer;
  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->objectId().openObjectOrNull().get());
    // A vertex that cannot be opened, or is of another type, is passed over together with its
    // bulge, which keeps the two lists in step.
    if (vertex.isNull())
      continue;
    const OdGePoint3d position = vertex->position();
    // The position is taken as plane coordinates; the height comes from the polyline's elevation
    // in the mapping below, so z is dropped.
    vertices.append(OdGePoint2d(position.x, position.y));
    bulges.append(vertex->bulge());
  }
  mapIntoPlane(vertices, polyline->normal(), polyline->elevation(),
               *OdDbMPolygonImpl::getImpl(this)->hatchImpl());
  return appendLoop(vertices, bulges, excludeCrossing, tolerance);
}

OdResult OdDbMPolygon::appendLoopFromCircle(const OdDbCircle* circle, bool excludeCrossing,
                                            double tolerance) {
  if (!circle)
    return eNullEntityPointer;
  const OdDbHatchImpl* hatch = OdDbMPolygonImpl::getImpl(this)->hatchImpl();
  // Turning the centre into the plane axes is enough: the hatch elevation would change z alone,
  // and only x and y are used.
  const OdGePoint3d centre = OdGeMatrix3d::worldToPlane(hatch->m_normal) * circle->center();
  const double radius = circle->radius();
  OdGePoint2dArray vertices;
  // The circle becomes two vertices a diameter apart. A centre of (5,2) with radius 3 gives (8,2)
  // and (2,2).
  vertices.append(OdGePoint2d(centre.x + radius, centre.y));
  vertices.append(OdGePoint2d(centre.x - radius, centre.y));
  OdGeDoubleArray bulges;
  // A bulge is the tangent of a quarter of the arc's angle. For a half circle that is tan 45
  // degrees, or 1, and the positive sign runs counterclockwise, so the two arcs close the circle.
  bulges.append(1.0);
  bulges.append(1.0);
  return appendLoop(vertices, bulges, excludeCrossing, tolerance);
}

// ---------------------------------------------------------------------------------------------
// Filing

void OdDbMPolygon::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  // The common entity fields go first, and readDwgFields takes them in the same order. A failure
  // there returns before the hatch has been touched.
  OdDbEntity::writeDwgFields(filer);
  OdDbMPolygonImpl::getImpl(this)->dwgOutFields(filer);
}

OdResult OdDbMPolygon::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  return OdDbMPolygonImpl::getImpl(this)->dwgInFields(filer);
}

void OdDbMPolygon::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbMPolygonImpl::getImpl(this)->dxfOutFields(filer);
}

OdResult OdDbMPolygon::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  impl->hatchImpl()->clearCache();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without the polygon's marker is accepted: the call succeeds and the loops and pattern
  // stay as they were.
  if (!filer->atSubclassData(OdString(kMarker)))
    return eOk;
  return impl->dxfInFields(filer, this);
}

// ---------------------------------------------------------------------------------------------
// Drawing, transformation, explode

bool OdDbMPolygon::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  const OdDbMPolygonImpl* impl = OdDbMPolygonImpl::getImpl(this);
  const OdDbHatchImpl* hatch = impl->hatchImpl();
  // Traits apply to what is drawn after them, so the fill colour is set before the hatch draws
  // itself and the polygon's own colour is set again before the outlines.
  worldDraw->subEntityTraits().setTrueColor(impl->m_hatch->entityColor());
  impl->m_hatch->worldDraw(worldDraw);

  // For a normal along Z the plane axes are the world axes, so the points can skip the
  // transformation.
  const bool tilted = !hatch->m_normal.isEqualTo(OdGeVector3d::kZAxis);
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(hatch->m_normal);
  worldDraw->subEntityTraits().setTrueColor(entityColor());
  OdGePoint3dArray points;
  for (const OdDbHatchImpl::Loop& loop : hatch->m_loops) {
    if (!loop.polyline)
      continue;
    OdGePoint2dArray samples;
    OdGeInterval interval;
    loop.polyline->getInterval(interval);
    loop.polyline->getSamplePoints(interval.lowerBound(), interval.upperBound(), 0.0, samples,
                                   nullptr);
    points.clear();
    for (const OdGePoint2d& sample : samples) {
      // The offset and the elevation are in plane coordinates and must be added before the turn
      // into world space. subExplode adds the same offset, so exploded outlines land where they
      // were drawn.
      OdGePoint3d point(sample.x + hatch->m_offsetVector.x, sample.y + hatch->m_offsetVector.y,
                        hatch->m_elevation);
      if (tilted)
        point.transformBy(toWorld);
      points.append(point);
    }
    // The polyline call draws an open run of points, so a closed loop needs its first point again
    // at the end. An empty sample list has no first point to repeat.
    if (loop.polyline->isClosed() && !points.isEmpty())
      points.append(points[0]);
    // A single point makes no line and is not passed on.
    if (points.length() > 1)
      worldDraw->geometry().polyline(OdInt32(points.length()), points.begin(), nullptr, -1);
  }
  // True tells the graphics system that the drawing is complete and needs no separate pass for
  // each viewport.
  return true;
}

void OdDbMPolygon::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbEntity::subSetDatabaseDefaults(database, doSubents);
  // The base class does not know the embedded hatch, so its defaults are set here, and only when
  // the caller asks for subentities to be included.
  if (doSubents)
    OdDbMPolygonImpl::getImpl(this)->m_hatch->setDatabaseDefaults(database);
}

OdResult OdDbMPolygon::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  // The loops, normal and elevation live in the hatch, so transforming it moves the whole polygon;
  // there is no second copy to keep in step.
  return OdDbMPolygonImpl::getImpl(this)->m_hatch->transformBy(transform);
}

// Yields one closed polyline per loop that has a polyline, and nothing for the fill pattern. The
// results are added to the caller's array, whose earlier contents stay, and the polygon itself is
// not changed.
OdResult OdDbMPolygon::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  const OdDbHatchImpl* hatch = OdDbMPolygonImpl::getImpl(this)->hatchImpl();
  for (const OdDbHatchImpl::Loop& loop : hatch->m_loops) {
    if (!loop.polyline)
      continue;
    const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    // The new polylines take the polygon's entity properties, so they show the boundary colour and
    // not the fill colour.
    polyline->setPropertiesFrom(this);
    // The vertices are copied as plane coordinates, so the polyline must have the same normal and
    // elevation as the hatch for them to mean the same points in space.
    polyline->setNormal(hatch->m_normal);
    polyline->setElevation(hatch->m_elevation);
    const OdGePoint2dArray& vertices = loop.polyline->vertices();
    const OdGeDoubleArray& bulges = loop.polyline->bulges();
    for (OdUInt32 i = 0; i < vertices.length(); ++i)
      polyline->addVertexAt(i, vertices[i] + hatch->m_offsetVector,
                            i < bulges.length() ? bulges[i] : 0.0, -1.0, -1.0);
    polyline->setClosed(true);
    entities.append(polyline.get());
  }
  return eOk;
}
