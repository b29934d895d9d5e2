/*
 * Supplies the answers a context gives where an implementation overrides nothing, with visibility
 * worked out from the effective traits.
 */
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"

#include "graphics/vectorise/traits/OdGiSubEntityTraitsValues.h"

bool OdGiConveyorContext::effectivelyVisible() const {
  // Either bit alone hides: flags of 0x2 masked with 0x3 leave 0x2, so the answer is false.
  return (effectiveTraits().m_flags &
          (OdGiSubEntityTraitsValues::kLayerOff | OdGiSubEntityTraitsValues::kHidden)) == 0;
}

const OdGiSubEntityTraitsValues* OdGiConveyorContext::traitsAsSet() const {
  return nullptr;
}

void OdGiConveyorContext::onTextProcessing(const OdGePoint3d&, const OdGeVector3d&,
                                           const OdGeVector3d&) {}

OdUInt32 OdGiConveyorContext::drawContextFlags() const {
  return 0;
}
