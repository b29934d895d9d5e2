/*
 * Answers the taker's run-time type queries and forwards what the layer data doesn't hold to
 * m_pVectorizer. Questions go to the vectoriser directly, through its viewportDraw(), or through
 * its sub-entity traits by way of vectorizerTraits(). Without a vectoriser each forwarder gives a
 * fixed neutral answer, except viewport(), which throws. So setVectorizer has to come before any
 * use that needs real view state, while the layer values themselves can be set and read without
 * one.
 */
#include "graphics/vectorise/traits/OdGiLayerTraitsTaker.h"

#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

// The first row whose class is, or derives from, the requested one wins, so row order decides
// which interface answers for a base that several rows share. The result does not keep the taker
// alive, because its reference counting is inert.
OdRxObjectPtr OdGiLayerTraitsTaker::queryProtocol(const OdRxClass* protocolClass) const {
  if (!protocolClass)
    return OdRxObjectPtr();
  // The table hands out non-const interface pointers, while the query itself is const.
  auto* self = const_cast<OdGiLayerTraitsTaker*>(this);
  const struct {
    OdRxClass* descriptor;
    // Each cast goes through its own interface first, so the stored OdRxObject pointer is the one
    // belonging to that interface.
    OdRxObject* object;
  } interfaces[] = {
      {OdGiLayerTraits::classDescriptor(), static_cast<OdGiLayerTraits*>(self)},
      {OdGiWorldDraw::classDescriptor(), static_cast<OdGiWorldDraw*>(self)},
      {OdGiViewportDraw::classDescriptor(), static_cast<OdGiViewportDraw*>(self)},
      {OdGiWorldGeometry::classDescriptor(), static_cast<OdGiWorldGeometry*>(self)},
      {OdGiViewportGeometry::classDescriptor(), static_cast<OdGiViewportGeometry*>(self)},
      {OdGiSubEntityTraits::classDescriptor(), static_cast<OdGiSubEntityTraits*>(self)},
  };
  // Rows with a null descriptor are passed over. OdRxObject is shut out because every row converts
  // to it, and the first would otherwise answer a request that says nothing about the interface
  // wanted.
  for (const auto& entry : interfaces)
    if (entry.descriptor && entry.descriptor->isDerivedFrom(protocolClass) &&
        protocolClass != OdRxObject::classDescriptor())
      return OdRxObjectPtr(entry.object);
  return OdRxObjectPtr();
}

// Reports just the root class, so the interfaces are found through queryProtocol and not by
// comparing this descriptor.
OdRxClass* OdGiLayerTraitsTaker::getRxClass() const {
  return OdRxObject::classDescriptor();
}

// Dereferences m_pVectorizer unchecked: each caller must test the pointer first, as those below
// do.
const OdGiSubEntityTraits& OdGiLayerTraitsTaker::vectorizerTraits() const {
  return m_pVectorizer->subEntityTraits();
}

// A material stored by setMaterial does not show here; it is read as m_material through
// layerTraitsData().
OdDbStub* OdGiLayerTraitsTaker::materialId() const {
  return m_pVectorizer ? vectorizerTraits().material() : nullptr;
}

OdGiRegenType OdGiLayerTraitsTaker::regenType() const {
  return m_pVectorizer ? m_pVectorizer->regenType() : kOdGiRegenStandardDisplay;
}

// Without a vectoriser no abort is ever reported, so a draw that polls this runs to its end.
bool OdGiLayerTraitsTaker::regenAbort() const {
  return m_pVectorizer && m_pVectorizer->regenAbort();
}

// Returning this object makes colours, linetypes and lineweights set during a draw land in the
// layer data, not in the vectoriser's own traits.
OdGiSubEntityTraits& OdGiLayerTraitsTaker::subEntityTraits() const {
  return const_cast<OdGiLayerTraitsTaker&>(*this);
}

bool OdGiLayerTraitsTaker::isDragging() const {
  return m_pVectorizer && m_pVectorizer->isDragging();
}

// A caller that divides by the deviation must expect the 0.0 given without a vectoriser.
double OdGiLayerTraitsTaker::deviation(OdInt32 deviationKind, const OdGePoint3d& point) const {
  return m_pVectorizer ? m_pVectorizer->deviation(deviationKind, point) : 0.0;
}

OdUInt32 OdGiLayerTraitsTaker::numberOfIsolines() const {
  return m_pVectorizer ? m_pVectorizer->numberOfIsolines() : 4u;
}

// The fallback is the address of the dummy context, not null.
OdGiContext* OdGiLayerTraitsTaker::context() const {
  return m_pVectorizer ? m_pVectorizer->context() : &odgiDummyContext();
}

// A reference has no null to fall back on, hence the exception when no vectoriser is set.
const OdGiViewport& OdGiLayerTraitsTaker::viewport() const {
  if (!m_pVectorizer)
    throw OdError(eNotApplicable);
  return m_pVectorizer->viewportDraw().viewport();
}

OdUInt32 OdGiLayerTraitsTaker::viewportDrawQueryA() const {
  return m_pVectorizer ? m_pVectorizer->viewportDraw().viewportDrawQueryA() : 0u;
}

// Without a vectoriser every id is reported as invalid.
bool OdGiLayerTraitsTaker::isValidId(OdDbStub* id) const {
  return m_pVectorizer && m_pVectorizer->viewportDraw().isValidId(id);
}

OdDbStub* OdGiLayerTraitsTaker::viewportObjectId() const {
  return m_pVectorizer ? m_pVectorizer->viewportDraw().viewportObjectId() : nullptr;
}

// Both transforms fall back to identity, so they stay inverses of each other and the caller's old
// matrix is overwritten.
void OdGiLayerTraitsTaker::getModelToWorldTransform(OdGeMatrix3d& transform) const {
  if (m_pVectorizer)
    m_pVectorizer->getModelToWorldTransform(transform);
  else
    transform.setToIdentity();
}

void OdGiLayerTraitsTaker::getWorldToModelTransform(OdGeMatrix3d& transform) const {
  if (m_pVectorizer)
    m_pVectorizer->getWorldToModelTransform(transform);
  else
    transform.setToIdentity();
}

// setLayer drops its argument, so this does not read back what was set.
OdDbStub* OdGiLayerTraitsTaker::layer() const {
  return m_pVectorizer ? vectorizerTraits().layer() : nullptr;
}

OdGiFillType OdGiLayerTraitsTaker::fillType() const {
  return m_pVectorizer ? vectorizerTraits().fillType() : kOdGiFillNever;
}

double OdGiLayerTraitsTaker::lineTypeScale() const {
  return m_pVectorizer ? vectorizerTraits().lineTypeScale() : 1.0;
}

double OdGiLayerTraitsTaker::thickness() const {
  return m_pVectorizer ? vectorizerTraits().thickness() : 0.0;
}

// Goes through materialId() so that the layer and sub-entity interfaces give the same answer.
OdDbStub* OdGiLayerTraitsTaker::material() const {
  return materialId();
}

const OdGiMapper* OdGiLayerTraitsTaker::mapper() const {
  return m_pVectorizer ? vectorizerTraits().mapper() : nullptr;
}

OdDbStub* OdGiLayerTraitsTaker::visualStyle() const {
  return m_pVectorizer ? vectorizerTraits().visualStyle() : nullptr;
}

OdUInt32 OdGiLayerTraitsTaker::drawFlags() const {
  return m_pVectorizer ? vectorizerTraits().drawFlags() : 0u;
}

bool OdGiLayerTraitsTaker::selectionGeom() const {
  return m_pVectorizer && vectorizerTraits().selectionGeom();
}

OdUInt8 OdGiLayerTraitsTaker::shadowFlags() const {
  return m_pVectorizer ? vectorizerTraits().shadowFlags() : OdUInt8(0);
}

bool OdGiLayerTraitsTaker::sectionable() const {
  return m_pVectorizer && vectorizerTraits().sectionable();
}

OdUInt8 OdGiLayerTraitsTaker::selectionFlags() const {
  return m_pVectorizer ? vectorizerTraits().selectionFlags() : OdUInt8(0);
}

// The fallback equals the initial m_color of the layer data but is a constant: setColor does not
// change it.
OdCmPackedColor OdGiLayerTraitsTaker::secondaryTrueColor() const {
  return m_pVectorizer ? vectorizerTraits().secondaryTrueColor() : OdCmPackedColor(0xC3000007u);
}
