/*
 * Holds sub-entity traits as plain stored values, so a getter answers what was last written to the
 * record, with ByLayer and ByBlock markers still unresolved. No setter here opens a layer or
 * material or depends on another having run, so they can be called in any order.
 * OdGiBaseVectorizer replaces setters with versions that compare and mark changes but write the
 * same record, which is why these getters serve it too. Effective values are worked out there, in
 * a separate copy.
 */
#include "graphics/vectorise/vectorizer/OdGiWorldDrawImpl.h"

#include "graphics/vectorise/OdGiContext.h"

// Until a derived class stores its own context, context() answers the dummy one, so callers need
// no null test.
OdGiWorldDrawImpl::OdGiWorldDrawImpl() : m_pDrawContext(&odgiDummyContext()) {}

namespace {
void setSelectionBit(OdUInt16& word, OdUInt16 bit, bool on) {
  // Sets or clears outright, so repeating a call does no harm. With bit 0x4, the word 0x3 becomes
  // 0x7 when on and 0x3 again when off. The casts bring the result back to 16 bits after integer
  // promotion.
  word = on ? OdUInt16(word | bit) : OdUInt16(word & ~bit);
}
} // namespace

void OdGiWorldDrawImpl::setTrueColor(const OdCmPackedColor& color) {
  m_entityTraitsData.m_color = color;
}

void OdGiWorldDrawImpl::setLayer(OdDbStub* layerId) {
  m_entityTraitsData.m_layer = layerId;
}

void OdGiWorldDrawImpl::setLineType(OdDbStub* linetypeId) {
  m_entityTraitsData.m_linetype = linetypeId;
}

void OdGiWorldDrawImpl::setSelectionMarker(OdGsMarker) {}

void OdGiWorldDrawImpl::setFillType(OdGiFillType fillType) {
  m_entityTraitsData.m_fillType = fillType;
}

void OdGiWorldDrawImpl::setFillPlane(const OdGeVector3d*) {}

void OdGiWorldDrawImpl::setLineWeight(OdDb::LineWeight lineWeight) {
  m_entityTraitsData.m_lineWeight = lineWeight;
}

void OdGiWorldDrawImpl::setLineTypeScale(double scale) {
  m_entityTraitsData.m_linetypeScale = scale;
}

void OdGiWorldDrawImpl::setAuxTrait(OdUInt32) {}

void OdGiWorldDrawImpl::setThickness(double thickness) {
  m_entityTraitsData.m_thickness = thickness;
}

void OdGiWorldDrawImpl::setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) {
  m_entityTraitsData.m_plotStyleNameType = type;
  m_entityTraitsData.m_plotStyleNameId = plotStyleNameId;
}

void OdGiWorldDrawImpl::setMaterial(OdDbStub* materialId) {
  m_entityTraitsData.m_material = materialId;
}

void OdGiWorldDrawImpl::setMapper(const OdGiMapper* mapper) {
  m_entityTraitsData.m_hasMapper = mapper != nullptr;
  // A null mapper leaves the old values in m_mapper, so m_hasMapper must be checked before they
  // are read.
  if (mapper)
    m_entityTraitsData.m_mapper = *mapper;
}

void OdGiWorldDrawImpl::setVisualStyle(OdDbStub* visualStyleId) {
  m_entityTraitsData.m_visualStyle = visualStyleId;
}

void OdGiWorldDrawImpl::setTransparency(const OdCmPackedTransparency& transparency) {
  m_entityTraitsData.m_transparency = transparency;
}

void OdGiWorldDrawImpl::setDrawFlags(OdUInt32 drawFlags) {
  m_entityTraitsData.m_drawFlags = drawFlags;
}

void OdGiWorldDrawImpl::setSelectionGeom(bool selectionGeom) {
  setSelectionBit(m_entityTraitsData.m_selection, OdGiSubEntityTraitsValues::kSelectionGeom,
                  selectionGeom);
}

void OdGiWorldDrawImpl::setShadowFlags(OdUInt8 shadowFlags) {
  m_entityTraitsData.m_shadowFlags = shadowFlags;
}

void OdGiWorldDrawImpl::setSectionable(bool sectionable) {
  setSelectionBit(m_entityTraitsData.m_selection, OdGiSubEntityTraitsValues::kSectionable,
                  sectionable);
}

void OdGiWorldDrawImpl::setSelectionFlags(OdUInt8 selectionFlags) {
  // Clears the old flags under the mask first, since a plain OR could never switch one off; the
  // other bits of the word are kept.
  m_entityTraitsData.m_selection =
      OdUInt16((m_entityTraitsData.m_selection & ~OdGiSubEntityTraitsValues::kSelectionFlagsMask) |
               selectionFlags);
}

OdCmPackedColor OdGiWorldDrawImpl::trueColor() const {
  return m_entityTraitsData.m_color;
}

OdDbStub* OdGiWorldDrawImpl::layer() const {
  return m_entityTraitsData.m_layer;
}

OdDbStub* OdGiWorldDrawImpl::lineType() const {
  return m_entityTraitsData.m_linetype;
}

OdGiFillType OdGiWorldDrawImpl::fillType() const {
  // The record does not hold the enumeration type itself, so the value is cast back here, as it is
  // for the lineweight and the plot style type.
  return OdGiFillType(m_entityTraitsData.m_fillType);
}

bool OdGiWorldDrawImpl::fillPlane(OdGeVector3d&) {
  // No plane is ever stored, so the answer is false and the caller's vector is left untouched; its
  // contents must not be used.
  return false;
}

OdDb::LineWeight OdGiWorldDrawImpl::lineWeight() const {
  return OdDb::LineWeight(m_entityTraitsData.m_lineWeight);
}

double OdGiWorldDrawImpl::lineTypeScale() const {
  return m_entityTraitsData.m_linetypeScale;
}

double OdGiWorldDrawImpl::thickness() const {
  return m_entityTraitsData.m_thickness;
}

OdDb::PlotStyleNameType OdGiWorldDrawImpl::plotStyleNameType() const {
  return OdDb::PlotStyleNameType(m_entityTraitsData.m_plotStyleNameType);
}

OdDbStub* OdGiWorldDrawImpl::plotStyleNameId() const {
  return m_entityTraitsData.m_plotStyleNameId;
}

OdDbStub* OdGiWorldDrawImpl::material() const {
  return m_entityTraitsData.m_material;
}

const OdGiMapper* OdGiWorldDrawImpl::mapper() const {
  // The pointer leads into the record: it lives as long as this object, and a later setMapper
  // changes what it shows. A caller that wants to restore the mapper afterwards has to copy it.
  return m_entityTraitsData.m_hasMapper ? &m_entityTraitsData.m_mapper : nullptr;
}

OdDbStub* OdGiWorldDrawImpl::visualStyle() const {
  return m_entityTraitsData.m_visualStyle;
}

OdCmPackedTransparency OdGiWorldDrawImpl::transparency() const {
  return m_entityTraitsData.m_transparency;
}

OdUInt32 OdGiWorldDrawImpl::drawFlags() const {
  return m_entityTraitsData.m_drawFlags;
}

bool OdGiWorldDrawImpl::selectionGeom() const {
  return m_entityTraitsData.selectionGeom();
}

OdUInt8 OdGiWorldDrawImpl::shadowFlags() const {
  return OdUInt8(m_entityTraitsData.m_shadowFlags);
}

bool OdGiWorldDrawImpl::sectionable() const {
  return m_entityTraitsData.sectionable();
}

OdUInt8 OdGiWorldDrawImpl::selectionFlags() const {
  return m_entityTraitsData.selectionFlags();
}

// Dropped here, whereas OdGiBaseVectorizer keeps the colour in a member of its own.
void OdGiWorldDrawImpl::setSecondaryTrueColor(const OdCmPackedColor&) {}

OdUInt32 OdGiWorldDrawImpl::auxMode() const {
  // Asks for no auxiliary traits; OdGiBaseVectorizer overrides this to ask for plot styles and
  // materials.
  return 0;
}

void OdGiWorldDrawImpl::setAuxMode(OdUInt32) {}
