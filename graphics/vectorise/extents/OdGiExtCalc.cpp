/*
 * Wires the vectoriser's output into an accumulator at construction, so what a drawable emits
 * during draw() grows one box, which getExtents() merges into the caller's. The flag m_extentsSet
 * links setExtents() to regenAbort(), and draw() clears it on both sides of a drawable. Successive
 * draws add up, since nothing here empties the accumulator.
 */
#include "graphics/vectorise/extents/OdGiExtCalc.h"

#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"

OdGiExtCalc::OdGiExtCalc() : m_pAccumulator(OdGiExtAccum::createObject()) {
  m_pAccumulator->input().addSourceNode(output());
  modelToViewProc().setDrawContext(this);
  m_pAccumulator->setDrawContext(this);
}

OdGiExtCalc::~OdGiExtCalc() {
  // Undone before the accumulator is released, so neither stage is left holding a pointer to this
  // object while it is destroyed.
  modelToViewProc().setDrawContext(nullptr);
  m_pAccumulator->setDrawContext(nullptr);
  m_pAccumulator->input().removeSourceNode(output());
  m_pAccumulator.release();
}

OdGiRegenType OdGiExtCalc::regenType() const {
  return kOdGiRegenForExtents;
}

bool OdGiExtCalc::regenAbort() const {
  return m_extentsSet;
}

void OdGiExtCalc::setContext(OdGiContext* context) {
  OdGiBaseVectorizer::setContext(context);
  modelToViewProc().setDrawContext(this);
  m_pAccumulator->setDrawContext(this);
}

void OdGiExtCalc::affectTraits(const OdGiSubEntityTraitsValues*, OdGiSubEntityTraitsValues&) {}

const OdGiSubEntityTraitsValues& OdGiExtCalc::effectiveTraits() const {
  return m_entityTraitsData;
}

void OdGiExtCalc::draw(const OdGiDrawable* drawable) {
  m_extentsSet = false;
  if (drawable) {
    drawable->setAttributes(static_cast<OdGiSubEntityTraits*>(this));
    drawable->worldDraw(static_cast<OdGiWorldDraw*>(this));
  }
  m_extentsSet = false;
}

void OdGiExtCalc::setExtents(const OdGeExtents3d& extents) {
  const OdGePoint3d points[2] = {extents.minPoint(), extents.maxPoint()};
  polyline(2, points, nullptr, -1);
  m_extentsSet = true;
}

void OdGiExtCalc::getExtents(OdGeExtents3d& extents) const {
  OdGeExtents3d measured;
  if (m_pAccumulator->getExtents(measured))
    extents.addExt(measured);
}
