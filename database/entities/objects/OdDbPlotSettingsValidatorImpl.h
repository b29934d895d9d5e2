#pragma once
// The engine's plot settings validator: the device list ("None", "DWF6 ePlot.pc3" and the
// devices of the system extension), the media of the current device, the style-sheet list, and
// the operations that change plot settings against them. Every operation runs under the
// validator's own recursive lock, so layout creation on a worker thread and the user interface
// may share it.

#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "runtime/system/OdMutex.h"

class OdDbPlotSettingsImpl;

class OdDbPlotSettingsValidatorImpl : public OdDbPlotSettingsValidator {
public:
  // Registers the validator's classes and makes this the class's implementation.
  static void registerClasses();
  static void unregisterClasses();
  // A new validator with empty lists and no current device or medium.
  static OdSmartPtr<OdDbPlotSettingsValidatorImpl> createObject();

  OdResult setPlotDevice(OdDbPlotSettings* settings, const OdString& deviceName,
                         const OdString& mediaName = OdString()) override;
  OdResult setCanonicalMediaName(OdDbPlotSettings* settings, const OdString& name) override;
  OdResult setPlotOrigin(OdDbPlotSettings* settings, double x, double y) override;
  OdResult setPaperUnits(OdDbPlotSettings* settings, OdInt16 units) override;
  OdResult setPlotRotation(OdDbPlotSettings* settings, OdInt16 rotation) override;
  OdResult setPlotCentered(OdDbPlotSettings* settings, bool on) override;
  OdResult setPlotType(OdDbPlotSettings* settings, OdInt16 type) override;
  OdResult setPlotWindow(OdDbPlotSettings* settings, double x1, double y1, double x2,
                         double y2) override;
  OdResult setPlotViewName(OdDbPlotSettings* settings, const OdString& viewName) override;
  OdResult setUseStandardScale(OdDbPlotSettings* settings, bool on) override;
  OdResult setCustomScale(OdDbPlotSettings* settings, double numerator,
                          double denominator) override;
  OdResult setStyleSheet(OdDbPlotSettings* settings, const OdString& styleSheet) override;
  OdResult setStandardScaleType(OdDbPlotSettings* settings, OdInt16 type) override;
  OdResult setStandardScale(OdDbPlotSettings* settings, double factor) override;
  void getPlotDeviceList(OdDbPlotNameArray& devices) override;
  OdResult getCanonicalMediaList(OdDbPlotSettings* settings, OdDbPlotNameArray& media) override;
  OdString getLocaleMediaName(OdDbPlotSettings* settings, int index) override;
  OdString getLocaleMediaName(OdDbPlotSettings* settings, const OdString& canonicalName) override;
  OdResult setClosestMedia(OdDbPlotSettings* settings, double& width, double& height,
                           OdInt16& units, bool matchPrintableArea) override;
  OdResult getStyleSheetList(OdDbPlotNameArray& styleSheets) override;
  void refreshLists(OdDbPlotSettings* settings) override;
  OdResult setZoomToPaperOnUpdate(OdDbPlotSettings* settings, bool on) override;
  OdResult resetToDefaults(OdDbPlotSettings* settings) override;
  OdResult recomputePlotData(OdDbPlotSettings* settings) override;
  OdResult setCanonicalMediaNameEx(OdDbPlotSettings* settings, const OdString& name,
                                   bool remember) override;

  // The standard scale of a type 0..34: numerator in paper units, denominator in drawing units.
  static bool standardScale(OdInt16 type, double& numerator, double& denominator);

  // Copies, taken under the lock.
  OdDbPlotMediaArray mediaList();
  OdInt32 currentMediaIndex();
  OdInt32 currentDeviceIndex();

private:
  OdResult selectDevice(OdDbPlotSettings* settings, const OdString& deviceName);
  OdResult rebuildMediaList(OdDbPlotSettings* settings);
  OdResult selectMedia(const OdString& name);
  OdResult synchronise(OdDbPlotSettings* settings, bool withMedia);
  OdResult recompute(OdDbPlotSettings* settings, OdDbPlotSettingsImpl* impl);

  OdDbPlotNameArray m_styleSheets;
  OdDbPlotNameArray m_devices;
  OdDbPlotMediaArray m_media;
  OdInt32 m_currentMedia = -1;
  OdInt32 m_currentDevice = -1;
  OdMutex m_lock;
};

// Appends the media of the device "DWG To PDF.pc3" (48 entries, with their margins).
void oddbAppendPdfPlotMedia(OdDbPlotMediaArray& media);
