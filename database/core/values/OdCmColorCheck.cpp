// The check of a colour index read from a file. Kept apart from the colour class: it reaches the
// object model, the database and its host services.

#include "database/core/values/OdCmColor.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

constexpr OdInt16 kByLayerIndex = 256;

// "Class(handle)", as messages describe an object.
OdString describeObject(const OdDbObject* object) {
  OdString text;
  if (const OdRxClass* objectClass = object->getRxClass())
    text = objectClass->name();
  OdDbObjectId id;
  // If objectId throws, the id stays as constructed by default, and the parentheses below show the
  // handle of that id.
  try {
    id = object->objectId();
  } catch (const OdError&) {
    // Not open: described by its class alone.
  }
  text += u'(';
  text += id.getHandle().toHexString();
  text += u')';
  return text;
}

} // namespace

void oddbCheckColorIndex(OdInt16& index, OdDbFiler* filer, const OdDbObject* object) {
  // A valid index returns before the filer is touched. 256 and 257 are accepted besides the
  // palette indices because they mean by layer and none.
  if (index >= 0 && index <= 257)
    return;
  OdAuditInfo* auditInfo = filer->getAuditInfo();
  OdDbDatabase* database = filer->database();
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;

  // Declared outside the block so that the object it opens stays held while the raw pointer
  // `object` is used below.
  OdSmartPtr<OdDbObject> loadingObject;
  if (!object) {
    if (OdDbFilerController* controller = filer->controller()) {
      const OdDbObjectId loadingId = controller->dxfLoaderObjectId();
      if (!loadingId.isNull()) {
        try {
          loadingObject = loadingId.openObjectOrNull(OdDb::kForRead);
        } catch (const OdError&) {
          // Described without the object.
        }
        // Still null when the open failed or found nothing; the report then has no object
        // description.
        object = loadingObject.get();
      }
    }
  }
  const OdString description = object ? describeObject(object) : OdString();
  const OdString valueText = oddbFormatMessage(services, eColorIndex, OdInt32(index));
  // Audit information takes precedence over a host warning, and the error counts as fixed whatever
  // the fix mode. With neither at hand, the index is replaced silently.
  if (auditInfo) {
    auditInfo->printError(description, valueText,
                          oddbFormatMessage(services, eNot1255ByBlockOrByLayer),
                          oddbFormatMessage(services, eSetTo_506, OdInt32(kByLayerIndex)));
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
  } else if (services) {
    OdString warningText;
    if (object) {
      warningText = description;
      warningText += u": ";
    }
    warningText += valueText;
    services->warning(warningText);
  }
  // The caller's variable is changed in place: both -1 and 300 come back as 256.
  index = kByLayerIndex;
}
