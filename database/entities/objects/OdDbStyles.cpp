#include "database/entities/objects/OdDbStyles.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/text/OdString.h"

namespace {

class OdDbNamedStyleImpl : public OdDbObjectImpl {
public:
  OdString m_name;
};

OdDbNamedStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbNamedStyleImpl*>(impl);
}

OdDbObjectId postToDictionary(OdDbObject* style, const OdDbObjectId& dictionaryId,
                              const OdString& name) {
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
  return dictionary->setEntry(name, style);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbTableStyle, OdDbObject, &OdDbTableStyle::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 0, .proxyFlags = 0xFFF, .dxfName = u"TABLESTYLE",
                   .appName = u"ObjectDBX Classes", .className = u"AcDbTableStyle")

void OdDbTableStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbTableStyle, OdDbNamedStyleImpl)

OdString OdDbTableStyle::getName() const {
  return styleImpl(requireOpenForRead())->m_name;
}

void OdDbTableStyle::setName(const OdString& name) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_name = name;
}

void OdDbTableStyle::setDatabaseDefaults(OdDbDatabase* /*database*/) {
  requireOpenForWrite();
}

OdDbObjectId OdDbTableStyle::postTableStyleToDb(OdDbDatabase* database, const OdString& name) {
  setName(name);
  return postToDictionary(this, database->getTableStyleDictionaryId(true), name);
}

OD_RX_DEFINE_CLASS(OdDbMLeaderStyle, OdDbObject, &OdDbMLeaderStyle::pseudoConstructor,
                   .dwgVersion = 25, .maintVersion = 0, .proxyFlags = 0xFFF,
                   .dxfName = u"MLEADERSTYLE", .appName = u"ACDB_MLEADERSTYLE_CLASS",
                   .className = u"AcDbMLeaderStyle")

void OdDbMLeaderStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMLeaderStyle, OdDbNamedStyleImpl)

OdString OdDbMLeaderStyle::getName() const {
  return styleImpl(requireOpenForRead())->m_name;
}

void OdDbMLeaderStyle::setName(const OdString& name) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_name = name;
}

void OdDbMLeaderStyle::setDatabaseDefaults(OdDbDatabase* /*database*/) {
  requireOpenForWrite();
}

OdDbObjectId OdDbMLeaderStyle::postMLeaderStyleToDb(OdDbDatabase* database, const OdString& name) {
  setName(name);
  return postToDictionary(this, database->getMLeaderStyleDictionaryId(true), name);
}
