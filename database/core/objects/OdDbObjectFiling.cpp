// Filing of the object base: owner, persistent reactors, extension dictionary and data-storage
// flag in DWG; handle, reactor and extension-dictionary blocks and owner in DXF; the outer
// operations that add the class name and the extended data.

#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/objects/OdXDataBlock.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <algorithm>

namespace {

constexpr int kAppName = 1001;
// Takes the place of kAppName in the id filers: the buffer then holds the id of the application's
// record and not its name.
constexpr int kAppId = 5006;
constexpr int kLayerName = 1003;
// Written as a 16-bit code after the last buffer by dwgOut and looked for by dwgIn, so no buffer
// may use it as its own code.
constexpr int kChainEnd = -1;
constexpr OdUInt32 kIdXDataLimit = 65535;
// The number of ids for which oddbReadIdArray makes room at a time.
constexpr OdUInt32 kIdChunk = 65535;
// First release code with the data-storage flag.
constexpr OdInt32 kDsDataVersion = 30;

const OdChar kReactorsBlock[] = u"{ACAD_REACTORS";
const OdChar kXDictionaryBlock[] = u"{ACAD_XDICTIONARY";
const OdChar kBlockEnd[] = u"}";

// One result buffer in a DWG filer: its code, then its value by the code's kind. Ids are
// references, so that an id-translation filer maps them.
void writeResBufDwg(OdDbDwgFiler* filer, const OdResBuf* buffer) {
  // The code goes first because readResBufDwg needs it to choose the type of the value. The cases
  // here and there must stay in step: a kind written in one width and read in another would shift
  // everything after it.
  const int code = buffer->groupCode();
  filer->writeInt16(static_cast<OdInt16>(code));
  // Handled before the switch, since the value is an id and has to go out as a reference that the
  // filer can map.
  if (code == kAppId) {
    filer->writeHardPointerId(buffer->storedObjectId());
    return;
  }
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
    filer->writeString(buffer->getString());
    break;
  case OdDxfValueKind::Boolean:
    filer->writeBool(buffer->getBool());
    break;
  case OdDxfValueKind::Int8:
    filer->writeInt8(buffer->getInt8());
    break;
  case OdDxfValueKind::Int16:
    filer->writeInt16(buffer->getInt16());
    break;
  case OdDxfValueKind::Int32:
    filer->writeInt32(buffer->getInt32());
    break;
  case OdDxfValueKind::Int64:
    filer->writeInt64(buffer->getInt64());
    break;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    filer->writeDouble(buffer->getDouble());
    break;
  case OdDxfValueKind::Point:
    filer->writePoint3d(buffer->getPoint3d());
    break;
  case OdDxfValueKind::Binary: {
    const OdBinaryData& bytes = buffer->getBinaryChunk();
    filer->writeBinaryChunk(bytes.asArrayPtr(), bytes.length());
    break;
  }
  case OdDxfValueKind::NoValue:
    // Such a buffer could not be read back. The throw comes after the code was written, so the
    // filer's data is incomplete at this point.
    throw OdError(eInvalidGroupCode);
  default:
    // The remaining kinds go out as handles, which are plain values: an id-translation filer does
    // not map them as it maps ids.
    filer->writeDbHandle(buffer->getHandle());
    break;
  }
}

// The value of a buffer whose code has been read.
OdResBufPtr readResBufDwg(OdDbDwgFiler* filer, int code) {
  // Mirrors writeResBufDwg case by case. The caller has already read the code, because it must
  // first compare it with the end mark.
  OdResBufPtr buffer = OdResBuf::newRb(code);
  if (code == kAppId) {
    buffer->setObjectId(filer->readHardPointerId());
    return buffer;
  }
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
    buffer->setString(filer->readString());
    break;
  case OdDxfValueKind::Boolean:
    buffer->setBool(filer->readBool());
    break;
  case OdDxfValueKind::Int8:
    buffer->setInt8(filer->readInt8());
    break;
  case OdDxfValueKind::Int16:
    buffer->setInt16(filer->readInt16());
    break;
  case OdDxfValueKind::Int32:
    buffer->setInt32(filer->readInt32());
    break;
  case OdDxfValueKind::Int64:
    buffer->setInt64(filer->readInt64());
    break;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    buffer->setDouble(filer->readDouble());
    break;
  case OdDxfValueKind::Point:
    buffer->setPoint3d(filer->readPoint3d());
    break;
  case OdDxfValueKind::Binary: {
    OdBinaryData bytes;
    filer->readBinaryChunk(bytes);
    buffer->setBinaryChunk(bytes);
    break;
  }
  // The writer refuses these codes, so meeting one here means that the data and the reader are out
  // of step.
  case OdDxfValueKind::NoValue:
    throw OdError(eInvalidGroupCode);
  default:
    buffer->setHandle(filer->readDbHandle());
    break;
  }
  return buffer;
}

// The empty test comes first, so the first character is read only if there is one.
bool startsWith(const OdString& text, OdChar unit) {
  return !text.isEmpty() && text.wideChars()[0] == unit;
}

} // namespace

// --- helpers ---

void oddbReadIdArray(OdDbDwgFiler* filer, OdDbObjectIdArray& ids) {
  // A negative count is treated as 0 before it is checked.
  const OdInt32 count = OdInt32(filer->checkedCount(std::max<OdInt32>(filer->readInt32(), 0), 8,
                                                    OdDbDwgFiler::RecordPart::kReferences));
  if (filer->filerType() != OdDb::kFileFiler) {
    // Data from memory keeps null ids and their positions, so the list comes back just as it was
    // written. The file branch below drops nulls.
    ids.resize(static_cast<OdUInt32>(count));
    for (OdDbObjectId& id : ids)
      id = filer->readSoftPointerId();
    return;
  }
  // A count read from a file is not trusted with one allocation: capacity grows chunk by chunk.
  ids.clear();
  for (OdInt32 done = 0; done < count;) {
    // For 100000 ids the first pass handles 65535 and the second the remaining 34465. The inner
    // loop reads every id of the chunk, nulls included, to keep its place in the data.
    const OdInt32 chunk = std::min<OdInt32>(count - done, static_cast<OdInt32>(kIdChunk));
    ids.setCapacity(ids.length() + static_cast<OdUInt32>(chunk));
    for (OdInt32 i = 0; i < chunk; ++i) {
      const OdDbObjectId id = filer->readSoftPointerId();
      if (!id.isNull())
        ids.append(id);
    }
    done += chunk;
  }
}

// Writes the object into the filer and reads it back, so that whatever the filer does to the ids
// ends up in the object. The filer must be able to seek, since both passes begin at position 0.
void oddbRoundTripObject(OdDbDwgFiler* filer, OdDbObject* object) {
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  // Saved because dwgIn opens the object for modification, which can set the flag although the
  // graphics are the same; the old state is put back at the end.
  const bool graphics = impl->hasFlag(OdDbObjectImpl::kModifiedGraphics);
  filer->seek(0, OdDb::kSeekFromStart);
  object->dwgOut(filer);
  filer->seek(0, OdDb::kSeekFromStart);
  object->dwgIn(filer);
  impl->setFlags(OdDbObjectImpl::kModifiedGraphics, graphics);
}

OdString oddbFormatHandle(const OdDbHandle& handle) {
  return OdString(u"(") + handle.toHexString() + OdString(u")");
}

// The null id is answered here, so getHandle is called on real ids only.
OdString oddbFormatObjectId(const OdDbObjectId& id) {
  return id.isNull() ? OdString(u"(0)") : oddbFormatHandle(id.getHandle());
}

OdString oddbAuditGeneratedPrefix(OdDbHostAppServices* services) {
  OdString prefix;
  if (services)
    prefix = oddbFormatMessage(services, static_cast<OdUInt32>(eTDAUDITGENERATED));
  // The fixed text serves both when there are no host services and when their message comes back
  // empty.
  return prefix.isEmpty() ? OdString(u"$TD_AUDIT_GENERATED") : prefix;
}

OdString oddbAuditGeneratedNameForId(const OdDbObjectId& id, OdDbHostAppServices* services) {
  // Without services from the caller, those of the id's own database are used, if it has any.
  if (!services) {
    OdDbDatabase* database = id.database();
    services = database ? database->appServices() : nullptr;
  }
  return oddbAuditGeneratedPrefix(services) + OdString(u"_") + oddbFormatObjectId(id);
}

OdString oddbAuditGeneratedNameForIndex(OdInt32 number, OdDbHostAppServices* services) {
  OdString name;
  name.format(u"%ls_%d", oddbAuditGeneratedPrefix(services), number);
  return name;
}

// Gives the class name followed by the handle in brackets. An object that has no id yet ends in
// "(0)", and a null pointer gives "Null".
OdString oddbFormatObject(const OdDbObject* object) {
  if (!object)
    return OdString(u"Null");
  OdRxClass* objectClass = object->getRxClass();
  const OdString name = objectClass ? objectClass->name() : OdString();
  return name + oddbFormatObjectId(OdDbObjectImpl::getImpl(object)->objectId());
}

// --- DWG ---

void OdDbObjectImpl::writeReactorsAndExtensionDictionary(OdDbDwgFiler* filer) const {
  if (filer->filerType() == OdDb::kFileFiler) {
    // Null and erased reactors are left out of a file. From AC1015 on the references go to a
    // stream of their own and the count follows the ids written; before, references lie in
    // place, where the reader takes the count first.
    const auto kept = [](const OdDbObjectId& id) { return !id.isNull() && !id.isErased(); };
    const bool countFirst = filer->dwgVersion() <= OdDb::kAC1014;
    if (countFirst) {
      // Counted with the same test that the loop below applies. If the two differed, the reader
      // would take the wrong number of references.
      filer->writeInt32(static_cast<OdInt32>(
          std::count_if(m_persistentReactors.begin(), m_persistentReactors.end(), kept)));
    }
    OdInt32 written = 0;
    for (const OdDbObjectId& id : m_persistentReactors) {
      if (!kept(id))
        continue;
      filer->writeSoftPointerId(id);
      ++written;
    }
    if (!countFirst)
      filer->writeInt32(written);
  } else {
    // Filers other than the file filer get the whole list, with null and erased ids, and
    // oddbReadIdArray restores it unchanged.
    filer->writeInt32(static_cast<OdInt32>(m_persistentReactors.length()));
    for (const OdDbObjectId& id : m_persistentReactors)
      filer->writeSoftPointerId(id);
  }
  // While the object is not resident the same member holds the in-memory fields, so the null id is
  // written instead.
  const OdDbObjectId dictionary = isResident() ? extensionDictionary() : OdDbObjectId();
  const OdInt32 version = filer->dwgVersion();
  if (version <= OdDb::kAC1015) {
    filer->writeHardOwnershipId(dictionary);
  } else {
    // After AC1015 a flag goes first and the reference is left out if there is none or it is
    // erased. Up to AC1015 the reference is written in every case, even when null, because no flag
    // tells the reader about it.
    const bool none = dictionary.isNull() || dictionary.isErased();
    filer->writeBool(none);
    if (!none)
      filer->writeHardOwnershipId(dictionary);
  }
  if (version >= kDsDataVersion) {
    // A file's flag says whether its data storage holds data of the object: the save writes
    // there what the table holds for the handle, whatever the object read or was given.
    const OdDbDatabase* owner = filer->filerType() == OdDb::kFileFiler ? database() : nullptr;
    filer->writeBool(owner
                         ? OdDbDatabaseImpl::getImpl(owner)->asmDataContains(objectId().getHandle())
                         : hasFlag(kHasDsData));
  }
}

void OdDbObjectImpl::readReactorsAndExtensionDictionary(OdDbDwgFiler* filer) {
  oddbReadIdArray(filer, m_persistentReactors);
  const OdInt32 version = filer->dwgVersion();
  // Before AC1018 the short circuit reads no flag and goes straight to the reference. From AC1018
  // on, true means that no reference follows, and reading one anyway would put the rest of the
  // data out of step.
  if (version < OdDb::kAC1018 || !filer->readBool()) {
    const OdDbObjectId dictionary = filer->readHardOwnershipId();
    // While not resident the word holds the field container: it is left alone.
    if (isResident())
      setExtensionDictionary(dictionary);
  }
  if (version >= kDsDataVersion)
    setFlags(kHasDsData, filer->readBool());
}

// Writes the owner in the form that the filer's type calls for, then the part common to all types.
// Each case must match the one in readDwgFields in type and order of the values.
void OdDbObject::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObjectImpl* impl = requireOpenForRead();
  const OdDbObjectId owner = impl->ownerId();
  switch (filer->filerType()) {
  case OdDb::kUndoFiler: {
    // Bit 1 stands for erased and bit 2 for a pending append state, so an erased object with a
    // pending append gives 3.
    OdUInt8 state = 0;
    if (impl->isResident() && impl->objectId().isErased())
      state |= 1;
    if (impl->hasFlag(OdDbObjectImpl::kAppendStatePending))
      state |= 2;
    filer->writeUInt8(state);
    filer->writeSoftPointerId(owner);
    break;
  }
  case OdDb::kWblockCloneFiler:
    filer->writeHardPointerId(owner);
    break;
  // A copy carries no owner. The reader has the same empty case, so the target keeps the owner it
  // has.
  case OdDb::kCopyFiler:
    break;
  default:
    filer->writeSoftPointerId(owner);
    break;
  }
  impl->writeReactorsAndExtensionDictionary(filer);
}

// The values are read whether or not the object is resident, to keep in step with the writer; the
// owner is stored only on a resident object.
OdResult OdDbObject::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite(true, true);
  OdDbObjectImpl* impl = m_pImpl;
  const bool resident = impl->isResident();
  switch (filer->filerType()) {
  case OdDb::kFileFiler: {
    const OdDbObjectId owner = filer->readSoftPointerId();
    if (!resident)
      break;
    // A null owner keeps the one the object has; an object without one is left to the loader.
    if (!owner.isNull()) {
      impl->setOwnerId(owner);
    } else if (impl->ownerId().isNull()) {
      if (OdDbFilerController* controller = filer->controller())
        controller->requestOwnerRepair(impl->objectId());
    }
    break;
  }
  case OdDb::kCopyFiler:
    break;
  case OdDb::kUndoFiler: {
    const OdUInt8 state = filer->readUInt8();
    // Called with true or false, so undo can erase the object as well as bring it back.
    if (resident)
      erase((state & 1) != 0);
    if (state & 2)
      impl->setFlags(OdDbObjectImpl::kAppendStatePending);
    const OdDbObjectId owner = filer->readSoftPointerId();
    if (resident)
      impl->setOwnerId(owner);
    break;
  }
  case OdDb::kWblockCloneFiler: {
    const OdDbObjectId owner = filer->readHardPointerId();
    if (resident)
      impl->setOwnerId(owner);
    break;
  }
  default: {
    const OdDbObjectId owner = filer->readSoftPointerId();
    if (resident)
      impl->setOwnerId(owner);
    break;
  }
  }
  impl->readReactorsAndExtensionDictionary(filer);
  return eOk;
}

// Writes the base fields, then the extended data in one of two forms: a chain of coded buffers for
// the two id filers, or the form of writeXDataDwg for the others. dwgIn makes the same choice by
// the same test.
void OdDbObject::dwgOut(OdDbDwgFiler* filer) const {
  OdDbObjectImpl* impl = requireOpenForRead();
  writeDwgFields(filer);
  const OdDb::FilerType type = filer->filerType();
  if (type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler) {
    // Applications travel as the ids of their records, so that the filer can map them.
    OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
    // Each buffer goes out as a code and a value. One application with one string gives 5006 and
    // an id, 1000 and the text, and then the end mark.
    for (OdResBufPtr buffer = impl->getXData(OdString(), true); buffer; buffer = buffer->next()) {
      if (buffer->groupCode() == kAppName) {
        OdResBufPtr app =
            OdResBuf::newRbObjectId(kAppId, oddbRegAppIdByName(database, buffer->getString()));
        writeResBufDwg(filer, app);
      } else {
        writeResBufDwg(filer, buffer);
      }
    }
    filer->writeInt16(static_cast<OdInt16>(kChainEnd));
    return;
  }
  // Extended data refers to applications and layers by name, which the filer cannot recognise as
  // references. Their records are therefore reported here as hard pointers; names for which no
  // record is found are passed over.
  if (type == OdDb::kWblockCloneFiler && impl->xDataBlock()) {
    OdDbDatabase* database = impl->database();
    for (OdResBufPtr buffer = impl->getXData(OdString(), false); buffer; buffer = buffer->next()) {
      OdDbObjectId referenced;
      if (buffer->groupCode() == kAppName)
        referenced = oddbRegAppIdByName(database, buffer->getString());
      else if (buffer->groupCode() == kLayerName && database)
        referenced = oddbLayerIdByName(database, buffer->getString());
      if (!referenced.isNull())
        filer->addReference(referenced, OdDb::kHardPointerRef);
    }
  }
  impl->writeXDataDwg(filer);
}

OdResult OdDbObject::dwgIn(OdDbDwgFiler* filer) {
  requireOpenForWrite(true, true);
  // A failure in the base fields ends the reading, since the position of the extended data is then
  // unknown.
  const OdResult result = readDwgFields(filer);
  if (result != eOk)
    return result;
  const OdDb::FilerType type = filer->filerType();
  if (type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler) {
    // Cleared first, so that a chain holding just the end mark leaves the object without extended
    // data.
    m_pImpl->clearXData();
    OdResBufPtr head;
    OdResBufPtr tail;
    for (int code = filer->readInt16(); code != kChainEnd; code = filer->readInt16()) {
      const OdResBufPtr buffer = readResBufDwg(filer, code);
      // Appending at the tail keeps the order in which the buffers were written; the order matters
      // because the values that follow an application belong to it.
      if (tail)
        tail->setNext(buffer);
      else
        head = buffer;
      tail = buffer;
    }
    // With no buffers there is nothing to set, and the cleared state stays.
    if (head)
      m_pImpl->setXData(head, kIdXDataLimit, true);
    return eOk;
  }
  m_pImpl->readXDataDwg(filer, this);
  return eOk;
}

// --- DXF ---

void OdDbObject::writeDxf(OdDbDxfFiler* filer) const {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (filer->filerType() == OdDb::kFileFiler) {
    // An object with changes still marked on it is refused. This comes before the written flag is
    // set, so the failed attempt does not count as written.
    if (impl->hasFlag(OdDbObjectImpl::kModified | OdDbObjectImpl::kModifiedGraphics))
      throw OdError_WithId(eWasOpenForWrite, impl->objectId());
    if (OdDbStub* stub = impl->objectId().stub()) {
      // Reached a second time in one save, for example through two owners: the host is warned and
      // nothing is written, so the handle occurs once in the file.
      if (stub->hasFlag(OdDbStub::kWritten)) {
        OdDbDatabase* database = impl->database();
        if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
          host->warning(host->formatMessage(static_cast<OdUInt32>(eDuplicateOwnershipOfReference),
                                            oddbFormatObjectId(impl->objectId())));
        }
        return;
      }
      stub->setFlags(OdDbStub::kWritten);
    }
  }
  if (OdDbFilerController* controller = filer->controller()) {
    if (OdDbHostAppProgressMeter* meter = controller->progressMeter())
      meter->meterProgress();
  }
  impl->prepareDxfOutput(this);
  // The class written to the file can differ from the run-time class. If there is none, group 0
  // still goes out with an empty name.
  OdRxClass* filingClass = classForFiling(getRxClass());
  filer->writeString(0, filingClass ? filingClass->dxfClassName() : OdString());
  if (filer->dwgVersion() <= OdDb::kAC1009)
    writeDxfFieldsR12(filer);
  else
    writeDxfFields(filer);
  // Extended data comes after all the fields, and readDxf looks for it there.
  if (impl->hasXDataForDxf(filer)) {
    filer->dxfHookB();
    impl->writeXDataDxf(filer);
  }
}

OdResult OdDbObject::readDxf(OdDbDxfFiler* filer) {
  requireOpenForWrite(true, true);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  // With a bag filer the old extended data is cleared and read ahead of the fields, and
  // readXDataDxf runs again after them. Other filers have the second read alone.
  if (bag) {
    m_pImpl->clearXData();
    m_pImpl->readXDataDxf(filer, false, this);
  }
  // The base version for the R12 form returns eNotApplicable, so a class that does not override it
  // stops here, before the final read of extended data.
  const OdResult result =
      filer->dwgVersion() <= OdDb::kAC1009 ? readDxfFieldsR12(filer) : readDxfFields(filer);
  if (result != eOk)
    return result;
  m_pImpl->readXDataDxf(filer, !bag, this);
  return eOk;
}

// Writes the handle, the reactors, the extension dictionary and the owner, in that order. An
// object that is not resident has no handle to write, so nothing goes out for it.
void OdDbObject::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->isResident())
    return;
  const bool dimStyle = dynamic_cast<const OdDbDimStyleTableRecord*>(this) != nullptr;
  // A dimension style uses group 5 for a value of its own, so its handle goes out under 105.
  filer->writeHandle(dimStyle ? 105 : 5, impl->objectId().getHandle());
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  if (!impl->m_persistentReactors.isEmpty()) {
    filer->writeString(102, OdString(kReactorsBlock));
    // A file leaves out null and erased reactors. If that removes all of them, an empty block
    // remains, which readDxfFields accepts.
    for (const OdDbObjectId& id : impl->m_persistentReactors) {
      if (fileFiler && (id.isNull() || id.isErased()))
        continue;
      filer->writeObjectId(330, id);
    }
    filer->writeString(102, OdString(kBlockEnd));
  }
  const OdDbObjectId dictionary = impl->extensionDictionary();
  if (!dictionary.isNull() && !dictionary.isErased()) {
    filer->writeString(102, OdString(kXDictionaryBlock));
    filer->writeObjectId(360, dictionary);
    filer->writeString(102, OdString(kBlockEnd));
  }
  // The owner has the same group code as a reactor, 330. The reader tells them apart by position:
  // inside the reactors block it is a reactor, outside it the owner.
  filer->writeObjectId(330, impl->ownerId());
}

OdResult OdDbObject::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite(true, true);
  OdDbObjectImpl* impl = m_pImpl;
  // The ids read below are appended, so the old list must go first or the reactors would pile up
  // with each read.
  impl->m_persistentReactors.clear();
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  // A "{..." block runs to its matching "}". It also ends with the object's subclass data, so
  // that a damaged block never swallows the groups of the objects after it.
  const auto readBlock = [&](bool reactors) {
    // Starts at 1 because the caller has already taken the opening group. With a nested block the
    // texts "{X", "}", "}" move the level to 2, 1 and 0, and the loop ends at the last one.
    int level = 1;
    while (level > 0 && !filer->atSubclassDataEnd()) {
      const int code = filer->nextItem();
      if (code == 102) {
        const OdString text = filer->readStringValue();
        if (startsWith(text, u'{'))
          ++level;
        else if (startsWith(text, u'}'))
          --level;
      } else if (reactors && code == 330) {
        const OdDbObjectId id = filer->readObjectId();
        if (!(fileFiler && id.isNull()))
          impl->m_persistentReactors.append(id);
      } else if (!reactors && code == 360) {
        const OdDbObjectId id = filer->readObjectId();
        // On an object that is not resident the id would overwrite the in-memory fields held in
        // the same member.
        if (impl->isResident())
          impl->setExtensionDictionary(id);
      }
    }
  };
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 0:
    case 5:
    case 105:
      // The class name and the handle are passed over: reading the fields does not change the
      // object's identity.
      break;
    case 102: {
      const OdString text = filer->readStringValue();
      if (text == kReactorsBlock)
        readBlock(true);
      else if (text == kXDictionaryBlock)
        readBlock(false);
      break;
    }
    case 330:
      setOwnerId(filer->readObjectId());
      break;
    default:
      // Groups that the base does not know are handed on to the implementation together with their
      // code.
      impl->readUnknownDxfGroup(filer, code);
      break;
    }
  }
  return eOk;
}

// The base has nothing of its own to write in the R12 form; a class that can be stored there
// overrides this.
void OdDbObject::writeDxfFieldsR12(OdDbDxfFiler* /*filer*/) const {}

OdResult OdDbObject::readDxfFieldsR12(OdDbDxfFiler* /*filer*/) {
  // Tells readDxf that the class has no R12 form, and the reading of the object ends with this
  // result.
  return eNotApplicable;
}

OdRxClass* OdDbObject::classForFiling(OdRxClass* objectClass) const {
  return m_pImpl->classForFiling(objectClass);
}
