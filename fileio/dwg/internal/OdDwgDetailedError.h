#pragma once
// Errors of the DWG readers that say what they met: the code's message, ": " and the detail, with
// the damaged part of the file or the refused file's version text beside it where known.

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

inline OdError oddwgDetailedError(OdResult code, const OdString& detail,
                                  OdErrorContext* previous = nullptr) {
  return OdError(OdRxObjectImpl<OdFileReadErrorContext, OdErrorContext>::createObject(
      code, detail, OdString(), OdString(), previous));
}

// An error met in `part` of the file (a section's name, "page map", "section map").
inline OdError oddwgDamageError(OdResult code, const OdString& part, const OdString& detail,
                                OdErrorContext* previous = nullptr) {
  return OdError(OdRxObjectImpl<OdFileReadErrorContext, OdErrorContext>::createObject(
      code, detail, part, OdString(), previous));
}

// A file of a release the readers do not read, by the version text it gives ("AC1032").
inline OdError oddwgVersionError(OdResult code, const OdString& version, const OdString& detail) {
  return OdError(OdRxObjectImpl<OdFileReadErrorContext, OdErrorContext>::createObject(
      code, detail, OdString(), version, nullptr));
}
