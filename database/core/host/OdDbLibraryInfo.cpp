/*
 * Supplies the library's fixed identity texts through one shared object, with the release text
 * formatted once from the version constants and then reused.
 */
#include "database/core/host/OdDbLibraryInfo.h"

namespace {

const OdString& formattedRelease() {
  // The precision in %2.2d pads the minor release with a zero, so 3 and 8 give "3.08" and not
  // "3.8".
  static const OdString release = OdString().format(u"%d.%2.2d", OdDbLibraryInfo::kMajorRelease,
                                                    OdDbLibraryInfo::kMinorRelease);
  return release;
}

} // namespace

OdString OdDbLibraryInfo::productName() const {
  return OdString(u"Lumdex Drawing Engine");
}

OdString OdDbLibraryInfo::releaseText() const {
  return formattedRelease();
}

OdString OdDbLibraryInfo::companyName() const {
  return OdString(u"Lumdex");
}

OdString OdDbLibraryInfo::legalNotice() const {
  return OdString(u"Copyright (C) Lumdex. All rights reserved.");
}

OdString OdDbLibraryInfo::fullVersion() const {
  return productName() + OdString(u" ") + formattedRelease() + OdString(u".1.0");
}

OdDbLibraryInfo* oddbGetLibraryInfo() {
  static OdDbLibraryInfo info;
  return &info;
}
