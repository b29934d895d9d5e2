#include "graphics/vectorise/traits/OdGiRenderTraits.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiSolidBackgroundTraits, OdGiDrawableTraits,
                        odrxGiSolidBackgroundTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiGradientBackgroundTraits, OdGiDrawableTraits,
                        odrxGiGradientBackgroundTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiImageBackgroundTraits, OdGiDrawableTraits,
                        odrxGiImageBackgroundTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiGroundPlaneBackgroundTraits, OdGiDrawableTraits,
                        odrxGiGroundPlaneBackgroundTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiSkyBackgroundTraits, OdGiDrawableTraits, odrxGiSkyBackgroundTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiRenderSettingsTraits, OdGiDrawableTraits,
                        odrxGiRenderSettingsTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiMentalRayRenderSettingsTraits, OdGiRenderSettingsTraits,
                        odrxGiMentalRayRenderSettingsTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiRenderEnvironmentTraits, OdGiDrawableTraits,
                        odrxGiRenderEnvironmentTraitsClass)
OD_RX_DEFINE_SLOT_CLASS(OdGiVisualStyleTraits, OdGiDrawableTraits, odrxGiVisualStyleTraitsClass)

namespace {

template <class T, std::size_t N>
T& at(T (&values)[N], OdUInt32 index) {
  if (index >= N)
    throw OdError(eInvalidIndex);
  return values[index];
}

} // namespace

#define OD_GI_DEFINE_RENDER_TRAITS(ClassName, Interface)                                           \
  OD_RX_DEFINE_CLASS(ClassName, Interface, ClassName::pseudoConstructor)                           \
  OdRxObjectPtr ClassName::pseudoConstructor() {                                                   \
    return OdRxObjectImpl<ClassName, Interface>::createObject();                                   \
  }

OD_GI_DEFINE_RENDER_TRAITS(OdGiSolidBackgroundTraitsImpl, OdGiSolidBackgroundTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiGradientBackgroundTraitsImpl, OdGiGradientBackgroundTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiImageBackgroundTraitsImpl, OdGiImageBackgroundTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiGroundPlaneBackgroundTraitsImpl, OdGiGroundPlaneBackgroundTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiSkyBackgroundTraitsImpl, OdGiSkyBackgroundTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiRenderSettingsTraitsImpl, OdGiRenderSettingsTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiMentalRayRenderSettingsTraitsImpl, OdGiMentalRayRenderSettingsTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiRenderEnvironmentTraitsImpl, OdGiRenderEnvironmentTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiViewportTraitsImpl, OdGiViewportTraits)
OD_GI_DEFINE_RENDER_TRAITS(OdGiVisualStyleTraitsImpl, OdGiVisualStyleTraits)

void OdGiGradientBackgroundTraitsImpl::setColor(OdUInt32 index, const OdCmPackedColor& color) {
  at(m_data.m_colors, index) = color;
}

void OdGiGradientBackgroundTraitsImpl::color(OdUInt32 index, OdCmPackedColor& color) const {
  color = at(const_cast<OdGiGradientBackgroundTraitsData&>(m_data).m_colors, index);
}

void OdGiGradientBackgroundTraitsImpl::setValue(OdUInt32 index, double value) {
  at(m_data.m_values, index) = value;
}

double OdGiGradientBackgroundTraitsImpl::value(OdUInt32 index) const {
  return at(const_cast<OdGiGradientBackgroundTraitsData&>(m_data).m_values, index);
}

void OdGiImageBackgroundTraitsImpl::setFlag(OdUInt32 index, bool flag) {
  bool* flags[] = {&m_data.m_firstFlag, &m_data.m_secondFlag, &m_data.m_thirdFlag};
  *at(flags, index) = flag;
}

bool OdGiImageBackgroundTraitsImpl::flag(OdUInt32 index) const {
  const bool* flags[] = {&m_data.m_firstFlag, &m_data.m_secondFlag, &m_data.m_thirdFlag};
  return *at(flags, index);
}

void OdGiImageBackgroundTraitsImpl::setValue(OdUInt32 index, double value) {
  double* values[] = {&m_data.m_firstNumber, &m_data.m_secondNumber, &m_data.m_thirdNumber,
                      &m_data.m_fourthNumber};
  *at(values, index) = value;
}

double OdGiImageBackgroundTraitsImpl::value(OdUInt32 index) const {
  const double* values[] = {&m_data.m_firstNumber, &m_data.m_secondNumber, &m_data.m_thirdNumber,
                            &m_data.m_fourthNumber};
  return *at(values, index);
}

void OdGiGroundPlaneBackgroundTraitsImpl::setColor(OdUInt32 index, const OdCmPackedColor& color) {
  at(m_data.m_colors, index) = color;
}

void OdGiGroundPlaneBackgroundTraitsImpl::color(OdUInt32 index, OdCmPackedColor& color) const {
  color = at(const_cast<OdGiGroundPlaneBackgroundTraitsData&>(m_data).m_colors, index);
}

void OdGiRenderEnvironmentTraitsImpl::setValue(OdUInt32 index, double value) {
  double* values[] = {&m_data.m_near, &m_data.m_far, &m_data.m_secondNear, &m_data.m_secondFar};
  *at(values, index) = value;
}

double OdGiRenderEnvironmentTraitsImpl::value(OdUInt32 index) const {
  const double* values[] = {&m_data.m_near, &m_data.m_far, &m_data.m_secondNear,
                            &m_data.m_secondFar};
  return *at(values, index);
}

void OdGiRenderEnvironmentTraitsImpl::setEnvironmentMap(const OdGiMaterialTexture* texture) {
  m_data.m_environmentMap.release();
  if (texture)
    m_data.m_environmentMap = OdGiMaterialTexture::cast(texture->cloneObject().get());
}
