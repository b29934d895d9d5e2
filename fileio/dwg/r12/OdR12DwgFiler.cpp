#include "fileio/dwg/r12/OdR12DwgFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDbFilerController.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCodePage.h"

OdSmartPtr<OdR12DwgFiler> OdR12DwgFiler::createObject() {
  return OdRxObjectImpl<OdR12DwgFiler>::createObject();
}

void OdR12DwgFiler::attach(OdStreamBuf* stream, OdDbFilerController* controller) {
  if (!stream || !controller)
    throw OdError(eInvalidInput);
  setStream(stream);
  m_pController = controller;
}

OdDbFilerController* OdR12DwgFiler::controller() const {
  if (!m_pController)
    return OdFlatFiler::controller();
  return m_pController;
}

OdDbDatabase* OdR12DwgFiler::database() const {
  return controller()->database();
}

OdDb::DwgVersion OdR12DwgFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  return controller()->dwgVersion(maintReleaseVer);
}

OdString OdR12DwgFiler::readString() {
  OdDbDatabase* db = m_pController ? m_pController->database() : nullptr;
  return readCountedText(db ? int(db->getDWGCODEPAGE()) : int(CP_UNDEFINED));
}
