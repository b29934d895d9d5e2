#include "fileio/dwg/ds/OdDsFileController.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newFileController() {
  return OdRxObjectImpl<OdDs::FileController>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdDs::FileController, OdRxObject, newFileController)

void OdDs::FileController::read(OdDbDatabase*, OdStreamBuf*) {}
