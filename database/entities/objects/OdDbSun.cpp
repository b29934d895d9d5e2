#include "database/entities/objects/OdDbSun.h"

#include "database/core/objects/OdDbObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbSun, OdDbObject, &OdDbSun::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 0x481, .dxfName = u"SUN", .appName = u"SCENEOE",
                   .customFlags = 0x80, .className = u"AcDbSun")

void OdDbSun::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSun, OdDbObjectImpl)

void oddbUpdateNamedViewCameras(OdDbDatabase* /*database*/) {}
