// The vertex caches of 2D and 3D polylines: build after loading, the resolvers that rebuild a
// vertex from the arrays, the update on a vertex change, the drop on the first write open, and
// the lightweight polyline that draws a cached 2D polyline.

#include "database/entities/polylines/OdDbPolylineCache.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbUndoSuspension.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdXDataBlock.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <optional>

namespace {

// Moves the data of vertex objects into parallel arrays and back. The two buildVertexCache methods
// walk the list once, append each vertex's values to the arrays and put a resolver, which knows
// only the stub and a list index, in place of the object; vertices with data of their own stay
// objects. Opening such an id ends in queryProtocol, which reads the cache that the owning
// polyline holds at that moment, so the arrays must keep list order and outlast the waiting
// resolvers. The cache is also a transient reactor of its polyline: an open for modification first
// rebuilds the vertices and then lets the arrays go.
constexpr double kTol = 1e-10;
// The flags a rebuilt 3D vertex gets when the cache has no entry for it. The build and the update
// treat this value, like 0, as no reason to start the flags array.
constexpr OdUInt8 k3dDefaultFlags = 0x20;

// A vertex that must stay an object: it has extended data or an extension dictionary.
bool keepsItsObject(const OdDbObject* vertex) {
  const OdXDataBlock* xData = OdDbObjectImpl::getImpl(vertex)->xDataBlock();
  return (xData && !xData->isEmpty()) || !vertex->extensionDictionary().isNull();
}

// Walks the same iterator as the build loops, so the result matches the indexes they hand out: for
// n entries these run from 0 to n - 1.
OdUInt32 entryCount(const OdPolylineBaseImpl* impl) {
  OdUInt32 count = 0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done(); it->step(true, true))
    ++count;
  return count;
}

// Lets go of the vertex object (the caller holds it) and puts the resolver in the stub.
void makeLazy(OdDbObject* vertex, const OdDbObjectId& ownerId, OdRxObject* resolver) {
  OdDbStub* stub = vertex->objectId().stub();
  // Without a stub there is no id through which the vertex could be rebuilt, so it stays an
  // object.
  if (!stub)
    return;
  // The resolver finds the polyline through the stub's owner, so the stub must name it before the
  // vertex is let go.
  if (stub->owner() != ownerId)
    stub->setOwner(ownerId);
  stub->detachObject();
  stub->setFlags(OdDbStub::kConversionPending);
  stub->setObject(resolver);
}

// The state of a rebuilt vertex: closed, not new, not modified.
void setClosedState(OdDbObject* vertex) {
  OdDbObjectImpl::getImpl(vertex)->clearFlags(OdDbObjectImpl::kClosedMask | OdDbObjectImpl::kOpen |
                                              OdDbObjectImpl::kOpenForWrite | OdDbObjectImpl::kNew);
}

// Takes the cache out of the polyline's transient reactors without an open check.
void removeReactor(const OdDbObject* polyline, OdDbObjectReactor* cache) {
  OdArray<OdDbObjectReactorPtr>& reactors = OdDbObjectImpl::getImpl(polyline)->m_transientReactors;
  OdUInt32 index = 0;
  // Not finding the cache is a normal case: a drop at the end of the build comes before addReactor
  // has run.
  if (reactors.find(OdDbObjectReactorPtr(cache), index))
    reactors.removeAt(index);
}

void addReactor(OdDbObject* polyline, OdDbObjectReactor* cache) {
  // The list holds a reference of its own beside the polyline's cache member, so a drop has to
  // clear both.
  OdDbObjectImpl::getImpl(polyline)->m_transientReactors.append(OdDbObjectReactorPtr(cache));
}

// Opens every vertex id for read and lets it go: a lazy vertex is rebuilt on the way.
void rebuildAll(const OdPolylineBaseImpl* impl) {
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done(); it->step(true, true))
    it->objectId().openObjectOrNull(OdDb::kForRead);
}

// The list position of the vertex among the entries that are not erased.
std::optional<OdUInt32> positionOf(const OdPolylineBaseImpl* impl, const OdDbObjectId& id) {
  OdUInt32 position = 0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    if (it->objectId() == id)
      return position;
    ++position;
  }
  return std::nullopt;
}

// Pads an array that is not in use yet to `length` entries of the default.
template <class Array, class Value>
void startArray(Array& array, OdUInt32 length, const Value& fill) {
  // An array in use is left alone. An empty one with length 4 and fill 0 becomes 0, 0, 0, 0, and
  // the caller then overwrites the one entry that differs.
  if (array.isEmpty())
    array.resize(length, fill);
}

// The common part of both resolvers: the stub and the vertex's list position.
class CacheResolverBase : public OdRxObject {
public:
  CacheResolverBase(OdDbStub* stub, OdUInt32 index) : m_pStub(stub), m_index(index) {}

  // Turns the open of a lazy id into a real vertex. For OdDbObject or a class derived from it, the
  // owner is opened, the derived resolver fills a vertex, and the stub gets that vertex in place
  // of this resolver. Requests for other classes go to the base.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    OdRxClass* objectClass = OdDbObject::classDescriptor();
    if (!protocolClass || !objectClass || !protocolClass->isDerivedFrom(objectClass))
      return OdRxObject::queryProtocol(protocolClass);
    // The stub's reference may be the only one: keep this resolver alive while it goes.
    const OdRxObjectPtr self(const_cast<CacheResolverBase*>(this));
    OdDbDatabase* database = m_pStub->database();
    // Rebuilding is not an edit, so undo is suspended until this function returns; a stub without
    // a database has nothing to suspend.
    std::optional<OdDbUndoSuspension> suspension;
    if (database)
      suspension.emplace(OdDbObjectImpl::getImpl(database));
    const OdDbObjectPtr owner = OdDbObjectId(m_pStub->owner()).openObjectOrThrow(OdDb::kForRead);
    const OdDbObjectPtr vertex = rebuild(owner.get());
    setClosedState(vertex.get());
    // The stub changes only after the rebuild has succeeded. If the owner does not open or the
    // index is out of range, the exception leaves the flag and the resolver in place.
    m_pStub->clearFlags(OdDbStub::kConversionPending);
    m_pStub->bindObject(vertex.get());
    return OdRxObjectPtr(vertex.get());
  }

protected:
  virtual OdDbObjectPtr rebuild(const OdDbObject* owner) const = 0;

  OdDbStub* m_pStub;
  OdUInt32 m_index;
};

// Position and flags are what differs between cached 3D vertices; the entity properties of a
// rebuilt vertex are taken from the polyline.
class Od3dPolylineCacheResolver : public CacheResolverBase {
public:
  using CacheResolverBase::CacheResolverBase;

protected:
  OdDbObjectPtr rebuild(const OdDbObject* owner) const override {
    const OdDb3dPolyline* polyline = OdDb3dPolyline::castChecked(owner).get();
    const OdDb3dPolylineCache* cache = OdDb3dPolylineImpl::getImpl(polyline)->m_pCache.get();
    // The cache is looked up in the polyline at each rebuild and not stored here, so a resolver
    // used after the cache has gone ends in this exception.
    if (!cache || m_index >= cache->m_positions.length())
      throw OdError(eInvalidIndex);
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPropertiesFrom(polyline, true);
    OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex.get());
    data->m_position = cache->m_positions[m_index];
    data->m_vertexFlags =
        m_index < cache->m_vertexFlags.length() ? cache->m_vertexFlags[m_index] : k3dDefaultFlags;
    return OdDbObjectPtr(vertex.get());
  }
};

// Each optional array is tested by its own length, so an empty one leaves the new vertex at its
// default. For widths the constant width goes to both ends: with a constant width of 2 and no
// pairs, vertex 3 gets 2 and 2.
class OdPlineCacheResolver : public CacheResolverBase {
public:
  using CacheResolverBase::CacheResolverBase;

protected:
  OdDbObjectPtr rebuild(const OdDbObject* owner) const override {
    const OdDb2dPolyline* polyline = OdDb2dPolyline::castChecked(owner).get();
    const OdDb2dPolylineCache* cache = OdDb2dPolylineImpl::getImpl(polyline)->m_pVertexCache.get();
    const OdUInt32 k = m_index;
    if (!cache || k >= cache->m_points.length())
      throw OdError(eInvalidIndex);
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPropertiesFrom(polyline, true);
    OdDb2dVertexImpl* data = OdDb2dVertexImpl::getImpl(vertex.get());
    data->m_position = OdGePoint3d(cache->m_points[k].x, cache->m_points[k].y,
                                   k < cache->m_zValues.length() ? cache->m_zValues[k] : 0.0);
    if (k < cache->m_flags.length())
      data->m_vertexFlags = cache->m_flags[k];
    if (k < cache->m_widthPairs.length()) {
      data->m_startWidth = cache->m_widthPairs[k].x;
      data->m_endWidth = cache->m_widthPairs[k].y;
    } else {
      data->m_startWidth = data->m_endWidth = cache->m_constantWidth;
    }
    if (k < cache->m_bulges.length())
      data->m_bulge = cache->m_bulges[k];
    if (k < cache->m_tangents.length())
      data->m_tangent = cache->m_tangents[k];
    if (k < cache->m_vertexIds.length())
      data->m_vertexId = cache->m_vertexIds[k];
    return OdDbObjectPtr(vertex.get());
  }
};

// The cast is unchecked, so the argument must be a 2D polyline. A const polyline still gives a
// writable impl, which lets the drop and the update change the cache through a const pointer.
OdDb2dPolylineImpl* impl2d(const OdDbObject* polyline) {
  return static_cast<OdDb2dPolylineImpl*>(OdPolylineBaseImpl::getImpl(polyline));
}

template <class Resolver>
OdRxObjectPtr newResolver(OdDbStub* stub, OdUInt32 index) {
  // The attach mode takes over the reference that new creates, without adding a second one.
  return OdRxObjectPtr(new OdRxObjectImpl<Resolver>(stub, index), kOdRxObjAttach);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// 3D polylines

OdDb3dPolylineCachePtr OdDb3dPolylineCache::create() {
  return OdDb3dPolylineCachePtr(new OdRxObjectImpl<OdDb3dPolylineCache>(), kOdRxObjAttach);
}

// The cast lets only 3D polylines through. The drop detaches this cache from the polyline, so
// nothing of the cache is touched after the call.
void OdDb3dPolylineCache::openedForModify(const OdDbObject* object) {
  if (OdDb3dPolyline::cast(object))
    oddbDrop3dPolylineCache(object);
}

// Call it on the impl of the same polyline that is passed in: the vertices come from this object,
// the owner id and the reactor list from the argument.
void OdDb3dPolylineImpl::buildVertexCache(OdDbObject* polyline) {
  OdDb3dPolylineImpl* impl = this;
  const OdUInt32 entries = entryCount(impl);
  if (entries == 0)
    return;
  if (impl->m_pCache)
    removeReactor(polyline, impl->m_pCache.get());
  const OdDb3dPolylineCachePtr cache = OdDb3dPolylineCache::create();
  impl->m_pCache = cache;
  const OdDbObjectId ownerId = polyline->objectId();
  OdUInt32 index = 0;
  OdUInt32 kept = 0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true), ++index) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    const OdDb3dPolylineVertex* vertex = OdDb3dPolylineVertex::castChecked(object.get()).get();
    const OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(vertex);
    cache->m_positions.append(data->m_position);
    const OdUInt8 flags = data->m_vertexFlags;
    // The flags array starts at the first vertex whose flags are neither 0 nor 0x20. If that is
    // index 3, three zeros are put in front and the value lands at index 3; from then on each
    // vertex appends its own flags.
    if (!cache->m_vertexFlags.isEmpty()) {
      cache->m_vertexFlags.append(flags);
    } else if (flags != 0 && flags != k3dDefaultFlags) {
      cache->m_vertexFlags.resize(index, 0);
      cache->m_vertexFlags.append(flags);
    }
    // The test comes after the data is cached, so a vertex that stays an object has an entry too
    // and array index and list position remain equal.
    if (keepsItsObject(vertex)) {
      ++kept;
      continue;
    }
    // The temporary pointer to the resolver ends with this statement; afterwards the stub's
    // reference keeps the resolver alive.
    makeLazy(object.get(), ownerId,
             newResolver<Od3dPolylineCacheResolver>(object->objectId().stub(), index).get());
  }
  // With more than half of the vertices kept as objects the cache is not worth having. The
  // division rounds down: of 5 vertices, 2 kept leave the cache in use and 3 drop it.
  if (kept > entries / 2)
    oddbDrop3dPolylineCache(polyline);
  else
    addReactor(polyline, cache.get());
}

// The order matters. The resolvers read the arrays through m_pCache, so the vertices are rebuilt
// while it is still set; the local reference keeps the cache valid until it is out of the reactor
// list. Without a cache the call does nothing.
void oddbDrop3dPolylineCache(const OdDbObject* polyline) {
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(polyline);
  const OdDb3dPolylineCachePtr cache = impl->m_pCache;
  if (cache.isNull())
    return;
  rebuildAll(impl);
  removeReactor(polyline, cache.get());
  impl->m_pCache.release();
}

void oddbUpdate3dPolylineCache(const OdDbObject* polyline, const OdDbObject* vertex) {
  OdDb3dPolylineImpl* impl = OdDb3dPolylineImpl::getImpl(polyline);
  OdDb3dPolylineCache* cache = impl->m_pCache.get();
  const OdDb3dPolylineVertex* changed = OdDb3dPolylineVertex::cast(vertex).get();
  if (!cache || !changed)
    return;
  // A vertex that is not in this polyline's list is ignored without an error.
  const std::optional<OdUInt32> found = positionOf(impl, vertex->objectId());
  if (!found)
    return;
  const OdUInt32 i = *found;
  if (i >= cache->m_positions.length())
    throw OdError(eInvalidIndex);
  const OdDb3dPolylineVertexImpl* data = OdDb3dPolylineVertexImpl::getImpl(changed);
  cache->m_positions[i] = data->m_position;
  const OdUInt8 flags = data->m_vertexFlags;
  if (flags != 0 && flags != k3dDefaultFlags) {
    // With 4 cached positions and the first unusual flags at index 2, the array becomes 0, 0,
    // flags, 0.
    startArray(cache->m_vertexFlags, cache->m_positions.length(), OdUInt8(0));
    cache->m_vertexFlags[i] = flags;
  } else if (i < cache->m_vertexFlags.length()) {
    cache->m_vertexFlags[i] = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// 2D polylines

OdDb2dPolylineCachePtr OdDb2dPolylineCache::create() {
  return OdDb2dPolylineCachePtr(new OdRxObjectImpl<OdDb2dPolylineCache>(), kOdRxObjAttach);
}

void OdDb2dPolylineCache::openedForModify(const OdDbObject* object) {
  if (OdDb2dPolyline::cast(object))
    oddbDrop2dPolylineCache(object);
}

// Works like the 3D build, but with one optional array for each vertex property. Only the points
// array is filled for every vertex and so gives the number of cached vertices.
void OdDb2dPolylineImpl::buildVertexCache(OdDbObject* polyline) {
  OdDb2dPolylineImpl* impl = this;
  const OdUInt32 entries = entryCount(impl);
  if (entries == 0)
    return;
  if (impl->m_pVertexCache)
    removeReactor(polyline, impl->m_pVertexCache.get());
  const OdDb2dPolylineCachePtr cache = OdDb2dPolylineCache::create();
  impl->m_pVertexCache = cache;
  const OdDbObjectId ownerId = polyline->objectId();
  OdUInt32 k = 0;
  OdUInt32 kept = 0;
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true), ++k) {
    const OdDbObjectPtr object = it->entity(OdDb::kForRead, false);
    const OdDb2dVertex* vertex = OdDb2dVertex::castChecked(object.get()).get();
    const OdDb2dVertexImpl* data = OdDb2dVertexImpl::getImpl(vertex);
    // The first vertex's start width becomes the common width. For the pairs (2,2), (2,2), (2,3)
    // it is 2, and the width array starts at the third vertex as (2,2), (2,2), (2,3).
    if (k == 0)
      cache->m_constantWidth = data->m_startWidth;
    const double width = cache->m_constantWidth;
    cache->m_points.append(OdGePoint2d(data->m_position.x, data->m_position.y));
    // Each array starts when a vertex first differs from the default.
    auto put = [k](auto& array, auto value, bool differs, auto fill) {
      if (!array.isEmpty())
        array.append(value);
      else if (differs) {
        // Fills entries 0 to k - 1 so that the value lands at index k. Later vertices append
        // without a test, because the array is no longer empty.
        array.resize(k, fill);
        array.append(value);
      }
    };
    put(cache->m_zValues, data->m_position.z, data->m_position.z != 0.0, 0.0);
    put(cache->m_flags, data->m_vertexFlags, data->m_vertexFlags != 0, OdUInt8(0));
    put(cache->m_widthPairs, OdGePoint2d(data->m_startWidth, data->m_endWidth),
        data->m_startWidth != width || data->m_endWidth != width, OdGePoint2d(width, width));
    // A bulge or tangent within 1e-10 of zero does not start its array, but it is stored unchanged
    // once the array is in use.
    put(cache->m_bulges, data->m_bulge, std::fabs(data->m_bulge) > kTol, 0.0);
    put(cache->m_tangents, data->m_tangent, std::fabs(data->m_tangent) > kTol, 0.0);
    put(cache->m_vertexIds, data->m_vertexId, data->m_vertexId != 0, OdInt32(0));
    if (keepsItsObject(vertex)) {
      ++kept;
      continue;
    }
    makeLazy(object.get(), ownerId,
             newResolver<OdPlineCacheResolver>(object->objectId().stub(), k).get());
  }
  if (kept > entries / 2)
    oddbDrop2dPolylineCache(polyline);
  else
    addReactor(polyline, cache.get());
}

void oddbDrop2dPolylineCache(const OdDbObject* polyline) {
  OdDb2dPolylineImpl* impl = impl2d(polyline);
  const OdDb2dPolylineCachePtr cache = impl->m_pVertexCache;
  if (cache.isNull())
    return;
  rebuildAll(impl);
  removeReactor(polyline, cache.get());
  impl->m_pVertexCache.release();
}

void oddbUpdate2dPolylineCache(const OdDbObject* polyline, const OdDbObject* vertex) {
  OdDb2dPolylineImpl* impl = impl2d(polyline);
  OdDb2dPolylineCache* cache = impl->m_pVertexCache.get();
  const OdDb2dVertex* changed = OdDb2dVertex::cast(vertex).get();
  if (!cache || !changed)
    return;
  const std::optional<OdUInt32> found = positionOf(impl, vertex->objectId());
  if (!found)
    return;
  const OdUInt32 k = *found;
  const OdUInt32 length = cache->m_points.length();
  // An index past the points means that the list has more vertices than were cached, so there is
  // no entry to write.
  if (k >= length)
    throw OdError(eInvalidIndex);
  const OdDb2dVertexImpl* data = OdDb2dVertexImpl::getImpl(changed);
  cache->m_points[k] = OdGePoint2d(data->m_position.x, data->m_position.y);
  const double width = cache->m_constantWidth;
  // An array in use takes the value; one not in use starts when the value is not the default.
  auto put = [k, length](auto& array, auto value, bool differs, auto fill) {
    // With 3 cached vertices and no bulges, a bulge of 0.5 at index 1 first gives 0, 0, 0 and then
    // 0, 0.5, 0. Setting it back to 0 keeps the array, now with three zeros.
    if (differs)
      startArray(array, length, fill);
    if (!array.isEmpty())
      array[k] = value;
  };
  put(cache->m_zValues, data->m_position.z, data->m_position.z != 0.0, 0.0);
  put(cache->m_flags, data->m_vertexFlags, data->m_vertexFlags != 0, OdUInt8(0));
  put(cache->m_widthPairs, OdGePoint2d(data->m_startWidth, data->m_endWidth),
      data->m_startWidth != width || data->m_endWidth != width, OdGePoint2d(width, width));
  put(cache->m_bulges, data->m_bulge, data->m_bulge != 0.0, 0.0);
  put(cache->m_tangents, data->m_tangent, data->m_tangent != 0.0, 0.0);
  put(cache->m_vertexIds, data->m_vertexId, data->m_vertexId != 0, OdInt32(0));
}

void oddbFillPolylineFromCache(OdDbPolyline* polyline, const OdDbObject* polyline2d) {
  const OdDb2dPolyline* source = OdDb2dPolyline::castChecked(polyline2d).get();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(source);
  const OdDb2dPolylineCache* cache = impl->m_pVertexCache.get();
  polyline->setPropertiesFrom(source, true);
  polyline->setClosed((impl->m_polyFlags & OdPolylineBaseImpl::kClosed) != 0);
  polyline->setPlinegen((impl->m_polyFlags & OdPolylineBaseImpl::kPlinegen) != 0);
  polyline->setElevation(impl->m_elevation);
  polyline->setThickness(impl->m_thickness);
  polyline->setNormal(impl->m_normal);
  // Without a cache only the properties above are set, and the target's vertices stay as they
  // were.
  if (!cache)
    return;
  OdDbPolylineImpl* target = OdDbPolylineImpl::getImpl(polyline);
  // No flags array means that no vertex has the control point bit, so nothing has to be filtered
  // out.
  if (cache->m_flags.isEmpty()) {
    // Shared as they stand.
    target->m_vertices = cache->m_points;
    target->m_widths = cache->m_widthPairs;
    target->m_bulges = cache->m_bulges;
    target->m_vertexIds = cache->m_vertexIds;
  } else {
    for (OdUInt32 k = 0; k < cache->m_points.length(); ++k) {
      // The arrays are filtered together, so they keep a common index: of points 0 to 4 with 1 and
      // 3 as control points, entries 0, 2 and 4 remain. The values are appended, so the target's
      // arrays must be empty on entry.
      if (cache->m_flags[k] & OdDb2dVertex::kSplineControlVertex)
        continue;
      target->m_vertices.append(cache->m_points[k]);
      if (!cache->m_widthPairs.isEmpty())
        target->m_widths.append(cache->m_widthPairs[k]);
      if (!cache->m_bulges.isEmpty())
        target->m_bulges.append(cache->m_bulges[k]);
      if (!cache->m_vertexIds.isEmpty())
        target->m_vertexIds.append(cache->m_vertexIds[k]);
    }
  }
  if (cache->m_widthPairs.isEmpty()) {
    // A negative common width stands for the polyline's default widths. These may differ at start
    // and end, which one constant width cannot express, so each vertex gets the pair.
    if (cache->m_constantWidth < 0.0) {
      target->m_widths.resize(target->m_vertices.length(),
                              OdGePoint2d(impl->m_defaultStartWidth, impl->m_defaultEndWidth));
    } else {
      target->m_constantWidth = cache->m_constantWidth;
    }
  }
}
