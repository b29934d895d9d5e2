/*
 * Selects complex linetypes and brackets each primitive with the right vertex mode before the base
 * linetyper breaks it up. setLinetype points m_pCurrentRecord at a cached record or at
 * m_ownRecord; in the second case loadRecord lets the linetype's drawable write into it through
 * m_dgTraits, and afterSetAttributes derives its flags and has the symbols recorded. The applier
 * then receives that record with m_effectiveScale. Both members are shared by the traits, the
 * applier and the symbol output, so they must be set before the drawable is asked for its
 * attributes.
 */
#include "graphics/vectorise/linetype/OdGiDgLinetyperImpl.h"

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "runtime/objects/RxClass.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdGiDgLinetypeTraits, OdGiDrawableTraits, nullptr)
OD_RX_DEFINE_CLASS(OdGiDgLinetyper, OdGiLinetyper, OdGiDgLinetyperImpl::pseudoConstructor)

namespace {

constexpr double kTol = 1e-10;
// loadRecord leaves a result carrying one of these flags as it is; without them, a linetype that
// brought no strokes is turned into a continuous one.
constexpr OdUInt32 kSpecialLinetype =
    OdGiLinetyper::kByBlock | OdGiLinetyper::kByLayer | OdGiLinetyper::kContinuous;
// These bits survive a change of linetype, since setLinetype merges them into the new flags, and
// they are masked out of the value it returns.
constexpr OdUInt32 kKeptFlags = OdGiLinetyper::kDisabled | OdGiLinetyper::kCacheOn;

// Clears the applier's vertex mode for the duration of a primitive.
class VertexModeOff {
public:
  explicit VertexModeOff(OdGiDgLinetypeApplierImpl& applier, bool off = true)
      : m_applier(applier), m_saved(applier.vertexMode()) {
    if (off)
      applier.setVertexMode(false);
  }
  // Puts back the saved mode on every way out of the primitive, exceptions included, even when the
  // constructor was told to leave the mode alone.
  ~VertexModeOff() { m_applier.setVertexMode(m_saved); }
  VertexModeOff(const VertexModeOff&) = delete;
  VertexModeOff& operator=(const VertexModeOff&) = delete;

private:
  OdGiDgLinetypeApplierImpl& m_applier;
  bool m_saved;
};

} // namespace

OdRxObjectPtr OdGiDgLinetyperImpl::pseudoConstructor() {
  return OdRxObjectPtr(static_cast<OdGiDgLinetyper*>(new OdRxObjectImpl<OdGiDgLinetyperImpl>()),
                       kOdRxObjAttach);
}

OdGiDgLinetyperCore::OdGiDgLinetyperCore() {
  m_dgTraits.m_pCore = this;
  auto* applier = new OdRxObjectImpl<OdGiDgLinetypeApplierImpl>(
      static_cast<OdGiDgLinetypeApplierImpl::DgSegTaker*>(this));
  m_pApplier = OdGiLinetypeApplierPtr(applier, kOdRxObjAttach);
  // A plain alias of the object m_pApplier owns, kept to reach the members of the derived class;
  // it must not be released separately.
  m_pDgApplier = applier;
  m_pDgApplier->setRecord(m_pCurrentRecord, m_effectiveScale);
  m_pSymbolXform = OdGiXform::createObject();
  m_pSymbolClipper = OdGiOrthoClipper::createObject();
  // Two ways lead into the symbol transform: m_entryA feeds it directly, m_entryB goes through the
  // clipper first. playSymbol picks one of them for each stroke.
  m_pSymbolXform->input().addSourceNode(m_entryA);
  m_pSymbolXform->input().addSourceNode(m_pSymbolClipper->output());
  m_pSymbolClipper->input().addSourceNode(m_entryB);
}

OdGiDgLinetyperCore::~OdGiDgLinetyperCore() {
  // The links go before the members do: the entry points are declared last and so destroyed first,
  // and the clipper and transform would otherwise still refer to them.
  m_pSymbolClipper->input().removeSourceNode(m_entryB);
  m_pSymbolXform->input().removeSourceNode(m_pSymbolClipper->output());
  m_pSymbolXform->input().removeSourceNode(m_entryA);
}

void OdGiDgLinetyperCore::dropCache() {
  OdGiLinetyperCore::dropCache();
  m_dgCache.clear();
  // The current record may be an entry of the cache just cleared, so the pointer returns to the
  // own record, and the applier is given the new address below.
  m_pCurrentRecord = &m_ownRecord;
  m_ownRecord = OdGiDgLinetypeRecord();
  m_pDgApplier->setRecord(m_pCurrentRecord, m_effectiveScale);
}

void OdGiDgLinetyperCore::afterSetAttributes(OdUInt32 flags) {
  OdGiDgLinetypeRecord& record = *m_pCurrentRecord;
  if (record.m_strokePatterns.isEmpty())
    record.m_flags |= OdGiDgLinetypeRecord::kNoStrokes;
  else
    record.m_flags &= ~OdUInt32(OdGiDgLinetypeRecord::kNoStrokes);
  // A continuous or strokeless linetype stops here, so its symbols are neither collected nor
  // recorded.
  if ((flags & OdGiLinetyper::kContinuous) != 0 ||
      (record.m_flags & OdGiDgLinetypeRecord::kNoStrokes) != 0)
    return;
  if (record.m_strokePatterns.length() >= 2)
    record.m_flags |= OdGiDgLinetypeRecord::kSeveralPatterns;
  else
    record.m_flags &= ~OdUInt32(OdGiDgLinetypeRecord::kSeveralPatterns);
  // Keying by symbol id enters a symbol once, however many strokes name it. The drawables stay
  // null until recordSymbols fills them.
  for (OdUInt32 p = 0; p < record.m_strokePatterns.length(); ++p) {
    const OdGiDgStrokeArray& strokes = record.m_strokePatterns[p].m_strokes;
    for (OdUInt32 i = 0; i < strokes.length(); ++i)
      if (strokes[i].m_symbolId)
        record.m_symbols[strokes[i].m_symbolId] = OdGiDrawablePtr();
  }
  if (!record.m_symbols.empty()) {
    record.m_flags |= OdGiDgLinetypeRecord::kHasSymbols;
    recordSymbols();
  }
}

OdUInt32 OdGiDgLinetyperCore::loadRecord(OdDbStub* linetypeId) {
  OdGiContext* context = drawContext() ? drawContext()->giContext() : nullptr;
  const OdGiDrawablePtr drawable = context ? context->openDrawable(linetypeId) : OdGiDrawablePtr();
  if (drawable.isNull()) {
    *m_pCurrentRecord = OdGiDgLinetypeRecord();
    return OdGiLinetyper::kContinuous;
  }
  // The drawable calls back into m_dgTraits, which writes to *m_pCurrentRecord and may replace
  // m_effectiveScale; the caller must have set both beforehand.
  OdUInt32 flags = drawable->setAttributes(&m_dgTraits);
  afterSetAttributes(flags);
  if ((flags & kSpecialLinetype) == 0 &&
      (m_pCurrentRecord->m_flags & OdGiDgLinetypeRecord::kNoStrokes) != 0)
    flags |= OdGiLinetyper::kContinuous;
  return flags;
}

OdUInt32 OdGiDgLinetyperCore::setLinetype(OdDbStub* linetypeId, double scale,
                                          double minPatternLength) {
  const OdGiViewport* viewport = drawContext() ? drawContext()->giViewport() : nullptr;
  // The model-to-eye scale is folded in, so the same linetype is selected again when the view's
  // scale changes: scale 2 in a view of scale 3 gives 6.
  const double viewScale = scale * (viewport ? viewport->getModelToEyeTransform().scale() : 1.0);
  OdUInt32 flags = m_flags;
  const bool cached = (flags & OdGiLinetyper::kCacheOn) != 0;
  const bool wasPassing = (flags & OdGiLinetyper::kPassThrough) != 0;
  if (linetypeId != m_currentLinetypeId || viewScale != m_requestedScale) {
    m_effectiveScale = m_requestedScale = viewScale;
    const OdUInt32 kept = flags & kKeptFlags;
    const auto found = cached ? m_dgCache.find(linetypeId) : m_dgCache.end();
    if (cached && found != m_dgCache.end()) {
      flags = found->second.m_drawableFlags;
      // The ratio reapplies a scale the linetype chose for itself. If it set 3 when 6 was
      // requested, the ratio is 0.5, and a later request of 8 yields 4.
      if (std::fabs(found->second.m_scaleRatio - 1.0) > kTol)
        m_effectiveScale = found->second.m_scaleRatio * viewScale;
      m_pCurrentRecord = &found->second;
    } else {
      // The record is reset before the linetype fills it, so nothing of the previous linetype
      // carries over.
      m_ownRecord = OdGiDgLinetypeRecord();
      m_pCurrentRecord = &m_ownRecord;
      flags = loadRecord(linetypeId);
      if (cached) {
        if (std::fabs(m_effectiveScale - m_requestedScale) > kTol)
          m_ownRecord.m_scaleRatio = m_effectiveScale / m_requestedScale;
        m_ownRecord.m_drawableFlags = flags;
        // The cache holds a copy and the current record becomes that entry. Later insertions into
        // a std::map do not move it, so the pointer holds until the cache is cleared.
        m_pCurrentRecord = &(m_dgCache[linetypeId] = m_ownRecord);
      }
    }
    flags |= kept;
    m_currentLinetypeId = linetypeId;
  }
  const double length = m_pCurrentRecord->m_patternLength;
  bool dense = (flags & OdGiLinetyper::kContinuous) != 0;
  // With a pattern length of 0 there is no common period to measure, so only the continuous flag
  // counts. Otherwise a length of 0.5 at scale 4 gives 2, which is too dense for a minimum of 3.
  if (std::fabs(length) > kTol)
    dense = dense || length * m_effectiveScale < minPatternLength;
  if (dense)
    flags |= OdGiLinetyper::kTooDense;
  else
    flags &= ~OdUInt32(OdGiLinetyper::kTooDense);
  m_flags = flags;
  if ((flags & OdGiLinetyper::kPassThrough) == 0)
    m_pDgApplier->setRecord(m_pCurrentRecord, m_effectiveScale);
  // Relinking is skipped only when the cache is on and the linetyper passed geometry through
  // before and still does; in every other case the links are rebuilt.
  if (!(cached && wasPassing && (flags & OdGiLinetyper::kPassThrough) != 0))
    relink();
  return flags & ~kKeptFlags;
}

void OdGiDgLinetyperCore::prepareNormal() {
  if (m_normalUnknown) {
    m_normal = OdGeVector3d::kZAxis;
    m_normalUnknown = false;
  }
  // The tolerance leaves a normal lying almost in the XY plane alone, so rounding noise in z, such
  // as -1e-12, does not flip it.
  if (m_normal.z < -kTol)
    m_normal = -m_normal;
}

double OdGiDgLinetyperCore::viewScale(bool byFieldWidth) {
  const OdGiViewport* viewport = drawContext() ? drawContext()->giViewport() : nullptr;
  const double modelScale = viewport ? viewport->getModelToEyeTransform().scale() : 1.0;
  // Takes the model-to-eye scale that setLinetype multiplied in back out: an effective scale of 6
  // in a view of scale 3 gives 2.
  const double ratio = m_effectiveScale / modelScale;
  const OdGsView* view = drawContext() ? drawContext()->gsView() : nullptr;
  if (!view)
    return ratio;
  double factor = view->linetypeScaleMultiplier();
  if (byFieldWidth) {
    OdGsDeviceRectDouble rect;
    view->getViewport(rect);
    // View units per device unit replace the linetype scale multiplier: a field 100 wide on a
    // rectangle 500 wide gives 0.2.
    factor = view->fieldWidth() / (rect.x1 - rect.x0);
  }
  return ratio / view->alternateLinetypeScaleMultiplier() * factor;
}

// --- Primitives: the vertex mode acts on straight polylines only ---------------------------------

void OdGiDgLinetyperCore::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                                    OdUInt32 firstSegment, OdUInt32 numSegments) {
  if (passesThrough()) {
    destGeom().plineProc(polyline, transform, firstSegment, numSegments);
    return;
  }
  const OdUInt32 count = polyline.numVerts();
  // An open polyline has one segment fewer than vertices, and the test for 0 keeps the unsigned
  // count from wrapping. The whole polyline is searched for arcs, not only the requested range.
  const OdUInt32 segments = polyline.isClosed() ? count : (count > 0 ? count - 1 : 0);
  bool hasArc = false;
  for (OdUInt32 i = 0; i < segments && !hasArc; ++i)
    hasArc = polyline.segType(i) == OdGiPolyline::kArc;
  VertexModeOff scope(*m_pDgApplier, hasArc);
  OdGiGeometrySimplifier::plineProc(polyline, transform, firstSegment, numSegments);
}

void OdGiDgLinetyperCore::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                      const OdGeVector3d* normal, const OdGeVector3d* extrusion) {
  // The guard needs a name: an unnamed temporary would be destroyed at the end of this statement,
  // restoring the mode before the base class runs.
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::polygonProc(numPoints, vertexList, normal, extrusion);
}

void OdGiDgLinetyperCore::circleProc(const OdGePoint3d& center, double radius,
                                     const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::circleProc(center, radius, normal, extrusion);
}

void OdGiDgLinetyperCore::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                     const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) {
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::circleProc(firstPoint, secondPoint, thirdPoint, extrusion);
}

void OdGiDgLinetyperCore::circularArcProc(const OdGePoint3d& center, double radius,
                                          const OdGeVector3d& normal,
                                          const OdGeVector3d& startVector, double sweepAngle,
                                          OdGiArcType arcType, const OdGeVector3d* extrusion) {
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType,
                                     extrusion);
}

void OdGiDgLinetyperCore::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                          const OdGePoint3d& end, OdGiArcType arcType,
                                          const OdGeVector3d* extrusion) {
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::circularArcProc(start, point, end, arcType, extrusion);
}

void OdGiDgLinetyperCore::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                       const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                       const OdGeVector3d* extrusion) {
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::ellipArcProc(ellipArc, endPointOverrides, arcType, extrusion);
}

void OdGiDgLinetyperCore::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  VertexModeOff scope(*m_pDgApplier);
  OdGiLinetyperCore::nurbsProc(nurbsCurve);
}
