// Reading one object of a damaged file: the record's place, size and CRC are checked, the object
// is read as far as it goes, and a failure is a finding after which the object is kept, replaced
// by an erased text or dropped by its class. Symbol table records are filed into their tables.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "fileio/dwg/recover/OdObjRecoverResolver.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <initializer_list>

namespace {

// Objects of these classes that fail to read are replaced by an erased text of their class name.
constexpr std::initializer_list<const char16_t*> kReplacedClasses = {
    u"AcDbProxyEntity", u"AcDbRegion", u"AcDbMline", u"AcDbOle2Frame"};
// Objects of these classes that fail to read are dropped.
constexpr std::initializer_list<const char16_t*> kDroppedClasses = {
    u"AcDbProxyObject", u"AcDbXrecord", u"AcDbSpatialIndex", u"AcDbLayerIndex"};

// Whether the class or one of its parents has one of the names.
bool isOneOf(const OdRxClass* objectClass, std::initializer_list<const char16_t*> names) {
  for (const OdRxClass* c = objectClass; c; c = c->parentClass()) {
    for (const char16_t* name : names) {
      if (c->name() == OdString(name))
        return true;
    }
  }
  return false;
}

// A proxy standing for an object of the class.
OdDbObjectPtr newProxyFor(OdRxClass* objectClass) {
  const bool entity = objectClass->isDerivedFrom(OdDbEntity::classDescriptor());
  const OdDbObjectPtr proxy = OdDbObject::cast(
      odrxCreateObjectByClassName(OdString(entity ? u"AcDbProxyEntity" : u"AcDbProxyObject")));
  if (proxy.isNull())
    throw OdError(eDwgFileNeedsRecovery);
  OdDbObjectImpl::getImpl(proxy)->setProxyOriginalClass(objectClass);
  return proxy;
}

bool isProxy(const OdRxClass* objectClass) {
  return isOneOf(objectClass, {u"AcDbProxyEntity", u"AcDbProxyObject"});
}

} // namespace

void OdDwgRecover::loadObjectAt(OdDbObjectPtr& result, OdUInt64 index) {
  result.release();
  if (OdDbHostAppProgressMeter* progress = meter())
    progress->meterProgress();
  if (index >= m_entries.size())
    throw OdError(eInvalidIndex);
  ObjectMapEntry& entry = m_entries[static_cast<std::size_t>(index)];
  const OdString handle = oddbFormatHandle(entry.id.getHandle());
  if (m_objectMapAddress != 0 &&
      ((entry.offset >> 32) != 0 || entry.offset >= m_objectMapAddress)) {
    reportError(message(eObjectHasInvalidOffset, handle, OdUInt32(entry.offset)), message(eSkip));
    throw OdError(eDwgFileNeedsRecovery);
  }

  OdStreamBuf* file = stream();
  file->seek(static_cast<OdInt64>(entry.offset), OdDb::kSeekFromStart);
  m_pCrc->setCrc(0xC0C1);
  OdUInt32 size = readRecordSize(file);
  const OdUInt64 end = objectsEnd();
  const OdUInt64 left = end > file->tell() ? end - file->tell() : 0;
  if (left < size) {
    // Fewer than three bytes hold no object: it is passed over like one at an invalid offset.
    if (left < 3) {
      reportError(message(eObjectHasInvalidOffset, handle, OdUInt32(entry.offset)), message(eSkip));
      releaseStubObject(entry.id);
      entry.error = true;
      return;
    }
    reportError(message(eObjectHasInvalidSize, handle, OdInt32(size)), message(eResize));
    size = static_cast<OdUInt32>(left - 2);
  }
  OdBinaryData data;
  data.resize(size);
  if (size)
    file->getBytes(data.asArrayPtr(), size);
  file->getByte();
  file->getByte();
  checkCrc(this, message(eObject, handle));
  readObjectRecord(result, entry, data);
}

void OdDwgRecover::readObjectRecord(OdDbObjectPtr& result, ObjectMapEntry& entry,
                                    OdBinaryData& data) {
  const OdDb::DwgVersion version = dwgVersion();
  OdDbObjectPtr object;
  try {
    const OdObjectDwgRecoverStreamPtr record =
        OdRxObjectImpl<OdObjectDwgRecoverStream>::createObject();
    record->setSplitHandles(true);
    record->openBuffer(&data, this);
    record->setObjectId(entry.id);
    OdRxClass* objectClass = classForType(record->readObjectType());
    const OdRxObjectPtr made = objectClass->createInstance();
    if (made.isNull())
      throw OdError(eNoClassId);
    object = OdDbObject::cast(made);
    if (object.isNull())
      throw OdError_NotThatKindOfClass(made->getRxClass(), OdDbObject::classDescriptor());
    result = object;
    entry.id.bindObject(object.get());
    entry.id.stub()->clearFlags(OdDbStub::kLoadPending);

    if (version >= OdDb::kAC1500)
      record->readObjectStreams();
    const OdDbHandle handle = record->readDbHandle();
    if (handle != entry.id.getHandle()) {
      const OdString expected = oddbFormatHandle(entry.id.getHandle());
      reportError(message(eObjectHasHandleDifferentFromObjectMapHandle,
                          oddbFormatObject(object.get()), oddbFormatHandle(handle)),
                  expected, expected);
    }
    // The common data and the class's own fields, read into `target`.
    OdDwgFileSplitStream::StreamPositions positions;
    record->getStreamPositions(positions);
    const auto readInto = [&](OdDbObject* target) -> OdResult {
      OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(target);
      record->setSplitHandles(false);
      impl->readXDataDwg(record.get(), target);
      record->setSplitHandles(true);
      if (impl->isEntity() && record->readBool()) {
        const OdUInt32 graphicsSize = record->readRawLong();
        if (graphicsSize != 0) {
          if (graphicsSize >= data.length()) {
            reportError(message(eGrDataOfEntityHasInvalidLength, oddbFormatObject(target),
                                OdInt32(graphicsSize)),
                        message(eSkip));
            throw OdError(eInvalidInput);
          }
          auto* entityImpl = static_cast<OdDbEntityImpl*>(impl);
          OdUInt8* graphics = entityImpl->resizeGraphicsData(graphicsSize);
          OdBinaryData dropped;
          if (!graphics) {
            dropped.resize(graphicsSize);
            graphics = dropped.asArrayPtr();
          }
          record->readBytes(graphics, graphicsSize);
        }
      }
      if (version <= OdDb::kAC1014) {
        // The size in bits of the data: the references start there.
        const OdUInt32 handleStart = record->readRawLong();
        if (OdDwgStream* handles = record->handleStream(); handles != record.get() &&
                                                           handleStart <= record->endBit() &&
                                                           handleStart >= record->position()) {
          handles->seek(handleStart, OdDb::kSeekFromStart);
          record->setEndBit(handleStart);
        }
      }
      return target->readDwgFields(record.get());
    };
    try {
      OdResult read = readInto(object.get());
      if (read == eMakeMeProxy) {
        // A class that cannot read its object yet: a proxy keeps the data and the references
        // under the same id, as a normal read does.
        const OdDbObjectPtr proxy = newProxyFor(objectClass);
        object->transferIdentityTo(proxy.get());
        object = proxy;
        result = object;
        record->seekStreamPositions(positions.data, positions.strings, positions.handles);
        read = readInto(object.get());
      }
      if (read != eOk)
        throw OdError(read);
      if (!m_rebuildingRoots) {
        convertAfterRead(object);
        result = object;
      }
    } catch (const OdError&) {
      // A proxy that cannot be read is not kept as far as it went.
      if (isProxy(object->getRxClass()))
        throw;
    }
    if (record->position() != record->endBit())
      throw OdError(eObjectImproperlyRead);
    // References left over (whole bytes after the last one read) are read and dropped.
    OdDwgStream* handles = record->handleStream();
    bool leftOver = false;
    try {
      while (record->bitsLeft(OdDbDwgFiler::RecordPart::kReferences) >= 8) {
        OdDbHandle unused;
        handles->readHandleWithCode(unused);
        leftOver = true;
      }
    } catch (const OdError&) {
      leftOver = true;
    }
    if (!leftOver)
      entry.loaded = true;
  } catch (const OdError&) {
    if (object.isNull()) {
      reportError(message(eObject_761, oddbFormatHandle(entry.id.getHandle())), message(eSkip));
      releaseStubObject(entry.id);
      entry.error = true;
      result.release();
      return;
    }
    const OdRxClass* objectClass = object->getRxClass();
    const OdString finding = message(eObjectHasInvalidData, oddbFormatObject(object.get()));
    if (isOneOf(objectClass, kReplacedClasses)) {
      reportError(finding, message(eRemoved));
      // A text of the class name keeps the handle, so references to it stay valid.
      const OdDbTextPtr text = OdDbText::createObject();
      text->setTextString(objectClass->name());
      if (const OdDbEntityPtr entity = OdDbEntity::cast(object); !entity.isNull())
        entity->handOverDataTo(text.get());
      entry.id.stub()->detachObject();
      entry.id.bindObject(text.get());
      // Erased in place: without undo an erase would free it and its id with it.
      entry.id.stub()->setFlags(OdDbStub::kErased);
      entry.error = true;
      result = text;
    } else if (isOneOf(objectClass, kDroppedClasses)) {
      reportError(finding, message(eRemoved));
      entry.id.stub()->detachObject();
      entry.id.stub()->setObject(nullptr);
      entry.id.stub()->setFlags(OdDbStub::kPermanentlyErased);
      entry.error = true;
      result.release();
    } else {
      reportError(finding, message(eRecover));
      entry.loaded = true;
      entry.error = true;
    }
  }
  if (result.isNull())
    return;
  fileSymbolTableRecord(result.get());
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(result);
  impl->setFlags(OdDbObjectImpl::kNew | OdDbObjectImpl::kModified | OdDbObjectImpl::kXDataModified,
                 false);
  impl->setOpenMode(OdDb::kNotOpen);
  entry.id.stub()->setFlags(OdDbStub::kTouched);
}

void OdDwgRecover::fileSymbolTableRecord(OdDbObject* record) {
  const OdRxClass* recordClass = record->getRxClass();
  int row = 0;
  while (row < kRootTableCount && oddwgRootTables[row].recordClass() != recordClass)
    ++row;
  if (row == kRootTableCount)
    return;
  OdDbDatabase* db = database();
  const OdDbObjectId tableId = oddwgRootTableId(db, row);
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull(OdDb::kForWrite));
  if (table.isNull())
    return;
  const OdDbObjectId recordId = record->objectId();
  const OdDbSymbolTableRecordPtr named = OdDbSymbolTableRecord::cast(record);
  const OdString name = named.isNull() ? OdString() : named->getName();
  const auto addById = [&] {
    OdDbSymbolTableImpl::getImpl(table)->appendLoadedId(recordId);
    record->setOwnerId(tableId);
  };
  if (!table->has(recordId)) {
    reportError(message(eRecordIsSkipped, oddbFormatObject(record)), message(eAdd));
    const bool space = name.compareIgnoringCase(u"*Model_Space") == 0 ||
                       name.compareIgnoringCase(u"*Paper_Space") == 0;
    if (row == kR12BlockTable && !space) {
      addById();
    } else {
      try {
        table->add(named.get());
      } catch (const OdError&) {
        addById();
      }
    }
  }
  const OdDbObjectId ownerId = record->ownerId();
  if (ownerId != tableId) {
    const OdString tableText = oddbFormatObject(table.get());
    reportObjectError(record, message(eOwnerId, oddbFormatObjectId(ownerId)), tableText, tableText);
    record->setOwnerId(tableId);
  }
  if (row == kR12BlockTable && dwgVersion() >= OdDb::kAC1500 &&
      name.midPart(0, 12) == OdString(u"*Paper_Space"))
    m_paperSpaceBlocks.append(recordId);
}
