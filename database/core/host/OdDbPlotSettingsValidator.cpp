#include "database/core/host/OdDbPlotSettingsValidator.h"

#include "runtime/OdCodePage.h"
#include "runtime/RxObjectImpl.h"

#include "platform/win32/fileinfo/WinFileInfo.h"

#include <cstdlib>

namespace {

// The environment variable's value as UTF-16; empty when unset.
OdString environmentText(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    return OdString();
  OdWideCharArray wide;
  odrxUtf8ToWide(value, 0, wide);
  return OdString(wide.asArrayPtr());
}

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
  const OdString folder = environmentText("DDPLOTSTYLEPATHS");
  if (folder.isEmpty())
    return;
  OdString base = folder;
  base.replaceChar(u'\\', u'/');
  if (base.charAt(base.length() - 1) != u'/')
    base += u'/';
  appendMatchingFiles(base + OdString(u"*.ctb"), m_styleSheets);
  appendMatchingFiles(base + OdString(u"*.stb"), m_styleSheets);
}
