// The object map of a damaged R13-R2000 file: read page by page into the recover's entries, or
// rebuilt by walking the object records when it cannot be found or read; then the class of every
// entry and the first object of each root table class.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "fileio/dwg/recover/OdObjRecoverResolver.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>

namespace {

// Map pages and objects are counted in steps of this many bytes on the meter.
constexpr OdUInt32 kMeterStep = 2032;

constexpr OdUInt8 kClassesEndSentinel[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                             0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
// The first object follows the classes end sentinel by this many bytes.
constexpr OdUInt64 kObjectsAfterClasses = 0x210;

OdUInt16 readBigEndianShort(OdStreamBuf* stream) {
  const OdUInt8 high = stream->getByte();
  const OdUInt8 low = stream->getByte();
  return static_cast<OdUInt16>((high << 8) | low);
}

// Steps the meter once for every kMeterStep bytes counted.
void countBytes(OdDbHostAppProgressMeter* meter, OdUInt64& counted, OdUInt64 bytes) {
  counted += bytes;
  while (counted >= kMeterStep) {
    counted -= kMeterStep;
    if (meter)
      meter->meterProgress();
  }
}

} // namespace

void OdDwgRecover::recoverObjectMap() {
  OdDbDatabase* db = database();
  const OdString name = message(eObjectMap);
  try {
    const Locator* used = nullptr;
    for (const Locator* place : {&m_sections[kObjectMap], &m_secondHeader[kObjectMap]}) {
      if (place->address != 0 && seekToSection(this, place->address, name)) {
        used = place;
        break;
      }
    }
    if (!used) {
      reportError(message(eUnableToRecoverAddressOfSection, name), message(eFailed));
      throw OdError(eRecoveryFailed);
    }
    m_objectMapAddress = used->address;
    m_objectMapSize = used->size;
    const OdUInt64 end = m_objectMapAddress + m_objectMapSize;
    startProgress(db, message(eLoadingObjectMap));
    const OdDwgProgressScope progress(this);
    if (OdDbHostAppProgressMeter* progress = meter())
      progress->setLimit(static_cast<OdInt32>(m_objectMapSize / kMeterStep + 1));
    OdStreamBuf* file = stream();
    OdUInt64 counted = 0;
    while (file->tell() < end) {
      m_pCrc->setCrc(0xC0C1);
      const OdUInt64 pageStart = file->tell();
      const OdUInt16 pageSize = readBigEndianShort(file);
      // A page counts its size field; it must lie within the file with its CRC.
      if (pageSize < 2 || pageStart + pageSize + 2 > file->length())
        throw OdError(eInvalidInput);
      countBytes(meter(), counted, pageSize);
      OdUInt64 handle = 0;
      OdInt64 offset = 0;
      OdInt64 left = OdInt64(pageSize) - 2;
      while (left > 0) {
        OdUInt64 handleDelta = 0;
        OdInt32 offsetDelta = 0;
        left -= readModularChar(handleDelta);
        left -= readSignedModularChar(offsetDelta);
        handle += handleDelta;
        offset += offsetDelta;
        // A handle that occurs twice makes the whole map unusable.
        if (!db->getObjectIdByHandle(OdDbHandle(handle)).isNull())
          throw OdError(eInvalidInput);
        addEntry(db->getObjectIdByHandle(OdDbHandle(handle), true), static_cast<OdUInt64>(offset));
      }
      const OdUInt16 running = m_pCrc->crc();
      if (readBigEndianShort(file) != running)
        throw OdError(eInvalidInput);
      if (offset == 0)
        break;
    }
  } catch (const OdError&) {
    // Entries read before the damage stay; they give the rebuild its start.
    reportError(message(eObjectMapHasErrors), message(eReconstruct));
    rebuildObjectMap();
  }
  resolveEntryClasses();
}

void OdDwgRecover::rebuildObjectMap() {
  OdDbDatabase* db = database();
  m_objectMapRebuilt = true;
  reportInfo(message(eHandleTableObjectMapWasReconstructedFromObje));
  OdUInt64 start = 0;
  for (const ObjectMapEntry& entry : m_entries) {
    if (entry.offset != 0 && (start == 0 || entry.offset < start))
      start = entry.offset;
  }
  OdStreamBuf* file = stream();
  if (start == 0) {
    m_objectMapAddress = 0;
    m_sections[kObjectMap].address = 0;
    const OdUInt64 sentinel = findInFile(this, kClassesEndSentinel, sizeof kClassesEndSentinel);
    if (sentinel == 0)
      throw OdError(eRecoveryFailed);
    start = sentinel + kObjectsAfterClasses;
  }
  const OdUInt64 end = objectsEnd() < file->length() ? objectsEnd() : file->length();
  for (const ObjectMapEntry& entry : m_entries)
    releaseStubObject(entry.id);
  m_entries.clear();

  try {
    startProgress(db, message(eLoadingObjectMapFromObjects));
    const OdDwgProgressScope progress(this);
    if (OdDbHostAppProgressMeter* progress = meter())
      progress->setLimit(static_cast<OdInt32>((end > start ? end - start : 0) / kMeterStep + 1));
    file->seek(static_cast<OdInt64>(start), OdDb::kSeekFromStart);
    OdUInt64 counted = 0;
    OdBinaryData data;
    while (file->tell() < end) {
      const OdUInt64 address = file->tell();
      m_pCrc->setCrc(0xC0C1);
      OdUInt32 size = readRecordSize(file);
      const OdUInt64 left = end > file->tell() ? end - file->tell() : 0;
      if (left < size) {
        // Fewer than three bytes cannot hold an object: the walk ends there.
        if (left < 3) {
          reportError(message(eObjectAtAddressHasInvalidSize, OdUInt32(address), OdInt32(size)),
                      message(eSkip));
          break;
        }
        reportError(message(eObjectAtAddressHasInvalidSize, OdUInt32(address), OdInt32(size)),
                    message(eResize));
        size = static_cast<OdUInt32>(left - 2);
      } else if (size == 0) {
        reportError(message(eObjectAtAddressHasInvalidSize, OdUInt32(address), OdInt32(0)),
                    message(eSkip));
        throw OdError(eInvalidInput);
      }
      data.resize(size);
      file->getBytes(data.asArrayPtr(), size);
      file->getByte();
      file->getByte();
      countBytes(meter(), counted, OdUInt64(size) + 2);

      OdDbObjectId id;
      try {
        const OdObjectDwgRecoverStreamPtr record =
            OdRxObjectImpl<OdObjectDwgRecoverStream>::createObject();
        record->openBuffer(&data, this);
        OdRxClass* objectClass = classForType(record->readObjectType());
        if (dwgVersion() >= OdDb::kAC1500)
          record->readRawLong();
        const OdDbHandle handle = record->readDbHandle();
        id = db->getObjectIdByHandle(handle);
        if (id.isNull())
          id = db->getObjectIdByHandle(handle, true);
        if (id.stub()->object()) {
          // Met before: the second record of the handle is invalid.
          m_entries.push_back(ObjectMapEntry{id, address, false, true, objectClass});
        } else {
          addEntry(id, address);
          m_entries.back().objectClass = objectClass;
        }
      } catch (const OdError&) {
        releaseStubObject(id);
      }
    }
  } catch (const OdError&) {
    if (m_entries.empty())
      throw;
  }
}

void OdDwgRecover::resolveEntryClasses() {
  OdStreamBuf* file = stream();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    ObjectMapEntry& entry = m_entries[i];
    if (!entry.objectClass) {
      const bool inFile = (entry.offset >> 32) == 0 && entry.offset < objectsEnd();
      try {
        if (!inFile)
          throw OdError(eDwgFileNeedsRecovery);
        file->seek(static_cast<OdInt64>(entry.offset), OdDb::kSeekFromStart);
        readRecordSize(file);
        OdBinaryData head;
        head.resize(3);
        file->getBytes(head.asArrayPtr(), 3);
        const OdObjectDwgRecoverStreamPtr record =
            OdRxObjectImpl<OdObjectDwgRecoverStream>::createObject();
        record->openBuffer(&head, this);
        entry.objectClass = classForType(record->readObjectType());
      } catch (const OdError&) {
        const OdString handle = oddbFormatHandle(entry.id.getHandle());
        if (inFile)
          reportError(message(eObject_761, handle), message(eSkip));
        else
          reportError(message(eObjectHasInvalidOffset, handle, OdUInt32(entry.offset)),
                      message(eSkip));
        releaseStubObject(entry.id);
        entry.error = true;
      }
    }
    if (!entry.error)
      noteRootTable(i);
  }
}

void OdDwgRecover::noteRootTable(std::size_t entry) {
  const OdRxClass* objectClass = m_entries[entry].objectClass;
  if (!objectClass || !objectClass->isDerivedFrom(OdDbSymbolTable::classDescriptor()))
    return;
  for (int row = 0; row < kRootTableCount; ++row) {
    if (oddwgRootTables[row].tableClass() == objectClass) {
      if (m_rootSlots[row].noted == RootTableSlot::kNone)
        m_rootSlots[row].noted = entry;
      return;
    }
  }
}
