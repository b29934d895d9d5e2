/*
 * Registers the render settings class under its DXF and application names and pairs it with a
 * plain OdDbObjectImpl, so the object holds no settings of its own here.
 */
#include "database/entities/objects/OdDbRenderSettings.h"

#include "database/core/objects/OdDbObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbRenderSettings, OdDbObject, &OdDbRenderSettings::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 1, .proxyFlags = 1024,
                   .dxfName = u"RENDERSETTINGS", .appName = u"SCENEOE", .customFlags = 128,
                   .className = u"AcDbRenderSettings")

void OdDbRenderSettings::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRenderSettings, OdDbObjectImpl)
