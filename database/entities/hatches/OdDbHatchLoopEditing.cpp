// Reading, appending, inserting and removing hatch loops, and the associativity that ties a
// hatch to the objects its loops were made from.

#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

namespace {

using Loop = OdDbHatchImpl::Loop;

// One comparison covers both ends: a negative index turns into a large unsigned value, so -1
// becomes 4294967295 and fails like an index past the end.
std::size_t checkedIndex(const OdDbHatchImpl* impl, OdInt32 index) {
  if (OdUInt32(index) >= impl->m_loops.size())
    throw OdError_InvalidIndex();
  return std::size_t(index);
}

// Deletes the caller's curves whatever happens once the hatch has taken them.
class CurveDeleter {
public:
  explicit CurveDeleter(const OdArray<OdGeCurve2d*>& curves) : m_curves(curves) {}
  ~CurveDeleter() {
    for (OdGeCurve2d* curve : m_curves)
      delete curve;
  }
  // Two deleters over the same pointers would delete each curve twice, so copying is ruled out.
  CurveDeleter(const CurveDeleter&) = delete;
  CurveDeleter& operator=(const CurveDeleter&) = delete;

private:
  OdArray<OdGeCurve2d*> m_curves;
};

// Builds the loop away from the hatch, so bad input throws before the hatch is changed. Type bits
// without kPolylineLoop throw eNotApplicable, and an empty vertex list throws an invalid index
// error.
Loop polylineLoop(OdInt32 loopType, const OdGePoint2dArray& vertices,
                  const OdGeDoubleArray& bulges) {
  if (!(loopType & OdDbHatchImpl::kPolylineLoop))
    throw OdError(eNotApplicable);
  Loop loop;
  loop.loopType = loopType;
  loop.polyline = std::make_unique<OdGeSegmentChain2d>();
  OdGePoint2dArray& points = loop.polyline->vertices();
  points = vertices;
  loop.polyline->bulges() = bulges;
  if (points.isEmpty())
    throw OdError_InvalidIndex();
  // The closed flag already joins the last point to the first, so a repeated start point would add
  // a segment of zero length. A square given as five points is kept as four.
  if (points.length() > 1 && points[0].isEqualTo(points[points.length() - 1]))
    points.removeAt(points.length() - 1);
  loop.polyline->setClosed(true);
  return loop;
}

} // namespace

void OdDbHatchImpl::clearSourceIds() {
  for (Loop& loop : m_loops)
    loop.sourceIds.clear();
}

// Loops flagged as not closed are passed over, because sortEdges throws for a chain that does not
// close.
void OdDbHatchImpl::sortAllEdgeLoops() {
  for (Loop& loop : m_loops)
    if (!(loop.loopType & kNotClosedLoop))
      loop.sortEdges();
}

OdInt32 OdDbHatch::loopTypeAt(OdInt32 index) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  return impl->m_loops[checkedIndex(impl, index)].loopType;
}

// The array receives pointers to curves the loop still owns. The caller must not delete them, nor
// hand them to appendLoop, which deletes what it is given, and they become invalid when the loop's
// geometry goes.
void OdDbHatch::getLoopAt(OdInt32 index, OdArray<OdGeCurve2d*>& edges) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  const Loop& loop = impl->m_loops[checkedIndex(impl, index)];
  if (loop.isPolyline())
    throw OdError(eNotApplicable);
  edges.clear();
  for (const auto& edge : loop.edges)
    if (edge)
      edges.append(edge.get());
}

void OdDbHatch::getLoopAt(OdInt32 index, OdGePoint2dArray& vertices,
                          OdGeDoubleArray& bulges) const {
  requireOpenForRead();
  const OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  const Loop& loop = impl->m_loops[checkedIndex(impl, index)];
  if (!loop.isPolyline())
    throw OdError(eNotApplicable);
  vertices.clear();
  bulges.clear();
  if (loop.polyline) {
    vertices = loop.polyline->vertices();
    bulges = loop.polyline->bulges();
  }
}

void OdDbHatch::appendLoop(OdInt32 loopType, const OdArray<OdGeCurve2d*>& edges) {
  if (loopType & OdDbHatchImpl::kPolylineLoop)
    throw OdError(eNotApplicable);
  // From here on the curves are deleted however the method ends; when the type check above throws,
  // they remain the caller's. The loop works on copies, so nothing in the hatch points to a
  // deleted curve.
  const CurveDeleter deleter(edges);
  Loop loop;
  loop.loopType = loopType;
  for (const OdGeCurve2d* edge : edges)
    if (edge)
      loop.edges.emplace_back(static_cast<OdGeCurve2d*>(edge->copy()));
  requireOpenForRead();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // Sorting a solid fill's loop before the hatch is opened for writing means that a chain that
  // does not close throws with the loop list unchanged.
  if (impl->m_solidFill)
    loop.sortEdges();
  requireOpenForWrite();
  impl->clearCache();
  impl->m_loops.push_back(std::move(loop));
}

void OdDbHatch::appendLoop(OdInt32 loopType, const OdGePoint2dArray& vertices,
                           const OdGeDoubleArray& bulges) {
  Loop loop = polylineLoop(loopType, vertices, bulges);
  requireOpenForWrite();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  impl->clearCache();
  impl->m_loops.push_back(std::move(loop));
}

void OdDbHatch::insertLoopAt(OdInt32 index, OdInt32 loopType, const OdGePoint2dArray& vertices,
                             const OdGeDoubleArray& bulges) {
  Loop loop = polylineLoop(loopType, vertices, bulges);
  requireOpenForRead();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // The index may equal the loop count, which appends: with 3 loops, 3 is accepted and 4 is not.
  if (index < 0 || std::size_t(index) > impl->m_loops.size())
    throw OdError_InvalidIndex();
  requireOpenForWrite();
  impl->clearCache();
  impl->m_loops.insert(impl->m_loops.begin() + index, std::move(loop));
}

void OdDbHatch::appendLoop(OdInt32 loopType, const OdDbObjectIdArray& objectIds) {
  requireOpenForRead();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  OdGePlane plane;
  // The plane passes through the origin moved along the normal by the elevation; for the normal
  // (0,0,1) and elevation 5 it contains (0,0,5).
  plane.set(OdGePoint3d::kOrigin + impl->m_normal * impl->m_elevation, impl->m_normal);
  Loop loop;
  loop.loopType = loopType;
  if (loop.isPolyline())
    throw OdError(eInvalidInput);
  loop.setFromObjects(objectIds, plane, loopType, impl->m_associative, objectId(),
                      impl->m_solidFill);
  // An empty id list makes setFromObjects return without edges, and this check turns that into an
  // error.
  if (loop.isEmpty())
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  impl->clearCache();
  impl->m_loops.push_back(std::move(loop));
}

void OdDbHatch::removeLoopAt(OdInt32 index) {
  requireOpenForWrite();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  impl->clearCache();
  if (impl->m_loops.empty())
    throw OdError(eNotApplicable);
  impl->m_loops.erase(impl->m_loops.begin() + std::ptrdiff_t(checkedIndex(impl, index)));
}

bool OdDbHatch::associative() const {
  requireOpenForRead();
  return OdDbHatchImpl::getImpl(this)->m_associative;
}

// Switching on sets only the flag; no source objects are looked up or tied. Switching off also
// removes this hatch from the reactors of its sources and forgets their ids, so they no longer
// notify it.
void OdDbHatch::setAssociative(bool associative) {
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  if (impl->m_associative == associative)
    return;
  requireOpenForWrite();
  impl->m_associative = associative;
  if (associative)
    return;
  for (Loop& loop : impl->m_loops) {
    for (const OdDbObjectId& id : loop.sourceIds) {
      try {
        if (const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite))
          object->removePersistentReactor(objectId());
      } catch (const OdError&) {
        // An object that cannot be opened keeps what it has.
      }
    }
    loop.sourceIds.clear();
  }
}

OdResult OdDbHatch::subentityPathsAtMarker(OdDb::SubentType type, OdGsMarker marker,
                                           const OdGePoint3d& /*pickPoint*/,
                                           const OdGeMatrix3d& /*viewTransform*/,
                                           OdDbSubentityPathArray& paths,
                                           const OdDbObjectIdArray* /*insertStack*/) const {
  requireOpenForRead();
  if (OdDbHatchImpl::getImpl(this)->m_solidFill)
    return eInvalidInput;
  if (type != OdDb::kEdgeSubentType)
    return eWrongSubentityType;
  // Markers count the evaluated segments from 1, so 0 and numbers above the count are refused.
  if (marker < 1 || OdUInt64(marker) > evaluatedSegmentCount())
    return eInvalidIndex;
  OdDbObjectIdArray ids;
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, OdDb::kEdgeSubentType, OdInt32(marker)));
  return eOk;
}

void OdDbHatch::handleClose() {
  OdDbEntity::handleClose();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  OdDbDatabase* db = database();
  if (!impl->m_associative || !db || OdDbDatabaseImpl::isLoading(db) || hasStateFlag2())
    return;
  // Reactors are added here for a new hatch, because setFromObjects leaves them out while it is
  // new; a hatch that already exists gets them there.
  if (!isNewObject())
    return;
  const OdDbObjectId self = objectId();
  for (Loop& loop : impl->m_loops) {
    for (const OdDbObjectId& id : loop.sourceIds) {
      OdDbObjectPtr object;
      try {
        object = id.openObjectOrNull(OdDb::kForWrite);
      } catch (const OdError&) {
      }
      // One source that cannot be opened ends associativity for the whole hatch, since its
      // boundary could then be followed only in part.
      if (object.isNull()) {
        impl->m_associative = false;
        impl->clearSourceIds();
        return;
      }
      object->addPersistentReactor(self);
    }
  }
}

// A copy stays associative only if every source object was cloned along with it; one source left
// behind clears the flag and the ids. With four boundary lines of which three are copied, the new
// hatch is no longer associative.
void OdDbHatch::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) {
  OdDbEntity::appendToOwner(idPair, ownerObject, idMap);
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  if (!impl->m_associative)
    return;
  const OdDbObjectPtr sourceObject = idPair.key().openObjectOrThrow();
  const OdDbHatchPtr source = OdDbHatch::cast(sourceObject.get());
  if (source.isNull())
    throw OdError_NotThatKindOfClass(sourceObject->getRxClass(), OdDbHatch::classDescriptor());
  for (const Loop& loop : OdDbHatchImpl::getImpl(source.get())->m_loops) {
    for (const OdDbObjectId& id : loop.sourceIds) {
      OdDbIdPair pair(id);
      if (idMap.lookup(pair) && pair.isCloned()) {
        if (const OdDbObjectPtr clone = pair.value().openObjectOrNull(OdDb::kForWrite))
          clone->removePersistentReactor(idPair.value());
      } else {
        impl->m_associative = false;
      }
    }
  }
  if (!impl->m_associative) {
    requireOpenForWrite();
    impl->clearSourceIds();
  }
}
