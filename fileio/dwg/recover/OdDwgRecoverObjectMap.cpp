// The object map of a damaged R13-R2000 file: read page by page into the recover's entries, or
// rebuilt by walking the object records when it cannot be found or read; then the class of every
// entry and the first object of each root table class.

#include "fileio/dwg/recover/OdDwgRecover.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "fileio/dwg/OdDwgObjectRecordWalk.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "fileio/dwg/internal/OdDwgScopes.h"
#include "fileio/dwg/recover/OdObjRecoverResolver.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Map pages and objects are counted in steps of this many bytes on the meter.
constexpr OdUInt32 kMeterStep = 2032;
constexpr OdUInt8 kClassesEndSentinel[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                             0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};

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
    std::vector<std::pair<OdUInt64, OdInt64>> page;
    while (file->tell() < end) {
      m_pCrc->setCrc(0xC0C1);
      const OdUInt64 pageStart = file->tell();
      const OdUInt16 pageSize = readBigEndianShort(file);
      // A page counts its size field; it must lie within the file with its CRC.
      if (pageSize < 2 || pageStart + pageSize + 2 > file->length())
        throw OdError(eInvalidInput);
      countBytes(meter(), counted, pageSize);
      // A page's entries count once its CRC holds: a damaged page gives none.
      page.clear();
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
        page.emplace_back(handle, offset);
      }
      const OdUInt16 running = m_pCrc->crc();
      if (readBigEndianShort(file) != running)
        throw OdError(eInvalidInput);
      for (const auto& [pageHandle, pageOffset] : page) {
        // A handle that occurs twice makes the whole map unusable.
        if (!db->getObjectIdByHandle(OdDbHandle(pageHandle)).isNull())
          throw OdError(eInvalidInput);
        addEntry(db->getObjectIdByHandle(OdDbHandle(pageHandle), true),
                 static_cast<OdUInt64>(pageOffset));
      }
      if (offset == 0)
        break;
    }
  } catch (const OdError&) {
    // Entries read before the damage stay, unless they name other records; they give the rebuild
    // its start.
    dropEntriesOfOtherRecords();
    reportError(message(eObjectMapHasErrors), message(eReconstruct));
    rebuildObjectMap();
    resolveEntryClasses();
    return;
  }
  // A map whose pages hold their CRCs may still be damaged: entries that name records of other
  // handles or offsets past the objects say so.
  if (dropEntriesOfOtherRecords()) {
    reportError(message(eObjectMapHasErrors), message(eReconstruct));
    rebuildObjectMap();
  }
  resolveEntryClasses();
}

void OdDwgRecover::rebuildObjectMap() {
  OdDbDatabase* db = database();
  m_objectMapRebuilt = true;
  reportInfo(message(eHandleTableObjectMapWasReconstructedFromObje));
  // The entries read from intact map pages stay; the walk adds the records they lack.
  std::unordered_set<OdUInt64> mapped;
  OdUInt64 firstMapped = 0;
  for (const ObjectMapEntry& entry : m_entries) {
    if (entry.error)
      continue;
    mapped.insert(OdUInt64(entry.id.getHandle()));
    if (entry.offset != 0 && (firstMapped == 0 || entry.offset < firstMapped))
      firstMapped = entry.offset;
  }
  // The walk starts at the first record after the classes, which lies a few bytes past their end
  // sentinel; without the sentinel, at the first entry of the map.
  const OdUInt64 sentinel = findInFile(this, kClassesEndSentinel, sizeof kClassesEndSentinel);
  OdUInt64 start = sentinel != 0 ? sentinel + sizeof kClassesEndSentinel : firstMapped;
  if (firstMapped != 0 && firstMapped < start)
    start = firstMapped;
  if (start == 0) {
    m_objectMapAddress = 0;
    m_sections[kObjectMap].address = 0;
    throw OdError(eRecoveryFailed);
  }
  if (m_entries.empty()) {
    m_objectMapAddress = 0;
    m_sections[kObjectMap].address = 0;
  }
  const std::vector<OdUInt8>& bytes = m_fileCopy;
  const OdUInt64 end = std::min<OdUInt64>(objectsEnd(), bytes.size());

  startProgress(db, message(eLoadingObjectMapFromObjects));
  const OdDwgProgressScope progress(this);
  if (OdDbHostAppProgressMeter* progress = meter())
    progress->setLimit(static_cast<OdInt32>((end > start ? end - start : 0) / kMeterStep + 1));
  // Records the map's intact pages listed keep their entries; a handle met again is an invalid
  // entry of its own.
  class Walk : public OdDwgObjectRecordWalk {
  public:
    Walk(OdDwgRecover* recover, const std::unordered_set<OdUInt64>& mapped)
        : OdDwgObjectRecordWalk(recover), m_pRecover(recover), m_mapped(mapped) {}
    OdUInt64 m_counted = 0;

  private:
    OdSmartPtr<OdDwgFileSplitStream> newRecordStream() override {
      return OdRxObjectImpl<OdObjectDwgRecoverStream>::createObject();
    }
    void recordFound(const Record& record) override {
      if (!m_mapped.count(OdUInt64(record.handle))) {
        OdDbDatabase* db = m_pRecover->database();
        const OdDbObjectId id = db->getObjectIdByHandle(record.handle, true);
        std::vector<ObjectMapEntry>& entries = m_pRecover->m_entries;
        if (id.stub()->object()) {
          // Met before: the second record of the handle is invalid.
          entries.push_back(ObjectMapEntry{id, record.offset, false, true, record.objectClass});
        } else {
          m_pRecover->addEntry(id, record.offset);
          entries.back().objectClass = record.objectClass;
        }
      }
      countBytes(m_pRecover->meter(), m_counted, record.length);
    }
    void damageFound(OdUInt64 at, OdUInt64 size, bool fits) override {
      // A record that fits with a CRC that does not hold, or a size beyond the objects.
      if (fits) {
        OdString address;
        address.format(u"Object at address %08X", OdUInt32(at));
        m_pRecover->reportError(m_pRecover->message(eCRCDoesNotMatchIn, address),
                                m_pRecover->message(eSkip));
      } else {
        m_pRecover->reportError(
            m_pRecover->message(eObjectAtAddressHasInvalidSize, OdUInt32(at), OdInt32(size)),
            m_pRecover->message(eSkip));
      }
    }
    void bytePassed() override { countBytes(m_pRecover->meter(), m_counted, 1); }

    OdDwgRecover* m_pRecover;
    const std::unordered_set<OdUInt64>& m_mapped;
  };
  Walk walk(this, mapped);
  walk.walk(bytes.data(), start, end);
  if (m_entries.empty())
    throw OdError(eRecoveryFailed);
}

bool OdDwgRecover::dropEntriesOfOtherRecords() {
  OdStreamBuf* file = stream();
  const OdUInt64 end = objectsEnd();
  // Each entry's record: its handle, or none when there is no whole record at the offset.
  std::vector<bool> unreadable(m_entries.size(), false);
  std::vector<bool> otherRecord(m_entries.size(), false);
  bool mapDamaged = false;
  OdBinaryData data;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const ObjectMapEntry& entry = m_entries[i];
    if (entry.error)
      continue;
    // No record makes the map give an offset past the objects.
    if ((entry.offset >> 32) != 0 || entry.offset >= end) {
      unreadable[i] = mapDamaged = true;
      continue;
    }
    try {
      file->seek(static_cast<OdInt64>(entry.offset), OdDb::kSeekFromStart);
      const OdUInt32 size = readRecordSize(file);
      if (size == 0 || size + 2 > end - file->tell())
        throw OdError(eInvalidInput);
      data.resize(size);
      file->getBytes(data.asArrayPtr(), size);
      const OdObjectDwgRecoverStreamPtr record =
          OdRxObjectImpl<OdObjectDwgRecoverStream>::createObject();
      record->setSplitHandles(true);
      record->openBuffer(&data, this);
      record->readObjectType();
      if (dwgVersion() >= OdDb::kAC1500)
        record->readObjectStreams();
      if (record->readDbHandle() != entry.id.getHandle())
        otherRecord[i] = mapDamaged = true;
    } catch (const OdError&) {
      unreadable[i] = true;
    }
  }
  if (!mapDamaged)
    return false;
  // The walk of the records finds them where they lie: those entries go, and so do those that
  // lead to no record.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (!otherRecord[i] && !unreadable[i])
      continue;
    m_entries[i].error = true;
    releaseStubObject(m_entries[i].id);
  }
  return true;
}

void OdDwgRecover::resolveEntryClasses() {
  OdStreamBuf* file = stream();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    ObjectMapEntry& entry = m_entries[i];
    if (entry.error)
      continue;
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
