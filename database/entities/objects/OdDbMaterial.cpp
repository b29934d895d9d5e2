#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/text/OdString.h"

namespace {

class OdDbMaterialImpl : public OdDbObjectImpl {
public:
  OdString m_name;
};

OdDbMaterialImpl* materialImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMaterialImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbMaterial, OdDbObject, &OdDbMaterial::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 14, .proxyFlags = 0x481, .dxfName = u"MATERIAL",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbMaterial")

void OdDbMaterial::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMaterial, OdDbMaterialImpl)

OdString OdDbMaterial::name() const {
  return materialImpl(requireOpenForRead())->m_name;
}

void OdDbMaterial::setName(const OdString& name) {
  requireOpenForWrite();
  materialImpl(m_pImpl)->m_name = name;
}
