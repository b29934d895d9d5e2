#pragma once
// OdDbPlotSettingsValidator: the lists a host offers for plot settings (plot devices, media of the
// current device, plot style tables). OdDbPlotSettingsValidatorImpl is the host services' own
// validator: with no printer driver of its own it lists the built-in devices, the system's
// printers and the style tables of the folder "DDPLOTSTYLEPATHS" names.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbPlotSettings;

using OdDbPlotNameArray = OdArray<OdString, OdObjectsAllocator<OdString>>;

// One medium of a plot device.
struct OdDbPlotMediaRecord {
  OdString m_canonicalName;
  OdString m_localeName;
  double m_paperWidth = 0.0;
  double m_paperHeight = 0.0;
  double m_leftMargin = 0.0;
  double m_bottomMargin = 0.0;
  double m_rightMargin = 0.0;
  double m_topMargin = 0.0;
  OdInt32 m_units = 0;
};

using OdDbPlotMediaArray = OdArray<OdDbPlotMediaRecord, OdObjectsAllocator<OdDbPlotMediaRecord>>;

class OdDbPlotSettingsValidator : public OdRxObject {
public:
  virtual void plotDeviceList(OdDbPlotNameArray& devices) = 0;
  virtual void plotStyleSheetList(OdDbPlotNameArray& styleSheets) = 0;
  // The canonical names of the current device's media.
  virtual void canonicalMediaNameList(OdDbPlotSettings* settings, OdDbPlotNameArray& media) = 0;
  // Builds the lists again; with no plot settings only the device and style lists are filled.
  virtual void refreshLists(OdDbPlotSettings* settings) = 0;
};

using OdDbPlotSettingsValidatorPtr = OdSmartPtr<OdDbPlotSettingsValidator>;

class OdDbPlotSettingsValidatorImpl : public OdDbPlotSettingsValidator {
public:
  // A new validator with empty lists and no current device or medium, count 1.
  static OdSmartPtr<OdDbPlotSettingsValidatorImpl> createObject();

  void plotDeviceList(OdDbPlotNameArray& devices) override;
  void plotStyleSheetList(OdDbPlotNameArray& styleSheets) override;
  void canonicalMediaNameList(OdDbPlotSettings* settings, OdDbPlotNameArray& media) override;
  void refreshLists(OdDbPlotSettings* settings) override;

  const OdDbPlotMediaArray& mediaList() const { return m_media; }
  OdInt32 currentMediaIndex() const { return m_currentMedia; }
  OdInt32 currentDeviceIndex() const { return m_currentDevice; }

private:
  // The printer and paper enumeration: appends the system's printers and "DWG To PDF.pc3" to the
  // device list and fills the style list anew.
  void enumeratePrinters();

  OdDbPlotNameArray m_styleSheets;
  OdDbPlotNameArray m_devices;
  OdDbPlotMediaArray m_media;
  OdInt32 m_currentMedia = -1;
  OdInt32 m_currentDevice = -1;
};
