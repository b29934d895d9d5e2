#include "database/core/xrecords/OdDbXrecDxfFiler.h"

#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/RxObjectImpl.h"

OdSmartPtr<OdDbXrecDxfFiler> OdDbXrecDxfFiler::createForRead(const OdDbXrecord* xrecord,
                                                             OdDbDatabase* database) {
  OdSmartPtr<OdDbXrecDxfFiler> filer = OdRxObjectImpl<OdDbXrecDxfFiler>::createObject();
  const OdResBufPtr chain = xrecord->getResBufChain(database);
  filer->init(database, OdDb::kCurrentVersion, chain.get());
  return filer;
}

OdSmartPtr<OdDbXrecDxfFiler> OdDbXrecDxfFiler::createForWrite(OdDbDatabase* database) {
  OdSmartPtr<OdDbXrecDxfFiler> filer = OdRxObjectImpl<OdDbXrecDxfFiler>::createObject();
  filer->init(database, OdDb::kCurrentVersion, nullptr);
  return filer;
}

void OdDbXrecDxfFiler::storeTo(OdDbXrecord* xrecord) {
  xrecord->setFromResBufChain(head().get(), database());
}
