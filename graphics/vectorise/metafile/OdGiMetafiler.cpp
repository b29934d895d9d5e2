/*
 * Records the primitives drawn through a conveyor node as a chain of records in a geometry
 * metafile. Traits are held pending by saveTraits and written only when geometry or a forced flush
 * needs them. Runs of polylines and of plain shells collect in two buffers that become one record
 * per run; other primitives flush whatever is waiting and then add a record of their own, while
 * text that cannot be kept as text goes to the simplifier base. Drawing order rests on flushing
 * before adding: flushData writes what waits, addRecord links it behind m_pLastRecord, and
 * setMetafile must supply a target first.
 */
#include "graphics/vectorise/metafile/OdGiMetafiler.h"

#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/memory/OdGiChunkAllocator.h"
#include "graphics/vectorise/metafile/OdGiMetafileRecords.h"
#include "graphics/vectorise/metafile/OdGiTraitsRecorder.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cstring>

// Registers the class with pseudoConstructor as the factory through which the class registry makes
// a metafiler.
OD_RX_DEFINE_CLASS(OdGiMetafiler, OdGiConveyorNode, OdGiMetafilerImpl::pseudoConstructor)

namespace {

constexpr int kRecordsAllocator = 1;

// A growable array of plain values in blocks of the records' allocator. Growing takes the larger
// of 1.5 times the capacity and the size needed; when that fails the array is emptied and
// OdError 9 is thrown.
template <class T>
class ChunkArray {
  // Growing moves the items with memcpy and no item's destructor is ever run, which is valid only
  // for trivially copyable types.
  static_assert(std::is_trivially_copyable_v<T>);

public:
  ChunkArray() = default;
  // The array owns its block and releases it in the destructor, so a copied pointer would be
  // released twice.
  ChunkArray(const ChunkArray&) = delete;
  ChunkArray& operator=(const ChunkArray&) = delete;
  ~ChunkArray() { CBaseRecord::releaseBlock(m_data); }

  // The items must not lie in this array: reserve may release the old block before they are
  // copied. A count of 0 returns before the pointer is used, so a null source is fine then.
  void append(const T* items, std::size_t count) {
    if (count == 0)
      return;
    reserve(m_size + count);
    std::memcpy(static_cast<void*>(m_data + m_size), items, sizeof(T) * count);
    m_size += count;
  }
  void append(const T& item) { append(&item, 1); }
  // Keeps the block and its capacity, so the next run fills the same memory without allocating.
  void clear() { m_size = 0; }
  std::size_t size() const { return m_size; }
  std::size_t capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  // Null while empty.
  const T* data() const { return m_size ? m_data : nullptr; }

private:
  void reserve(std::size_t needed) {
    if (needed <= m_capacity)
      return;
    // From empty, a need of 4 gives a capacity of 4; a fifth item gives max(4 + 2, 5) = 6, and a
    // seventh max(6 + 3, 7) = 9. One large append gets exactly the size it needs.
    const std::size_t grown = std::max(m_capacity + m_capacity / 2, needed);
    T* data = nullptr;
    try {
      data = static_cast<T*>(CBaseRecord::allocBlock(sizeof(T) * grown));
    } catch (...) {
      // The old block and its capacity stay in place and only the contents are dropped, so the
      // array can be used again after the throw.
      m_size = 0;
      throw OdError(eOutOfMemory);
    }
    // Skipped while nothing is stored, when m_data may still be null.
    if (m_size)
      std::memcpy(static_cast<void*>(data), m_data, sizeof(T) * m_size);
    CBaseRecord::releaseBlock(m_data);
    m_data = data;
    m_capacity = grown;
  }

  // The owned block, of which the first m_size of m_capacity items hold values.
  T* m_data = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

bool sameOptionalVector(const OdGeVector3d* a, const OdGeVector3d* b) {
  // With at least one pointer null, the comparison is true only when both are: a missing vector
  // matches a missing vector and nothing else.
  if (!a || !b)
    return a == b;
  return a->isEqualTo(*b);
}

// Face attributes other than normals keep a shell out of the shell buffer.
bool hasFaceTraits(const OdGiFaceData* faceData) {
  return faceData && (faceData->colors() || faceData->trueColors() || faceData->layerIds() ||
                      faceData->selectionMarkers() || faceData->visibility() ||
                      faceData->materials() || faceData->mappers() || faceData->transparency());
}

} // namespace

// A run of polylines that can share one RecPolylineArray. The points lie end to end in m_points
// and m_counts holds the length of each polyline, so the counts add up to the number of points.
// Normal, extrusion and marker are stored once for the whole run.
class OdGiMetafilerImpl::CPlineBuf {
public:
  // False when the polyline differs from the buffered ones in normal, extrusion or marker.
  bool append(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d* normal,
              const OdGeVector3d* extrusion, OdGsMarker marker) {
    // The first polyline of a run sets the normal, extrusion and marker; later ones are only
    // compared with them. An empty buffer therefore accepts what it is given, which polylineProc
    // relies on for its second try.
    if (!m_counts.empty()) {
      if (!sameOptionalVector(normal, normalPtr()) ||
          !sameOptionalVector(extrusion, extrusionPtr()) || marker != m_marker)
        return false;
    } else {
      m_hasNormal = normal != nullptr;
      if (normal)
        m_normal = *normal;
      m_hasExtrusion = extrusion != nullptr;
      if (extrusion)
        m_extrusion = *extrusion;
      m_marker = marker;
    }
    try {
      m_points.append(points, std::size_t(numPoints));
      m_counts.append(numPoints);
    } catch (...) {
      // The points may already be in when adding the count fails. Emptying both arrays keeps them
      // in step, at the cost of the whole run.
      clear();
      throw;
    }
    return true;
  }
  bool empty() const { return m_counts.empty(); }
  void clear() {
    m_points.clear();
    m_counts.clear();
    m_hasNormal = false;
    m_hasExtrusion = false;
    // The marker value for which RecPolylineArray stores no marker.
    m_marker = -1;
  }
  const OdGeVector3d* normalPtr() const { return m_hasNormal ? &m_normal : nullptr; }
  const OdGeVector3d* extrusionPtr() const { return m_hasExtrusion ? &m_extrusion : nullptr; }

  ChunkArray<OdGePoint3d> m_points;
  ChunkArray<OdInt32> m_counts;
  OdGeVector3d m_normal;
  OdGeVector3d m_extrusion;
  bool m_hasNormal = false;
  bool m_hasExtrusion = false;
  OdGsMarker m_marker = -1;
};

// A run of shells laid end to end in shared arrays, with one entry per shell giving its share of
// each array. An entry has room for vertices, face list, face normals and curve types only, so a
// shell with other attributes has to become a RecShell.
class OdGiMetafilerImpl::CShellBuf {
public:
  // False for a shell with edge or vertex attributes or face attributes other than normals.
  bool append(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
              const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
              const OdGiVertexData* vertexData, const OdUInt8* curveTypes) {
    if (edgeData || vertexData || hasFaceTraits(faceData))
      return false;
    // Refused before anything is appended, so the buffered run stays intact and the caller can
    // still flush it ahead of a separate record.
    if (numVertices < 0 || faceListSize < 0 || (numVertices > 0 && !vertices) ||
        (faceListSize > 0 && !faceList))
      return false;
    // A shell of 7 vertices with the face list 4,0,1,2,3,-3,4,5,6 gives the entry {7, 9, 0, 0};
    // the last two counts are filled in below if the shell has normals or curve types.
    RecShellArray::Entry entry{numVertices, faceListSize, 0, 0};
    try {
      m_vertices.append(vertices, std::size_t(numVertices));
      m_faceLists.append(faceList, std::size_t(faceListSize));
      if (faceData && faceData->normals()) {
        OdUInt32 edges = 0;
        OdUInt32 faces = 0;
        // There is one normal per face, and a negative loop size does not count as a face: the
        // list 4,0,1,2,3,-3,4,5,6 takes one normal, not two.
        odgiShellFaceListCounts(faceListSize, faceList, edges, faces);
        m_normals.append(faceData->normals(), faces);
        entry.numNormals = OdInt32(faces);
      }
      if (curveTypes && numVertices != 0) {
        m_curveTypes.append(curveTypes, std::size_t(numVertices));
        entry.numCurveTypes = numVertices;
      }
      m_entries.append(entry);
    } catch (...) {
      // A failure partway leaves some arrays longer than the entries account for. The offsets of
      // all later shells would then be wrong, so the whole run is dropped.
      clear();
      throw;
    }
    return true;
  }
  bool empty() const { return m_entries.empty(); }
  void clear() {
    m_vertices.clear();
    m_faceLists.clear();
    m_entries.clear();
    m_normals.clear();
    m_curveTypes.clear();
  }

  // Shells without normals or curve types add nothing to those two arrays. Where a shell's part
  // begins must therefore be summed from the entries before it, not worked out from its index.
  ChunkArray<OdGePoint3d> m_vertices;
  ChunkArray<OdInt32> m_faceLists;
  ChunkArray<RecShellArray::Entry> m_entries;
  ChunkArray<OdGeVector3d> m_normals;
  ChunkArray<OdUInt8> m_curveTypes;
};

// Takes a reference on the records' allocator that the destructor gives back, so the two calls
// must name the same allocator.
OdGiMetafilerImpl::AllocatorReference::AllocatorReference() {
  odgiReferenceChunkAllocator(kRecordsAllocator, true);
}

OdGiMetafilerImpl::AllocatorReference::~AllocatorReference() {
  odgiReferenceChunkAllocator(kRecordsAllocator, false);
}

OdGiMetafilerImpl::OdGiMetafilerImpl()
    : m_subEntityRecorder(OdRxObjectImpl<OdGiTraitsRecorderForSubEntityTraits>::createObject()),
      m_byBlockRecorder(OdRxObjectImpl<OdGiTraitsRecorderForByBlockTraits>::createObject()),
      m_plineBuf(std::make_unique<CPlineBuf>()), m_shellBuf(std::make_unique<CShellBuf>()) {}

// The buffers and the metafile are let go here, before the members are destroyed. Each filled
// style slot then gives up the one reference it holds; text records hold their own, so a style
// lives on while a record uses it.
OdGiMetafilerImpl::~OdGiMetafilerImpl() {
  m_plineBuf.reset();
  m_shellBuf.reset();
  m_metafile.release();
  for (OdGiSharedTextStyle* style : m_recentTextStyles) {
    if (style)
      style->release();
  }
}

// Keeps the recently used styles, latest first, with filled slots ahead of empty ones. The result
// carries no extra reference for the caller: the slot holds one, and RecText::create adds its own.
OdGiSharedTextStyle& OdGiMetafilerImpl::sharedTextStyle(const OdGiTextStyle& style) {
  int found = 0;
  // Stops at an equal style, at the first empty slot or at the end; the last two mean that the
  // style is new.
  while (found < kRecentTextStyles && m_recentTextStyles[found] &&
         !m_recentTextStyles[found]->sameAs(style))
    ++found;
  OdGiSharedTextStyle* shared = nullptr;
  if (found < kRecentTextStyles && m_recentTextStyles[found]) {
    shared = m_recentTextStyles[found];
  } else {
    // Made before anything is evicted, so a throw here leaves the slots as they were. A new style
    // then takes the last slot's place, whose former style loses the slot's reference.
    shared = OdGiSharedTextStyle::create(style);
    found = kRecentTextStyles - 1;
    if (m_recentTextStyles[found])
      m_recentTextStyles[found]->release();
  }
  // Moves the slots before the found one down by one and puts the style in front. With A, B, C and
  // a hit on C, the order becomes C, A, B; with a new D and three slots, D, A, B.
  for (int i = found; i > 0; --i)
    m_recentTextStyles[i] = m_recentTextStyles[i - 1];
  m_recentTextStyles[0] = shared;
  return *shared;
}

OdRxObjectPtr OdGiMetafilerImpl::pseudoConstructor() {
  // kOdRxObjAttach makes the pointer take over the reference the new object starts with instead of
  // adding one that nobody would release.
  return OdRxObjectPtr(
      static_cast<OdGiMetafiler*>(new OdRxObjectImpl<OdGiMetafilerImpl, OdGiMetafilerImpl>()),
      kOdRxObjAttach);
}

// The curve procs below keep their curves whole and do not read the deviation. It goes to the
// simplifier base, which handles the texts that are not kept as text.
void OdGiMetafilerImpl::setDeviation(const OdGiDeviation* deviation) {
  OdGiGeometrySimplifier::setDeviation(deviation);
}

void OdGiMetafilerImpl::setDeviation(const OdGeDoubleArray& deviations) {
  OdGiGeometrySimplifier::setDeviation(deviations);
}

// Both bases keep a draw context and both must get the same one. This is also why the calls to
// drawContext() below name their base.
void OdGiMetafilerImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

// Finishes the old metafile before switching. Recording goes on behind the last record of the new
// one, so a metafile that already has content is extended, not overwritten.
void OdGiMetafilerImpl::setMetafile(OdGiGeometryMetafile* metafile) {
  // Must run while m_metafile and m_pLastRecord still point to the old target. Without buffered
  // geometry nothing is written, and traits still pending are dropped below.
  if (recording())
    flush(false);
  // Points into the old metafile without owning the record, so it is cleared before that metafile
  // may be released.
  m_pLastRecord = nullptr;
  if (metafile != m_metafile.get())
    m_metafile = metafile;
  m_pendingTraits.reset();
  m_pendingByBlockTraits.reset();
  m_plineBuf->clear();
  m_shellBuf->clear();
  if (metafile) {
    m_pLastRecord = metafile->lastRecord();
    // The new metafile must not depend on traits that were recorded into the previous one.
    m_subEntityRecorder->reset();
    m_byBlockRecorder->reset();
  }
}

// Takes ownership of the record: it is linked into the metafile, or deleted when nothing is being
// recorded. Callers that use the record afterwards must have checked recording() first.
void OdGiMetafilerImpl::addRecord(OdGiGeometryMetafile::Record* record) {
  if (!record)
    return;
  if (!recording()) {
    delete record;
    return;
  }
  if (m_pLastRecord)
    m_pLastRecord->setTail(record);
  else
    m_metafile->setFirstRecord(record);
  m_pLastRecord = record;
}

void OdGiMetafilerImpl::recordTraits(const OdGiSubEntityTraitsValues& traits,
                                     const OdGiSubEntityTraitsValues* byBlockTraits) {
  if (!recording())
    return;
  OdGiConveyorContext* context = OdGiConveyorNodeImpl::drawContext();
  m_subEntityRecorder->recordTraits(*this, traits, context ? &context->subEntityTraits() : nullptr);
  // While by-block recording is on, a missing by-block set is recorded as default values.
  if (m_byBlockRecorder->isEnabled())
    m_byBlockRecorder->recordTraits(
        *this, byBlockTraits ? *byBlockTraits : OdGiSubEntityTraitsValues(), nullptr);
}

// Writes the waiting parts that the bits select, traits first because the geometry after them is
// drawn with them. This is right for buffered geometry too: saveTraits flushes it before new
// traits become pending, unless they change nothing. The order of polylines and shells does not
// matter, since each proc flushes the other buffer before filling its own.
void OdGiMetafilerImpl::flushData(OdUInt32 bits) {
  if ((bits & kFlushTraits) && m_pendingTraits) {
    // Copied and reset before recording, so a throw or a nested flush does not record the same
    // traits twice.
    const OdGiSubEntityTraitsValues traits = *m_pendingTraits;
    const std::optional<OdGiSubEntityTraitsValues> byBlock = m_pendingByBlockTraits;
    m_pendingTraits.reset();
    m_pendingByBlockTraits.reset();
    recordTraits(traits, byBlock ? &*byBlock : nullptr);
  }
  if ((bits & kFlushPolylines) && !m_plineBuf->empty()) {
    CPlineBuf& buffer = *m_plineBuf;
    const OdInt32 polylines = OdInt32(buffer.m_counts.size());
    RecPolylineArray* record = nullptr;
    try {
      // A single polyline is passed without counts; the record then reports one polyline and needs
      // no room for a counts array.
      record = RecPolylineArray::create(buffer.m_points.data(), OdInt32(buffer.m_points.size()),
                                        polylines > 1 ? buffer.m_counts.data() : nullptr, polylines,
                                        buffer.normalPtr(), buffer.extrusionPtr(), buffer.m_marker);
    } catch (...) {
      // Without this, the run that failed would be tried again at each later flush.
      buffer.clear();
      throw;
    }
    // The record has its own copies by now, so the buffer can be emptied before the record is
    // linked.
    buffer.clear();
    addRecord(record);
  }
  if ((bits & kFlushShells) && !m_shellBuf->empty()) {
    CShellBuf& buffer = *m_shellBuf;
    RecShellArray* record = nullptr;
    try {
      record = RecShellArray::create(
          buffer.m_vertices.data(), OdInt32(buffer.m_vertices.size()), buffer.m_faceLists.data(),
          OdInt32(buffer.m_faceLists.size()), buffer.m_entries.data(),
          OdInt32(buffer.m_entries.size()), buffer.m_normals.data(),
          OdInt32(buffer.m_normals.size()), buffer.m_curveTypes.data(),
          OdInt32(buffer.m_curveTypes.size()), OdGiConveyorNodeImpl::drawContext(), m_space);
    } catch (...) {
      buffer.clear();
      throw;
    }
    buffer.clear();
    addRecord(record);
  }
}

// Unforced, traits with no buffered geometry stay pending, as nothing has been drawn with them
// yet. Forced, they are written even so.
void OdGiMetafilerImpl::flush(bool force) {
  if (!force && m_plineBuf->empty() && m_shellBuf->empty())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
}

void OdGiMetafilerImpl::saveEffectiveTraits() {
  // No by-block traits come with this call, so by-block recording is switched off;
  // handleAttributes checks for that after it notifies the context.
  m_byBlockRecorder->setEnabled(false);
  if (OdGiConveyorContext* context = OdGiConveyorNodeImpl::drawContext())
    saveTraits(&context->effectiveTraits(), nullptr);
}

void OdGiMetafilerImpl::saveEffectiveTraits(const OdGiSubEntityTraitsValues* byBlockTraits) {
  if (OdGiConveyorContext* context = OdGiConveyorNodeImpl::drawContext())
    saveTraits(&context->effectiveTraits(), byBlockTraits);
}

// Makes the traits pending for the geometry that follows, after writing out the geometry drawn
// with the earlier ones. Returns false for null traits or when nothing is being recorded.
bool OdGiMetafilerImpl::saveTraits(const OdGiSubEntityTraitsValues* traits,
                                   const OdGiSubEntityTraitsValues* byBlockTraits) {
  if (!traits)
    return false;
  OdUInt32 bits = kFlushPolylines | kFlushShells;
  // With this flag set and no change against what the recorder last wrote, the polyline run may go
  // on: two lines with equal traits saved between them still end up in one record. Buffered shells
  // are flushed in either case.
  if (traits->m_drawFlags & 0x2) {
    OdGiConveyorContext* context = OdGiConveyorNodeImpl::drawContext();
    if (m_subEntityRecorder->isPrimed() &&
        m_subEntityRecorder->changedTraits(*traits, context ? &context->subEntityTraits() : nullptr,
                                           true) == 0)
      bits = kFlushShells;
  }
  // Traits are left out on purpose: a set still pending here had no geometry after it and is
  // simply replaced below.
  flushData(bits);
  if (!recording())
    return false;
  m_pendingTraits = *traits;
  if (byBlockTraits)
    m_pendingByBlockTraits = *byBlockTraits;
  else
    m_pendingByBlockTraits.reset();
  return true;
}

// Prepares the traits for a mesh or shell whose attribute arrays override some of them. The forced
// mask is lifted and by-block recording turned on while the context is told to send its traits
// again; what then becomes pending is written at once, ahead of the primitive. Without overridden
// traits nothing happens.
void OdGiMetafilerImpl::handleAttributes(const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                         const OdGiVertexData* vertexData) {
  const OdUInt32 mask = m_subEntityRecorder->setAttributeMask(edgeData, faceData, vertexData);
  if (!mask)
    return;
  m_subEntityRecorder->setForcedMask(0);
  m_byBlockRecorder->setEnabled(true);
  if (OdGiConveyorContext* context = OdGiConveyorNodeImpl::drawContext())
    context->onTraitsModified();
  // Read before the flush and the switch-off below: the notification can lead to
  // saveEffectiveTraits(), which turns by-block recording off. The mask is forced again only if
  // that did not happen.
  const bool stillEnabled = m_byBlockRecorder->isEnabled();
  flushData(kFlushTraits);
  m_byBlockRecorder->setEnabled(false);
  if (stillEnabled)
    m_subEntityRecorder->setForcedMask(mask);
}

void OdGiMetafilerImpl::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                     const OdGeVector3d* normal, const OdGeVector3d* extrusion,
                                     OdGsMarker baseSubEntMarker) {
  if (numPoints < 1 || !vertexList || !recording())
    return;
  // Buffered shells were drawn earlier and must be written first. Buffered polylines stay, since
  // this one may join their run.
  flushData(kFlushTraits | kFlushShells);
  // A refusal means the run differs in normal, extrusion or marker. Once it is flushed the buffer
  // is empty, so the second append starts a new run and cannot be refused.
  if (!m_plineBuf->append(numPoints, vertexList, normal, extrusion, baseSubEntMarker)) {
    flushData(kFlushPolylines);
    m_plineBuf->append(numPoints, vertexList, normal, extrusion, baseSubEntMarker);
  }
}

void OdGiMetafilerImpl::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                    const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  if (numPoints < 1 || !vertexList || !recording())
    return;
  // Pending traits and both buffers go out first, so the polygon follows all that was drawn before
  // it and plays with the current traits. The procs below that add a record directly do the same.
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(RecPolygon::create(numPoints, vertexList, normal, extrusion));
}

void OdGiMetafilerImpl::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                   const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  // Keeps the three points as given; no center or radius is worked out here.
  addRecord(new RecCircle3pt(firstPoint, secondPoint, thirdPoint, extrusion));
}

void OdGiMetafilerImpl::circleProc(const OdGePoint3d& center, double radius,
                                   const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(new RecCircle(center, radius, normal, extrusion));
}

void OdGiMetafilerImpl::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                        const OdGePoint3d& end, OdGiArcType arcType,
                                        const OdGeVector3d* extrusion) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(new RecCircularArc3pt(start, point, end, arcType, extrusion));
}

void OdGiMetafilerImpl::circularArcProc(const OdGePoint3d& center, double radius,
                                        const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                        double sweepAngle, OdGiArcType arcType,
                                        const OdGeVector3d* extrusion) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(
      new RecCircularArc(center, radius, normal, startVector, sweepAngle, arcType, extrusion));
}

void OdGiMetafilerImpl::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                     const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                     const OdGeVector3d* extrusion) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(new RecEllipArc(ellipArc, endPointOverrides, arcType, extrusion));
}

void OdGiMetafilerImpl::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(new RecNurbs(nurbsCurve));
}

// A mesh is never buffered, as the entries of the shell buffer have no place for rows and columns;
// each one becomes its own record.
void OdGiMetafilerImpl::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                 const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                 const OdGiVertexData* vertexData) {
  if (!recording())
    return;
  handleAttributes(edgeData, faceData, vertexData);
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(new RecMesh(numRows, numColumns, vertexList, edgeData, faceData, vertexData));
}

void OdGiMetafilerImpl::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                  OdInt32 faceListSize, const OdInt32* faceList,
                                  const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                  const OdGiVertexData* vertexData) {
  if (!recording())
    return;
  handleAttributes(edgeData, faceData, vertexData);
  // Buffered shells stay, so that this one can join them.
  flushData(kFlushTraits | kFlushPolylines);
  if (m_shellBuf->append(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData, nullptr))
    return;
  // The shell was refused and gets its own record, so the shells buffered before it have to be
  // written first to keep the order.
  flushData(kFlushShells);
  addRecord(new RecShell(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData));
}

// Treats a glyph outline as a shell, so outlines and plain shells can share a run. The point
// types, one per vertex, are buffered as curve types.
void OdGiMetafilerImpl::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                        OdInt32 faceListSize, const OdInt32* faceList,
                                        const OdUInt8* pointTypes, const OdGiFaceData* faceData) {
  if (!recording())
    return;
  handleAttributes(nullptr, faceData, nullptr);
  flushData(kFlushTraits | kFlushPolylines);
  if (m_shellBuf->append(numVertices, vertexList, faceListSize, faceList, nullptr, faceData,
                         nullptr, pointTypes))
    return;
  flushData(kFlushShells);
  addRecord(
      new RecShell(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr));
}

namespace {

// Text is kept only with an SHX font and without an extrusion, for which a text record has no
// field.
bool keptAsText(const OdChar* text, const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  return text && style && style->isShxFont() && !extrusion;
}

} // namespace

void OdGiMetafilerImpl::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                                 const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                 bool raw, const OdGiTextStyle* style,
                                 const OdGeVector3d* extrusion) {
  if (!recording())
    return;
  if (!keptAsText(text, style, extrusion)) {
    // No flush is needed here: each proc of this class that the simplifier calls flushes for
    // itself.
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
    return;
  }
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(RecText::create(position, u, v, text, length, raw, sharedTextStyle(*style), nullptr));
}

// Works as textProc does, but the record also keeps the given extents.
void OdGiMetafilerImpl::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                   const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                   bool raw, const OdGiTextStyle* style,
                                   const OdGeVector3d* extrusion, const OdGeExtents3d* extents) {
  if (!recording())
    return;
  if (!keptAsText(text, style, extrusion)) {
    OdGiGeometrySimplifier::textProcEx(position, u, v, text, length, raw, style, extrusion,
                                       extents);
    return;
  }
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  addRecord(RecText::create(position, u, v, text, length, raw, sharedTextStyle(*style), extents));
}

void OdGiMetafilerImpl::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                        const OdGeVector3d& v, const OdGiRasterImage* image,
                                        const OdGePoint2d* boundary, OdUInt32 numBoundary,
                                        bool transparency, double brightness, double contrast,
                                        double fade) {
  // Needed for more than speed: addRecord deletes a record when nothing is being recorded, and
  // fill would then run on a deleted object.
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  auto* record = new RecRasterImage();
  addRecord(record);
  record->fill(origin, u, v, image, boundary, numBoundary, transparency, brightness, contrast,
               fade);
}

void OdGiMetafilerImpl::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                     const OdGeVector3d& v, const OdGiMetafile* metafile,
                                     bool dcAligned, bool allowClipping) {
  if (!recording())
    return;
  flushData(kFlushTraits | kFlushPolylines | kFlushShells);
  auto* record = new RecMetafile();
  // From here on the metafile owns the record, so a throw in fill does not leak it; the pointer
  // stays valid because recording() was checked above.
  addRecord(record);
  record->fill(origin, u, v, metafile, dcAligned, allowClipping);
}
