// Release conversion of the object base: the save conversion before a file of an older release
// is written, and the after-load conversion of the extension dictionary.

#include "database/core/objects/OdDbObjectImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdXDataBlock.h"

#include <atomic>

namespace {

// Atomic, so that a maker can be installed while another thread is saving. Null means that no
// proxies can be made.
std::atomic<OdDbProxyDataMaker> g_proxyDataMaker{nullptr};

const OdChar kFieldDictionary[] = u"ACAD_FIELD";

// SAVEROUNDTRIP of the database's host; on (its default) without one.
bool savesRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  return !services || services->getSAVEROUNDTRIP();
}

} // namespace

// Swaps in one step and returns the maker that was set before, so the caller can put it back
// later. Passing null removes the maker.
OdDbProxyDataMaker oddbSetProxyDataMaker(OdDbProxyDataMaker maker) {
  return g_proxyDataMaker.exchange(maker);
}

OdDbObjectPtr oddbMakeProxyDataForSave(const OdDbObject* object, OdDb::DwgVersion version,
                                       OdDb::MaintReleaseVer maintenance) {
  // Loaded once into a local: the pointer that is tested is the one that is called, even if
  // another thread exchanges it in between.
  const OdDbProxyDataMaker maker = g_proxyDataMaker.load();
  return maker ? maker(object, version, maintenance) : OdDbObjectPtr();
}

void oddbReplaceByProxyForSave(OdDbObject* object, OdDb::SaveType format,
                               OdDb::DwgVersion version) {
  const OdDbObjectPtr proxy = oddbMakeProxyDataForSave(object, version, OdDb::MaintReleaseVer(0));
  if (proxy.isNull()) {
    // Without proxy data there is nothing that could take the object's place in the older file, so
    // the object is erased.
    object->erase(true);
    return;
  }
  object->transferIdentityTo(proxy.get());
  OdDbObjectImpl::getImpl(proxy.get())->decomposeForSave(proxy.get(), format, version);
}

// The default leaves all the outputs untouched, and the object is then saved as it stands. An
// override asks for a swap by setting either the replacement object or the id of one already in
// the database.
void OdDbObject::convertForSave(OdDb::DwgVersion /*version*/, OdDbObjectPtr& /*replacement*/,
                                OdDbObjectId& /*replacementId*/, bool& /*exchangeXData*/) {}

void OdDbObject::convertAfterLoad(OdDb::SaveType format, OdDb::DwgVersion version,
                                  OdAuditInfo* auditInfo) {
  m_pImpl->composeForLoad(this, format, version, auditInfo);
}

// Runs in a fixed order: convertForSave and the exchange it asks for, then the extension
// dictionary, then the extended data. The dictionary passes through its own decomposeForSave, so
// nested extension dictionaries are reached as well.
void OdDbObjectImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version) {
  // Once per object and save: the save's controller clears the flag again.
  if (OdDbStub* stub = m_id.stub()) {
    if (stub->hasFlag(OdDbStub::kWritten))
      return;
    stub->setFlags(OdDbStub::kWritten);
  }
  // Read before the conversion, because the exchange below can hand this object's identity to
  // another one, and the later steps still need the original database and id.
  OdDbDatabase* database = m_pDatabase;
  const OdDbObjectId id = m_id;

  OdDbObjectPtr replacement;
  OdDbObjectId replacementId;
  bool exchangeXData = true;
  object->convertForSave(version, replacement, replacementId, exchangeXData);
  // A replacement object goes before a replacement id if an override sets both. exchangeXData
  // starts as true, so the extended data takes part in the exchange unless the override clears it.
  if (!replacement.isNull()) {
    object->transferIdentityTo(replacement, exchangeXData);
  } else if (!replacementId.isNull()) {
    // An object already in the database takes this one's place by exchanging ids.
    replacement = replacementId.openObjectOrThrow(OdDb::kForWrite);
    object->swapIdWith(replacementId, exchangeXData, /*swapExtDict=*/true);
  }
  if (!replacement.isNull() && !id.isNull()) {
    const OdDbObjectPtr converted = id.openObjectOrThrow(OdDb::kForWrite);
    getImpl(converted)->decomposeForSave(converted, format, version);
  }

  // Tested after the exchange: an object that has lost its place in the database no longer has an
  // extension dictionary to convert.
  if (isResident()) {
    const OdDbObjectId dictionaryId = extensionDictionary();
    const OdDbDictionaryPtr dictionary =
        dictionaryId.isNull()
            ? OdDbDictionaryPtr()
            : OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite));
    if (!dictionary.isNull()) {
      // The field dictionary goes before the extension dictionary is converted, so no work is
      // spent on entries that will not be saved. With SAVEROUNDTRIP on, it stays even for these
      // releases.
      if (version <= OdDb::kAC1015 && !savesRoundTrip(database))
        dictionary->removeEntryByName(kFieldDictionary);
      OdDbDictionaryImpl::getImpl(dictionary)->decomposeForSave(dictionary, format, version);
    }
  }
  if (m_pXData && version <= OdDb::kAC1014)
    m_pXData->convertForm(/*legacy=*/true, database);
  if (database)
    OdDbDatabaseImpl::getImpl(database)->stepConversionMeter();
}

// The result is dropped without loss, since processXDictionaryForVersion returns eOk on every
// path.
void OdDbObjectImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version, OdAuditInfo* /*auditInfo*/) {
  processXDictionaryForVersion(object, format, version);
}

OdResult OdDbObjectImpl::processXDictionaryForVersion(OdDbObject* /*object*/, OdDb::SaveType format,
                                                      OdDb::DwgVersion version) {
  // A non-resident object holds its in-memory fields where a resident one has the dictionary id,
  // so there is no id to follow.
  if (version <= OdDb::kAC1009 || !isResident())
    return eOk;
  const OdDbObjectId dictionaryId = extensionDictionary();
  if (dictionaryId.isNull())
    return eOk;
  OdDbDatabaseImpl* databaseImpl = this->databaseImpl();
  // While the database has a filer controller the dictionary is left as it is, neither opened nor
  // cleared.
  if (databaseImpl && !databaseImpl->m_pFilerController.isNull())
    return eOk;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull()) {
    // The id does not open as a dictionary, so it is cleared and later code does not follow it
    // again.
    setExtensionDictionary(OdDbObjectId());
    return eOk;
  }
  // Leads back into composeForLoad for the dictionary itself, which handles an extension
  // dictionary of its own in the same way.
  dictionary->convertAfterLoad(format, version,
                               databaseImpl ? databaseImpl->m_pAuditInfo : nullptr);
  return eOk;
}
