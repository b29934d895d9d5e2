/*
 * Removes the parts of lines that lie behind triangles. While enabled, it stores incoming
 * polylines as items and turns shells and meshes into triangles in a spatial index; process() then
 * sets the tolerances, clips the items on one or more threads and sends the visible pieces to the
 * destination. With the empty geometry as destination the items stay, to be read through
 * results(). The index points at triangles and the triangles point into copied vertices, so the
 * three must be dropped together. Workers share the index for reading, and a locked cursor hands
 * each item to one worker.
 */
#include "graphics/vectorise/hlr/OdGiHLRemover.h"

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxThreadPoolService.h"
#include "runtime/system/RxDynamicLinker.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Gives a null object, so the class cannot be made by name. An iterator needs a remover to read
// from, and results() supplies one.
OdRxObjectPtr noResultsConstructor() {
  return OdRxObjectPtr();
}

} // namespace

OD_RX_DEFINE_CLASS(OdGiHLRemover, OdGiConveyorNode, OdGiHLRemoverImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGiHlrResults, OdRxObject, noResultsConstructor)

namespace {

// These start a box inverted, so a shape that was never set overlaps nothing.
constexpr double kEmptyLow = 1e20;
constexpr double kEmptyHigh = -1e20;
// Triangles no wider than this in x or in y are kept out of the index.
constexpr double kDegenerateExtent = 1e-10;

// The box of one segment as a query shape; triangles wholly behind it are not reported.
class OverLineSeg : public OdSiShape {
public:
  void set(const OdGePoint3d& p, const OdGePoint3d& q) {
    m_low.set(std::min(p.x, q.x), std::min(p.y, q.y), std::min(p.z, q.z));
    m_high.set(std::max(p.x, q.x), std::max(p.y, q.y), std::max(p.z, q.z));
  }
  // The shape never reports a box as wholly inside it, so a yes can come only from intersects().
  bool contains(const OdGeExtents3d&, bool, const OdGeTol&) const override { return false; }
  // Rejects boxes that miss the segment's box in x or y, then those wholly behind it. For a
  // segment with z from 2 to 5, a triangle whose highest z is 1 cannot hide any of it and is
  // skipped.
  bool intersects(const OdGeExtents3d& box, bool, const OdGeTol& tol) const override {
    const double t = tol.equalPoint();
    const OdGePoint3d& low = box.minPoint();
    const OdGePoint3d& high = box.maxPoint();
    if (high.x + t < m_low.x || low.x - t > m_high.x || high.y + t < m_low.y ||
        low.y - t > m_high.y)
      return false;
    return !behind(box, t);
  }

protected:
  // Here a larger z is nearer the viewer, so a box is behind when even its highest z is below the
  // segment's lowest.
  virtual bool behind(const OdGeExtents3d& box, double t) const {
    return box.maxPoint().z + t < m_low.z;
  }

  OdGePoint3d m_low{kEmptyLow, kEmptyLow, kEmptyLow};
  OdGePoint3d m_high{kEmptyHigh, kEmptyHigh, kEmptyHigh};
};

// The same with a smaller z nearer the viewer.
class OverLineSegZInv : public OverLineSeg {
protected:
  bool behind(const OdGeExtents3d& box, double t) const override {
    return box.minPoint().z - t > m_high.z;
  }
};

// Gathers the candidates of one segment, nearest first: by the largest z of each triangle, or
// by the smallest with inverted depth.
class TriangleCollector : public OdSiVisitor {
public:
  TriangleCollector(std::vector<const OdGiHLRemoverImpl::Triangle*>& candidates, bool invertZ)
      : m_candidates(candidates), m_invertZ(invertZ) {}
  void visit(OdSiEntity* entity, bool) override {
    // The cast holds because triangleOut() is the one place that inserts into the index, and it
    // inserts only triangles.
    const auto* triangle = static_cast<const OdGiHLRemoverImpl::Triangle*>(entity);
    // Inserting in order puts the triangles most likely to hide the segment first, so
    // clipSegment() can often stop early. upper_bound places equal depths after those already
    // there.
    const auto place = m_invertZ
                           ? std::upper_bound(m_candidates.begin(), m_candidates.end(), triangle,
                                              [](const auto* a, const auto* b) {
                                                return a->bound(2) < b->bound(2);
                                              })
                           : std::upper_bound(m_candidates.begin(), m_candidates.end(), triangle,
                                              [](const auto* a, const auto* b) {
                                                return a->bound(5) > b->bound(5);
                                              });
    m_candidates.insert(place, triangle);
  }

private:
  std::vector<const OdGiHLRemoverImpl::Triangle*>& m_candidates;
  bool m_invertZ;
};

// The results iterator: holds its remover.
class DataIterator : public OdGiHlrResults {
public:
  // The smart pointer adds a reference, so the remover lives at least as long as the iterator. The
  // plain pointer beside it gives access to the items without a cast.
  void attach(OdGiHLRemoverImpl* remover) {
    m_remover = OdSmartPtr<OdGiHLRemover>(static_cast<OdGiHLRemover*>(remover));
    m_impl = remover;
    m_index = 0;
  }
  // Returns null at the end. The size is read again on each call, so an iterator whose remover has
  // been cleared ends instead of reading past the items. The returned pointer belongs to the
  // remover and must not be used after clear().
  const OdGiHLRemoverImpl::ResultItem* next() override {
    if (m_index >= m_impl->items().size())
      return nullptr;
    return &m_impl->items()[m_index++];
  }
  void start() override { m_index = 0; }

private:
  OdGiHLRemoverPtr m_remover;
  OdGiHLRemoverImpl* m_impl = nullptr;
  std::size_t m_index = 0;
};

} // namespace

// The worker: takes items at the shared cursor until none is left.
class OdGiHLRemoverImpl::Proc : public OdApcAtom {
public:
  // The parameter is the remover's address carried as an integer. One Proc is posted for all
  // workers, so whatever a worker changes while clipping lives in its own WorkSet on the stack.
  void apcEntryPoint(OdIntPtr parameter) override {
    auto* remover = reinterpret_cast<OdGiHLRemoverImpl*>(parameter);
    WorkSet work;
    work.candidates.reserve(100);
    while (ResultItem* item = remover->nextItem()) {
      // An item has no points once it was processed without collecting hidden parts. Skipping it
      // keeps the visible pieces found earlier.
      if (item->points.isEmpty())
        continue;
      remover->processItem(*item, work);
    }
  }
};

OdGiHLRemoverImpl::Triangle::Triangle(const OdGePoint3d* a, const OdGePoint3d* b,
                                      const OdGePoint3d* c)
    : m_vertices{a, b, c} {
  // Returns the address of the coordinate, not its value, so the bounds refer to the vertices
  // themselves and hold only while those stay in place.
  const auto pick = [&](double OdGePoint3d::*coordinate, bool largest) {
    const double* best = &(a->*coordinate);
    for (const OdGePoint3d* v : {b, c}) {
      const double* candidate = &(v->*coordinate);
      if (largest ? *candidate > *best : *candidate < *best)
        best = candidate;
    }
    return best;
  };
  // Slots 0 to 2 are the lowest x, y and z, and slots 3 to 5 the highest. The collector relies on
  // this when it sorts by bound(2) and bound(5).
  m_bounds[0] = pick(&OdGePoint3d::x, false);
  m_bounds[1] = pick(&OdGePoint3d::y, false);
  m_bounds[2] = pick(&OdGePoint3d::z, false);
  m_bounds[3] = pick(&OdGePoint3d::x, true);
  m_bounds[4] = pick(&OdGePoint3d::y, true);
  m_bounds[5] = pick(&OdGePoint3d::z, true);
}

bool OdGiHLRemoverImpl::Triangle::extents(OdGeExtents3d& extents) const {
  extents.set(OdGePoint3d(*m_bounds[0], *m_bounds[1], *m_bounds[2]),
              OdGePoint3d(*m_bounds[3], *m_bounds[4], *m_bounds[5]));
  return true;
}

OdGiHLRemoverImpl::OdGiHLRemoverImpl() : m_index(newIndex()) {}

OdGiHLRemoverImpl::~OdGiHLRemoverImpl() {
  // The destructor body runs before the members are destroyed, so this remover lets go of the
  // index while the triangles it points to still exist.
  m_index.release();
}

OdRxObjectPtr OdGiHLRemoverImpl::pseudoConstructor() {
  // A new object already carries one reference. Attaching takes that reference over instead of
  // adding a second, which would never be released.
  return OdRxObjectPtr(static_cast<OdGiHLRemover*>(new OdRxObjectImpl<OdGiHLRemoverImpl>()),
                       kOdRxObjAttach);
}

OdSiSpatialIndexPtr OdGiHLRemoverImpl::newIndex() const {
  return OdSiSpatialIndex::createObject(false, 0, 30, 30, 1e-10);
}

// When disabled, sources are linked straight to the destination, so geometry passes by without
// being stored.
OdGiConveyorGeometry& OdGiHLRemoverImpl::inputGeometry() {
  if (m_enabled)
    return static_cast<OdGiGeometrySimplifier&>(*this);
  return *m_pDestGeom;
}

void OdGiHLRemoverImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiHLRemoverImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

void OdGiHLRemoverImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

// The flag must be set before inputGeometry() is asked, since the answer depends on it. Sources
// are linked again because they would otherwise go on feeding the previous input.
void OdGiHLRemoverImpl::enable(bool enabled) {
  if (enabled && m_threadCount == 0)
    initThreads();
  m_enabled = enabled;
  relinkSources(inputGeometry());
}

// Runs while the thread count is still 0. Without the pool module the count becomes 1 and
// process() works on the calling thread.
void OdGiHLRemoverImpl::initThreads() {
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  const OdRxModulePtr module =
      linker ? linker->loadApp(OdString(kOdThreadPoolModuleName), true) : OdRxModulePtr();
  if (module.isNull()) {
    m_threadCount = 1;
    return;
  }
  m_pool = OdRxThreadPoolService::cast(module.get());
  // Throwing here leaves the count at 0 and the enabled flag unchanged, so the next enable(true)
  // tries again.
  if (m_pool.isNull())
    throw OdError(eNotThatKindOfClass);
  m_threadCount = std::max<OdInt32>(1, m_pool->processorCount());
}

// Hands out a new iterator with its own position, so several callers can walk the same items. The
// count is optional.
void OdGiHLRemoverImpl::results(OdGiHlrResultsPtr& results, OdUInt32* numItems) {
  if (numItems)
    *numItems = OdUInt32(m_items.size());
  OdSmartPtr<OdRxObjectImpl<DataIterator>> iterator(new OdRxObjectImpl<DataIterator>(),
                                                    kOdRxObjAttach);
  iterator->attach(this);
  results = OdGiHlrResults::castChecked(iterator.get());
}

void OdGiHLRemoverImpl::clear() {
  m_items.clear();
  // The index holds the triangles, which point into the vertex copies: all three go together.
  m_index = newIndex();
  m_triangles.clear();
  m_vertices.clear();
}

// Finds or adds the record for the current marker, color and line weight. A thousand polylines
// with equal values share one record.
const OdGiHLRemoverImpl::TraitsRecord* OdGiHLRemoverImpl::currentTraitsRecord() {
  TraitsRecord key;
  const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  if (context) {
    // The selection marker comes from the drawable path when there is one, and otherwise from the
    // context itself if it is a vectorizer.
    if (const OdGiPathNode* path = context->currentDrawablePath())
      key.marker = path->selectionMarker();
    else if (const auto* vectorizer = dynamic_cast<const OdGiBaseVectorizer*>(context))
      key.marker = vectorizer->selectionMarker();
    const OdGiSubEntityTraitsValues& traits = context->effectiveTraits();
    key.color = traits.m_color.color();
    key.lineWeight = traits.m_lineWeight;
  }
  const auto order = [](const TraitsRecord& r) {
    return std::make_tuple(r.marker, r.color, r.lineWeight);
  };
  // The list is kept sorted by the three values, so a binary search finds either the equal record
  // or the place for a new one.
  const auto place = std::lower_bound(m_traits.begin(), m_traits.end(), key,
                                      [&](const std::unique_ptr<TraitsRecord>& a,
                                          const TraitsRecord& b) { return order(*a) < order(b); });
  if (place != m_traits.end() && order(**place) == order(key))
    return place->get();
  // Items keep the returned pointer. Each record is allocated on its own, so inserting into the
  // middle of the list moves only the owners and the pointer stays good.
  return m_traits.insert(place, std::make_unique<TraitsRecord>(key))->get();
}

void OdGiHLRemoverImpl::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (numPoints <= 0 || !vertexList)
    return;
  ResultItem& item = m_items.emplace_back();
  // The traits are recorded now because the context will have moved on to other values by the time
  // process() draws the item.
  item.traits = currentTraitsRecord();
  item.points.insertRange(item.points.end(), vertexList, vertexList + numPoints);
}

void OdGiHLRemoverImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                  OdInt32 faceListSize, const OdInt32* faceList,
                                  const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                  const OdGiVertexData* vertexData) {
  if (numVertices <= 0 || !vertexList)
    return;
  // Triangles keep pointers to their vertices until process() runs, and the caller's array need
  // not last that long. The simplifier is therefore given the copy, and triangleOut() takes its
  // addresses from it.
  OdGePoint3dArray& copy = m_vertices.emplace_back();
  copy.insertRange(copy.end(), vertexList, vertexList + numVertices);
  OdGiGeometrySimplifier::shellProc(numVertices, copy.asArrayPtr(), faceListSize, faceList,
                                    edgeData, faceData, vertexData);
}

void OdGiHLRemoverImpl::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                 const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                 const OdGiVertexData* vertexData) {
  if (numRows <= 0 || numColumns <= 0 || !vertexList)
    return;
  OdGePoint3dArray& copy = m_vertices.emplace_back();
  // A mesh has one vertex for each row and column pair, so 3 rows and 4 columns copy 12 points.
  copy.insertRange(copy.end(), vertexList, vertexList + numRows * numColumns);
  OdGiGeometrySimplifier::meshProc(numRows, numColumns, copy.asArrayPtr(), edgeData, faceData,
                                   vertexData);
}

void OdGiHLRemoverImpl::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  // The indices are checked before anything is stored, so a bad face throws without leaving a
  // half-built triangle behind.
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] < 0 || vertexIndices[i] >= m_numVertices)
      throw OdError_InvalidIndex();
  // The address of this element goes into the index, so the container must not move its elements
  // as it grows.
  const Triangle& triangle =
      m_triangles.emplace_back(&m_pVertices[vertexIndices[0]], &m_pVertices[vertexIndices[1]],
                               &m_pVertices[vertexIndices[2]]);
  // A triangle without width in x or y is seen edge-on and covers nothing. For example, one whose
  // vertices all have x 2 has an extent of 0 and never becomes a candidate.
  if (triangle.bound(3) - triangle.bound(0) > kDegenerateExtent &&
      triangle.bound(4) - triangle.bound(1) > kDegenerateExtent)
    m_index->insert(const_cast<Triangle*>(&triangle));
}

void OdGiHLRemoverImpl::prepareTolerances() {
  OdGeExtents3d box;
  // With no triangles indexed there is no box to scale by, and every segment will be found without
  // candidates.
  if (!m_index->extents(box)) {
    m_planarTolerance = kRelativeTolerance;
    m_depthTolerance = 0.0;
    return;
  }
  const OdGePoint3d& low = box.minPoint();
  const OdGePoint3d& high = box.maxPoint();
  // Lengths in the view plane are judged against the largest x or y in the scene, so a box
  // reaching 1000 gets a tolerance of 1000 times the relative one.
  m_planarTolerance = kRelativeTolerance * std::max({std::fabs(low.x), std::fabs(high.x),
                                                     std::fabs(low.y), std::fabs(high.y)});
  // Relative to the depths, with a floor from the whole scene: at depth 0 (a plan view) a
  // tolerance relative to z alone would be 0 and hide lines lying in a face's plane.
  const double largest = std::max({std::fabs(low.x), std::fabs(high.x), std::fabs(low.y),
                                   std::fabs(high.y), std::fabs(low.z), std::fabs(high.z),
                                   high.x - low.x, high.y - low.y, high.z - low.z});
  // The floor of 1.0 keeps this above zero even for a tiny scene near the origin.
  m_depthTolerance =
      kRelativeTolerance * std::max({std::fabs(low.z), std::fabs(high.z), largest, 1.0});
}

// The test and the increment share one lock, so no two workers receive the same item. The item
// list must not grow while workers run, because they hold pointers into it.
OdGiHLRemoverImpl::ResultItem* OdGiHLRemoverImpl::nextItem() {
  OdMutexAutoLock<OdMutex> lock(m_cursorLock);
  if (m_cursor >= m_end)
    return nullptr;
  return &m_items[m_cursor++];
}

// Clips all items, then either sends them on and forgets them or leaves them for results(). In
// both cases the triangles are used up, so the next run hides only against geometry received after
// this one.
void OdGiHLRemoverImpl::process() {
  prepareTolerances();
  // There are never more workers than items: 8 threads and 3 items give 3. A count of 0, as before
  // the first enable(true), means nothing is clipped.
  const std::size_t workers =
      std::min<std::size_t>(std::size_t(std::max<OdInt32>(m_threadCount, 0)), m_items.size());
  if (workers > 0) {
    // The cursor range must be set before any worker starts, as nextItem() reads it.
    m_cursor = 0;
    m_end = m_items.size();
    OdStaticRxObject<Proc> proc;
    const OdIntPtr parameter = reinterpret_cast<OdIntPtr>(this);
    if (workers == 1 || m_pool.isNull()) {
      proc.apcEntryPoint(parameter);
    } else {
      const OdApcQueuePtr queue = m_pool->createQueue();
      const OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
      for (std::size_t i = 0; i < workers; ++i) {
        // An abort stops further posts. Workers already posted still run until the cursor reaches
        // the end.
        if (context && context->regenAbort())
          break;
        queue->post(&proc, parameter);
      }
      // The Proc is a local object and the visible pieces are read below, so nothing may go on
      // until every posted worker has finished.
      queue->wait();
    }
  }
  if (m_pDestGeom != &odgiEmptyGeometry) {
    OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
    OdGiSubEntityTraits* traits = context ? &context->subEntityTraits() : nullptr;
    if (traits)
      traits->setFillType(kOdGiFillNever);
    for (const ResultItem& item : m_items) {
      if (item.visible.isEmpty())
        continue;
      if (traits) {
        traits->setLineWeight(OdDb::LineWeight(item.traits->lineWeight));
        // Each item carries its own record, so its weight and color are set anew and the context
        // is told before its pieces are drawn.
        traits->setTrueColor(OdCmPackedColor(item.traits->color));
        context->onTraitsModified();
      }
      // The visible list holds separate pieces as pairs of points, hence the step of 2. Four
      // points are two pieces, not one polyline with three segments.
      for (OdUInt32 i = 0; i + 1 < item.visible.length(); i += 2)
        m_pDestGeom->polylineProc(2, item.visible.asArrayPtr() + i, nullptr, nullptr, -1);
    }
    clear();
  }
  // The index goes first, since it points at the triangles dropped below. The items are left
  // alone, and their visible pieces remain for results().
  m_index = newIndex();
  m_vertices.clear();
  // The triangles point into the vertex copies: they go with them.
  m_triangles.clear();
}

// Clips an item segment by segment, with new candidates for each and the pieces gathered over the
// whole item. A single point forms no segment and yields nothing.
void OdGiHLRemoverImpl::processItem(ResultItem& item, WorkSet& work) const {
  const OdUInt32 m = item.points.length();
  work.visible.clear();
  work.hidden.clear();
  const OdGePoint3d* points = item.points.asArrayPtr();
  for (OdUInt32 i = 0; i + 1 < m; ++i) {
    work.candidates.clear();
    // The shape and the sort order must follow the same depth direction, or the nearest triangles
    // would be left out or come last.
    if (m_invertZ) {
      OverLineSegZInv shape;
      shape.set(points[i], points[i + 1]);
      TriangleCollector collector(work.candidates, true);
      m_index->query(shape, collector);
    } else {
      OverLineSeg shape;
      shape.set(points[i], points[i + 1]);
      TriangleCollector collector(work.candidates, false);
      m_index->query(shape, collector);
    }
    clipSegment(points[i], points[i + 1], work);
  }
  // Copies: the work set's arrays are reused for the next item.
  item.visible = OdGePoint3dArray();
  item.visible.insertRange(item.visible.end(), work.visible.begin(), work.visible.end());
  OdGePoint3dArray hidden;
  if (m_collectHidden)
    hidden.insertRange(hidden.end(), work.hidden.begin(), work.hidden.end());
  // The original points are replaced by the hidden pieces, as pairs, or by nothing when these are
  // not collected.
  item.points = hidden;
}

// Positions along the segment are given as t, from 0 at p to 1 at q. The function gathers the
// hidden intervals from the candidates and then outputs what they leave over.
void OdGiHLRemoverImpl::clipSegment(const OdGePoint3d& p, const OdGePoint3d& q,
                                    WorkSet& work) const {
  const double e = kRelativeTolerance;
  const double l = m_planarTolerance;
  const OdGeVector3d d = q - p;
  if (work.candidates.empty()) {
    work.visible.append(p);
    work.visible.append(q);
    return;
  }
  // A segment shorter than the planar tolerance in both x and y has no usable direction in the
  // view, and is handled as a point below.
  if (std::fabs(d.x) > l || std::fabs(d.y) > l) {
    IntervalList& hidden = work.hiddenIntervals;
    IntervalList& ownFaces = work.ownFaceIntervals;
    hidden.clear();
    ownFaces.clear();
    // The first flag means some part may still be visible, the second that hidden pieces are still
    // wanted. Once both are false, the remaining triangles cannot change the output.
    bool visible = true;
    bool collect = m_collectHidden;
    // Intervals closer than the tolerance are merged, so a fully covered segment has one interval
    // reaching past both ends and the first entry is enough to check.
    const auto covers = [e](const IntervalList& list) {
      return !list.empty() && list.front().start - e < 0.0 && list.front().end + e > 1.0;
    };
    for (const Triangle* triangle : work.candidates) {
      Interval interval{0.0, 0.0};
      bool through = false;
      const HiddenResult r =
          hiddenInterval(p, d, *triangle, interval, collect ? &through : nullptr);
      if (collect) {
        // Here the segment is hidden by a triangle along whose edge it runs in the view. Such
        // parts are left out of the hidden output too, so a segment covered whole in this way is
        // dropped from both.
        if (r == kWhollyHidden && through) {
          visible = collect = false;
        } else if (r == kWhollyHidden) {
          hidden.assign(1, Interval{0.0, 1.0});
        } else if (r == kPartlyHidden && through) {
          addInterval(ownFaces, interval, e);
          if (covers(ownFaces))
            visible = collect = false;
        }
      }
      if (visible) {
        if (r == kWhollyHidden) {
          visible = false;
        } else if (r == kPartlyHidden) {
          // Intervals are added only while something may still be visible. After that the list
          // already covers the whole segment.
          addInterval(hidden, interval, e);
          if (covers(hidden))
            visible = false;
        }
      }
      if (!visible && !collect)
        return;
    }
    // A true result means the list was empty and the segment went out whole, so there is nothing
    // hidden to collect.
    if (visible && emitComplement(p, d, hidden, work.visible, e))
      return;
    if (collect && !hidden.empty()) {
      // Turns the list into the visible gaps and adds the parts along own edges, so that the
      // complement is the hidden rest. Hidden 0.2 to 0.6 becomes 0 to 0.2 and 0.6 to 1; adding 0.5
      // to 0.6 leaves 0.2 to 0.5 to be output.
      complementInterval(hidden, 0.0, 1.0, e);
      for (const Interval& own : ownFaces)
        addInterval(hidden, own, e);
      emitComplement(p, d, hidden, work.hidden, e);
    }
    return;
  }
  // Seen end-on: a short probe at the depth of the nearer end.
  const double nearZ = m_invertZ ? std::min(p.z, q.z) : std::max(p.z, q.z);
  const OdGePoint3d start(p.x, p.y, nearZ);
  // hiddenInterval() needs a direction, because with a zero vector every edge would count as
  // parallel. The probe is just long enough to cross the triangle under the point.
  const OdGeVector3d probe(3.0 * l, 0.0, 0.0);
  for (const Triangle* triangle : work.candidates) {
    Interval interval{0.0, 0.0};
    const HiddenResult r = hiddenInterval(start, probe, *triangle, interval, nullptr);
    // Only the start of the probe stands for the segment, so a partly hidden probe counts only
    // when its interval contains t 0.
    if (r == kWhollyHidden ||
        (r == kPartlyHidden && interval.start - e < 0.0 && interval.end + e > 0.0))
      return;
  }
  // The point is stored twice so that the list still consists of pairs.
  work.visible.append(p);
  work.visible.append(p);
}

// Crosses the segment's line with the three edges in x and y, then compares depths between the
// outermost crossings. The interval is set only for kPartlyHidden, and throughVertices only when
// something is hidden.
OdGiHLRemoverImpl::HiddenResult OdGiHLRemoverImpl::hiddenInterval(const OdGePoint3d& p,
                                                                  const OdGeVector3d& d,
                                                                  const Triangle& triangle,
                                                                  Interval& interval,
                                                                  bool* throughVertices) const {
  const double e = kRelativeTolerance;
  const double depth = m_depthTolerance;
  struct Crossing {
    double t, u;
    int edge;
  };
  Crossing crossings[3];
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    const OdGePoint3d& v = *triangle.vertex(k);
    const OdGeVector3d edge = *triangle.vertex((k + 1) % 3) - v;
    // Zero when the edge is parallel to the segment in the view. Such an edge gives no single
    // crossing, and the other two edges bound the overlap.
    const double den = edge.x * d.y - d.x * edge.y;
    if (den == 0.0)
      continue;
    // t is the place on the segment and u the place on the edge. For p (0,0), d (10,0) and an edge
    // from (4,-1) to (4,1), den is -20, t is 0.4 and u is 0.5.
    const double t = ((v.y - p.y) * edge.x - edge.y * (v.x - p.x)) / den;
    const double u = (d.x * (v.y - p.y) - (v.x - p.x) * d.y) / den;
    // The margin lets a line through a vertex meet both edges there, so three crossings are
    // possible and the lowest and highest t are picked below.
    if (-e < u && u < 1.0 + e)
      crossings[count++] = {t, u, k};
  }
  if (count < 2)
    return kNotHidden;
  Crossing lo = crossings[0], hi = crossings[0];
  for (int i = 1; i < count; ++i) {
    if (crossings[i].t < lo.t)
      lo = crossings[i];
    if (crossings[i].t > hi.t)
      hi = crossings[i];
  }
  double tLo = lo.t, tHi = hi.t;
  // Leaves out a line that only touches a corner, and overlaps that lie before p or after q.
  if (tHi - tLo <= e || tHi < e || tLo > 1.0 - e)
    return kNotHidden;
  const auto edgeDepth = [&](const Crossing& c) {
    const OdGePoint3d& v = *triangle.vertex(c.edge);
    return v.z + c.u * (triangle.vertex((c.edge + 1) % 3)->z - v.z);
  };
  const double zsLo = p.z + tLo * d.z, zsHi = p.z + tHi * d.z;
  const double ztLo = edgeDepth(lo), ztHi = edgeDepth(hi);
  // Positive where the segment has the larger z. Opposite signs beyond the depth tolerance mean
  // that it passes through the triangle.
  const double dLo = zsLo - ztLo, dHi = zsHi - ztHi;
  if (!((dLo > depth && dHi < -depth) || (dLo < -depth && dHi > depth))) {
    // Without a piercing, the depths halfway between the crossings decide. A line lying in the
    // triangle's plane differs by 0, less than the tolerance, and so stays visible.
    const double ms = (zsLo + zsHi) * 0.5, mt = (ztLo + ztHi) * 0.5;
    const bool hidden = m_invertZ ? ms >= mt + depth : ms <= mt - depth;
    if (!hidden)
      return kNotHidden;
  } else {
    // The segment pierces the triangle: only the part behind it is hidden.
    const double f = dLo / (dLo - dHi);
    const double tx = tLo + f * (tHi - tLo);
    // Keeps the side behind the triangle. With depths of -1 and 3 at t 0.2 and 0.6, f is 0.25 and
    // the piercing is at 0.3, so 0.2 to 0.3 is hidden; with inverted depth it is 0.3 to 0.6.
    if ((zsLo < ztLo) != m_invertZ)
      tHi = tx;
    else
      tLo = tx;
  }
  // The cut may have moved the interval off the segment, so the range is tested again.
  if (!(tLo <= 1.0 && tHi >= 0.0))
    return kNotHidden;
  if (throughVertices) {
    // A segment along one edge is parallel to it and meets the other two at their far ends, one
    // with u near 0 and the other with u near 1.
    const auto near = [e](double a, double b) { return std::fabs(a - b) <= e; };
    *throughVertices = (near(lo.u, 0.0) && near(hi.u, 1.0)) || (near(lo.u, 1.0) && near(hi.u, 0.0));
  }
  if (tLo <= 0.0 && tHi >= 1.0)
    return kWhollyHidden;
  // The interval may reach beyond the segment on one side, such as -0.5 to 0.3, and is not trimmed
  // here.
  interval = {tLo, tHi};
  return kPartlyHidden;
}

// Keeps the list sorted and its intervals apart, which the other interval functions rely on.
// Adding 0.45 to 0.75 to 0.4 to 0.5 and 0.7 to 0.9 leaves the single interval 0.4 to 0.9.
void OdGiHLRemoverImpl::addInterval(IntervalList& list, Interval interval, double tolerance) {
  // Finds the first interval that ends at or after the new start, within the tolerance. If that
  // one begins beyond the new end, nothing overlaps and the new interval goes in before it.
  auto place =
      std::lower_bound(list.begin(), list.end(), interval.start - tolerance,
                       [](const Interval& existing, double start) { return existing.end < start; });
  if (place == list.end() || interval.end + tolerance < place->start) {
    list.insert(place, interval);
    return;
  }
  place->start = std::min(place->start, interval.start);
  if (interval.end > place->end) {
    double end = interval.end;
    auto next = place + 1;
    // A longer end may reach several later intervals, and each one swallowed may push the end
    // further.
    while (next != list.end() && next->start < end + tolerance) {
      end = std::max(end, next->end);
      ++next;
    }
    place->end = end;
    list.erase(place + 1, next);
  }
}

// Replaces the list by the gaps it leaves between a and b. A list covering the whole range becomes
// empty, and gaps no wider than the tolerance are dropped.
void OdGiHLRemoverImpl::complementInterval(IntervalList& list, double a, double b,
                                           double tolerance) {
  IntervalList gaps;
  double cursor = a;
  for (const Interval& interval : list) {
    if (interval.end <= cursor)
      continue;
    if (interval.start > cursor + tolerance) {
      if (cursor >= b)
        break;
      gaps.push_back({cursor, std::min(interval.start, b)});
    }
    cursor = std::max(cursor, interval.end);
  }
  if (b > cursor + tolerance)
    gaps.push_back({cursor, b});
  list.swap(gaps);
}

// Appends the parts of the segment outside the list, as pairs of points. Returns true only for an
// empty list, when the whole segment is output.
bool OdGiHLRemoverImpl::emitComplement(const OdGePoint3d& p, const OdGeVector3d& d,
                                       const IntervalList& list, OdGePoint3dArray& output,
                                       double tolerance) {
  const OdGePoint3d q = p + d;
  if (list.empty()) {
    output.append(p);
    output.append(q);
    return true;
  }
  // No leading piece is output when the first interval starts at or before p, which includes
  // starts below 0.
  if (list.front().start > tolerance) {
    output.append(p);
    output.append(p + d * list.front().start);
  }
  // These gaps need no trimming: hiddenInterval() reports only intervals that touch 0 to 1, so the
  // space between two neighbours lies on the segment.
  for (std::size_t k = 0; k + 1 < list.size(); ++k) {
    output.append(p + d * list[k].end);
    output.append(p + d * list[k + 1].start);
  }
  if (list.back().end < 1.0 - tolerance) {
    output.append(p + d * list.back().end);
    output.append(q);
  }
  return false;
}
