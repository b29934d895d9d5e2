/*
 * Gives the traits classes their run-time registration and the bodies of the operations an
 * implementer need not write. Setters here drop their value and getters answer constants, so
 * nothing is remembered between calls. Only the colour index is routed further: setColor ends in
 * setTrueColor and color reads trueColor, so a class that keeps the true colour serves both forms.
 */
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

// The second name is the registered parent. For OdGiViewportTraits it differs from the C++ base,
// OdGiSubEntityTraits, so a run-time class test and the C++ inheritance can give different
// answers.
OD_RX_DEFINE_SLOT_CLASS(OdGiDrawableTraits, OdRxObject, odrxGiDrawableTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiSubEntityTraits, OdGiDrawableTraits, odrxGiSubEntityTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiLayerTraits, OdGiDrawableTraits, odrxGiLayerTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiLinetypeTraits, OdGiDrawableTraits, odrxGiLinetypeTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiTextStyleTraits, OdGiDrawableTraits, odrxGiTextStyleTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiViewportTraits, OdGiDrawableTraits, odrxGiViewportTraitsClass)

namespace {

// Index 7 sits in the low bits under the top byte 0xC3; the by-colour black of
// OdGiDummySubEntityTraits has 0xC2 there instead.
constexpr OdUInt32 kDefaultColor = 0xC3000007u;
constexpr OdUInt32 kOpaque = 0x020000FFu;

} // namespace

// ---------------------------------------------------------------------------------------------
// OdGiSubEntityTraits

void OdGiSubEntityTraits::setColor(OdUInt16 colorIndex) {
  setTrueColor(OdCmPackedColor(OdCmPackedColor::wordOfColorIndex(colorIndex)));
}

// A class that keeps one of these values must override the getter too, or the getter goes on
// answering its constant. The selection marker and the auxiliary trait have no getter.
void OdGiSubEntityTraits::setSelectionMarker(OdGsMarker) {}
void OdGiSubEntityTraits::setAuxTrait(OdUInt32) {}
void OdGiSubEntityTraits::setVisualStyle(OdDbStub*) {}
void OdGiSubEntityTraits::setDrawFlags(OdUInt32) {}
void OdGiSubEntityTraits::setSelectionGeom(bool) {}
void OdGiSubEntityTraits::setSectionable(bool) {}
void OdGiSubEntityTraits::setSelectionFlags(OdUInt8) {}
void OdGiSubEntityTraits::setSecondaryTrueColor(const OdCmPackedColor&) {}
void OdGiSubEntityTraits::setAuxMode(OdUInt32) {}

// The call is virtual, so the index follows an overridden trueColor; with the default word it is
// 7.
OdUInt16 OdGiSubEntityTraits::color() const {
  return trueColor().colorIndex();
}

OdCmPackedColor OdGiSubEntityTraits::trueColor() const {
  return OdCmPackedColor(kDefaultColor);
}

OdDbStub* OdGiSubEntityTraits::layer() const {
  return nullptr;
}

OdDbStub* OdGiSubEntityTraits::lineType() const {
  return nullptr;
}

OdGiFillType OdGiSubEntityTraits::fillType() const {
  return kOdGiFillNever;
}

// Callers must test the result before using the normal, which still holds whatever they passed in.
bool OdGiSubEntityTraits::fillPlane(OdGeVector3d&) {
  return false;
}

OdDb::LineWeight OdGiSubEntityTraits::lineWeight() const {
  return OdDb::LineWeight(0);
}

// A multiplier, so the neutral value is 1 and not 0.
double OdGiSubEntityTraits::lineTypeScale() const {
  return 1.0;
}

double OdGiSubEntityTraits::thickness() const {
  return 0.0;
}

OdDb::PlotStyleNameType OdGiSubEntityTraits::plotStyleNameType() const {
  return OdDb::PlotStyleNameType(2);
}

OdDbStub* OdGiSubEntityTraits::plotStyleNameId() const {
  return nullptr;
}

OdDbStub* OdGiSubEntityTraits::material() const {
  return nullptr;
}

const OdGiMapper* OdGiSubEntityTraits::mapper() const {
  return nullptr;
}

OdDbStub* OdGiSubEntityTraits::visualStyle() const {
  return nullptr;
}

OdCmPackedTransparency OdGiSubEntityTraits::transparency() const {
  return OdCmPackedTransparency(kOpaque);
}

OdUInt32 OdGiSubEntityTraits::drawFlags() const {
  return 0;
}

bool OdGiSubEntityTraits::selectionGeom() const {
  return false;
}

OdUInt8 OdGiSubEntityTraits::shadowFlags() const {
  return 0;
}

bool OdGiSubEntityTraits::sectionable() const {
  return false;
}

OdUInt8 OdGiSubEntityTraits::selectionFlags() const {
  return 0;
}

// Equal to the default of trueColor, so outline and fill of a contour fill coincide until a class
// overrides one of them.
OdCmPackedColor OdGiSubEntityTraits::secondaryTrueColor() const {
  return OdCmPackedColor(kDefaultColor);
}

// ---------------------------------------------------------------------------------------------
// OdGiLayerTraits

OdCmPackedColor OdGiLayerTraits::color() const {
  return OdCmPackedColor(kDefaultColor);
}

// Negative, so a code and not a width, unlike the 0 that OdGiSubEntityTraits answers.
OdDb::LineWeight OdGiLayerTraits::lineweight() const {
  return OdDb::LineWeight(-3);
}

OdDbStub* OdGiLayerTraits::linetype() const {
  return nullptr;
}

OdDb::PlotStyleNameType OdGiLayerTraits::plotStyleNameType() const {
  return OdDb::PlotStyleNameType(3);
}

OdDbStub* OdGiLayerTraits::plotStyleNameId() const {
  return nullptr;
}

OdDbStub* OdGiLayerTraits::materialId() const {
  return nullptr;
}

OdCmPackedTransparency OdGiLayerTraits::transparency() const {
  return OdCmPackedTransparency(kOpaque);
}
