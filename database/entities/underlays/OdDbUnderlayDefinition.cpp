/*
 * Implements the drawing's record of one item in an external underlay file: its properties, its
 * filing, its place in a dictionary and the loading of the item. Loading runs from the stored
 * source name through the host's file search to the protocol extension an underlay module
 * supplies, which opens the file and hands out the item. Only the source name and item name are
 * filed; the found path and the loaded item live in the impl object and are rebuilt on demand. The
 * module flags are shared by the whole process, while the load state belongs to each definition
 * and is handled under its lock.
 */
#include "database/entities/underlays/OdDbUnderlayDefinition.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdPwdCache.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/underlays/OdDbUnderlayDefinitionImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"

#include <atomic>

namespace {

// Underlay files, searched like referenced drawings.
constexpr OdInt32 kUnderlayFileHint = 9;

// One flag per kind, so that trying the DWF module does not use up the attempt for DGN or PDF.
std::atomic<bool> s_dwfModuleTried{false};
std::atomic<bool> s_dgnModuleTried{false};
std::atomic<bool> s_pdfModuleTried{false};

// The first call of the process loads the module quietly (only what it registers matters).
bool loadModuleOnce(std::atomic<bool>& tried, const OdChar* moduleName) {
  // The exchange sets the flag and reads its old value in one step, so of several threads arriving
  // together just one goes on to load. The flag is set before the outcome is known, so a module
  // that fails to load is not tried again until the flags are reset.
  if (tried.exchange(true))
    return false;
  odrxGetDynamicLinker()->loadModule(OdString(moduleName), true);
  return true;
}

OdDbUnderlayDefinitionImpl* definitionImpl(const OdDbUnderlayDefinition* definition) {
  return OdDbUnderlayDefinitionImpl::getImpl(definition);
}

} // namespace

// Clears the flags but unloads nothing. A definition whose class already has its protocol
// extension never gets as far as these flags in load().
void oddbResetUnderlayModuleFlags() {
  s_dwfModuleTried = false;
  s_dgnModuleTried = false;
  s_pdfModuleTried = false;
}

bool OdDbDwfDefinitionImpl::loadUnderlayModule() {
  return loadModuleOnce(s_dwfModuleTried, u"TD_DwfUnderlay");
}

bool OdDbDgnDefinitionImpl::loadUnderlayModule() {
  return loadModuleOnce(s_dgnModuleTried, u"TD_DgnUnderlay");
}

bool OdDbPdfDefinitionImpl::loadUnderlayModule() {
  return loadModuleOnce(s_pdfModuleTried, u"PdfModuleVI");
}

// ---------------------------------------------------------------------------------------------
// The module interfaces

OD_RX_DEFINE_CLASS(OdDbUnderlayItem, OdRxObject, nullptr, .className = u"OdDbUnderlayItem")
OD_RX_DEFINE_CLASS(OdDbDgnUnderlayItem, OdDbUnderlayItem, nullptr,
                   .className = u"OdDbDgnUnderlayItem")
OD_RX_DEFINE_CLASS(OdDbUnderlayFile, OdRxObject, nullptr, .className = u"OdDbUnderlayFile")
OD_RX_DEFINE_CLASS(OdDbUnderlayHostPE, OdRxObject, nullptr, .className = u"OdDbUnderlayHostPE")

// ---------------------------------------------------------------------------------------------
// The classes

OD_RX_DEFINE_CLASS(OdDbUnderlayDefinition, OdDbObject, &OdDbUnderlayDefinition::pseudoConstructor,
                   .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 0x481,
                   .dxfName = u"UNDERLAYDEFINITION", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbUnderlayDefinition")

void OdDbUnderlayDefinition::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// Returns null because the base class stands for no kind of its own; objects are created through
// the DWF, DGN and PDF classes, each with its own impl class.
OdRxObjectPtr OdDbUnderlayDefinition::pseudoConstructor() {
  return OdRxObjectPtr();
}

// Registers one concrete kind. Apart from the two names and the impl class the kinds are
// identical, and DxfName also decides the dictionary a definition is posted to, through
// dictionaryKey().
#define OD_DB_DEFINE_UNDERLAY_DEFINITION(ClassName, ImplName, DxfName, RegisteredName)             \
  OD_RX_DEFINE_CLASS(ClassName, OdDbUnderlayDefinition, &ClassName::pseudoConstructor,             \
                     .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 0x481, .dxfName = DxfName, \
                     .appName = u"ObjectDBX Classes", .customFlags = 128,                          \
                     .className = RegisteredName)                                                  \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplName)

OD_DB_DEFINE_UNDERLAY_DEFINITION(OdDbDwfDefinition, OdDbDwfDefinitionImpl, u"DWFDEFINITION",
                                 u"AcDbDwfDefinition")
OD_DB_DEFINE_UNDERLAY_DEFINITION(OdDbDgnDefinition, OdDbDgnDefinitionImpl, u"DGNDEFINITION",
                                 u"AcDbDgnDefinition")
OD_DB_DEFINE_UNDERLAY_DEFINITION(OdDbPdfDefinition, OdDbPdfDefinitionImpl, u"PDFDEFINITION",
                                 u"AcDbPdfDefinition")
#undef OD_DB_DEFINE_UNDERLAY_DEFINITION

// ---------------------------------------------------------------------------------------------
// Properties

OdString OdDbUnderlayDefinition::sourceFileName() const {
  requireOpenForRead();
  return definitionImpl(this)->m_sourceFileName;
}

void OdDbUnderlayDefinition::setSourceFileName(const OdString& fileName) {
  requireOpenForWrite();
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  impl->m_sourceFileName = fileName;
  // The cached path was found for the old name; emptying it makes activeFileName() search again.
  impl->m_activeFileName = OdString();
}

OdString OdDbUnderlayDefinition::itemName() const {
  requireOpenForRead();
  return definitionImpl(this)->m_itemName;
}

void OdDbUnderlayDefinition::setItemName(const OdString& itemName) {
  requireOpenForWrite();
  definitionImpl(this)->m_itemName = itemName;
}

OdString OdDbUnderlayDefinition::activeFileName() const {
  requireOpenForRead();
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  // An empty string means "not found yet". A failed search leaves it empty, so the caller gets an
  // empty name and the next call repeats the search.
  if (impl->m_activeFileName.isEmpty()) {
    OdDbDatabase* db = database();
    if (!db)
      throw OdError(eNoDatabase);
    if (OdDbHostAppServices* host = db->appServices())
      impl->m_activeFileName = host->findFile(impl->m_sourceFileName, db, kUnderlayFileHint);
  }
  return impl->m_activeFileName;
}

// ---------------------------------------------------------------------------------------------
// Loading

OdResult OdDbUnderlayDefinition::load(const OdString& password) {
  // Read access is enough although the impl changes, because only load state is touched, not filed
  // data. This lets isLoaded() start a load on a definition opened for reading.
  requireOpenForRead();
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  const OdDbObjectMutexLock lock(impl, database());
  OdDbUnderlayHostPEPtr host = OdDbUnderlayHostPE::cast(this);
  if (host.isNull()) {
    // The module is asked for only when the class has no extension yet. False here means that the
    // one attempt was already spent; after a true result the cast is repeated, since loading alone
    // does not prove that the module attached anything.
    if (!impl->loadUnderlayModule())
      return eProtocolExtensionObjectIsBad;
    host = OdDbUnderlayHostPE::cast(this);
    if (host.isNull())
      return eProtocolExtensionObjectIsBad;
  }
  const OdString fileName = activeFileName();
  OdDbUnderlayFilePtr file;
  OdResult result = host->load(fileName, password, file);
  // Passwords are tried in order: the caller's, those in the cache, then one request to the user.
  // Any result other than a wrong password, success or a different error, ends the sequence.
  if (result == eThePasswordIsIncorrect) {
    OdDbDatabase* db = database();
    if (!db)
      return eNoDatabase;
    OdDbHostAppServices* services = db->appServices();
    if (!services)
      return eThePasswordIsIncorrect;
    if (const OdPwdCachePtr cache = services->defaultPasswordCache(); !cache.isNull()) {
      for (OdPwdIteratorPtr it = cache->createIterator();
           result == eThePasswordIsIncorrect && !it->isAtEnd(); it->stepForward()) {
        OdString cached;
        it->currentPassword(cached);
        // Drops whatever the failed attempt may have left, so each try starts with a null file
        // pointer.
        file.release();
        result = host->load(fileName, cached, file);
      }
    }
    if (result == eThePasswordIsIncorrect) {
      OdString entered;
      if (!services->getPassword(fileName, false, entered))
        return eThePasswordIsIncorrect;
      file.release();
      result = host->load(fileName, entered, file);
      // Only a password that opened the file is cached, so wrong entries are not offered to later
      // loads.
      if (result == eOk)
        if (const OdPwdCachePtr cache = services->defaultPasswordCache(); !cache.isNull())
          cache->addPassword(entered);
    }
  }
  if (result != eOk)
    return result;
  OdDbUnderlayItemPtr item;
  if (!file.isNull())
    file->getItem(item, impl->m_itemName);
  // Returns above this point leave the earlier item and loaded state as they were. From here both
  // are replaced together, so m_loaded is true exactly when m_item is set; a name missing from the
  // file, or a null file, gives eKeyNotFound.
  impl->m_item = item;
  impl->m_loaded = !item.isNull();
  return impl->m_loaded ? eOk : eKeyNotFound;
}

bool OdDbUnderlayDefinition::isLoaded() const {
  requireOpenForRead();
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  // Threads of a regeneration draw underlays of one definition at once: the pending load is
  // made, and its result read, under the definition's lock.
  const OdDbObjectMutexLock lock(impl, database());
  if (impl->m_loadPending) {
    // Cleared before the load, so a failure is not retried on every draw. The result code is
    // dropped because m_loaded carries the answer. load() takes the same lock again on this
    // thread, so the lock must allow re-entry.
    impl->m_loadPending = false;
    const_cast<OdDbUnderlayDefinition*>(this)->load(OdString());
  }
  return impl->m_loaded;
}

// Starts no load: the result is null until load() or isLoaded() has produced an item. The lock
// keeps the pointer from being copied while another thread replaces it.
OdDbUnderlayItemPtr OdDbUnderlayDefinition::getUnderlayItem() const {
  requireOpenForRead();
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  const OdDbObjectMutexLock lock(impl, database());
  return impl->m_item;
}

// For a class with the DXF name PDFDEFINITION the key becomes ACAD_PDFDEFINITIONS.
OdString OdDbUnderlayDefinition::dictionaryKey(const OdRxClass* definitionClass) {
  return OdString(u"ACAD_") + definitionClass->dxfClassName() + OdString(u"S");
}

OdDbObjectId OdDbUnderlayDefinition::postDefinitionToDb(OdDbDatabase* database,
                                                        const OdString& name) {
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  // Checked before the database, so a definition that is already resident returns its id even with
  // a null database, and the name given is not applied to it.
  if (!objectId().isNull())
    return objectId();
  if (!database)
    throw OdError(eNoDatabase);
  const OdString key = dictionaryKey(getRxClass());
  const OdDbObjectId namedId = database->getNamedObjectsDictionaryId();
  OdDbObjectId dictionaryId =
      OdDbDictionary::castChecked(namedId.openObjectOrThrow(OdDb::kForRead))->getEntryId(key);
  // The named-objects dictionary is opened for writing only when the dictionary of this kind has
  // to be added.
  if (dictionaryId.isNull()) {
    const OdDbDictionaryPtr named =
        OdDbDictionary::castChecked(namedId.openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryPtr created = OdDbDictionary::createObject();
    dictionaryId = named->setEntry(key, created);
  }
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
  // Refuses a name in use before anything is stored, so the existing definition keeps its entry.
  if (!dictionary->getEntryId(name).isNull())
    throw OdError(eDuplicateKey);
  return dictionary->setEntry(name, this);
}

// ---------------------------------------------------------------------------------------------
// Filing

OdResult OdDbUnderlayDefinition::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  requireOpenForWrite();
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  // The order must match writeDwgFields(), since the strings carry no tags: source name first,
  // then item name.
  impl->m_sourceFileName = filer->readString();
  impl->m_itemName = filer->readString();
  impl->m_activeFileName = OdString();
  return eOk;
}

void OdDbUnderlayDefinition::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  filer->writeString(impl->m_sourceFileName);
  filer->writeString(impl->m_itemName);
}

OdResult OdDbUnderlayDefinition::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Without this marker the names keep their present values and reading still succeeds.
  if (!filer->atSubclassData(u"AcDbUnderlayDefinition"))
    return eOk;
  OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  impl->m_activeFileName = OdString();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(impl->m_sourceFileName);
      break;
    case 2:
      filer->readString(impl->m_itemName);
      break;
    // Unknown groups are skipped, as nextItem() moves on at the next turn of the loop.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbUnderlayDefinition::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbUnderlayDefinitionImpl* impl = definitionImpl(this);
  // The marker has to precede the two groups, because readDxfFields() looks for it before reading
  // them. It is the base class's name for all three kinds.
  filer->writeSubclassMarker(u"AcDbUnderlayDefinition");
  filer->writeString(1, impl->m_sourceFileName);
  filer->writeString(2, impl->m_itemName);
}
