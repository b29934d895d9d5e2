// Reading single objects of R13 and later files: from an object-map offset through size, CRC and
// the split stream to a bound and filled object, with the fall-back to proxies and the checks
// that an object read exactly its data.

#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbReadReport.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgStrictRead.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const OdChar kDwgFilePlace[] = u".dwg file";

// Gives an object buffer back when the read ends, however it ends.
class BufferLease {
public:
  explicit BufferLease(OdDwgFileLoader::ObjectBuffers& buffers)
      : m_buffers(buffers), m_buffer(buffers.take()) {}
  ~BufferLease() { m_buffers.giveBack(); }
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;
  OdBinaryData& buffer() { return m_buffer; }

private:
  OdDwgFileLoader::ObjectBuffers& m_buffers;
  OdBinaryData& m_buffer;
};

// The split stream of one record, taken from the loader's and given back when the read ends.
class RecordStreamLease {
public:
  RecordStreamLease(OdDwgFileLoader& loader, OdDwgFileLoader::RecordStreams& streams)
      : m_loader(loader), m_streams(streams), m_stream(streams.take(loader)) {}
  ~RecordStreamLease() { m_streams.giveBack(m_loader); }
  RecordStreamLease(const RecordStreamLease&) = delete;
  RecordStreamLease& operator=(const RecordStreamLease&) = delete;
  OdDwgFileSplitStream* get() const { return m_stream; }

private:
  OdDwgFileLoader& m_loader;
  OdDwgFileLoader::RecordStreams& m_streams;
  OdDwgFileSplitStream* m_stream;
};

OdString hexHandle(const OdDbObjectId& id) {
  return id.getHandle().toHexString();
}

// "object <handle> (<class>)" for a strict read's findings; the class a proxy stands for.
OdString strictObjectText(OdDbObject* object, const OdDbObjectId& id) {
  const OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
  const OdRxClass* objectClass = original ? original : object->getRxClass();
  return u"object " + hexHandle(id) + u" (" + objectClass->name() + u")";
}

// The new instance as a database object, or null; by its class's line where it has one, which
// costs less than the protocol query.
OdDbObjectPtr asDatabaseObject(const OdRxObjectPtr& created) {
  OdRxObject* object = created.get();
  const OdRxClass* objectClass = object ? object->getRxClass() : nullptr;
  const OdRxClass* databaseObject = OdDbObject::classDescriptor();
  if (objectClass && databaseObject && objectClass->isDerivedFrom(databaseObject))
    return OdDbObjectPtr(static_cast<OdDbObject*>(object));
  return OdDbObject::cast(object);
}

} // namespace

namespace {

// MS: words of 15 bits, least significant first, bit 15 set when another follows; `nextWord`
// gives the words.
template <class NextWord>
OdUInt64 decodeObjectSize(int maxWords, NextWord nextWord) {
  OdUInt64 size = 0;
  for (int word = 0; word < maxWords; ++word) {
    const OdUInt16 value = nextWord();
    size |= OdUInt64(value & 0x7FFF) << (15 * word);
    if ((value & 0x8000) == 0)
      break;
  }
  return size;
}

// MC, unsigned: 7 bits a byte, least significant first, bit 7 set when another follows; `nextByte`
// gives the bytes. More than ten bytes is OdError 169.
template <class NextByte>
OdUInt64 decodeHandleAreaBits(NextByte nextByte) {
  OdUInt64 bits = 0;
  for (int i = 0; i < 10; ++i) {
    const OdUInt8 byte = nextByte();
    bits |= OdUInt64(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0)
      return bits;
  }
  throw OdError(eDwgFileNeedsRecovery);
}

// The type number at the start of a record's data (`count` bytes of it): from 2010 on a two-bit
// code before a byte (496 more for code 1) or a raw short, before 2010 a bit short. 0 when the
// data ends first.
OdUInt32 decodeObjectType(const OdUInt8* data, OdUInt64 count, bool typeCode) {
  // The byte from bit 2 of byte `at` on.
  const auto byteAt = [&](OdUInt64 at) -> OdUInt32 {
    return at + 1 < count ? OdUInt8((data[at] << 2) | (data[at + 1] >> 6)) : 0x100;
  };
  if (count == 0)
    return 0;
  const OdUInt32 code = data[0] >> 6;
  const OdUInt32 low = byteAt(0);
  if (typeCode ? code == 0 || code == 1 : code == 1)
    return low > 0xFF ? 0 : low + (typeCode && code == 1 ? 496 : 0);
  if (!typeCode && code >= 2)
    return code == 2 ? 0 : 256;
  const OdUInt32 high = byteAt(1);
  return low > 0xFF || high > 0xFF ? 0 : low | (high << 8);
}

} // namespace

// At most two words of the size before version 28, five from 28 on.
int OdDwgFileLoader::objectSizeWords() const {
  return dwgVersion() >= 28 ? 5 : 2;
}

OdUInt64 OdDwgFileLoader::readObjectSize(OdStreamBuf* file) {
  return decodeObjectSize(objectSizeWords(), [file] {
    OdUInt8 bytes[2];
    file->getBytes(bytes, 2);
    return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8));
  });
}

OdDwgClassListRebuild::TypeReader OdDwgFileLoader::recordTypeReader(OdStreamBuf* objects) {
  // The size (MS), the handle area's size (MC) and the type fit in the first bytes of a record.
  struct Head {
    OdUInt8 bytes[32] = {};
  };
  auto head = std::make_shared<Head>();
  const int sizeWords = objectSizeWords();
  const bool handleArea = dwgVersion() > OdDb::kAC1021;
  return [objects, head, sizeWords, handleArea](OdUInt64 offset) -> OdUInt32 {
    try {
      if (!objects || offset >= objects->length())
        return 0;
      objects->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
      const auto count = static_cast<OdUInt32>(
          std::min<OdUInt64>(sizeof(head->bytes), objects->length() - offset));
      objects->getBytes(head->bytes, count);
      OdUInt32 at = 0;
      const auto nextByte = [&]() -> OdUInt8 {
        if (at >= count)
          throw OdError(eUnexpectedEndOfFile);
        return head->bytes[at++];
      };
      const OdUInt64 size = decodeObjectSize(sizeWords, [&] {
        const OdUInt8 low = nextByte();
        return static_cast<OdUInt16>(low | (nextByte() << 8));
      });
      if (handleArea)
        decodeHandleAreaBits(nextByte);
      return decodeObjectType(head->bytes + at, std::min<OdUInt64>(size, count - at), handleArea);
    } catch (const OdError&) {
      return 0;
    }
  };
}

namespace {

// A proxy entity or proxy object, by the class's base, that keeps the class as its original.
OdDbObjectPtr newProxyFor(OdRxClass* objectClass) {
  const bool entity = objectClass->isDerivedFrom(OdDbEntity::classDescriptor());
  OdDbObjectPtr proxy = OdDbObject::cast(
      odrxCreateObjectByClassName(OdString(entity ? u"AcDbProxyEntity" : u"AcDbProxyObject")));
  if (proxy.isNull())
    throw OdError(eDwgFileNeedsRecovery);
  OdDbObjectImpl::getImpl(proxy)->setProxyOriginalClass(objectClass);
  return proxy;
}

} // namespace

OdUInt64 OdDwgFileLoader::readHandleAreaBits(OdStreamBuf* file) {
  if (dwgVersion() <= OdDb::kAC1021)
    return 0;
  return decodeHandleAreaBits([file] { return file->getByte(); });
}

bool OdDwgFileLoader::readOpensOtherObjects(OdUInt32 type) const {
  const OdRxClass* objectClass = classForType(type);
  return objectClass && (objectClass->isDerivedFrom(OdDbBlockTableRecord::classDescriptor()) ||
                         objectClass->isDerivedFrom(OdDbBlockBegin::classDescriptor()));
}

void OdDwgFileLoader::setHandleArea(OdDwgFileSplitStream* objectStream, OdUInt64 size,
                                    OdUInt64 handleBits) const {
  if (dwgVersion() <= OdDb::kAC1021)
    return;
  // The handle area closes the record: it cannot be larger than the record, and its start is a
  // bit position of the record's stream.
  if (handleBits > size * 8 || size * 8 - handleBits > 0xFFFFFFFFu)
    throw OdError(eDwgFileNeedsRecovery);
  objectStream->setHandleStart(static_cast<OdUInt32>(size * 8 - handleBits));
}

OdResult OdDwgFileLoader::readObjectWithCursor(OdDbObjectPtr& result, OdStreamBuf* objects,
                                               OdStreamWithCrc16* crc, OdUInt64 offset,
                                               OdInt32 threadIndex, const OdDbObjectId& expected) {
  if (offset >= objectsEnd() || offset >= objects->length())
    return eInvalidInput;
  objects->seek(static_cast<OdInt64>(offset), OdSeek::kFromStart);
  if (crc)
    crc->setCrc(0xC0C1);
  const OdUInt64 size = readObjectSize(objects);
  const OdUInt64 handleBits = readHandleAreaBits(objects);
  if (size + 2 > objects->length() - objects->tell() || size > 0x7FFFFFFF)
    throw OdError(eDwgFileNeedsRecovery);
  ObjectBuffers& buffers = mtContext()->buffers(threadIndex);
  const BufferLease lease(buffers);
  OdBinaryData& buffer = const_cast<BufferLease&>(lease).buffer();
  buffer.resize(static_cast<OdUInt32>(size));
  if (size)
    objects->getBytes(buffer.asArrayPtr(), static_cast<OdUInt32>(size));
  m_objectBytesRead.fetch_add(size, std::memory_order_relaxed);
  OdUInt8 storedCrc[2];
  objects->getBytes(storedCrc, 2);
  if (crc)
    crc->checkCrc();

  // Objects a thread may not read go back to the loading thread.
  OdSmartPtr<OdDwgFileSplitStream> objectStream = createObjectStream();
  objectStream->openBuffer(&buffer, this);
  setHandleArea(objectStream.get(), size, handleBits);
  const OdUInt16 type = objectStream->readObjectType();
  objectStream->releaseBuffer();
  if (!isThreadLoadable(type) || readOpensOtherObjects(type))
    return eWrongObjectType;
  objectStream = createObjectStream();
  objectStream->openBuffer(&buffer, this);
  setHandleArea(objectStream.get(), size, handleBits);
  const OdResult code = loadObjectFromStream(objectStream.get(), result, expected);
  objectStream->releaseBuffer();
  return code;
}

OdDwgFileLoader::ExpectedObjectScope::ExpectedObjectScope(OdDwgFileLoader* loader,
                                                          const OdDbObjectId& id)
    : m_pLoader(loader) {
  if (m_pLoader) {
    m_previous = m_pLoader->m_expectedId;
    m_pLoader->m_expectedId = id;
  }
}

OdDwgFileLoader::ExpectedObjectScope::~ExpectedObjectScope() {
  if (m_pLoader)
    m_pLoader->m_expectedId = m_previous;
}

void OdDwgFileLoader::reportDamagedObject(const OdString& finding, OdResult action, bool skipped,
                                          const OdString& detail, const OdRxClass* objectClass) {
  OdDbDatabase* db = database();
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  if (skipped && db) {
    ++OdDbDatabaseImpl::getImpl(db)->m_objectsSkippedOnRead;
    oddbReadReport(db).noteDropped(m_expectedId, objectClass);
  }
  if (OdAuditInfo* auditInfo = getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->printError(OdString(kDwgFilePlace), finding, detail,
                          oddbFormatMessage(services, action));
  } else if (services) {
    services->warning(finding);
  }
}

void OdDwgFileLoader::reportSectionDamage(const OdChar* name, OdResult action,
                                          const OdString& detail, bool fixed) {
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbDatabase* db = database();
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  if (db)
    oddbReadReport(db).notePart(OdString(name), action);
  auditInfo->addErrorsFound(1);
  if (fixed)
    auditInfo->addErrorsFixed(1);
  auditInfo->printError(OdString(kDwgFilePlace),
                        oddbFormatMessage(services, eFileSectionHasInvalidData, OdString(name)),
                        detail, oddbFormatMessage(services, action));
}

void OdDwgFileLoader::warnSectionSkipped(const OdChar* name, const OdError& error) {
  OdDbDatabase* db = database();
  if (db)
    oddbReadReport(db).notePart(OdString(name), eSkip);
  if (OdDbHostAppServices* services = db ? db->appServices() : nullptr)
    services->warning(oddbFormatMessage(services, eFileSectionHasInvalidData, OdString(name)) +
                      OdString(u", skipped: ") + error.description());
}

void OdDwgFileLoader::sectionNeedsRecovery(const OdChar* name, const OdError& error) {
  if (m_damageEndsRead)
    throw error;
  OdDbDatabase* db = database();
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  OdString detail = oddbFormatMessage(services, eFileSectionHasInvalidData, OdString(name));
  if (error.code() != eDwgFileNeedsRecovery)
    detail += OdString(u": ") + error.description();
  throw oddwgDamageError(eDwgFileNeedsRecovery, OdString(name), detail);
}

void OdDwgFileLoader::requiredSectionMissing(const OdChar* name) {
  if (!getAuditInfo())
    throw OdError(eDwgFileNeedsRecovery);
  const OdString detail =
      OdString(u"the section \"") + OdString(name) + OdString(u"\" is not found in the file");
  reportSectionDamage(name, eFailed, detail);
  throw oddwgDamageError(eRecoveryFailed, OdString(name), detail);
}

bool OdDwgFileLoader::isIndispensable(const OdDbObjectId& id) const {
  OdDbDatabase* db = database();
  if (id.isNull() || !db)
    return false;
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  return (impl->isRootObject(id) && id != impl->m_vxTableId) || id == impl->m_modelSpaceId ||
         id == impl->m_filePaperSpaceId || id == impl->m_layoutDictionaryId;
}

void OdDwgFileLoader::refuseIndispensable(const OdDbObjectId& id, const OdString& finding) {
  if (getAuditInfo() || !isIndispensable(id))
    return;
  m_damageEndsRead = true;
  const bool layouts = id == OdDbDatabaseImpl::getImpl(database())->m_layoutDictionaryId;
  throw oddwgDetailedError(eDwgFileNeedsRecovery,
                           finding + OdString(u"; the drawing cannot do without it") +
                               OdString(layouts ? u" as ACAD_LAYOUT" : u""));
}

bool OdDwgFileLoader::recordCrcMatches(OdUInt64 offset, OdUInt64 size) {
  OdStreamBuf* file = stream();
  const OdUInt64 end = file->tell();
  // Size field (and handle-area size), data and the two CRC bytes, from the record's start.
  const OdUInt64 length = end - offset;
  if (length < size + 2 || length > 0x7FFFFFFF)
    return false;
  std::vector<OdUInt8> record(static_cast<std::size_t>(length));
  file->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
  file->getBytes(record.data(), static_cast<OdUInt32>(length));
  return oddwgCrc16(0xC0C1, record.data(), length) == 0;
}

void OdDwgFileLoader::readObjectAt(OdDbObjectPtr& result, OdUInt64 offset) {
  result.release();
  OdDbDatabase* db = database();
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbHostAppServices* services = db ? db->appServices() : nullptr;
  // The object the map places here, as findings name it until its class is known.
  const OdDbObjectId expected = m_expectedId;
  // Formatted only for a finding: most records have none.
  const auto described = [&expected]() {
    return expected.isNull() ? OdString(u"Unknown") : oddbFormatObjectId(expected);
  };
  OdStreamBuf* file = stream();
  if ((offset >> 32) != 0 || offset >= m_objectsEnd || offset >= file->length()) {
    const OdString finding = oddbFormatMessage(services, eObjectHasInvalidOffset, described(),
                                               static_cast<OdUInt32>(offset));
    // No record makes the map give an offset past the objects: the map is damaged.
    if (!auditInfo && !isPartialLoading())
      objectMapNeedsRecovery(finding);
    refuseIndispensable(expected, finding);
    reportDamagedObject(finding, eSkip, true);
    return;
  }
  const BufferLease lease(m_buffers);
  OdBinaryData& buffer = const_cast<BufferLease&>(lease).buffer();
  OdUInt64 size = 0;
  OdUInt64 handleBits = 0;
  // The record: its size, data and CRC. A record that does not fit or whose CRC fails is
  // skipped; while recovering, so is one that a damaged page of the file holds.
  try {
    file->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    setCrcSeed(0xC0C1);
    size = readObjectSize(file);
    handleBits = readHandleAreaBits(file);
    const OdUInt64 left = file->length() - file->tell();
    if (size + 2 > left || size > 0x7FFFFFFF) {
      // Fewer than three bytes cannot hold any object: never read with a negative size.
      const bool skip = !auditInfo || left < 3 || size > 0x7FFFFFFF;
      const OdString finding =
          oddbFormatMessage(services, eObjectAtAddressHasInvalidSize, static_cast<OdUInt32>(offset),
                            static_cast<OdInt32>(size));
      noteMapSuspect(finding);
      refuseIndispensable(expected, finding);
      reportDamagedObject(finding, skip ? eSkip : eResize, skip);
      if (skip)
        return;
      size = left - 2;
    }
    if (dwgVersion() > OdDb::kAC1021 && handleBits > size * 8) {
      const OdString finding = oddbFormatMessage(services, eObjectHasInvalidData, described());
      refuseIndispensable(expected, finding);
      reportDamagedObject(finding, eSkip, true);
      return;
    }
    buffer.resize(static_cast<OdUInt32>(size));
    if (size)
      file->getBytes(buffer.asArrayPtr(), static_cast<OdUInt32>(size));
    OdUInt8 storedCrc[2];
    file->getBytes(storedCrc, 2);
    const bool crcMatches =
        m_pCrcStream ? m_pCrcStream->crc() == 0 : !auditInfo || recordCrcMatches(offset, size);
    if (!crcMatches) {
      const OdString finding = oddbFormatMessage(services, eCRCDoesNotMatchIn,
                                                 oddbFormatMessage(services, eObject, described()));
      refuseIndispensable(expected, finding);
      reportDamagedObject(finding, eSkip, true);
      return;
    }
  } catch (const OdError& error) {
    // Damage of the file around the record (a page that fails its checks) is the recover's.
    if (!auditInfo && m_damageEndsRead)
      throw;
    const OdString finding = oddbFormatMessage(services, eObject_761, described());
    refuseIndispensable(expected, finding + OdString(u": ") + error.description());
    reportDamagedObject(finding, eSkip, true, error.description());
    return;
  }
  m_objectBytesRead.fetch_add(size, std::memory_order_relaxed);
  objectRecordRead(offset);

  OdDbObjectPtr object;
  try {
    const RecordStreamLease lease(*this, m_recordStreams);
    OdDwgFileSplitStream* objectStream = lease.get();
    objectStream->openBuffer(&buffer, this);
    setHandleArea(objectStream, size, handleBits);
    const OdResult code = loadObjectFromStream(objectStream, object, expected);
    objectStream->releaseBuffer();
    if (code != eOk && code != eNullObjectId)
      object.release();
  } catch (const OdError& error) {
    // Damage of the file's container met by a read this one started is no damage of this
    // record.
    if (!auditInfo && m_damageEndsRead)
      throw;
    const OdDbObjectId id = object.isNull() ? expected : object->objectId();
    const OdString name = object.isNull() ? described() : oddbFormatObject(object);
    const OdString finding = oddbFormatMessage(services, eObjectHasInvalidData, name);
    refuseIndispensable(id, finding + OdString(u": ") + error.description());
    reportDamagedObject(finding, eRemoved, true, error.description(),
                        object.isNull() ? nullptr : object->getRxClass());
    if (!id.isNull() && id.stub()->object() == object.get())
      id.stub()->detachObject();
    object.release();
  }
  result = object;
  if (!isPartialLoading()) {
    if (OdDbHostAppProgressMeter* progress = meter())
      progress->meterProgress();
  }
}

void OdDwgFileLoader::touchObjectRecord(OdUInt64 offset) {
  OdStreamBuf* file = stream();
  if (!file || (offset >> 32) != 0 || offset >= m_objectsEnd || offset >= file->length())
    return;
  // A loading thread read the record and checked it: only its bytes are read here.
  try {
    file->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    const OdUInt64 size = readObjectSize(file);
    readHandleAreaBits(file);
    if (size + 2 > file->length() - file->tell())
      return;
    const BufferLease lease(m_buffers);
    OdBinaryData& buffer = const_cast<BufferLease&>(lease).buffer();
    buffer.resize(static_cast<OdUInt32>(size));
    if (size)
      file->getBytes(buffer.asArrayPtr(), static_cast<OdUInt32>(size));
    OdUInt8 storedCrc[2];
    file->getBytes(storedCrc, 2);
  } catch (const OdError&) {
    return;
  }
  objectRecordRead(offset);
}

OdUInt64 OdDwgFileLoader::recordHandleAt(OdStreamBuf* objects, OdUInt64 offset) {
  try {
    if (offset >= objects->length())
      return 0;
    objects->seek(static_cast<OdInt64>(offset), OdDb::kSeekFromStart);
    const OdUInt64 size = readObjectSize(objects);
    const OdUInt64 handleBits = readHandleAreaBits(objects);
    if (size == 0 || size > objects->length() - objects->tell() || size > 0x7FFFFFFF)
      return 0;
    OdBinaryData bytes;
    bytes.resize(static_cast<OdUInt32>(size));
    objects->getBytes(bytes.asArrayPtr(), bytes.length());
    const OdSmartPtr<OdDwgFileSplitStream> record = createObjectStream();
    record->openBuffer(&bytes, this);
    setHandleArea(record.get(), size, handleBits);
    record->readObjectType();
    if (dwgVersion() > OdDb::kAC1014)
      record->readObjectStreams();
    return OdUInt64(record->readDbHandle());
  } catch (const OdError&) {
    return 0;
  }
}

void OdDwgFileLoader::refuseDamagedObjectMap(const OdString& name, const OdDbHandle& handle,
                                             const OdDbObjectId& listed) {
  if (getAuditInfo() || isPartialLoading())
    return;
  // The map lists the record's own handle elsewhere (read already, or at an offset where a record
  // of yet another handle lies); or a second record is not the one its entry names: the map is at
  // fault.
  bool mapDamaged = !m_mapSuspect.isEmpty();
  const OdString seen = OdString(u"the record of (") + handle.toHexString() +
                        OdString(u") lies where the object map lists ") + name;
  if (!mapDamaged && !listed.isNull()) {
    const auto* resolver = listed.stub()->hasFlag(OdDbStub::kLoadPending)
                               ? dynamic_cast<const OdObjLoadResolver*>(listed.stub()->object())
                               : nullptr;
    if (resolver) {
      OdStreamBuf* file = stream();
      const OdUInt64 at = file->tell();
      mapDamaged = recordHandleAt(file, resolver->offset()) != OdUInt64(handle);
      file->seek(static_cast<OdInt64>(at), OdDb::kSeekFromStart);
    } else {
      mapDamaged = listed.stub()->object() != nullptr;
    }
  }
  if (!mapDamaged) {
    m_mapSuspect = seen;
    return;
  }
  objectMapNeedsRecovery(m_mapSuspect.isEmpty() ? seen : m_mapSuspect + OdString(u"; ") + seen);
}

void OdDwgFileLoader::noteMapSuspect(const OdString& finding) {
  if (getAuditInfo() || isPartialLoading() || dwgVersion() >= OdDb::kAC1018)
    return;
  if (m_mapSuspect.isEmpty()) {
    m_mapSuspect = finding;
    return;
  }
  objectMapNeedsRecovery(m_mapSuspect + OdString(u"; ") + finding);
}

void OdDwgFileLoader::objectMapNeedsRecovery(const OdString& finding) {
  m_damageEndsRead = true;
  OdDbDatabase* db = database();
  throw oddwgDetailedError(
      eDwgFileNeedsRecovery,
      oddbFormatMessage(db ? db->appServices() : nullptr, eFileSectionHasInvalidData,
                        OdString(dwgVersion() >= OdDb::kAC1018 ? u"AcDb:Handles" : u"ObjectMap")) +
          OdString(u": ") + finding);
}

OdResult OdDwgFileLoader::loadObjectFromStream(OdDwgFileSplitStream* objectStream,
                                               OdDbObjectPtr& result,
                                               const OdDbObjectId& expected) {
  OdDbDatabase* db = database();
  const OdUInt16 type = objectStream->readObjectType();
  if (dwgVersion() > OdDb::kAC1014)
    objectStream->readObjectStreams();
  const OdDbHandle handle = objectStream->readDbHandle();
  OdDbObjectId id = db->getObjectIdByHandle(handle);
  if (!expected.isNull() && id != expected) {
    // The record's own handle is damaged: it stays the object the map places here (read by the
    // main thread, which reports it).
    if (isMultiThreadedLoadingActive())
      return eWrongObjectType;
    OdDbHostAppServices* services = db->appServices();
    const OdString name = classForType(type)->name() + oddbFormatObjectId(expected);
    const OdString finding =
        oddbFormatMessage(services, eObjectHasHandleDifferentFromObjectMapHandle, name,
                          OdString(u"(") + handle.toHexString() + OdString(u")"));
    if (OdAuditInfo* auditInfo = getAuditInfo()) {
      auditInfo->addErrorsFound(1);
      if (!id.isNull()) {
        // A record that names another object of the drawing is that object's (a damaged page
        // can decompress into a copy of an earlier record): it is not this object, whose class
        // it may not have.
        auditInfo->printError(OdString(kDwgFilePlace), finding, oddbFormatObjectId(expected),
                              oddbFormatMessage(services, eSkip));
        throw OdError(eWrongObjectType);
      }
      auditInfo->addErrorsFixed(1);
      auditInfo->printError(OdString(kDwgFilePlace), finding, oddbFormatObjectId(expected),
                            oddbFormatObjectId(expected));
    } else {
      refuseDamagedObjectMap(name, handle, id);
      if (services)
        services->warning(finding);
    }
    id = expected;
  }
  if (id.isNull()) {
    if (OdAuditInfo* auditInfo = getAuditInfo()) {
      auditInfo->addErrorsFound(1);
      auditInfo->addErrorsFixed(1);
      OdDbHostAppServices* services = db->appServices();
      auditInfo->printError(OdString(kDwgFilePlace), oddbFormatMessage(services, eNullObjectId),
                            OdString(), oddbFormatMessage(services, eSkip));
    } else if (OdDbHostAppServices* services = db->appServices()) {
      services->warning(nullptr, eNullObjectId, OdDbObjectId());
    }
    return eNullObjectId;
  }
  objectStream->setObjectId(id);
  OdRxClass* objectClass = classForType(type);
  OdDbObjectPtr object;
  if (objectClass->pseudoConstructor())
    object = asDatabaseObject(objectClass->createInstance());
  if (object.isNull()) {
    // A registered class that makes no objects of its own (a base class): its objects keep their
    // data in a proxy.
    object = newProxyFor(objectClass);
  }
  OdDbStub* stub = id.stub();
  id.bindObject(object.get());
  stub->clearFlags(OdDbStub::kLoadPending);
  m_objectsRead.fetch_add(1, std::memory_order_relaxed);
  result = object;

  OdDwgFileSplitStream::StreamPositions positions;
  objectStream->getStreamPositions(positions);
  OdResult code = eOk;
  try {
    code = readObjectData(objectStream, object.get());
  } catch (const OdError& error) {
    // A reader that runs off its data, or finds it damaged, cannot read this object: the object
    // keeps its data as a proxy, and the host hears which object it was. A strict read refuses
    // the file.
    if (oddwgIsStrictRead(db))
      oddwgThrowStrictReadFailure(
          strictObjectText(object.get(), id) +
          (error.code() == eObjectImproperlyRead ? u": read past its record" : u": damaged data"));
    if (isMultiThreadedLoadingActive() || getAuditInfo() || m_damageEndsRead)
      throw;
    // A proxy cannot stand for a root or a space.
    const OdString finding = oddbFormatMessage(db->appServices(), eObjectHasInvalidData,
                                               objectClass->name() + oddbFormatObjectId(id)) +
                             OdString(u": ") + error.description();
    refuseIndispensable(id, finding);
    m_damagedProxies.emplace_back(id, finding);
    if (OdDbHostAppServices* services = db->appServices()) {
      if (error.code() == eObjectImproperlyRead)
        services->warning(nullptr, eObjectImproperlyRead, id);
      else
        services->warning(oddbFormatMessage(services, eObjectHasInvalidData,
                                            objectClass->name() + oddbFormatObjectId(id)));
    }
    code = eMakeMeProxy;
  }
  if (code == eMakeMeProxy) {
    if (isMultiThreadedLoadingActive())
      return eWrongObjectType;
    // The class cannot read this object: a proxy keeps its data under the same id.
    // The half-read object owned nothing: the id goes to the proxy without the objects its data
    // named losing their owners (as a transfer of identity would make them), which would leave
    // their owners to the order of the reads.
    OdDbObjectPtr proxy = newProxyFor(objectClass);
    stub->detachObject();
    id.bindObject(proxy.get());
    object = proxy;
    result = object;
    objectStream->seekStreamPositions(positions.data, positions.strings, positions.handles);
    code = readObjectData(objectStream, object.get());
  }
  if (code == eOk && !isMultiThreadedLoadingActive()) {
    try {
      convertAfterRead(object);
    } catch (const OdError& error) {
      // Data for another release that does not fit the object: the object stays as read.
      if (!getAuditInfo() && m_damageEndsRead)
        throw;
      reportDamagedObject(
          oddbFormatMessage(db->appServices(), eObjectHasInvalidData, oddbFormatObject(object)),
          eRecover, false);
    }
    result = object;
  }
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  // Read as far as it went; the object is closed and no longer new.
  impl->setOpenMode(OdDb::kNotOpen);
  stub->setFlags(OdDbStub::kTouched);
  if (code != eOk)
    return code;

  // The object read exactly its data, its texts and its references.
  OdDbHostAppServices* services = db->appServices();
  const bool dataLeft = objectStream->bitsLeft(OdDbDwgFiler::RecordPart::kData) != 0;
  const bool stringsLeft = objectStream->stringStream() &&
                           objectStream->bitsLeft(OdDbDwgFiler::RecordPart::kStrings) != 0;
  const bool handlesLeft = objectStream->bitsLeft(OdDbDwgFiler::RecordPart::kReferences) >= 8;
  // The host hears of it from the main thread, which reads such an object again.
  if ((dataLeft || stringsLeft || handlesLeft) && isMultiThreadedLoadingActive())
    return eWrongObjectType;
  if ((dataLeft || stringsLeft || handlesLeft) && oddwgIsStrictRead(db)) {
    OdString finding;
    finding.format(
        u"%ls: %llu data, %llu text and %llu reference bits left unread",
        strictObjectText(object.get(), id).wideChars(),
        static_cast<unsigned long long>(objectStream->bitsLeft(OdDbDwgFiler::RecordPart::kData)),
        static_cast<unsigned long long>(
            objectStream->stringStream()
                ? objectStream->bitsLeft(OdDbDwgFiler::RecordPart::kStrings)
                : 0),
        static_cast<unsigned long long>(
            objectStream->bitsLeft(OdDbDwgFiler::RecordPart::kReferences)));
    oddwgThrowStrictReadFailure(finding);
  }
  if ((dataLeft || stringsLeft || handlesLeft) && services)
    services->warning(nullptr, eObjectImproperlyRead, id);
  return eOk;
}
