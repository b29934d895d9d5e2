#include "database/services/ExHostAppServices.h"

#include "runtime/system/ExFontLookup.h"
#include "runtime/system/OdRxSystemServices.h"

OdDbHostAppProgressMeter* ExHostAppServices::progressMeter() {
  return this;
}

OdDbHostAppProgressMeter* ExHostAppServices::newProgressMeter() {
  return this;
}

void ExHostAppServices::warning(const char* group, const OdString& text) {
  if (OdRxSystemServices* services = odrxSystemServices())
    services->warning(group, text);
}

bool ExHostAppServices::findTrueTypeFile(const OdTtfFaceDescriptor& descriptor,
                                         OdString& fileName) {
  return exFindTrueTypeFile(descriptor, fileName);
}
