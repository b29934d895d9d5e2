/*
 * Checks colour indexes during an audit and repairs them in fix mode. A colour by index passes
 * from oddbAuditColor to oddbAuditColorIndex, which does the counting and reporting. The result
 * tells whether the value was valid on entry, so a repaired one still gives false.
 */
#include "database/core/values/OdDbColorAudit.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/objects/OdError.h"

namespace {

constexpr OdInt16 kByLayerIndex = 256;

} // namespace

bool oddbAuditColorIndex(OdInt16& colorIndex, OdAuditInfo* auditInfo,
                         OdDbHostAppServices* services) {
  if (colorIndex >= 0 && colorIndex <= kByLayerIndex)
    return true;
  // The error counts even without host services; only the message needs them.
  auditInfo->addErrorsFound(1);
  if (services) {
    auditInfo->printError(OdString(), services->formatMessage(eColorIndex, OdInt32(colorIndex)),
                          services->formatMessage(eNot1255ByBlockOrByLayer),
                          services->formatMessage(eSetToByLayer));
  }
  if (auditInfo->isFixMode()) {
    colorIndex = kByLayerIndex;
    auditInfo->addErrorsFixed(1);
  }
  return false;
}

bool oddbAuditColor(OdCmColor& color, OdAuditInfo* auditInfo, OdDbHostAppServices* services) {
  if (color.colorMethod() != OdCmPackedColor::kByACI)
    return true;
  OdInt16 index = OdInt16(color.colorIndex());
  if (oddbAuditColorIndex(index, auditInfo, services))
    return true;
  // The repaired 256 is only in the local `index`, so the colour itself is changed here.
  if (auditInfo->isFixMode())
    color.setColorMethod(OdCmPackedColor::kByLayer);
  return false;
}
