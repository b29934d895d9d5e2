/*
 * Loads, saves, copies and transforms what a hatch needs at one annotation scale: pattern lines,
 * pattern scale, a vector, boundary loops and computed line segments. Each read or write runs the
 * base class part first and then its own fields. DXF loops pass through a pair of helpers that
 * must agree on when a loop is a polyline and when it is a list of edges. The segments are not
 * written to either format, and a flag tells whether they are current. The view variant adds its
 * own values behind the hatch fields and finds its context by scale name on load.
 */
#include "database/entities/context/OdDbHatchContextDataImpl.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/hatches/OdDbHatchBoundary.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "geometry/values/OdGeMatrix2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <memory>

namespace {

// Reader and writer share these markers. A DXF reader that does not find its marker returns eOk
// and leaves its own fields as they are.
constexpr const OdChar* kHatchDataSubclass = u"AcDbHatchObjectContextData";
constexpr const OdChar* kHatchViewDataSubclass = u"AcDbHatchViewContextData";
// More loops than this are never reserved ahead of reading them.
constexpr OdUInt32 kLoopReserveLimit = 4096;

// DXF edge kinds.
enum EdgeKind : OdInt16 {
  kLineEdge = 1,
  kCircArcEdge = 2,
  kEllipArcEdge = 3,
  kSplineEdge = 4,
  // Written for a null edge or a curve of another type; no geometry follows it.
  kOtherEdge = 255,
};

// The cast is unchecked, so the implementation must be of this class or one derived from it.
OdDbHatchScaleContextDataImpl* hatchImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbHatchScaleContextDataImpl*>(impl);
}

// This and writeHatch reach the fields through an open-mode check. The segment methods further
// down use hatchImpl directly and make no such check.
OdDbHatchScaleContextDataImpl* readHatch(const OdDbObject* object) {
  return static_cast<OdDbHatchScaleContextDataImpl*>(object->requireOpenForRead());
}

OdDbHatchScaleContextDataImpl* writeHatch(OdDbObject* object) {
  object->requireOpenForWrite();
  return hatchImpl(OdDbObjectImpl::getImpl(object));
}

void writeDxfEdge(OdDbDxfFiler* filer, const OdGeCurve2d* edge) {
  // A null edge is given a type that has no case below, so it reaches the default and is not
  // dereferenced.
  switch (edge ? edge->type() : kEntity2d) {
  case kLineSeg2d:
    filer->writeInt16(72, kLineEdge);
    writeHatchLineEdge(filer, static_cast<const OdGeLineSeg2d&>(*edge));
    break;
  case kCircArc2d:
    filer->writeInt16(72, kCircArcEdge);
    writeHatchArcEdge(filer, static_cast<const OdGeCircArc2d&>(*edge));
    break;
  case kEllipArc2d:
    filer->writeInt16(72, kEllipArcEdge);
    writeHatchEllipseEdge(filer, static_cast<const OdGeEllipArc2d&>(*edge));
    break;
  case kNurbCurve2d:
    filer->writeInt16(72, kSplineEdge);
    writeHatchSplineEdge(filer, static_cast<const OdGeNurbCurve2d&>(*edge));
    break;
  default:
    filer->writeInt16(72, kOtherEdge);
    break;
  }
}

std::unique_ptr<OdGeCurve2d> readDxfEdge(OdDbDxfFiler* filer, OdInt16 kind) {
  switch (kind) {
  case kLineEdge: {
    auto line = std::make_unique<OdGeLineSeg2d>();
    readHatchLineEdge(filer, *line);
    return line;
  }
  case kCircArcEdge: {
    auto arc = std::make_unique<OdGeCircArc2d>();
    readHatchArcEdge(filer, *arc);
    return arc;
  }
  case kEllipArcEdge: {
    auto arc = std::make_unique<OdGeEllipArc2d>();
    readHatchEllipseEdge(filer, *arc);
    return arc;
  }
  case kSplineEdge: {
    auto spline = std::make_unique<OdGeNurbCurve2d>();
    readHatchSplineEdge(filer, *spline);
    return spline;
  }
  default:
    // The layout that follows an unknown kind is not known, so the read stops with an error.
    throw OdError(eInvalidGroupCode);
  }
}

void writeDxfLoop(OdDbDxfFiler* filer, const OdDbHatchImpl::Loop& loop) {
  filer->writeInt32(90, loop.loopType);
  // True means that nothing more follows for this loop, and the reader then looks for no boundary.
  filer->writeBool(290, loop.isEmpty());
  if (loop.isEmpty())
    return;
  // The reader makes the same test on the same bits, because the loop type written above is what
  // it has to choose between the polyline layout and the edge list.
  const bool compact = (loop.loopType & OdDbHatchImpl::kCompactPolylineLoop) != 0;
  if (loop.isPolyline() && compact && loop.polyline) {
    writeHatchPolylineLoop(filer, *loop.polyline);
    return;
  }
  if (loop.polyline) {
    // The reader expects edges for a polyline loop without the compact bit: its lines and arcs.
    OdGeSegmentChain2d chain(*loop.polyline);
    // A polyline that splits into two lines and one arc gives 93 = 3 and three edges. It is read
    // back as a loop of edges, while the loop in memory keeps its polyline.
    const OdGeCurve2dList edges = oddbHatchPolylineEdges(chain);
    filer->writeInt32(93, OdInt32(edges.size()));
    for (const auto& edge : edges)
      writeDxfEdge(filer, edge.get());
    return;
  }
  filer->writeInt32(93, OdInt32(loop.edges.size()));
  for (const auto& edge : loop.edges)
    writeDxfEdge(filer, edge.get());
}

// The boundary of the loop after its 290 false.
void readDxfBoundary(OdDbDxfFiler* filer, OdDbHatchImpl::Loop& loop) {
  const bool compact = (loop.loopType & OdDbHatchImpl::kCompactPolylineLoop) != 0;
  // Relies on the loop type already read from the loop's 90 group.
  if (loop.isPolyline() && compact) {
    auto chain = std::make_unique<OdGeSegmentChain2d>();
    readHatchPolylineLoop(filer, *chain);
    // The chain is read completely before it is moved in, so an exception during the read leaves
    // the loop's polyline as it was.
    loop.polyline = std::move(chain);
    return;
  }
  oddbDxfRequireGroup(filer, 93);
  // A zero or negative count reads no edge. Nothing is reserved from it, so a count far above the
  // real number of edges costs no memory in advance.
  const OdInt32 count = filer->readInt32();
  // The count only announces the edges: each must come with its 72 group.
  for (OdInt32 i = 0; i < count; ++i) {
    oddbDxfRequireGroup(filer, 72);
    loop.edges.push_back(readDxfEdge(filer, filer->readInt16()));
  }
}

} // namespace

OdResult OdDbHatchScaleContextData::readDwgFields(OdDbDwgFiler* filer) {
  // A failure in the base part ends the read before any field of this class changes.
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDwgFields(filer); result != eOk)
    return result;
  OdDbHatchScaleContextDataImpl* impl = hatchImpl(m_pImpl);
  // The order from here on is the DWG layout and must match writeDwgFields item by item, since DWG
  // values carry no group codes to tell them apart.
  oddbReadPatternLinesDwg(filer, impl->m_patternLines);
  impl->m_patternScale = filer->readDouble();
  impl->m_vector10 = filer->readVector3d();
  // A loop takes at least its 32-bit type.
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 32);
  // Cleared first so that resize builds each loop fresh. Otherwise the loops of an earlier read
  // would be filled over.
  impl->m_loops.clear();
  impl->m_loops.resize(count);
  for (OdDbHatchImpl::Loop& loop : impl->m_loops)
    loop.dwgIn(filer, true);
  return eOk;
}

void OdDbHatchScaleContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbHatchScaleContextDataImpl* impl = readHatch(this);
  OdDbAnnotScaleObjectContextData::writeDwgFields(filer);
  OdDbHatchImpl::dwgOutPatternLines(filer, impl->m_patternLines);
  filer->writeDouble(impl->m_patternScale);
  filer->writeVector3d(impl->m_vector10);
  filer->writeInt32(OdInt32(impl->m_loops.size()));
  for (const OdDbHatchImpl::Loop& loop : impl->m_loops)
    loop.dwgOut(filer, true);
}

OdResult OdDbHatchScaleContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbAnnotScaleObjectContextData::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kHatchDataSubclass)))
    return eOk;
  OdDbHatchScaleContextDataImpl* impl = hatchImpl(m_pImpl);
  // Loops are appended below, so earlier ones have to go first. The scale and the vector are not
  // reset and keep their values when their groups are absent.
  impl->m_loops.clear();
  impl->m_patternLines.clear();
  // Group 90 has two meanings: the first one is the loop count, each later one opens a loop and
  // gives its type. In the sequence 90 = 2, 90 = 1, 90 = 16 the first only sizes the reserve and
  // the other two make the loops.
  bool countRead = false;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readVector3d(impl->m_vector10);
      break;
    case 40:
      impl->m_patternScale = filer->readDouble();
      break;
    case 78:
      oddbReadPatternLinesDxf(filer, impl->m_patternLines);
      break;
    case 90:
      if (!countRead) {
        // Only a hint: capped, so that a huge count cannot exhaust memory.
        countRead = true;
        // A count of -1 reserves nothing and 10000 reserves 4096. The list can still grow past
        // that, and its final length comes from the type groups, not from this count.
        const OdInt32 count = filer->readInt32();
        impl->m_loops.reserve(
            std::min<OdUInt32>(count < 0 ? 0 : OdUInt32(count), kLoopReserveLimit));
      } else {
        impl->m_loops.emplace_back();
        impl->m_loops.back().loopType = filer->readInt32();
      }
      break;
    case 290:
      // False announces a boundary, which belongs to the loop opened last. The value is read in
      // any case, and the empty test keeps back() from being called when no loop has been opened.
      if (!filer->readBool() && !impl->m_loops.empty())
        readDxfBoundary(filer, impl->m_loops.back());
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbHatchScaleContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbHatchScaleContextDataImpl* impl = readHatch(this);
  OdDbAnnotScaleObjectContextData::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kHatchDataSubclass));
  OdDbHatchImpl::dxfOutPatternLines(filer, impl->m_patternLines);
  filer->writeDouble(40, impl->m_patternScale);
  filer->writeVector3d(10, impl->m_vector10);
  // The count must come before the first loop, even when it is 0, because the reader takes the
  // first 90 as the count.
  filer->writeInt32(90, OdInt32(impl->m_loops.size()));
  for (const OdDbHatchImpl::Loop& loop : impl->m_loops)
    writeDxfLoop(filer, loop);
}

void OdDbHatchScaleContextData::copyFromObject(const OdRxObject* source) {
  const OdDbHatch* hatch = OdDbHatch::cast(source).get();
  // A null source or one that is not a hatch goes to the base class copy.
  if (hatch == nullptr || getRxClass() == source->getRxClass()) {
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
    return;
  }
  OdDbHatchScaleContextDataImpl* impl = writeHatch(this);
  hatch->requireOpenForRead();
  // From a hatch only the pattern lines and a scale derived below are taken; the loops here are
  // not touched.
  impl->m_patternLines = OdDbHatchImpl::getImpl(hatch)->patternLines();
  double factor = 0.0;
  // A factor of 0.02 gives a pattern scale of 50. If the factor cannot be had or lies within 1e-10
  // of zero, the division is skipped and the old pattern scale stays.
  if (getScale(factor) == eOk && (factor > 1e-10 || factor < -1e-10))
    impl->m_patternScale = 1.0 / factor;
}

OdHatchPattern OdDbHatchScaleContextData::patternLines() const {
  return readHatch(this)->m_patternLines;
}

void OdDbHatchScaleContextData::setPatternLines(const OdHatchPattern& lines) {
  writeHatch(this)->m_patternLines = lines;
}

double OdDbHatchScaleContextData::patternScale() const {
  return readHatch(this)->m_patternScale;
}

void OdDbHatchScaleContextData::setPatternScale(double scale) {
  writeHatch(this)->m_patternScale = scale;
}

void OdDbHatchScaleContextData::cachedSegments(OdGePoint2dArray& starts,
                                               OdGePoint2dArray& ends) const {
  const OdDbHatchScaleContextDataImpl* impl = hatchImpl(m_pImpl);
  starts = impl->m_segmentStarts;
  ends = impl->m_segmentEnds;
}

void OdDbHatchScaleContextData::setCachedSegments(const OdGePoint2dArray& starts,
                                                  const OdGePoint2dArray& ends) {
  OdDbHatchScaleContextDataImpl* impl = hatchImpl(m_pImpl);
  // Starts and ends belong together by index: segment 3 runs from starts[3] to ends[3]. The two
  // lengths are not compared here. Storing the arrays also marks them as current.
  impl->m_segmentStarts = starts;
  impl->m_segmentEnds = ends;
  impl->m_bSegmentsValid = true;
}

void OdDbHatchScaleContextData::setSegmentsOutdated(bool outdated) {
  // Only the flag changes. The points stay and cachedSegments still returns them, so a caller has
  // to ask segmentsValid first.
  hatchImpl(m_pImpl)->m_bSegmentsValid = !outdated;
}

bool OdDbHatchScaleContextData::segmentsValid() const {
  return hatchImpl(m_pImpl)->m_bSegmentsValid;
}

int OdDbHatchScaleContextData::numSegments() const {
  // Counts the start points only.
  return int(hatchImpl(m_pImpl)->m_segmentStarts.length());
}

void OdDbHatchScaleContextData::segmentAt(int index, OdGePoint2d& start, OdGePoint2d& end) const {
  const OdDbHatchScaleContextDataImpl* impl = hatchImpl(m_pImpl);
  // The negative test comes before the conversion to unsigned, which would turn -1 into a huge
  // number. The index must lie inside both arrays, since they can be set with different lengths.
  if (index < 0 || OdUInt32(index) >= impl->m_segmentStarts.length() ||
      OdUInt32(index) >= impl->m_segmentEnds.length())
    throw OdError_InvalidIndex();
  start = impl->m_segmentStarts[OdUInt32(index)];
  end = impl->m_segmentEnds[OdUInt32(index)];
}

void OdDbHatchScaleContextData::transformBy(const OdGeMatrix2d& transform) {
  OdDbHatchScaleContextDataImpl* impl = hatchImpl(m_pImpl);
  // The cached points move together with the pattern lines and loops, and the validity flag keeps
  // its value.
  for (OdGePoint2d& point : impl->m_segmentStarts)
    point.transformBy(transform);
  for (OdGePoint2d& point : impl->m_segmentEnds)
    point.transformBy(transform);
  for (OdHatchPatternLine& line : impl->m_patternLines) {
    // The line's angle becomes a unit vector, so its length after the transform is the stretch
    // along this line. Doubling in all directions turns angle 0 into (2, 0): the angle stays 0,
    // the factor is 2 and a dash of 0.5 becomes 1. A stretch along x alone leaves the dashes of a
    // vertical line unchanged.
    OdGeVector2d direction(std::cos(line.angle), std::sin(line.angle));
    direction.transformBy(transform);
    const double factor = direction.length();
    line.angle = direction.angle();
    line.basePoint.transformBy(transform);
    line.patternOffset.transformBy(transform);
    // The factor is a length and so not negative, which means a negative dash, a gap in the
    // pattern, stays negative.
    for (double& dash : line.dashes)
      dash *= factor;
  }
  for (OdDbHatchImpl::Loop& loop : impl->m_loops)
    loop.transformBy(transform, true);
}

// --- View data ---

void OdDbHatchViewContextDataImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                                  OdDb::DwgVersion version,
                                                  OdAuditInfo* auditInfo) {
  OdDbAnnotScaleObjectContextDataImpl::composeForLoad(object, format, version, auditInfo);
  // Without a scale there is no name to look up, so the cached context stays as the base load left
  // it.
  if (m_scaleId.isNull())
    return;
  const OdDbObjectPtr scaleObject = m_scaleId.openObjectOrThrow(OdDb::kForRead);
  const OdDbScalePtr scale = OdDbScale::cast(scaleObject.get());
  if (scale.isNull())
    throw OdError_NotThatKindOfClass(scaleObject->getRxClass(), OdDbScale::classDescriptor());
  // An object outside a database has no view collection, and its cached context becomes null.
  OdDbDatabase* owningDatabase = database();
  OdDbObjectContextCollection* views =
      owningDatabase ? owningDatabase->objectContextManager()->getContextCollection(
                           OdString(kAnnotationScaleViewCollectionName))
                     : nullptr;
  // The link is by name: a scale called "1:50" finds the view collection's context called "1:50".
  m_pCachedContext = views ? views->getContext(scale->scaleName()) : OdDbObjectContextPtr();
}

OdResult OdDbHatchViewContextData::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbHatchScaleContextData::readDwgFields(filer); result != eOk)
    return result;
  auto* impl = static_cast<OdDbHatchViewContextDataImpl*>(m_pImpl);
  // These values follow the complete hatch part, in the order in which writeDwgFields puts them.
  impl->m_viewObjectId = filer->readSoftPointerId();
  impl->m_viewVector = filer->readVector3d();
  impl->m_viewAngle = filer->readDouble();
  impl->m_bViewFlag = filer->readBool();
  return eOk;
}

void OdDbHatchViewContextData::writeDwgFields(OdDbDwgFiler* filer) const {
  // The hatch part makes the open-for-read check, so the fields below are read directly.
  OdDbHatchScaleContextData::writeDwgFields(filer);
  const auto* impl = static_cast<const OdDbHatchViewContextDataImpl*>(m_pImpl);
  filer->writeSoftPointerId(impl->m_viewObjectId);
  filer->writeVector3d(impl->m_viewVector);
  filer->writeDouble(impl->m_viewAngle);
  filer->writeBool(impl->m_bViewFlag);
}

OdResult OdDbHatchViewContextData::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbHatchScaleContextData::readDxfFields(filer); result != eOk)
    return result;
  // Data without a view section is accepted and keeps the view values it already has.
  if (!filer->atSubclassData(OdString(kHatchViewDataSubclass)))
    return eOk;
  auto* impl = static_cast<OdDbHatchViewContextDataImpl*>(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    // Codes 10 and 290 also occur in the hatch section with other meanings. The subclass marker in
    // front of each section is what keeps them apart.
    case 10:
      filer->readVector3d(impl->m_viewVector);
      break;
    case 51:
      impl->m_viewAngle = filer->readAngle();
      break;
    case 290:
      impl->m_bViewFlag = filer->readBool();
      break;
    case 330:
      impl->m_viewObjectId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbHatchViewContextData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbHatchScaleContextData::writeDxfFields(filer);
  const auto* impl = static_cast<const OdDbHatchViewContextDataImpl*>(m_pImpl);
  filer->writeSubclassMarker(OdString(kHatchViewDataSubclass));
  filer->writeObjectId(330, impl->m_viewObjectId);
  filer->writeVector3d(10, impl->m_viewVector);
  // Written with the filer's angle call because the reader uses readAngle; both sides must change
  // together.
  filer->writeAngle(51, impl->m_viewAngle);
  filer->writeBool(290, impl->m_bViewFlag);
}

// Calls the scale data's copy directly and passes over the hatch version, so a hatch as source
// changes nothing here, unlike in the class above.
void OdDbHatchViewContextData::copyFromObject(const OdRxObject* source) {
  // Only from its own class; anything else copies nothing.
  if (source != nullptr && getRxClass() == source->getRxClass())
    OdDbAnnotScaleObjectContextData::copyFromObject(source);
}
