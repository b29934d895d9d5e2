/*
 * Extends a dictionary's data with one more object id, the default, and files it after the
 * dictionary's own fields. The id is kept in a data class derived from that of the plain
 * dictionary, so the inherited entry methods work on the same object. Reading calls the
 * dictionary's reader first and takes the default only when that succeeds.
 */
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"

#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/text/OdString.h"

namespace {

class OdDbDictionaryWithDefaultImpl : public OdDbDictionaryImpl {
public:
  // The class is newer than the R13 and R14 formats: objects of it are filed in their class's
  // own release there (merge style and hard-owner flag included).
  OdDbDictionaryWithDefaultImpl() { setFlags(kClassVersionFiling); }

  OdDbObjectId m_defaultId;
};

// The unchecked cast relies on the pseudo-constructor below, which creates this data class for the
// interface.
OdDbDictionaryWithDefaultImpl* withDefaultImpl(const OdDbDictionaryWithDefault* dictionary) {
  return static_cast<OdDbDictionaryWithDefaultImpl*>(OdDbDictionaryImpl::getImpl(dictionary));
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbDictionaryWithDefault, OdDbDictionary,
                   &OdDbDictionaryWithDefault::pseudoConstructor, .dwgVersion = 22,
                   .maintVersion = 42, .proxyFlags = 0x8000, .dxfName = u"ACDBDICTIONARYWDFLT",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbDictionaryWithDefault")

void OdDbDictionaryWithDefault::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDictionaryWithDefault, OdDbDictionaryWithDefaultImpl)

OdDbObjectId OdDbDictionaryWithDefault::defaultId() const {
  return withDefaultImpl(this)->m_defaultId;
}

void OdDbDictionaryWithDefault::setDefaultId(const OdDbObjectId& id) {
  withDefaultImpl(this)->m_defaultId = id;
}

void OdDbDictionaryWithDefault::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbDictionary::writeDwgFields(filer);
  // The default must stay last, since readDwgFields takes it right after the dictionary's fields.
  filer->writeHardPointerId(withDefaultImpl(this)->m_defaultId);
}

OdResult OdDbDictionaryWithDefault::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbDictionary::readDwgFields(filer); result != eOk)
    return result;
  withDefaultImpl(this)->m_defaultId = filer->readHardPointerId();
  return eOk;
}

void OdDbDictionaryWithDefault::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbDictionary::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbDictionaryWithDefault"));
  filer->writeObjectId(340, withDefaultImpl(this)->m_defaultId);
}

OdResult OdDbDictionaryWithDefault::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbDictionary::readDxfFields(filer); result != eOk)
    return result;
  // Data without this section is accepted, and the default keeps the value it had before.
  if (!filer->atSubclassData(OdString(u"AcDbDictionaryWithDefault")))
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    // Other groups of the section are skipped. If 340 occurs twice, the later one wins.
    if (filer->nextItem() == 340)
      withDefaultImpl(this)->m_defaultId = filer->readObjectId();
  }
  return eOk;
}
