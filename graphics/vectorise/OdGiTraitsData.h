#pragma once
// Plain data records of the traits that describe a rendered view's environment: the backgrounds
// (each beginning with its kind, the drawable type of the background: 5 solid, 6 gradient, 7
// image, 8 ground plane, 11 sky), the render settings and their mental-ray extension, the render
// environment, the viewport and the visual style. The traits classes (traits/OdGiRenderTraits.h)
// are accessor layers over them; the graphics system copies the records. Ids are the database's
// object stubs (pointer width); compare records field by field.

#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/SmartPtr.h"
#include "runtime/text/OdString.h"

class OdDbStub;
class OdGiVisualStyle;

// Black by colour, the default of the background colours.
inline constexpr OdUInt32 kOdGiBlackByColor = 0xC2000000u;

struct OdGiSolidBackgroundTraitsData {
  OdInt32 m_type = 5;
  OdCmPackedColor m_color{kOdGiBlackByColor};

  bool operator==(const OdGiSolidBackgroundTraitsData& other) const = default;
};

struct OdGiGradientBackgroundTraitsData {
  OdInt32 m_type = 6;
  OdCmPackedColor m_colors[3] = {OdCmPackedColor(kOdGiBlackByColor),
                                 OdCmPackedColor(kOdGiBlackByColor),
                                 OdCmPackedColor(kOdGiBlackByColor)};
  double m_values[3] = {0.0, 0.0, 0.0};

  bool operator==(const OdGiGradientBackgroundTraitsData& other) const = default;
};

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

  bool operator==(const OdGiImageBackgroundTraitsData& other) const = default;
};

struct OdGiGroundPlaneBackgroundTraitsData {
  OdInt32 m_type = 8;
  OdCmPackedColor m_colors[6] = {
      OdCmPackedColor(kOdGiBlackByColor), OdCmPackedColor(kOdGiBlackByColor),
      OdCmPackedColor(kOdGiBlackByColor), OdCmPackedColor(kOdGiBlackByColor),
      OdCmPackedColor(kOdGiBlackByColor), OdCmPackedColor(kOdGiBlackByColor)};

  bool operator==(const OdGiGroundPlaneBackgroundTraitsData& other) const = default;
};

// The parameters of a sky background; the sky object fills every field. Fields without a defined
// start value start at zero.
struct OdGiSkyParametersRecord {
  bool m_firstFlag = false;
  double m_firstValues[4] = {0.0, 0.0, 0.0, 0.0};
  OdCmPackedColor m_colors[2] = {OdCmPackedColor(kOdGiBlackByColor),
                                 OdCmPackedColor(kOdGiBlackByColor)};
  bool m_secondFlag = false;
  double m_secondValues[4] = {0.0, 0.0, 0.0, 0.0};
  OdUInt16 m_count = 0;
  double m_lastValues[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

  bool operator==(const OdGiSkyParametersRecord& other) const = default;
};

struct OdGiSkyBackgroundTraitsData {
  OdInt32 m_type = 11;
  OdGiSkyParametersRecord m_parameters;

  bool operator==(const OdGiSkyBackgroundTraitsData& other) const = default;
};

// The render settings; derived records release their own members.
class OdGiRenderSettingsTraitsData {
public:
  OdGiRenderSettingsTraitsData() = default;
  OdGiRenderSettingsTraitsData(const OdGiRenderSettingsTraitsData&) = default;
  OdGiRenderSettingsTraitsData& operator=(const OdGiRenderSettingsTraitsData&) = default;
  virtual ~OdGiRenderSettingsTraitsData();

  bool m_flags[4] = {true, true, true, true};
  bool m_fifthFlag = false;
  double m_scale = 1.0;

  bool operator==(const OdGiRenderSettingsTraitsData& other) const = default;
};

// The mental-ray extension of the render settings: 33 rows of values, their meaning the
// renderer's. Multi-value rows are arrays.
class OdGiMentalRayRenderSettingsTraitsData : public OdGiRenderSettingsTraitsData {
public:
  OdInt32 m_row1[2] = {-1, 0};
  OdInt32 m_row2Int = 0;
  double m_row2[2] = {1.0, 1.0};
  float m_row3[4] = {0.1f, 0.1f, 0.1f, 0.1f};
  OdInt32 m_row4 = 0;
  bool m_row5 = true;
  bool m_row6 = true;
  OdInt32 m_row7[3] = {2, 2, 4};
  bool m_row8 = false;
  OdInt32 m_row9 = 500;
  bool m_row10 = false;
  double m_row11 = 1.0;
  OdInt32 m_row12 = 10000;
  OdInt32 m_row13[3] = {5, 5, 5};
  bool m_row14 = false;
  OdInt32 m_row15 = 1000;
  bool m_row16[3] = {false, false, false};
  double m_row17[2] = {1.0, 1.0};
  double m_row18 = 1.0;
  OdInt32 m_row19 = 0;
  OdInt32 m_row20Int = 0;
  float m_row20 = 10.0f;
  OdInt32 m_row21 = 0;
  OdInt32 m_row22 = 0;
  bool m_row23 = false;
  OdString m_row24;
  OdInt32 m_row25 = 32;
  OdInt32 m_row26 = 0;
  OdInt32 m_row27 = 1048;
  float m_row28 = 1.0f;
  OdInt32 m_row29 = 0;
  OdInt32 m_row30 = 0;
  OdInt32 m_row31 = 2;
  double m_row32 = 1.0;
  OdInt32 m_row33 = 0;

  bool operator==(const OdGiMentalRayRenderSettingsTraitsData& other) const = default;
};

struct OdGiRenderEnvironmentTraitsData {
  bool m_firstSwitch = false;
  bool m_secondSwitch = false;
  OdCmPackedColor m_color{0xC2808080u};
  double m_near = 0.0;
  double m_far = 100.0;
  double m_secondNear = 0.0;
  double m_secondFar = 100.0;
  // A clone of the texture given; null when none.
  OdSmartPtr<OdGiMaterialTexture> m_environmentMap;
};

// The record the graphics system also keeps per viewport to see whether a view must be updated.
struct OdGiViewportTraitsData {
  OdDbStub* m_background = nullptr;
  bool m_defaultLightingOn = false;
  OdInt32 m_defaultLightingType = 0;
  OdCmPackedColor m_ambientLightColor{kOdGiBlackByColor};
  double m_brightness = 50.0;
  double m_contrast = 50.0;
  OdDbStub* m_renderEnvironment = nullptr;
  OdDbStub* m_renderSettings = nullptr;
  OdDbStub* m_visualStyle = nullptr;
  OdGiToneOperatorParametersStatic m_toneOperatorParameters;

  OdGiViewportTraitsData() = default;
  OdGiViewportTraitsData(const OdGiViewportTraitsData& other) { *this = other; }
  // Field by field (the tone-operator parameters by their assignment).
  OdGiViewportTraitsData& operator=(const OdGiViewportTraitsData& other);
  bool operator==(const OdGiViewportTraitsData& other) const;
};

// The style's id and, from a drawable that holds the style itself, its address (not counted).
struct OdGiVisualStyleTraitsData {
  OdDbStub* m_visualStyle = nullptr;
  const OdGiVisualStyle* m_visualStyleObject = nullptr;
};
