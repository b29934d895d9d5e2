/*
 * Moves an object's data between its real class and a proxy record. The filer is a bit stream that
 * also keeps a list of references and, when asked, a second stream for strings; its version comes
 * from the record it was built with. Making a proxy writes the object twice, once for the common
 * part and once in full, and keeps what follows the common part. Restoring writes the proxy's
 * fields to a buffer, hands the identity to a newly created object and lets that object read the
 * buffer. A pass begins with startWriting or startReading, and reading ids also needs
 * setReferences.
 */
#include "database/services/proxy/OdDwgProxyFiler.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDwgModule.h"
#include "database/services/proxy/OdDbProxyEntityData.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>

namespace {

// From this version on, strings kept in the main stream are wide; below it the base stream's own
// form is used. readString and writeString must test the same bound.
constexpr OdInt32 kFirstStringVersion = OdDb::kAC701a;

// The filer holds this stream by plain pointer and deletes it in finish(), so reference counting
// does nothing and the count stays at 1.
class StringStream : public OdDwgR21Stream {
public:
  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
};

} // namespace

OdDwgProxyFiler::OdDwgProxyFiler(OdDbDatabase* database, OdProxyStuff* record)
    : m_pDb(database), m_pRecord(record) {}

OdDwgProxyFiler::~OdDwgProxyFiler() {
  finish();
}

// Ends the previous pass first, so one filer can serve several. The references gathered so far are
// dropped, so a caller that needs them, or their number, must take them before starting again.
// Without a string buffer the strings go into the main data.
void OdDwgProxyFiler::startWriting(OdBinaryData* buffer, OdBinaryData* stringBuffer) {
  finish();
  buffer->clear();
  openForWrite(buffer);
  m_references.clear();
  m_readPosition = 0;
  if (stringBuffer) {
    stringBuffer->clear();
    auto* strings = new StringStream;
    strings->openForWrite(stringBuffer);
    m_pStrings = strings;
  }
}

// Leaves the list of references alone and only goes back to its start; the callers here set the
// list right after. An empty string part opens no second stream, and strings are then read from
// the main data.
void OdDwgProxyFiler::startReading(const OdBitBinaryData* bits, const OdBitBinaryData* stringBits) {
  finish();
  openBitsForRead(bits);
  if (stringBits && stringBits->bitSize() != 0) {
    auto* strings = new StringStream;
    strings->openBitsForRead(stringBits);
    m_pStrings = strings;
  }
  m_readPosition = 0;
}

OdUInt32 OdDwgProxyFiler::stringBits() const {
  return m_pStrings ? m_pStrings->endBit() : 0;
}

void OdDwgProxyFiler::finish() {
  delete m_pStrings;
  m_pStrings = nullptr;
}

// The record packs both numbers in one integer, the version in the low 16 bits and the maintenance
// release above them: version 23 with maintenance 5 is stored as 327703. Without a record both
// come out as 0.
OdDb::DwgVersion OdDwgProxyFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  const OdInt32 dataVersion = m_pRecord ? m_pRecord->m_dataVersion : 0;
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::MaintReleaseVer((dataVersion >> 16) & 0xFFFF);
  return OdDb::DwgVersion(dataVersion & 0xFFFF);
}

OdString OdDwgProxyFiler::readString() {
  if (m_pStrings)
    return m_pStrings->readString();
  return dwgVersion() >= kFirstStringVersion ? readWideString() : OdDwgStream::readString();
}

void OdDwgProxyFiler::writeString(const OdString& value) {
  if (m_pStrings)
    m_pStrings->writeString(value);
  else if (dwgVersion() >= kFirstStringVersion)
    writeWideString(value);
  else
    OdDwgStream::writeString(value);
}

OdDwgStream* OdDwgProxyFiler::stringStream() {
  return m_pStrings ? m_pStrings : this;
}

// References live in a list and not in the bit stream, so their share is worked out at 72 bits
// apiece: with 5 in the list and 2 read, 216 are left.
OdUInt64 OdDwgProxyFiler::bitsLeft(RecordPart part) const {
  if (part != RecordPart::kReferences)
    return OdDwgStream::bitsLeft(part);
  const OdUInt32 count = m_references.length();
  return OdUInt64(m_readPosition < count ? count - m_readPosition : 0) * 72;
}

// Gives the ids back in the order they were written, so the reading side must ask for them in that
// same order. Asking past the last one throws eInvalidIndex.
OdDbObjectId OdDwgProxyFiler::nextId() {
  if (m_readPosition >= m_references.length())
    throw OdError(eInvalidIndex);
  return m_references[m_readPosition++].id;
}

namespace {

// Fills the record from the object: the data after the common part (`writeBase` writes that
// part), its references and strings.
void fillRecord(const OdDbObject* object, OdDbDatabase* database, OdProxyStuff& record,
                OdDb::DwgVersion version, OdDb::MaintReleaseVer maintenance,
                void (*writeBase)(const OdDbObject*, OdDbDwgFiler*)) {
  record.m_pClass = object->getRxClass();
  // Set before anything is written, because the filer's dwgVersion() answers from this record.
  record.m_dataVersion = OdInt32(version) | (OdInt32(maintenance) << 16);
  record.m_dataIsDxfFormat = 0;
  OdStaticRxObject<OdDwgProxyFiler> filer(database, &record);
  OdBinaryData buffer;
  // The first pass writes the common part alone, to learn how many bits and references it takes.
  filer.startWriting(&buffer, nullptr);
  writeBase(object, &filer);
  const OdUInt32 baseBits = filer.endBit();
  const OdUInt32 baseReferences = filer.references().length();

  const bool separateStrings = version > OdDb::kAC1018b;
  OdBinaryData strings;
  // The second pass writes the whole object into the same buffer, cleared again. The cut below
  // relies on writeDwgFields putting the common part first, as writeBase did.
  filer.startWriting(&buffer, separateStrings ? &strings : nullptr);
  object->writeDwgFields(&filer);
  const OdUInt32 totalBits = filer.endBit();
  record.m_stringBits = separateStrings ? filer.stringBits() : 0;
  // Bits are rounded up to whole bytes: 13 bits take 2.
  strings.resize((record.m_stringBits + 7) / 8);
  record.m_stringData = separateStrings ? strings : OdBinaryData();
  filer.finish();

  OdBitBinaryData all;
  static_cast<OdBinaryData&>(all) = buffer;
  all.resize((totalBits + 7) / 8);
  all.setBitSize(totalBits);
  OdStaticRxObject<OdDwgStream> reader;
  reader.openBitsForRead(&all);
  // The common part may end inside a byte, so the rest is copied through a bit reader. With 13
  // common bits out of 100, 87 remain and take 11 bytes.
  reader.seek(baseBits, OdDb::kSeekFromStart);
  OdBitBinaryData data;
  reader.copyRemainingBits(data);
  record.m_data = data;
  record.m_dataBits = data.bitSize();
  record.m_data.resize((record.m_dataBits + 7) / 8);

  record.m_references.clear();
  const OdArray<OdProxyStuff::Reference>& references = filer.references();
  // The references of the common part lead the list and are left out like its bits; the minimum
  // keeps the start within the list when it is shorter.
  for (OdUInt32 i = std::min(baseReferences, references.length()); i < references.length(); ++i)
    record.m_references.append(references[i]);
}

void copyXData(const OdDbObject* from, OdDbObject* to) {
  if (const OdResBufPtr xdata = from->getXData(); !xdata.isNull())
    to->setXData(xdata.get());
}

} // namespace

OdDbProxyObjectPtr oddbMakeProxyData(const OdDbObject* object, OdDb::DwgVersion version,
                                     OdDb::MaintReleaseVer maintenance) {
  if (!object)
    throw OdError(eNullObjectPointer);
  const OdDbProxyObjectPtr proxy = OdDbProxyObject::createObject();
  fillRecord(object, object->database(), *oddbProxyStuff(proxy.get()), version, maintenance,
             [](const OdDbObject* source, OdDbDwgFiler* filer) {
               // The qualified name bypasses the virtual call, so only the common part is written
               // and not the fields of the object's own class.
               source->OdDbObject::writeDwgFields(filer);
             });
  copyXData(object, proxy.get());
  return proxy;
}

namespace {

OdDbObjectPtr makeProxyDataForSave(const OdDbObject* object, OdDb::DwgVersion version,
                                   OdDb::MaintReleaseVer maintenance) {
  if (const OdDbEntity* entity = OdDbEntity::cast(object).get())
    return oddbMakeProxyEntityData(entity, version, maintenance);
  return oddbMakeProxyData(object, version, maintenance);
}

} // namespace

void oddbInstallProxyDataMaker() {
  oddbSetProxyDataMaker(&makeProxyDataForSave);
}

void oddbRemoveProxyDataMaker() {
  oddbSetProxyDataMaker(nullptr);
}

OdDbProxyEntityPtr oddbMakeProxyEntityData(const OdDbEntity* entity, OdDb::DwgVersion version,
                                           OdDb::MaintReleaseVer maintenance) {
  if (!entity)
    throw OdError(eNullObjectPointer);
  const OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
  proxy->setPropertiesFrom(entity, true);
  // The proxy's database is used when it has one after taking over the properties, else that of
  // the entity.
  fillRecord(entity, proxy->database() ? proxy->database() : entity->database(),
             *oddbProxyStuff(proxy.get()), version, maintenance,
             [](const OdDbObject* source, OdDbDwgFiler* filer) {
               static_cast<const OdDbEntity*>(source)->OdDbEntity::writeDwgFields(filer);
             });
  copyXData(entity, proxy.get());
  // The graphics the entity stores, else those it draws for the release.
  OdUInt32 count = 0;
  const OdDbEntityImpl* source = OdDbEntityImpl::getImpl(entity);
  const OdUInt8* stored = source->graphicsData(count);
  OdBinaryData graphics;
  if (stored && count > 0) {
    graphics.resize(count);
    std::copy(stored, stored + count, graphics.begin());
  } else {
    source->writeProxyGraphics(entity, graphics, version);
  }
  OdUInt8* bytes = OdDbEntityImpl::getImpl(proxy.get())->resizeGraphicsData(graphics.length());
  std::copy(graphics.begin(), graphics.end(), bytes);
  return proxy;
}

namespace {

// The restore of data in the DXF form: the new object takes the proxy's identity, reads the
// common part (owner, reactors, extension dictionary and, for an entity, its properties) the
// proxy writes, then its own groups from the kept ones.
void restoreFromDxfForm(OdDbObject* proxy, OdDbObject* created, OdProxyStuff* record,
                        bool& handedOver) {
  OdDbDatabase* database = proxy->database();
  const bool entity = OdDbEntity::cast(created).get() != nullptr;
  // The common part is written while the proxy still has its identity. Its references are copied
  // out as well, to be handed back for reading.
  OdStaticRxObject<OdDwgProxyFiler> common(database, record);
  OdBinaryData buffer;
  common.startWriting(&buffer, nullptr);
  if (entity)
    static_cast<const OdDbEntity*>(proxy)->OdDbEntity::writeDwgFields(&common);
  else
    proxy->OdDbObject::writeDwgFields(&common);
  const OdUInt32 bits = common.endBit();
  const OdArray<OdProxyStuff::Reference> references = common.references();
  OdBitBinaryData data;
  static_cast<OdBinaryData&>(data) = buffer;
  data.resize((bits + 7) / 8);
  // The size is rounded up to whole bytes, so 13 written bits are offered as 16 and the reader may
  // find up to 7 unused bits at the end.
  data.setBitSize(OdUInt32(data.length()) * 8);

  proxy->transferIdentityTo(created);
  // Tells the caller's catch block that a failure from here on must give the identity back to the
  // proxy.
  handedOver = true;
  common.startReading(&data, nullptr);
  common.setReferences(references);
  const OdResult result =
      entity ? static_cast<OdDbEntity*>(created)->OdDbEntity::readDwgFields(&common)
             : created->OdDbObject::readDwgFields(&common);
  common.finish();
  if (result != eOk)
    throw OdError(result);
  // The object's own groups; the reactors the common part gave are kept.
  const OdArray<OdDbObjectId> reactors = created->getPersistentReactors();
  OdStaticRxObject<OdProxy2OrigDxfFiler> groups;
  groups.startReading(database, record);
  const OdResult read = created->readDxfFields(&groups);
  groups.finish();
  if (read != eOk)
    throw OdError(read);
  oddbUpdateOwnedObjects(created, created->objectId());
  for (const OdDbObjectId& reactor : reactors)
    created->addPersistentReactor(reactor);
  if (OdDbEntity* restored = OdDbEntity::cast(created).get())
    oddbApplyPendingProxyTransform(restored);
}

} // namespace

// True means the created object now has the proxy's identity. False means it was not restored: the
// proxy is unsuitable, is queued for later, or failed and was put back, and in some failures
// erased. An OdError raised during the restore itself is handled here and not passed on.
bool oddbRestoreObjectFromProxy(OdDbObject* proxy, OdDbFilerController* controller) {
  OdProxyStuff* record = oddbProxyStuff(proxy);
  if (!record || record->m_pClass.isNull() || (record->m_dataVersion & 0xFFFF) >= 32)
    return false;
  const OdDbObjectPtr created =
      OdDbObject::cast(odrxCreateObjectByClassName(record->m_pClass->name()).get());
  if (created.isNull())
    return false;
  // The class name produced another proxy, so there is no real class to restore to; only the
  // wrapper mark is carried over to the record.
  if (const OdProxyStuff* createdRecord = oddbProxyStuff(created.get())) {
    if (createdRecord->m_isWrapper)
      record->m_isWrapper = 1;
    return false;
  }
  const bool proxyIsEntity = OdDbProxyEntity::cast(proxy).get() != nullptr;
  // An entity proxy can only become an entity, and an object proxy only a plain object, since the
  // common parts they file differ.
  if (proxyIsEntity != (OdDbEntity::cast(created.get()).get() != nullptr))
    return false;
  if (proxy->objectId().isNull())
    return false;
  // A load restores at its end: the proxy is only queued.
  if (controller && controller->isRestoreDeferred()) {
    if (!proxy->isErased())
      controller->appendRestoreId(proxy->objectId());
    return false;
  }
  OdDbDatabase* database = proxy->database();
  OdStaticRxObject<OdDwgProxyFiler> filer(database, record);
  bool handedOver = false;
  // Writing the proxy's fields takes the neighbours a chain being read gave it: a proxy that
  // stays gets them back, so that the walk of its block goes on past it.
  OdDbObjectImpl* proxyImpl = OdDbObjectImpl::getImpl(proxy);
  OdDbObjectId previous;
  OdDbObjectId next;
  const bool linked = proxyImpl->entityLinks(previous, next);
  try {
    // Data kept as DXF groups cannot be read back as one bit stream, so it takes its own path;
    // errors thrown there reach the same catch block.
    if (record->m_dataIsDxfFormat) {
      restoreFromDxfForm(proxy, created.get(), record, handedOver);
      return true;
    }
    OdBinaryData buffer;
    filer.startWriting(&buffer, nullptr);
    record->checkOwnForm(&filer);
    // Writes the common part and the kept data as one stream, with the references collected
    // alongside, which is what the real class expects to read. The strings are not in it for a
    // record that keeps them apart; they come from the record below.
    proxy->writeDwgFields(&filer);
    const OdUInt32 bits = filer.endBit();
    const OdArray<OdProxyStuff::Reference> references = filer.references();
    OdBitBinaryData data;
    static_cast<OdBinaryData&>(data) = buffer;
    data.resize((bits + 7) / 8);
    data.setBitSize(OdUInt32(data.length()) * 8);
    OdBitBinaryData strings;
    static_cast<OdBinaryData&>(strings) = record->m_stringData;
    strings.setBitSize(record->m_stringBits);

    // The proxy must be fully written by now, since its identity passes to the new object, which
    // has to hold it before it reads its fields.
    proxy->transferIdentityTo(created.get());
    handedOver = true;
    filer.startReading(&data, &strings);
    filer.setReferences(references);
    const OdResult result = created->readDwgFields(&filer);
    filer.finish();
    if (result != eOk)
      throw OdError(result);
    // The identity came to an object that owned nothing yet: what it read it owns is its own.
    oddbUpdateOwnedObjects(created.get(), created->objectId());
    if (OdDbEntity* entity = OdDbEntity::cast(created.get()).get())
      oddbApplyPendingProxyTransform(entity);
    return true;
  } catch (const OdError& error) {
    // Undoes the handover, so the handle leads to the proxy again; a failure before the handover
    // has nothing to undo.
    if (handedOver)
      created->transferIdentityTo(proxy);
    if (linked)
      proxyImpl->setEntityLinks(previous, next);
    // A class that does not read its file data yet asks to stay a proxy: its data, what it owns
    // and its handle stay as they are, and nothing is reported.
    if (error.code() == eMakeMeProxy)
      return false;
    const OdRxClass* objectClass = record->m_pClass.get();
    const OdDbDwgClassMap* classMap = oddbDwgClassMap();
    // Decides what becomes of a proxy that failed: it is erased when the class map has a type
    // number for its class, or when the class derives from scale or material. Others stay as
    // proxies.
    const bool remove = (classMap && classMap->typeNumberOf(objectClass) != 0) ||
                        objectClass->isDerivedFrom(OdDbScale::classDescriptor()) ||
                        objectClass->isDerivedFrom(OdDbMaterial::classDescriptor());
    OdString text;
    text.format(u"Can't restore %ls from Proxy", objectClass->name().wideChars());
    // With an audit running the failure is counted and printed there, and counted as fixed only in
    // fix mode. Otherwise it goes to the host as a warning, if there is a host.
    if (OdAuditInfo* audit = controller ? controller->getAuditInfo() : nullptr) {
      audit->printError(proxy, text, OdString(u"Invalid"), OdString(remove ? u"Removed" : u"Skip"));
      audit->addErrorsFound(1);
      if (audit->isFixMode())
        audit->addErrorsFixed(1);
    } else if (database && database->appServices()) {
      database->appServices()->warning(text);
    }
    if (remove) {
      // The mark is up only while the proxy is being erased. It is cleared even when erase throws
      // an OdError, because that error is swallowed first.
      record->m_removing = 1;
      try {
        proxy->erase(true);
      } catch (const OdError&) {
        // An object that cannot be opened to erase stays.
      }
      record->m_removing = 0;
    }
    return false;
  }
}
