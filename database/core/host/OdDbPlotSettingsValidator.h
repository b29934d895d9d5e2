#pragma once
// OdDbPlotSettingsValidator: the one service through which plot settings are changed
// consistently against the plot devices, their media, the plot-style tables and the standard
// scales. Its implementation lives with the plot settings (database/entities) and is made through
// this class's pseudo-constructor; what depends on the system (printers, their papers, the folder
// of plot-style files) comes from OdDbPlotSettingsValidatorPE, which a module attaches to this
// class. Operations answer OdResult codes: 0, 5 for refused arguments and unknown names.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

#include <limits>

class OdDbPlotSettings;

using OdDbPlotNameArray = OdArray<OdString, OdObjectsAllocator<OdString>>;

// One medium of a plot device; lengths in its units (0 inches, 1 millimetres, 2 pixels). Margins
// of minus infinity: the printable area is not known yet.
struct OdDbPlotMediaRecord {
  OdString m_canonicalName;
  OdString m_localeName;
  double m_paperWidth = 0.0;
  double m_paperHeight = 0.0;
  double m_leftMargin = -std::numeric_limits<double>::infinity();
  double m_topMargin = -std::numeric_limits<double>::infinity();
  double m_rightMargin = -std::numeric_limits<double>::infinity();
  double m_bottomMargin = -std::numeric_limits<double>::infinity();
  OdInt32 m_units = 1;
};

using OdDbPlotMediaArray = OdArray<OdDbPlotMediaRecord, OdObjectsAllocator<OdDbPlotMediaRecord>>;

class OdDbPlotSettingsValidator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbPlotSettingsValidator);

public:
  // Registers this class and OdDbPlotSettingsValidatorPE; the implementation sets the
  // pseudo-constructor.
  static void registerClasses();
  static void unregisterClasses();

  // A null settings object gives 5; setters take write access and end by recomputing.
  virtual OdResult setPlotDevice(OdDbPlotSettings* settings, const OdString& deviceName,
                                 const OdString& mediaName = OdString()) = 0;
  virtual OdResult setCanonicalMediaName(OdDbPlotSettings* settings, const OdString& name) = 0;
  virtual OdResult setPlotOrigin(OdDbPlotSettings* settings, double x, double y) = 0;
  // 0 inches, 1 millimetres, 2 pixels; must suit the current medium.
  virtual OdResult setPaperUnits(OdDbPlotSettings* settings, OdInt16 units) = 0;
  // Quarter turns 0..3.
  virtual OdResult setPlotRotation(OdDbPlotSettings* settings, OdInt16 rotation) = 0;
  virtual OdResult setPlotCentered(OdDbPlotSettings* settings, bool on) = 0;
  // 0 display, 1 extents, 2 limits (model space only), 3 view, 4 window, 5 layout (paper space).
  virtual OdResult setPlotType(OdDbPlotSettings* settings, OdInt16 type) = 0;
  // Stores the ordered corners; no recompute.
  virtual OdResult setPlotWindow(OdDbPlotSettings* settings, double x1, double y1, double x2,
                                 double y2) = 0;
  // OdError 122 when the settings belong to no database.
  virtual OdResult setPlotViewName(OdDbPlotSettings* settings, const OdString& viewName) = 0;
  virtual OdResult setUseStandardScale(OdDbPlotSettings* settings, bool on) = 0;
  // Both above 0.
  virtual OdResult setCustomScale(OdDbPlotSettings* settings, double numerator,
                                  double denominator) = 0;
  // An entry of the style-sheet list (any letter case), or empty; no recompute.
  virtual OdResult setStyleSheet(OdDbPlotSettings* settings, const OdString& styleSheet) = 0;
  // 0..34 of the standard scale table.
  virtual OdResult setStandardScaleType(OdDbPlotSettings* settings, OdInt16 type) = 0;
  // The table entry of that factor within 1e-5, searched from 32 down to 0.
  virtual OdResult setStandardScale(OdDbPlotSettings* settings, double factor) = 0;
  // Appends copies of the device names.
  virtual void getPlotDeviceList(OdDbPlotNameArray& devices) = 0;
  // Selects the settings' device and appends the canonical names of its media.
  virtual OdResult getCanonicalMediaList(OdDbPlotSettings* settings, OdDbPlotNameArray& media) = 0;
  // Empty when there is none.
  virtual OdString getLocaleMediaName(OdDbPlotSettings* settings, int index) = 0;
  virtual OdString getLocaleMediaName(OdDbPlotSettings* settings,
                                      const OdString& canonicalName) = 0;
  // The medium nearest in size; updates the arguments to it.
  virtual OdResult setClosestMedia(OdDbPlotSettings* settings, double& width, double& height,
                                   OdInt16& units, bool matchPrintableArea) = 0;
  virtual OdResult getStyleSheetList(OdDbPlotNameArray& styleSheets) = 0;
  // Builds the device and style-sheet lists again; selects the settings' device and medium when
  // settings are given.
  virtual void refreshLists(OdDbPlotSettings* settings) = 0;
  // No recompute.
  virtual OdResult setZoomToPaperOnUpdate(OdDbPlotSettings* settings, bool on) = 0;
  // The defaults of a page set-up; no recompute.
  virtual OdResult resetToDefaults(OdDbPlotSettings* settings) = 0;
  // Paper image origin, scale to fit and centred origin from the plotted view.
  virtual OdResult recomputePlotData(OdDbPlotSettings* settings) = 0;
  // `remember`: the name also becomes the settings' preferred medium.
  virtual OdResult setCanonicalMediaNameEx(OdDbPlotSettings* settings, const OdString& name,
                                           bool remember) = 0;
};

using OdDbPlotSettingsValidatorPtr = OdSmartPtr<OdDbPlotSettingsValidator>;

// The system's side of the validator: further devices, their media and printable areas, and the
// plot-style table files.
class OdDbPlotSettingsValidatorPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbPlotSettingsValidatorPE);

public:
  virtual OdResult appendDevices(OdDbPlotNameArray& devices) = 0;
  virtual OdResult appendMedia(const OdString& deviceName, OdDbPlotMediaArray& media,
                               bool withMargins) = 0;
  // The device's preferred medium as a locale name.
  virtual OdResult defaultMedia(const OdString& deviceName, OdString& localeName) = 0;
  // Sets the four margins of the medium.
  virtual OdResult fillPrintableArea(const OdString& deviceName, OdDbPlotMediaRecord& media) = 0;
  virtual OdResult appendStyleSheets(OdDbPlotNameArray& styleSheets) = 0;
};

using OdDbPlotSettingsValidatorPEPtr = OdSmartPtr<OdDbPlotSettingsValidatorPE>;
