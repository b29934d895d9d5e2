/*
 * Keeps two linetypers in the same state and lets a conveyor's geometry go straight to the one in
 * use. Settings, sources and the destination go to the simple linetyper and, once it exists, to
 * the complex one. The node also stores the sources, destination, context and deviations, so that
 * a complex linetyper made later can be caught up. setLinetype picks the active linetyper from the
 * flags the simple one returns, and setMode, enable and disable repoint the sources afterwards.
 */
#include "graphics/vectorise/linetype/OdGiLinetypeRedir.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGiLinetypeRedir, OdGiDgLinetyper, OdGiLinetypeRedirImpl::pseudoConstructor)

OdGiLinetypeRedirImpl::OdGiLinetypeRedirImpl() : m_pSimple(OdGiLinetyper::createObject()) {
  // A plain pointer without ownership; the two smart pointers keep the linetypers alive for as
  // long as the node lives.
  m_pActive = m_pSimple.get();
}

OdGiLinetypeRedirImpl::~OdGiLinetypeRedirImpl() = default;

OdRxObjectPtr OdGiLinetypeRedirImpl::pseudoConstructor() {
  return OdRxObjectPtr(static_cast<OdGiLinetypeRedir*>(new OdRxObjectImpl<OdGiLinetypeRedirImpl>()),
                       kOdRxObjAttach);
}

OdGiConveyorGeometry& OdGiLinetypeRedirImpl::inputGeometry() {
  // Null means the active linetyper has nothing to lay, so the sources are linked past it straight
  // to the destination.
  if (OdGiConveyorGeometry* geometry = m_pActive->processingGeometry())
    return *geometry;
  return *m_pDestGeom;
}

void OdGiLinetypeRedirImpl::addSourceNode(OdGiConveyorOutput& sourceNode) {
  forward([&](OdGiLinetyper& linetyper) { linetyper.input().addSourceNode(sourceNode); });
  NodeBase::addSourceNode(sourceNode);
}

void OdGiLinetypeRedirImpl::removeSourceNode(OdGiConveyorOutput& sourceNode) {
  forward([&](OdGiLinetyper& linetyper) { linetyper.input().removeSourceNode(sourceNode); });
  NodeBase::removeSourceNode(sourceNode);
}

void OdGiLinetypeRedirImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  forward([&](OdGiLinetyper& linetyper) { linetyper.output().setDestGeometry(destGeometry); });
  NodeBase::setDestGeometry(destGeometry);
}

void OdGiLinetypeRedirImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  NodeBase::setDrawContext(drawContext);
  forward([&](OdGiLinetyper& linetyper) { linetyper.setDrawContext(drawContext); });
}

void OdGiLinetypeRedirImpl::setDeviation(const OdGiDeviation* deviation) {
  m_pDeviation = deviation;
  forward([&](OdGiLinetyper& linetyper) { linetyper.setDeviation(deviation); });
}

void OdGiLinetypeRedirImpl::setDeviation(const OdGeDoubleArray& deviations) {
  m_deviations = deviations;
  forward([&](OdGiLinetyper& linetyper) { linetyper.setDeviation(deviations); });
}

OdUInt32 OdGiLinetypeRedirImpl::setLinetype(OdDbStub* linetypeId, double scale,
                                            double minPatternLength) {
  // The simple linetyper is asked first because its flags tell which kind the linetype is. For a
  // complex one the mode has to change before the second call, since that call goes through
  // m_pActive and its result is the one returned.
  const OdUInt32 result = m_pSimple->setLinetype(linetypeId, scale, minPatternLength);
  if ((result & OdGiLinetyper::kComplex) != 0) {
    setMode(kComplex);
    return m_pActive->setLinetype(linetypeId, scale, minPatternLength);
  }
  setMode(kSimple);
  return result;
}

void OdGiLinetypeRedirImpl::enable() {
  forward([](OdGiLinetyper& linetyper) { linetyper.enable(); });
  // Enabling can change processingGeometry from null to a real target, so the sources have to be
  // pointed again.
  relink();
}

void OdGiLinetypeRedirImpl::disable() {
  forward([](OdGiLinetyper& linetyper) { linetyper.disable(); });
  relink();
}

void OdGiLinetypeRedirImpl::setCirclesAnalytic(bool analytic) {
  forward([&](OdGiLinetyper& linetyper) { linetyper.setCirclesAnalytic(analytic); });
}

void OdGiLinetypeRedirImpl::setCurvesAnalytic(bool analytic) {
  forward([&](OdGiLinetyper& linetyper) { linetyper.setCurvesAnalytic(analytic); });
}

void OdGiLinetypeRedirImpl::cacheOn() {
  forward([](OdGiLinetyper& linetyper) { linetyper.cacheOn(); });
}

void OdGiLinetypeRedirImpl::cacheOff() {
  forward([](OdGiLinetyper& linetyper) { linetyper.cacheOff(); });
}

void OdGiLinetypeRedirImpl::dropCache() {
  forward([](OdGiLinetyper& linetyper) { linetyper.dropCache(); });
}

OdGiDgLinetypeTraits& OdGiLinetypeRedirImpl::dgLinetypeTraits() {
  if (m_pComplex.isNull())
    throw OdError(eNullObjectPointer);
  return m_pComplex->dgLinetypeTraits();
}

void OdGiLinetypeRedirImpl::setMode(int mode) {
  if (mode == m_mode)
    return;
  if (mode == kSimple) {
    m_pActive = m_pSimple.get();
  } else if (mode == kComplex) {
    if (m_pComplex.isNull()) {
      OdGiDgLinetyperPtr complex = OdGiDgLinetyper::createObject();
      complex->setDrawContext(m_pDrawCtx);
      // Both forms of deviation are replayed: the array if one was stored, then the pointer, which
      // may still be null.
      if (!m_deviations.isEmpty())
        complex->setDeviation(m_deviations);
      complex->setDeviation(m_pDeviation);
      // The simple linetyper serves as the record of these switches, because forward gives both
      // linetypers the same calls.
      if (!m_pSimple->enabled())
        complex->disable();
      complex->setCirclesAnalytic(m_pSimple->circlesAnalytic());
      complex->setCurvesAnalytic(m_pSimple->curvesAnalytic());
      if (m_pSimple->cacheIsOn())
        complex->cacheOn();
      complex->output().setDestGeometry(*m_pDestGeom);
      for (OdUInt32 i = 0; i < m_sources.length(); ++i)
        complex->input().addSourceNode(*m_sources[i]);
      // Stored after the whole setup, so an exception on the way leaves m_pComplex null and the
      // next call starts afresh.
      m_pComplex = complex;
    }
    m_pActive = m_pComplex.get();
  }
  m_mode = mode;
  relink();
}
