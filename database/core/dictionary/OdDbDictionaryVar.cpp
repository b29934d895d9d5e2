#include "database/core/dictionary/OdDbDictionaryVar.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"

namespace {

class OdDbDictionaryVarImpl : public OdDbObjectImpl {
public:
  OdUInt8 m_schema = 0;
  OdString m_value;
};

OdDbDictionaryVarImpl* varImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbDictionaryVarImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbDictionaryVar, OdDbObject, &OdDbDictionaryVar::pseudoConstructor,
                   .dwgVersion = 20, .dxfName = u"DICTIONARYVAR", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbDictionaryVar")

void OdDbDictionaryVar::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDictionaryVar, OdDbDictionaryVarImpl)

OdString OdDbDictionaryVar::value() const {
  return varImpl(requireOpenForRead())->m_value;
}

void OdDbDictionaryVar::setValue(const OdString& value) {
  requireOpenForWrite();
  varImpl(m_pImpl)->m_value = value;
}

void OdDbDictionaryVar::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeUInt8(varImpl(m_pImpl)->m_schema);
  filer->writeString(varImpl(m_pImpl)->m_value);
}

OdResult OdDbDictionaryVar::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  varImpl(m_pImpl)->m_schema = filer->readUInt8();
  varImpl(m_pImpl)->m_value = filer->readString();
  return eOk;
}
