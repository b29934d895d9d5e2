/*
 * Creates the selector and carries out its one decision: whether the current drawable still has to
 * be reported and marked.
 */
#include "graphics/vectorise/select/OdGiSelector.h"

#include "graphics/vectorise/OdGsSelectionReactor.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/vectorizer/OdGiDrawableDesc.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGiSelector, OdGiConveyorNode, OdGiSelectorImpl::pseudoConstructor)

OdRxObjectPtr OdGiSelectorImpl::pseudoConstructor() {
  return OdRxObjectPtr(
      static_cast<OdGiSelector*>(new OdRxObjectImpl<OdGiSelectorImpl, OdGiSelectorImpl>()),
      kOdRxObjAttach);
}

// Both bases take the context separately; report() reads the simplifier's, so without the second
// call no hit would be found.
void OdGiSelectorImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  OdGiGeometrySimplifier::setDrawContext(drawContext);
}

void OdGiSelectorImpl::report() {
  OdGiConveyorContext* context = OdGiGeometrySimplifier::drawContext();
  const OdGiDrawableDesc* desc = context ? context->currentDrawableDesc() : nullptr;
  if (!desc || (desc->m_nSelectionFlags & OdGiDrawableDesc::kSelected))
    return;
  if (m_pReactor)
    m_pReactor->reportDrawable(*desc);
  // Marked even when no reactor is set, so a reactor attached later hears nothing of this
  // drawable.
  desc->m_nSelectionFlags |= OdGiDrawableDesc::kSelected;
}
