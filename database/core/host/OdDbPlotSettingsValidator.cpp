#include "database/core/host/OdDbPlotSettingsValidator.h"

#include "database/core/host/OdDbHostPaths.h"
#include "runtime/objects/RxObjectImpl.h"

#include "platform/win32/fileinfo/WinFileInfo.h"

namespace {

// The names (without folder) of the files that match the pattern, in the order the folder lists
// them.
void appendMatchingFiles(const OdString& pattern, OdDbPlotNameArray& names) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.wideChars(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.append(OdString(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

} // namespace

OdSmartPtr<OdDbPlotSettingsValidatorImpl> OdDbPlotSettingsValidatorImpl::createObject() {
  return OdRxObjectImpl<OdDbPlotSettingsValidatorImpl>::createObject();
}

void OdDbPlotSettingsValidatorImpl::plotDeviceList(OdDbPlotNameArray& devices) {
  devices = m_devices;
}

void OdDbPlotSettingsValidatorImpl::plotStyleSheetList(OdDbPlotNameArray& styleSheets) {
  styleSheets = m_styleSheets;
}

void OdDbPlotSettingsValidatorImpl::canonicalMediaNameList(OdDbPlotSettings* /*settings*/,
                                                           OdDbPlotNameArray& media) {
  media.clear();
  for (const OdDbPlotMediaRecord& record : m_media)
    media.append(record.m_canonicalName);
}

void OdDbPlotSettingsValidatorImpl::refreshLists(OdDbPlotSettings* /*settings*/) {
  m_devices.clear();
  m_devices.append(OdString(u"None"));
  m_devices.append(OdString(u"DWF6 ePlot.pc3"));
  m_media.clear();
  m_currentMedia = -1;
  m_currentDevice = -1;
  enumeratePrinters();
}

void OdDbPlotSettingsValidatorImpl::enumeratePrinters() {
  // The platform offers no print spooler, so no system printer joins the built-in devices.
  m_devices.append(OdString(u"DWG To PDF.pc3"));

  m_styleSheets.clear();
  const OdString folder = oddbHostEnvironmentText("DDPLOTSTYLEPATHS");
  if (folder.isEmpty())
    return;
  const OdString base = oddbHostWithSlashes(folder);
  appendMatchingFiles(oddbHostJoinFolder(base, OdString(u"*.ctb")), m_styleSheets);
  appendMatchingFiles(oddbHostJoinFolder(base, OdString(u"*.stb")), m_styleSheets);
}
