/*
 * Holds a light's parameters in a variant record filled from the drawable. The constructor binds
 * the node and calls refreshLightData, which picks the traits class from the drawable type and the
 * flags of the model's device. invalidate fills the record again before the entity part is
 * invalidated, and commonData gives readers the shared part whatever the kind.
 */
#include "graphics/system/nodes/OdGsLightNode.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdGsLightNode, OdGsEntityNode, nullptr)

namespace {

// Fills a traits object of the class from the light and answers its record.
template <class Traits>
typename Traits::DataType takeLight(const OdGiDrawable& light) {
  const OdSmartPtr<Traits> traits = Traits::createObject();
  light.setAttributes(traits.get());
  return traits->data();
}

} // namespace

OdGsLightNode::OdGsLightNode(OdGsBaseModel* model, OdGiDrawable* light)
    : OdGsEntityNode(model, light) {
  if (!light)
    return;
  setToDrawable(light);
  // A constructor that throws does not run its own destructor, so the binding is undone by hand
  // before the exception goes on.
  try {
    refreshLightData();
  } catch (...) {
    // Not a light: the node must not stay listed in the model nor bound to the drawable.
    if (OdGsBaseModel* owner = baseModel())
      owner->unlinkNode(this);
    detachFromDrawable();
    throw;
  }
}

OdGsLightNode::~OdGsLightNode() = default;

void OdGsLightNode::invalidate(OdGsContainerNode* parent, OdGsViewImpl* view, OdUInt32 mask) {
  if (!std::holds_alternative<std::monostate>(m_lightData)) {
    // Emptied first, so that a missing drawable or a failed read leaves no outdated record.
    m_lightData = std::monostate();
    refreshLightData();
  }
  OdGsEntityNode::invalidate(parent, view, mask);
}

void OdGsLightNode::refreshLightData() {
  const OdGiDrawablePtr light = underlyingDrawable();
  if (light.isNull())
    return;
  bool extended = false;
  if (OdGsBaseModel* model = baseModel(); model && !model->views().isEmpty()) {
    // Only the first view's device is asked; a model without views takes the plain traits.
    const OdGsBaseVectorizeDevice* device = model->views()[0].view->baseDevice();
    extended = device && (device->flags() & OdGsBaseVectorizeDevice::kModelFlag5) != 0;
  }
  const OdInt32 type = light->drawableType();
  switch (type) {
  case 1:
    m_lightData = extended ? takeLight<OdGiDistantLightTraits2Impl>(*light)
                           : takeLight<OdGiDistantLightTraitsImpl>(*light);
    break;
  case 2:
    m_lightData = extended ? takeLight<OdGiPointLightTraits2Impl>(*light)
                           : takeLight<OdGiPointLightTraitsImpl>(*light);
    break;
  case 3:
    m_lightData = extended ? takeLight<OdGiSpotLightTraits2Impl>(*light)
                           : takeLight<OdGiSpotLightTraitsImpl>(*light);
    break;
  case 10:
    if (extended) {
      m_lightData = takeLight<OdGiWebLightTraitsImpl>(*light);
    } else {
      // Without the extended traits a web light is kept as a point light.
      OdGiPointLightTraitsData point = takeLight<OdGiPointLightTraitsImpl>(*light);
      // The variant still holds a point record while m_kind says 10, so readers must choose by the
      // held type: std::get of the web record would throw.
      point.m_kind = 10;
      m_lightData = point;
    }
    break;
  default:
    throw OdError(eInvalidInput);
  }
}

const OdGiLightCommonData* OdGsLightNode::commonData() const {
  return std::visit(
      [](const auto& record) -> const OdGiLightCommonData* {
        // decltype(record) is a const reference, so it is decayed before the base test; the empty
        // state yields null. The pointer aims into m_lightData and is good until the next refresh.
        if constexpr (std::is_base_of_v<OdGiLightCommonData, std::decay_t<decltype(record)>>)
          return &record;
        else
          return nullptr;
      },
      m_lightData);
}
