#pragma once
// Plain data records of the traits that describe a rendered view's environment: the values of an
// image background, and the base of the render settings records.

#include "runtime/text/OdString.h"

// The settings of an image background. Every background record starts with the drawable type of
// the background it describes (7 for an image background); the other fields mirror the image
// background traits one to one, in the order the drawing's image background object hands them
// over. The comments give the DXF group code under which that object files each setting.
struct OdGiImageBackgroundTraitsData {
  OdInt32 m_type = 7;
  OdString m_imageName;        // 300
  bool m_firstFlag = false;    // 290
  bool m_secondFlag = false;   // 291
  bool m_thirdFlag = false;    // 292
  double m_firstNumber = 0.0;  // 140
  double m_secondNumber = 0.0; // 141
  double m_thirdNumber = 0.0;  // 142
  double m_fourthNumber = 0.0; // 143
};

// Base of the render settings records; derived records release their own members.
class OdGiRenderSettingsTraitsData {
public:
  OdGiRenderSettingsTraitsData() = default;
  OdGiRenderSettingsTraitsData(const OdGiRenderSettingsTraitsData&) = default;
  OdGiRenderSettingsTraitsData& operator=(const OdGiRenderSettingsTraitsData&) = default;
  virtual ~OdGiRenderSettingsTraitsData();
};
