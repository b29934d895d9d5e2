/*
 * Covers the trait calls that need more than a plain store. An optional pointer argument becomes a
 * presence flag plus a copied value, and three setters share m_selection, each changing its own
 * bits.
 */
#include "graphics/vectorise/traits/OdGiSubEntityTraitsForData.h"

void OdGiSubEntityTraitsForData::setFillPlane(const OdGeVector3d* normal) {
  m_hasFillPlane = normal != nullptr;
  // A null normal clears only the flag; the old vector stays stored, but fillPlane no longer hands
  // it out.
  if (normal)
    m_fillNormal = *normal;
}

bool OdGiSubEntityTraitsForData::fillPlane(OdGeVector3d& normal) {
  // Without a plane, normal keeps the caller's value, so the result must be tested first.
  if (m_hasFillPlane)
    normal = m_fillNormal;
  return m_hasFillPlane;
}

void OdGiSubEntityTraitsForData::setPlotStyleName(OdDb::PlotStyleNameType type,
                                                  OdDbStub* plotStyleNameId) {
  m_values.m_plotStyleNameType = type;
  m_values.m_plotStyleNameId = plotStyleNameId;
}

void OdGiSubEntityTraitsForData::setMapper(const OdGiMapper* mapper) {
  m_values.m_hasMapper = mapper != nullptr;
  if (mapper)
    m_values.m_mapper = *mapper;
}

void OdGiSubEntityTraitsForData::setSelectionGeom(bool selectionGeom) {
  if (selectionGeom)
    m_values.m_selection |= OdGiSubEntityTraitsValues::kSelectionGeom;
  else
    m_values.m_selection &= OdUInt16(~OdGiSubEntityTraitsValues::kSelectionGeom);
}

void OdGiSubEntityTraitsForData::setSectionable(bool sectionable) {
  if (sectionable)
    m_values.m_selection |= OdGiSubEntityTraitsValues::kSectionable;
  else
    m_values.m_selection &= OdUInt16(~OdGiSubEntityTraitsValues::kSectionable);
}

// Replaces the low byte and keeps the bits above it: 0x305 with selectionFlags 0x12 becomes 0x312.
void OdGiSubEntityTraitsForData::setSelectionFlags(OdUInt8 selectionFlags) {
  m_values.m_selection = OdUInt16(
      (m_values.m_selection & ~OdGiSubEntityTraitsValues::kSelectionFlagsMask) | selectionFlags);
}
