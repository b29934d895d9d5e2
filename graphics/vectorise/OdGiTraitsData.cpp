/*
 * Copies and compares viewport records field by field. The copy constructor also runs through the
 * assignment, so a field added to the record must be added to both operators here, or copies keep
 * its default and changes to it go unnoticed.
 */
#include "graphics/vectorise/OdGiTraitsData.h"

OdGiRenderSettingsTraitsData::~OdGiRenderSettingsTraitsData() = default;

OdGiViewportTraitsData& OdGiViewportTraitsData::operator=(const OdGiViewportTraitsData& other) {
  m_background = other.m_background;
  m_defaultLightingOn = other.m_defaultLightingOn;
  m_defaultLightingType = other.m_defaultLightingType;
  m_ambientLightColor = other.m_ambientLightColor;
  m_brightness = other.m_brightness;
  m_contrast = other.m_contrast;
  m_renderEnvironment = other.m_renderEnvironment;
  m_renderSettings = other.m_renderSettings;
  m_visualStyle = other.m_visualStyle;
  // The cast to the base selects the parameters' own assignment, which copies the settings into
  // the embedded object.
  static_cast<OdGiToneOperatorParameters&>(m_toneOperatorParameters) =
      other.m_toneOperatorParameters;
  return *this;
}

bool OdGiViewportTraitsData::operator==(const OdGiViewportTraitsData& other) const {
  const OdGiToneOperatorParameters& a = m_toneOperatorParameters;
  const OdGiToneOperatorParameters& b = other.m_toneOperatorParameters;
  // Ids compare as pointers, so a change inside the object behind an unchanged id is not seen.
  // Doubles compare exactly: a NaN brightness makes a record unequal even to itself.
  return m_background == other.m_background && m_defaultLightingOn == other.m_defaultLightingOn &&
         m_defaultLightingType == other.m_defaultLightingType &&
         m_ambientLightColor == other.m_ambientLightColor && m_brightness == other.m_brightness &&
         m_contrast == other.m_contrast && m_renderEnvironment == other.m_renderEnvironment &&
         m_renderSettings == other.m_renderSettings && m_visualStyle == other.m_visualStyle &&
         a.isActive() == b.isActive() && a.secondFlag() == b.secondFlag() &&
         a.thirdFlag() == b.thirdFlag() && a.whiteColor() == b.whiteColor() &&
         a.backgroundFlag() == b.backgroundFlag() && a.levelA() == b.levelA() &&
         a.levelB() == b.levelB() && a.levelC() == b.levelC() && a.modeValue() == b.modeValue();
}
