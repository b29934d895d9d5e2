/*
 * Keeps a clip boundary for a block reference: a polygon in clip space, optional front and back
 * distances, and the matrices that lead there. An inverted clip has two polygons, the defining one
 * and an outer one that outerPolygon builds on demand and caches; fillClipBoundary hands the
 * renderer whichever applies. Setters and readers must drop or replace the cached polygon and
 * extents when the boundary changes. Files carry the outer polygon plus a round-trip record,
 * swapped in by decomposeForSave and back by composeForLoad, while other filers carry both
 * polygons directly.
 */
#include "database/entities/planar/OdDbSpatialFilter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/planar/OdDbInvertedClip.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"

namespace {

// So small that only a matrix with a practically zero determinant is replaced; strongly scaled
// ones pass.
constexpr double kSingularTolerance = 1e-300;

class OdDbSpatialFilterImpl : public OdDbObjectImpl {
public:
  // Normal and origin repeat what m_toClipSpace implies: setBoundary derives them, but filing
  // stores and reads all three separately.
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdGePoint3d m_origin;
  // The defining polygon in clip-space coordinates, except after decomposeForSave, when it may
  // hold the outer one.
  OdDbSpatialFilter::Points m_points;
  OdGeMatrix3d m_toClipSpace;
  OdGeMatrix3d m_inverseBlockTransform;
  // Meaningful only while m_frontClipOn is set; the same holds for the back distance and its flag.
  double m_frontClip = OdDbSpatialFilter::kClipOff;
  double m_backClip = OdDbSpatialFilter::kClipOff;
  bool m_frontClipOn = false;
  bool m_backClipOn = false;
  // A cache filled by clipExtents. Code that changes the points or clip distances has to clear
  // m_clipExtentsValid.
  OdGeExtents3d m_clipExtents;
  bool m_clipExtentsValid = false;
  bool m_inverted = false;
  // The cached outer polygon of an inverted clip. Empty means not built yet, which makes
  // outerPolygon work it out.
  OdDbSpatialFilter::Points m_invertedPoints;
  bool m_enabled = true;

  // Files keep an inverted clip as its outer polygon with the round-trip record of the defining
  // one, written for releases after R12 while SAVEROUNDTRIP is on.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;
};

// Compares vertex by vertex within the default tolerance, so the same outline started at another
// vertex counts as different.
bool samePoints(const OdDbSpatialFilter::Points& a, const OdDbSpatialFilter::Points& b) {
  if (a.length() != b.length())
    return false;
  for (OdUInt32 i = 0; i < a.length(); ++i) {
    if (!a[i].isEqualTo(b[i]))
      return false;
  }
  return true;
}

void OdDbSpatialFilterImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                             OdDb::DwgVersion version) {
  OdDbObjectImpl::decomposeForSave(object, format, version);
  if (version <= OdDb::kAC1009 || !m_inverted)
    return;
  const OdDbDatabase* db = object->database();
  // With no database or no services the setting cannot be asked, and the record is written as if
  // it were on.
  const OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  if (services && !services->getSAVEROUNDTRIP())
    return;
  const OdDbSpatialFilter::Points outer =
      static_cast<const OdDbSpatialFilter*>(object)->outerPolygon();
  // The defining polygon has to reach the record before m_points is overwritten, or the save would
  // lose it. If no record is written, m_points stays as it is.
  if (oddbWriteInvertedClipRoundTrip(object, m_points, outer))
    m_points = m_invertedPoints;
}

void OdDbSpatialFilterImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                           OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  OdDbSpatialFilter::Points defining;
  // Without a record the loaded polygon is an ordinary one and the filter is left as read.
  if (!oddbReadInvertedClipRoundTrip(object, m_points, true, defining))
    return;
  m_inverted = true;
  // The file's polygon is the outer one, so it moves to the cache before the defining polygon
  // takes its place.
  m_invertedPoints = m_points;
  m_points = defining;
  m_clipExtentsValid = false;
  // An outer polygon equal to the defining one says nothing about the surroundings; clearing it
  // makes outerPolygon build a new one when asked.
  if (samePoints(m_invertedPoints, m_points))
    m_invertedPoints.clear();
}

OdDbSpatialFilterImpl* filterImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbSpatialFilterImpl*>(impl);
}

// Callers invert the result or pass it on for drawing, so a matrix that cannot be inverted, such
// as one read as all zeros, is replaced by identity. The stored matrix is not changed.
OdGeMatrix3d nonSingular(const OdGeMatrix3d& matrix) {
  return matrix.isSingular(OdGeTol(kSingularTolerance)) ? OdGeMatrix3d::kIdentity : matrix;
}

// Three rows of four: the bottom row is not filed.
void writeRows(OdDbDwgFiler* filer, const OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 3; ++row) {
    for (unsigned column = 0; column < 4; ++column)
      filer->writeDouble(matrix(row, column));
  }
}

// Mirrors writeRows. The bottom row keeps what the matrix already held.
void readRows(OdDbDwgFiler* filer, OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 3; ++row) {
    for (unsigned column = 0; column < 4; ++column)
      matrix(row, column) = filer->readDouble();
  }
}

// Every value uses group 40, the same code as the front clip distance, which is why readDxfFields
// has to tell them apart by position.
void writeRows(OdDbDxfFiler* filer, const OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 3; ++row) {
    for (unsigned column = 0; column < 4; ++column)
      filer->writeDouble(40, matrix(row, column));
  }
}

void writePoints(OdDbDwgFiler* filer, const OdDbSpatialFilter::Points& points) {
  filer->writeInt16(static_cast<OdInt16>(points.length()));
  for (const OdGePoint2d& point : points)
    filer->writePoint2d(point);
}

void readPoints(OdDbDwgFiler* filer, OdDbSpatialFilter::Points& points) {
  // The filed count goes through checkedCount before it sizes the array, so a damaged count does
  // not reach resize directly.
  const OdUInt32 count = filer->checkedCount(filer->readInt16(), 128);
  points.resize(count);
  for (OdGePoint2d& point : points)
    point = filer->readPoint2d();
}

// The next point a running position fills; OdError_InvalidIndex past the announced count.
OdGePoint2d& nextPoint(OdDbSpatialFilter::Points& points, OdUInt32& position) {
  if (position >= points.length())
    throw OdError(eInvalidIndex);
  return points[position++];
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSpatialFilter, OdDbFilter, &OdDbSpatialFilter::pseudoConstructor,
                   .dwgVersion = 20, .dxfName = u"SPATIAL_FILTER", .appName = u"ObjectDBX Classes",
                   .customFlags = 0x80, .className = u"AcDbSpatialFilter")

void OdDbSpatialFilter::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSpatialFilter, OdDbSpatialFilterImpl)

void OdDbSpatialFilter::setBoundary(const Points& points, const OdGeMatrix3d& toClipSpace,
                                    double frontClip, double backClip, bool enabled) {
  requireOpenForWrite();
  OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  // Stored as given, even if singular; readers of the matrix substitute identity where they need
  // an invertible one.
  impl->m_toClipSpace = toClipSpace;
  // The clip space's z axis and origin in definition space.
  const OdGeMatrix3d inverse = nonSingular(toClipSpace).inverse();
  // Column 2 of the inverse is where the clip space's z axis points, column 3 where its origin
  // lies. If toClipSpace moves everything by -5 in z, the normal is (0,0,1) and the origin
  // (0,0,5).
  impl->m_normal = OdGeVector3d(inverse(0, 2), inverse(1, 2), inverse(2, 2));
  impl->m_origin = OdGePoint3d(inverse(0, 3), inverse(1, 3), inverse(2, 3));
  impl->m_points = points;
  impl->m_frontClip = frontClip;
  // Passing kClipOff is how a caller turns a side off; the flag is derived here so the two cannot
  // disagree.
  impl->m_frontClipOn = frontClip != kClipOff;
  impl->m_backClip = backClip;
  impl->m_backClipOn = backClip != kClipOff;
  impl->m_enabled = enabled;
  // Both caches were made from the old polygon. The inverted flag itself is kept, so an inverted
  // filter stays inverted with its new boundary.
  impl->m_clipExtentsValid = false;
  impl->m_invertedPoints.clear();
}

void OdDbSpatialFilter::setBoundary(const Points& points, const OdGeVector3d& normal,
                                    double elevation, double frontClip, double backClip,
                                    bool enabled) {
  // Points are first turned into the plane of the normal, then lowered by the elevation, so a
  // boundary plane at elevation 5 lands on z = 0.
  setBoundary(points,
              OdGeMatrix3d::translation(OdGeVector3d(0, 0, -elevation)) *
                  OdGeMatrix3d::worldToPlane(normal),
              frontClip, backClip, enabled);
}

void OdDbSpatialFilter::getBoundary(Points& points, OdGeVector3d& normal, double& elevation,
                                    double& frontClip, double& backClip, bool& enabled) const {
  const OdDbSpatialFilterImpl* impl = filterImpl(requireOpenForRead());
  points = impl->m_points;
  normal = impl->m_normal;
  // Undoes the shift made by the elevation overload: an elevation of 5 is stored as -5 in the z
  // translation and comes back as 5.
  elevation = -impl->m_toClipSpace(2, 3);
  frontClip = impl->m_frontClipOn ? impl->m_frontClip : kClipOff;
  backClip = impl->m_backClipOn ? impl->m_backClip : kClipOff;
  enabled = impl->m_enabled;
}

bool OdDbSpatialFilter::isEnabled() const {
  return filterImpl(requireOpenForRead())->m_enabled;
}

bool OdDbSpatialFilter::isInverted() const {
  return filterImpl(requireOpenForRead())->m_inverted;
}

void OdDbSpatialFilter::setInverted(bool inverted) {
  requireOpenForWrite();
  filterImpl(m_pImpl)->m_inverted = inverted;
  // The outer polygon is dropped even when the flag does not change, and is rebuilt on the next
  // request.
  filterImpl(m_pImpl)->m_invertedPoints.clear();
}

void OdDbSpatialFilter::fillClipBoundary(OdGiClipBoundary& boundary, bool& enabled,
                                         bool forPlot) const {
  const OdDbSpatialFilterImpl* impl = filterImpl(requireOpenForRead());
  boundary.m_vNormal = impl->m_normal;
  boundary.m_ptPoint = impl->m_origin;
  // For an inverted clip this may start the measuring in outerPolygon, so filling a boundary is
  // not always a cheap read.
  boundary.m_Points = impl->m_inverted ? outerPolygon() : impl->m_points;
  boundary.m_xToClipSpace = nonSingular(impl->m_toClipSpace);
  boundary.m_xInverseBlockRefXForm = nonSingular(impl->m_inverseBlockTransform);
  boundary.m_dFrontClipZ = impl->m_frontClip;
  boundary.m_dBackClipZ = impl->m_backClip;
  boundary.m_bClippingFront = impl->m_frontClipOn;
  boundary.m_bClippingBack = impl->m_backClipOn;
  boundary.m_bDrawBoundary = false;
  if (OdDbDatabase* db = database()) {
    const OdInt16 frame = db->getXCLIPFRAME();
    // On screen any nonzero XCLIPFRAME shows the frame, in a plot only 1 does; a value of 2 is
    // thus visible on screen but not plotted. Without a database no frame is drawn.
    boundary.m_bDrawBoundary = forPlot ? frame == 1 : frame != 0;
  }
  enabled = impl->m_enabled;
}

// Gives the box of the defining polygon in clip space, with the clip distances as its z range, and
// caches it although the method is const. Two points are enough, as opposite corners of a
// rectangle; fewer throw.
OdGeExtents3d OdDbSpatialFilter::clipExtents() const {
  OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  if (impl->m_clipExtentsValid)
    return impl->m_clipExtents;
  if (impl->m_points.length() < 2)
    throw OdError(eNotInitializedYet);
  OdGeExtents3d extents;
  for (const OdGePoint2d& point : impl->m_points)
    extents.addPoint(OdGePoint3d(point.x, point.y, 0.0));
  // A side that is off is left open with plus or minus kClipOff. Points (0,0) and (4,3) with a
  // back clip of -2 and no front clip give a box from (0,0,-2) to (4,3,kClipOff).
  const double low = impl->m_backClipOn ? impl->m_backClip : -kClipOff;
  const double high = impl->m_frontClipOn ? impl->m_frontClip : kClipOff;
  extents.set(OdGePoint3d(extents.minPoint().x, extents.minPoint().y, low),
              OdGePoint3d(extents.maxPoint().x, extents.maxPoint().y, high));
  impl->m_clipExtents = extents;
  impl->m_clipExtentsValid = true;
  return extents;
}

OdGeMatrix3d OdDbSpatialFilter::toClipSpaceMatrix() const {
  return nonSingular(filterImpl(m_pImpl)->m_toClipSpace);
}

OdGeMatrix3d OdDbSpatialFilter::inverseBlockMatrix() const {
  return nonSingular(filterImpl(m_pImpl)->m_inverseBlockTransform);
}

// Returns the polygon that an inverted clip is drawn with, building it around the extents of the
// clipped reference, or around the filter's own extents if those cannot be had. The result is
// cached, so this const method changes the implementation object.
OdDbSpatialFilter::Points OdDbSpatialFilter::outerPolygon() const {
  OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  if (!impl->m_invertedPoints.isEmpty())
    return impl->m_invertedPoints;
  if (impl->m_points.length() < 2)
    return impl->m_points;
  OdGeExtents3d extents;
  bool valid = false;
  OdGeMatrix3d blockTransform;
  OdDbObjectId referenceId;
  const bool enabled = impl->m_enabled;
  const bool inverted = impl->m_inverted;
  try {
    if (oddbFindClippedReference(this, blockTransform, referenceId)) {
      // Both flags are off while the reference is measured, so this filter does not cut its own
      // measurement, and fillClipBoundary, if reached, does not call back into outerPolygon.
      impl->m_enabled = false;
      impl->m_inverted = false;
      valid = oddbReferenceExtentsWithClip(referenceId, extents);
      if (valid) {
        // Takes the measured box back through the block placement, then into clip space, where the
        // defining points lie.
        extents.transformBy((blockTransform * inverseBlockMatrix()).inverse());
        extents.transformBy(toClipSpaceMatrix());
      }
    }
  } catch (const OdError&) {
    // A reference that does not open (open for write while it draws) measures nothing.
    valid = false;
  }
  // Placed after the try block so that the flags come back both after a normal measurement and
  // after a caught error.
  impl->m_enabled = enabled;
  impl->m_inverted = inverted;
  if (!valid) {
    try {
      extents = clipExtents();
      valid = true;
    } catch (const OdError&) {
      valid = false;
    }
  }
  if (valid && oddbBuildInvertedClipPolygon(impl->m_points, extents.minPoint().x,
                                            extents.minPoint().y, extents.maxPoint().x,
                                            extents.maxPoint().y, impl->m_invertedPoints))
    return impl->m_invertedPoints;
  // When no outer polygon can be built, the defining one is cached in its place. Later calls
  // return it at once and do not try again until the cache is cleared.
  impl->m_invertedPoints = impl->m_points;
  return impl->m_points;
}

OdRxClass* OdDbSpatialFilter::indexClass() const {
  // Looks the index class up by its registered name at run time, so the filter has no direct
  // reference to it.
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(u"AcDbSpatialIndex")).get())
      .get();
}

// --- filing ---

void OdDbSpatialFilter::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbFilter::writeDwgFields(filer);
  const OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  writePoints(filer, impl->m_points);
  filer->writeVector3d(impl->m_normal);
  filer->writePoint3d(impl->m_origin);
  filer->writeInt16(impl->m_enabled ? 1 : 0);
  filer->writeInt16(impl->m_frontClipOn ? 1 : 0);
  // Each distance is present only when its flag is 1, so the reader has to take the flag first to
  // know whether a double follows.
  if (impl->m_frontClipOn)
    filer->writeDouble(impl->m_frontClip);
  filer->writeInt16(impl->m_backClipOn ? 1 : 0);
  if (impl->m_backClipOn)
    filer->writeDouble(impl->m_backClip);
  writeRows(filer, impl->m_inverseBlockTransform);
  writeRows(filer, impl->m_toClipSpace);
  // File filers rely on the round-trip record for the inverted state; others, such as those for
  // undo, get the flag and outer polygon here.
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeBool(impl->m_inverted);
    if (impl->m_inverted)
      writePoints(filer, outerPolygon());
  }
}

OdResult OdDbSpatialFilter::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbFilter::readDwgFields(filer); result != eOk)
    return result;
  OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  // A read (an undo among them) may bring another boundary.
  impl->m_clipExtentsValid = false;
  readPoints(filer, impl->m_points);
  impl->m_normal = filer->readVector3d();
  impl->m_origin = filer->readPoint3d();
  impl->m_enabled = filer->readInt16() != 0;
  impl->m_frontClipOn = filer->readInt16() != 0;
  // A side that is off gets kClipOff, so no distance from before the read remains.
  impl->m_frontClip = impl->m_frontClipOn ? filer->readDouble() : kClipOff;
  impl->m_backClipOn = filer->readInt16() != 0;
  impl->m_backClip = impl->m_backClipOn ? filer->readDouble() : kClipOff;
  readRows(filer, impl->m_inverseBlockTransform);
  readRows(filer, impl->m_toClipSpace);
  // The condition has to match the writer's exactly, or the filer would lose its place. For a
  // file, composeForLoad restores the inverted state later.
  if (filer->filerType() != OdDb::kFileFiler) {
    impl->m_inverted = filer->readBool();
    if (impl->m_inverted)
      readPoints(filer, impl->m_invertedPoints);
    else
      impl->m_invertedPoints.clear();
  }
  return eOk;
}

void OdDbSpatialFilter::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbFilter::writeDxfFields(filer);
  const OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbSpatialFilter"));
  // The count goes ahead of the points because the reader sizes its array on group 70 and throws
  // on a point beyond that size.
  filer->writeInt16(70, static_cast<OdInt16>(impl->m_points.length()));
  for (const OdGePoint2d& point : impl->m_points)
    filer->writePoint2d(10, point);
  filer->writeVector3d(210, impl->m_normal);
  filer->writePoint3d(11, impl->m_origin);
  filer->writeInt16(71, impl->m_enabled ? 1 : 0);
  filer->writeInt16(72, impl->m_frontClipOn ? 1 : 0);
  // The front distance lies between groups 72 and 73, and the matrices come after 73. The reader
  // depends on this order to tell one group 40 from another.
  if (impl->m_frontClipOn)
    filer->writeDouble(40, impl->m_frontClip);
  filer->writeInt16(73, impl->m_backClipOn ? 1 : 0);
  if (impl->m_backClipOn)
    filer->writeDouble(41, impl->m_backClip);
  writeRows(filer, impl->m_inverseBlockTransform);
  writeRows(filer, impl->m_toClipSpace);
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeInt16(280, impl->m_inverted ? 1 : 0);
    if (impl->m_inverted) {
      const Points outer = outerPolygon();
      filer->writeInt16(170, static_cast<OdInt16>(outer.length()));
      for (const OdGePoint2d& point : outer)
        filer->writePoint2d(12, point);
    }
  }
}

OdResult OdDbSpatialFilter::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbFilter::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbSpatialFilter")))
    return eOk;
  OdDbSpatialFilterImpl* impl = filterImpl(m_pImpl);
  impl->m_clipExtentsValid = false;
  // Shared by both polygons: groups 70 and 170 each reset it, so the points of one must be
  // complete before the count of the other.
  OdUInt32 position = 0;
  bool seen40 = false;
  bool seen73 = false;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      // The unsigned cast recovers counts above the signed range: 40000 points are filed as -25536
      // and read as 40000 again.
      impl->m_points.resize(static_cast<OdUInt16>(filer->readInt16()));
      position = 0;
      break;
    case 10:
      filer->readPoint2d(nextPoint(impl->m_points, position));
      break;
    case 11:
      filer->readPoint3d(impl->m_origin);
      break;
    case 210:
      filer->readVector3d(impl->m_normal);
      break;
    case 71:
      impl->m_enabled = filer->readInt16() != 0;
      break;
    case 72:
      impl->m_frontClipOn = filer->readInt16() != 0;
      break;
    case 73:
      impl->m_backClipOn = filer->readInt16() != 0;
      seen73 = true;
      break;
    case 40:
      // Only a first group 40 that comes before group 73 is the front distance. With the front
      // clip off, 73 is already seen at the first 40, which then starts the matrices.
      if (!seen40 && !seen73) {
        impl->m_frontClip = filer->readDouble();
        seen40 = true;
        break;
      }
      seen40 = true;
      // Twelve values of the inverse block transform, then twelve of the clip-space matrix.
      for (unsigned i = 0; i < 24; ++i) {
        // The first value belongs to the group already current, so only later rounds fetch the
        // next one. A group other than 40 is pushed back for the outer loop, and the remaining
        // elements keep their values.
        if (i > 0 && filer->nextItem() != 40) {
          filer->pushBackItem();
          break;
        }
        OdGeMatrix3d& matrix = i < 12 ? impl->m_inverseBlockTransform : impl->m_toClipSpace;
        // The index maps to row and column within one matrix. For i = 17 the target is
        // m_toClipSpace, 17 % 12 = 5 gives row 1, and 17 % 4 gives column 1.
        matrix((i % 12) / 4, i % 4) = filer->readDouble();
      }
      break;
    case 41:
      impl->m_backClip = filer->readDouble();
      break;
    case 170:
      // Sizes the outer polygon, so group 170 has to come before the first group 12.
      impl->m_invertedPoints.resize(static_cast<OdUInt16>(filer->readInt16()));
      position = 0;
      break;
    case 12:
      filer->readPoint2d(nextPoint(impl->m_invertedPoints, position));
      break;
    case 280:
      impl->m_inverted = filer->readInt16() != 0;
      break;
    default:
      break;
    }
  }
  return eOk;
}
