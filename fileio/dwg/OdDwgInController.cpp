/*
 * Gives the reading side of DWG files its shared services: fetching the preview pictures, turning
 * object type numbers into classes, decoding the file's packed numbers and loading object records.
 * Type numbers from 500 up depend on the database's class list, so that list must be filled by
 * addClassRecord() or useClassList() before classForType() is asked about them. readObjectData()
 * then fills an object from its record, and convertAfterRead() lets the object be converted or
 * replaced. At the end of a load, queued proxies are restored, and the entity chains of older
 * files are made into lists. Sizes and counts taken from the file are tested before buffers are
 * made from them, and damage is mostly raised as OdError; the preview reader swallows it instead.
 */
#include "fileio/dwg/OdDwgInController.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDbProxy.h"
#include "database/services/proxy/OdDwgProxyFiler.h"
#include "fileio/dwg/OdDwgClassListRebuild.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"

#include <array>

OD_RX_DEFINE_CLASS(OdDwgInController, OdDwgFileController, nullptr)

namespace {

// The two proxy numbers lie just below the custom range, so classForType() must look for them
// before it refuses what is under 500.
constexpr OdUInt32 kProxyEntityType = 498;
constexpr OdUInt32 kProxyObjectType = 499;
constexpr OdUInt32 kFirstCustomType = 500;

// Reads four bytes, lowest first, whatever the byte order of the machine: 10 02 00 00 (hex) gives
// 0x210, which is 528. Each byte is widened to unsigned before the shift, because a top byte of
// 0x80 or more would otherwise be shifted into the sign bit of an int.
OdUInt32 readLong(OdStreamBuf* stream) {
  std::array<OdUInt8, 4> bytes{};
  stream->getBytes(bytes.data(), 4);
  return OdUInt32(bytes[0]) | (OdUInt32(bytes[1]) << 8) | (OdUInt32(bytes[2]) << 16) |
         (OdUInt32(bytes[3]) << 24);
}

// The cast does not check the type, so the entry under the name must be a class. classForType()
// tests the result for null.
OdRxClass* classByName(const OdChar* name) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  return static_cast<OdRxClass*>(classes->getByKey(OdString(name)).get());
}

// Preview entry codes and the array each fills.
OdBinaryData* previewArray(OdDbPreviewData& preview, OdUInt8 code) {
  switch (code) {
  case 1:
    return &preview.m_header;
  case 2:
    return &preview.m_bmp;
  case 3:
    return &preview.m_wmf;
  case 6:
    return &preview.m_png;
  // A null result tells readPreviewImage() that the code is not one it can place.
  default:
    return nullptr;
  }
}

} // namespace

// The address is stored only when the read succeeds; if the file is too short for it, the preview
// is emptied and m_imageAddress keeps its earlier value.
void OdDwgInController::loadPreviewImage(OdDbPreviewData* preview) {
  if (!preview)
    return;
  try {
    OdStreamBuf* file = stream();
    file->seek(13, OdDb::kSeekFromStart);
    // A value above 0x7FFFFFFF turns negative here, and readPreviewImage() takes a negative
    // address as no preview.
    m_imageAddress = static_cast<OdInt32>(readLong(file));
  } catch (const OdError&) {
    preview->clear();
    return;
  }
  readPreviewImage(preview);
}

// Works in two passes: the table of entries is read and checked in full, and only then are the
// pictures copied. Damage in the table is thus found before any array is filled. The stream is
// left wherever the last read ended, so a caller that needs its old position must seek back.
void OdDwgInController::readPreviewImage(OdDbPreviewData* preview) {
  if (!preview)
    return;
  preview->clear();
  try {
    OdStreamBuf* file = stream();
    const OdUInt64 length = file->length();
    // The sum is made in 64 bits, so an address near the top of the 32-bit range cannot overflow.
    const OdInt64 start = static_cast<OdInt64>(m_imageAddress) + 16;
    if (m_imageAddress < 0 || static_cast<OdUInt64>(start) >= length)
      return;
    file->seek(start, OdDb::kSeekFromStart);
    // The call is still needed, as it moves the stream past these four bytes to the entry count.
    readLong(file); // overall size, not used
    const OdUInt8 count = file->getByte();
    // One to three entries are accepted. As that is fewer than the four slots of the entries
    // array, `used` cannot run past its end.
    if (count == 0 || count >= 4)
      return;
    struct Entry {
      OdBinaryData* array = nullptr;
      OdUInt32 start = 0;
      OdUInt32 size = 0;
    };
    std::array<Entry, 4> entries{};
    std::size_t used = 0;
    for (OdUInt8 i = 0; i < count; ++i) {
      const OdUInt8 code = file->getByte();
      OdBinaryData* array = previewArray(*preview, code);
      // The arrays are still empty at this point, since nothing is copied before the table is
      // complete.
      if (!array)
        return; // an unknown code ends the whole reading
      // The first entry for an array wins. A later one with the same code has its start and size
      // skipped, 4 bytes each, to reach the next code.
      bool met = false;
      for (std::size_t k = 0; k < used; ++k)
        met = met || entries[k].array == array;
      if (met) {
        file->seek(8, OdDb::kSeekFromCurrent);
        continue;
      }
      Entry& entry = entries[used++];
      entry.array = array;
      // Start and size are added as 64-bit numbers in the test below, so a large pair cannot wrap
      // round to a small sum: 0xFFFFFFF0 + 0x20 would give 0x10 in 32 bits and pass. With a file
      // of 1400 bytes, a start of 1000 and a size of 500 reach 1500 and are refused.
      entry.start = readLong(file);
      entry.size = readLong(file);
      // Sizes come from the file: an entry reaching past its end is damage, not an allocation.
      if (OdUInt64(entry.start) + entry.size > length)
        throw OdError(eInvalidInput);
    }
    // The arrays are filled in this fixed order, not in the order of the table. At most one entry
    // matches each array, because repeats were dropped above.
    for (OdBinaryData* array :
         {&preview->m_header, &preview->m_bmp, &preview->m_wmf, &preview->m_png}) {
      for (std::size_t k = 0; k < used; ++k) {
        // An entry of size 0 leaves its array empty without a seek or a read.
        if (entries[k].array != array || entries[k].size == 0)
          continue;
        array->resize(entries[k].size);
        file->seek(entries[k].start, OdDb::kSeekFromStart);
        file->getBytes(array->asArrayPtr(), entries[k].size);
      }
    }
  } catch (const OdError&) {
    // A failure halfway through the copying also empties the arrays already filled, so the caller
    // gets either the whole set or nothing.
    preview->clear();
  }
}

// Tests the number ranges from the lowest up, each branch returning or throwing, so a later test
// can rely on the earlier ones having failed. It does not return null: a type without a class ends
// in an error.
OdRxClass* OdDwgInController::classForType(OdUInt32 type) const {
  if (type == 0)
    throw OdError(eInvalidInput);
  if (type < OdDbDwgClassMap::kNumEntries) {
    OdDbDwgClassMap* map = oddbDwgClassMap();
    // The type is below kNumEntries here, so narrowing it to 16 bits loses nothing.
    OdRxClass* found = map ? map->lookup(static_cast<OdUInt16>(type)) : nullptr;
    // A class with an empty name counts as no class, just like a missing map or entry.
    if (!found || found->name().isEmpty())
      throw OdError(eDwgFileNeedsRecovery);
    return found;
  }
  if (type == OdDbDwgClassMap::kNumEntries) {
    OdDb::MaintReleaseVer maintenance = 0;
    // The order of the conditions matters: the call to dwgVersion() fills `maintenance`, which the
    // next condition compares. In other versions or maintenance releases this number is refused.
    if (dwgVersion(&maintenance) == OdDb::kAC1018b && maintenance == 0 &&
        OdDbColor::classDescriptor())
      return OdDbColor::classDescriptor();
    throw OdError(eDwgFileNeedsRecovery);
  }
  if (type == kProxyEntityType || type == kProxyObjectType) {
    OdRxClass* proxy =
        classByName(type == kProxyEntityType ? u"AcDbProxyEntity" : u"AcDbProxyObject");
    if (!proxy)
      throw OdError(eDwgFileNeedsRecovery);
    return proxy;
  }
  // What is left under 500 has no class: with the built-in map ending at 82 and the colour class
  // at 83, these are the numbers 84 to 497.
  if (type < kFirstCustomType)
    throw OdError(eDwgFileNeedsRecovery);
  return customClass(type);
}

OdRxClass* OdDwgInController::customClass(OdUInt32 type) const {
  OdDbDatabase* db = database();
  if (!db || type < kFirstCustomType || m_typesWithoutClass.count(type) != 0)
    throw OdError(eDwgFileNeedsRecovery);
  const OdRxDictionary* classes = OdDbDatabaseImpl::getImpl(db)->m_pClassesDictionary.get();
  // The list is counted from 0 while the types start at 500, so type 503 is entry 3.
  const OdRxObjectPtr item = classes ? classes->getById(type - kFirstCustomType) : OdRxObjectPtr();
  // The class list keeps the class: the descriptor outlives the smart pointer.
  OdRxClass* found = OdRxClass::cast(item.get()).get();
  if (!found)
    throw OdError(eDwgFileNeedsRecovery);
  return found;
}

// A proxy class record is built first in every case, as it carries the names by which
// registeredClassOf() looks for a real class.
void OdDwgInController::addClassRecord(OdInt32 number, const OdString& appName,
                                       const OdString& className, const OdString& dxfName,
                                       OdUInt16 proxyFlags, bool wasProxy, bool isEntity,
                                       OdInt32 classVersion, OdInt32 maintenance) {
  const OdProxyClassPtr record = OdProxyClass::createObject();
  record->setRecord(appName, className, dxfName, proxyFlags, wasProxy, isEntity, classVersion,
                    maintenance);
  // `stored` may be the record itself, held only as a plain pointer. The smart pointer `record`
  // keeps it alive until it has been handed to the class list below.
  OdRxClass* stored = registeredClassOf(record.get());
  if (number < 0)
    oddbAddClass(database(), stored, false);
  else
    oddbAddClassAt(database(), number, stored);
}

// A database must be set before this call. The map's keys are type numbers counted from 500, not
// positions in the list.
void OdDwgInController::useClassList(const std::map<OdUInt32, OdDwgClassEntry>& entries) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database());
  // A list that already has entries is replaced by a fresh one rather than added to, so that no
  // old class stays at a number the new entries leave open.
  if (impl->m_pClassesDictionary->entryCount() != 0)
    impl->m_pClassesDictionary =
        OdRxObjectImpl<OdRxClassesDictionaryImpl, OdRxDictionary>::createObject();
  // The map gives its numbers in rising order, so the lowest entry comes first and is the one
  // copied to 500. With entries 503 and 505, the class of 503 is added at 500 and at 503, then the
  // class of 505 at 505.
  for (const auto& [number, entry] : entries) {
    // A list that starts above 500 holds a copy of its first class at 500 until the end.
    if (number > kFirstCustomType && impl->m_pClassesDictionary->entryCount() == 0)
      addClassRecord(OdInt32(kFirstCustomType), entry.appName, entry.className, entry.dxfName,
                     entry.proxyFlags, entry.wasProxy, entry.isEntity, entry.classVersion,
                     entry.maintenance);
    addClassRecord(OdInt32(number), entry.appName, entry.className, entry.dxfName, entry.proxyFlags,
                   entry.wasProxy, entry.isEntity, entry.classVersion, entry.maintenance);
  }
  m_typesWithoutClass.clear();
  // An empty map has no last entry, so rbegin() may not be read from it.
  if (!entries.empty()) {
    // Notes each gap from 500 up to the last number, which is itself an entry and so need not be
    // tested. Entries 503 and 505 give the gaps 500, 501, 502 and 504; 500 is among them although
    // it holds a copy, which is what makes customClass() refuse it.
    for (OdUInt32 number = kFirstCustomType; number < entries.rbegin()->first; ++number) {
      if (!entries.count(number))
        m_typesWithoutClass.insert(number);
    }
  }
  m_classesRebuilt = true;
}

// Throws for a type without a class, as classForType() does, rather than answering false.
bool OdDwgInController::isThreadLoadable(OdUInt32 type) const {
  return (classForType(type)->customFlags() & 0x80) != 0;
}

// The bytes 96 01 (hex) give 0x16 + (1 << 7) = 22 + 128 = 150, and 2 is returned. The top bit of a
// byte says that another follows. `result` is built up while reading, so after a throw it holds a
// partial value.
OdUInt32 OdDwgInController::readModularChar(OdUInt64& result) {
  OdStreamBuf* file = stream();
  result = 0;
  for (OdUInt32 i = 0; i < 10; ++i) {
    const OdUInt8 byte = file->getByte();
    // The tenth byte is shifted by 63, so only its lowest bit still fits into the 64 bits.
    result |= OdUInt64(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0)
      return i + 1;
  }
  throw OdError(eDwgFileNeedsRecovery);
}

// The bytes 85 41 (hex) give 5 from the first and 1 << 7 = 128 from the low 6 bits of the last;
// bit 0x40 of the last is set, so the result is -133. Unlike readModularChar(), this sets `result`
// only once the number is complete.
OdUInt32 OdDwgInController::readSignedModularChar(OdInt32& result) {
  OdStreamBuf* file = stream();
  OdUInt64 value = 0;
  for (OdUInt32 i = 0; i < 6; ++i) {
    const OdUInt8 byte = file->getByte();
    if (byte & 0x80) {
      value |= OdUInt64(byte & 0x7F) << (7 * i);
      continue;
    }
    value |= OdUInt64(byte & 0x3F) << (7 * i);
    // Six bytes can carry up to 41 bits, more than fit the result. The mask keeps the low 31, so
    // the magnitude is not negative and changing its sign cannot overflow.
    const auto magnitude = static_cast<OdInt32>(value & 0x7FFFFFFF);
    result = (byte & 0x40) ? -magnitude : magnitude;
    return i + 1;
  }
  throw OdError(eDwgFileNeedsRecovery);
}

void OdDwgInController::resolveArrowBlockNames(OdDbDatabase* database) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // These stand in the same order as m_arrowNames, and the loop pairs them by index, so a change
  // to one order needs the same change to the other.
  OdDbObjectId* const variables[] = {&impl->m_DIMBLK, &impl->m_DIMBLK1, &impl->m_DIMBLK2};
  // A variable whose name is empty or "." keeps the value it has.
  for (int i = 0; i < 3; ++i) {
    if (!m_arrowNames[i].isEmpty() && m_arrowNames[i] != OdString(u"."))
      *variables[i] = oddbFindOrCreateArrowBlock(m_arrowNames[i], database);
  }
}

// The size is tested before the buffer is made, so a damaged size cannot cause a huge allocation.
// The buffer is shared by all calls: the bytes of the section read before are gone afterwards.
void OdDwgInController::readSectionBytes(OdInt64 size) {
  OdStreamBuf* file = stream();
  const OdUInt64 position = file->tell();
  const OdUInt64 length = file->length();
  // The order keeps the unsigned arithmetic right: a negative size is refused before it is cast,
  // and a position beyond the length before it is subtracted. The last test makes sure that the
  // size survives the cast to 32 bits.
  if (size < 0 || position > length || static_cast<OdUInt64>(size) > length - position ||
      size > 0x7FFFFFFF)
    throw OdError(eInvalidInput);
  m_sectionBuffer.resize(static_cast<OdUInt32>(size));
  if (size > 0)
    file->getBytes(m_sectionBuffer.asArrayPtr(), static_cast<OdUInt32>(size));
}

// The bytes 02 05 01 2F (hex) give code 5 and handle 0x12F, which is 303. A count of 0 gives
// handle 0.
void oddbReadRawHandle(OdStreamBuf* stream, OdUInt8& code, OdUInt64& handle) {
  const OdUInt8 count = stream->getByte();
  code = stream->getByte();
  // Eight bytes fill the 64-bit handle; a ninth would push the first one out. When this throws,
  // `code` has been set already but `handle` has not been touched.
  if (count > 8)
    throw OdError(eDwgFileNeedsRecovery);
  handle = 0;
  for (OdUInt8 i = 0; i < count; ++i)
    handle = (handle << 8) | stream->getByte();
}

// Deferral is switched off first, so that a restore set off inside the loop is done at once and
// not put in a queue that has already been taken.
void OdDwgInController::restoreQueuedProxies() {
  setRestoreDeferred(false);
  for (const OdDbObjectId& id : takeRestoreIds()) {
    // An id that no longer opens is passed over, and so is an object that has stopped being a
    // proxy since it was queued.
    const OdDbObjectPtr proxy = id.openObjectOrNull(OdDb::kForWrite);
    if (!proxy.isNull() && oddbProxyStuff(proxy.get()))
      oddbRestoreObjectFromProxy(proxy.get(), this);
  }
}

namespace {

// The plain read's answer to a chain that led to an object that is no entity (the error of the
// chain's conversion): the walk appends each id before it opens it, so the object ends the
// record's list, after the entity whose link led to it.
OdError chainDamage(const OdDbBlockTableRecord* record, const OdError& error) {
  // Runs right after a failed conversion and depends on the list being as the walk left it: the
  // last id is the object the walk stopped at.
  const OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record);
  OdDbObjectIdLinkedArray::Position last = impl->end();
  OdDbObjectIdLinkedArray::moveBackward(last);
  const OdDbObjectPtr found = OdDbObjectIdLinkedArray::isDone(last)
                                  ? OdDbObjectPtr()
                                  : OdDbObjectIdLinkedArray::at(last).openObjectOrNull();
  // When the list is empty, or its last object cannot be opened or is an entity after all, there
  // is no culprit to name. The message then gives the record and the text of the first error.
  if (found.isNull() || oddbIsEntity(found.get()))
    return oddwgDetailedError(eDwgFileNeedsRecovery,
                              oddbFormatObject(record) + OdString(u": ") + error.description());
  const OdString what = oddbFormatObject(found.get()) + OdString(u", which is no entity");
  // Steps back once more, from the wrong object to the one whose link led to it. If there is none,
  // the record itself points to the wrong object, and the message says so.
  OdDbObjectIdLinkedArray::Position holder = last;
  OdDbObjectIdLinkedArray::moveBackward(holder);
  if (OdDbObjectIdLinkedArray::isDone(holder))
    return oddwgDetailedError(eDwgFileNeedsRecovery, oddbFormatObject(record) +
                                                         OdString(u": its first entity is ") +
                                                         what);
  const OdDbObjectId holderId = OdDbObjectIdLinkedArray::at(holder);
  // If the holder does not open, the message falls back on its id, so the place of the damage is
  // still named.
  const OdDbObjectPtr entity = holderId.openObjectOrNull(OdDb::kForRead, true);
  return oddwgDetailedError(
      eDwgFileNeedsRecovery,
      (entity.isNull() ? oddbFormatObjectId(holderId) : oddbFormatObject(entity.get())) +
          OdString(u": the entity after it in ") + oddbFormatObject(record) + OdString(u" is ") +
          what);
}

} // namespace

// Does nothing without a database, for versions after kAC1015, or when the block table does not
// open. A plain read stops at the first damaged record, leaving the later ones unconverted; with
// audit info, each record goes through the audited conversion instead.
void OdDwgInController::resolveEntityChains() {
  OdDbDatabase* db = database();
  if (!db || dwgVersion() > OdDb::kAC1015)
    return;
  const OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrNull());
  if (blocks.isNull())
    return;
  OdAuditInfo* auditInfo = getAuditInfo();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr block = it->getRecordId().openObjectOrNull();
    // A table entry that does not open, or is no block table record, is passed over.
    auto* record = dynamic_cast<OdDbBlockTableRecord*>(block.get());
    if (!record)
      continue;
    OdDbBlockTableRecordImpl* impl = OdDbBlockTableRecordImpl::getImpl(record);
    // The audited conversion is given the audit info to report through, and the block begin test
    // further down is left out on this path.
    if (auditInfo) {
      impl->convertChainToListAudited(auditInfo);
      continue;
    }
    try {
      impl->convertChainToList();
    } catch (const OdError& error) {
      // Only the wrong-class error is turned into a message naming the objects. Any other error
      // goes on unchanged to the caller.
      if (error.code() != eNotThatKindOfClass)
        throw;
      throw chainDamage(record, error);
    }
    // The record's block begin, of another class, is as much damage of the record.
    const OdDbObjectPtr begin = impl->m_blockBeginId.openObjectOrNull(OdDb::kForRead, true);
    // A missing block begin is let through here; only one that opens and is of another class
    // counts as damage.
    if (!begin.isNull() && !begin->getRxClass()->isDerivedFrom(OdDbBlockBegin::classDescriptor()))
      throw oddwgDetailedError(eDwgFileNeedsRecovery, oddbFormatObject(record) +
                                                          OdString(u": its block begin is ") +
                                                          oddbFormatObject(begin.get()) +
                                                          OdString(u", which is no block begin"));
  }
}

// The stub is fetched before the conversion, because it is the stub that shows afterwards which
// object the id stands for.
void OdDwgInController::convertAfterRead(OdDbObjectPtr& object) {
  OdDbStub* stub = object->objectId().stub();
  object->convertAfterLoad(OdDb::kDwg, dwgVersion(), getAuditInfo());
  // The conversion may hand the id to an object that replaces this one.
  if (stub && stub->object() && stub->object() != object.get()) {
    // This must come before the assignment below, while `object` still points to the replaced
    // object; afterwards the smart pointer may have let it go.
    OdDbObjectImpl::getImpl(object)->setOpenMode(OdDb::kNotOpen);
    object = OdDbObject::cast(stub->object());
  }
}

// The parts must be read in this order, as each begins where the one before ended. The stream's
// setting for split handles is switched off for the extended data and put back on both ways out,
// so an error there does not leave the stream changed for its next user.
OdResult OdDwgInController::readObjectData(OdDwgFileSplitStream* objectStream, OdDbObject* object) {
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  // The extended data's application handles lie among the data, not in the handle part.
  const bool split = objectStream->isSplit();
  objectStream->setSplitHandles(false);
  try {
    impl->readXDataDwg(objectStream, object);
  } catch (...) {
    objectStream->setSplitHandles(split);
    throw;
  }
  objectStream->setSplitHandles(split);
  if (impl->isEntity()) {
    // A flag comes first, and the size is in the record only when the flag is true.
    if (objectStream->readBool()) {
      // The 32-bit size is turned to unsigned before it is widened, so a damaged negative one
      // becomes huge, -1 giving 4294967295, and fails the test against the data left.
      const OdUInt64 size = dwgVersion() > 27 ? static_cast<OdUInt64>(objectStream->readInt64())
                                              : static_cast<OdUInt32>(objectStream->readRawInt32());
      // Graphics sizes come from the file: checked against the data left before any buffer.
      if (size > objectStream->bitsLeft() / 8)
        throw OdError_DwgObjectImproperlyRead();
      auto* entityImpl = static_cast<OdDbEntityImpl*>(impl);
      // Storage is made in the entity itself and the bytes are read straight into it, with no
      // buffer in between.
      if (OdUInt8* graphics = entityImpl->resizeGraphicsData(static_cast<OdUInt32>(size)))
        objectStream->readBytes(graphics, static_cast<OdUInt32>(size));
    }
  }
  if (dwgVersion() <= OdDb::kAC1014) {
    // The size in bits of the data: the references start there.
    const OdUInt32 handleStart = static_cast<OdUInt32>(objectStream->readRawInt32());
    // The start is used only if the references have a stream of their own and it lies between the
    // current position and the end of the data. With the position at bit 400 and the end at 1000,
    // a start of 900 is taken, while 300 or 1200 is ignored and both streams stay as they are.
    if (OdDwgStream* handles = objectStream->handleStream();
        handles != objectStream && handleStart <= objectStream->endBit() &&
        handleStart >= objectStream->position()) {
      handles->seek(handleStart, OdDb::kSeekFromStart);
      // The data now ends where the references begin, so the object's fields cannot run on into
      // them as if they were data.
      objectStream->setEndBit(handleStart);
    }
  }
  return object->readDwgFields(objectStream);
}
