// Block table records: DWG and DXF filing and the audit.

#include "database/core/symboltables/OdDbBlockTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>

namespace {

using Impl = OdDbBlockTableRecordImpl;

// The marker readDxfFields looks for after the base class has read its part; when the filer is not
// at this subclass, the fields below it keep their values and the read still succeeds.
const OdString kSubclass(u"AcDbBlockTableRecord");

// List codes of the block reference list in DWG.
constexpr OdUInt8 kListEnd = 0;
constexpr OdUInt8 kReferenceEntry = 1;
constexpr OdUInt8 kNestedXrefEntry = 2;

bool sameName(const OdString& first, const OdString& second) {
  return odrxCompareNoCase(first.wideChars(), second.wideChars()) == 0;
}

// Gives null when there is no class dictionary, so callers test the result or compare it with an
// object's class pointer. The lookup by name spares this code a compile-time dependence on the
// classes it asks for.
OdRxClass* registeredClass(const OdChar* className) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  return classes.isNull() ? nullptr
                          : static_cast<OdRxClass*>(classes->getByKey(OdString(className)).get());
}

// The casts narrow the result back to a byte, since the bit operators work in int.
void setFlag(OdUInt8& flags, OdUInt8 bit, bool on) {
  flags = on ? OdUInt8(flags | bit) : OdUInt8(flags & ~bit);
}

// Whether the filer kind carries the full name in DWG.
bool filesFullName(OdDb::FilerType kind) {
  // readDwgFields has its own switch over the same four kinds. The two must stay in step: a string
  // written but not read, or the reverse, would shift every field that follows.
  switch (kind) {
  case OdDb::kFileFiler:
  case OdDb::kIdXlateFiler:
  case OdDb::kDeepCloneFiler:
  case OdDb::kWblockCloneFiler:
    return false;
  default:
    return true;
  }
}

bool endsWithDigit(const OdString& name) {
  // The length test comes first, so an empty name gives false without any character being read.
  const int length = int(name.length());
  return length > 0 && name.charAt(length - 1) >= u'0' && name.charAt(length - 1) <= u'9';
}

} // namespace

// --- DWG ---

void OdDbBlockTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  // Field order is a contract with readDwgFields, which takes the values back one by one with no
  // tags between them. Whatever is written under a condition on the filer kind, the version or a
  // flag needs the same condition on the reading side.
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  const OdDb::FilerType kind = filer->filerType();
  const OdDb::DwgVersion version = filer->dwgVersion();
  if (filesFullName(kind))
    filer->writeString(impl->m_fullName);
  filer->writeBool((impl->m_flags & Impl::kAnonymous) != 0);
  filer->writeBool((impl->m_flags & Impl::kHasAttributeDefinitions) != 0);
  filer->writeBool((impl->m_flags & Impl::kXref) != 0);
  filer->writeBool((impl->m_flags & Impl::kOverlay) != 0);
  if (version > OdDb::kAC1014)
    filer->writeBool((impl->m_stateFlags & Impl::kXrefUnloaded) != 0);
  // Only for a real file are erased begin and end objects opened again through the record. It
  // happens before either id is written, because the fields are read from impl afterwards and may
  // have changed by then. The const_cast is needed since the open calls are not const while filing
  // is.
  if (kind == OdDb::kFileFiler) {
    auto* self = const_cast<OdDbBlockTableRecord*>(this);
    if (impl->m_blockBeginId.isErased())
      self->openBlockBegin(OdDb::kForRead);
    if (impl->m_blockEndId.isErased())
      self->openBlockEnd(OdDb::kForRead);
  }
  filer->writeHardOwnershipId(impl->m_blockBeginId);
  // An external reference files no entities of its own. Copy and page filers get its state flags
  // and, when loaded, the address of its drawing; id and purge filers get the entities of that
  // drawing's model space, so that references into it are seen; other kinds get nothing between
  // the begin and end ids.
  if (impl->isXref()) {
    auto* xref = static_cast<OdDbDatabase*>(impl->m_pXrefDatabase.get());
    if (kind == OdDb::kCopyFiler || kind == OdDb::kPageFiler) {
      // The whole state word goes out here, so a copied or paged record gets back more than the
      // single unloaded flag filed above.
      filer->writeInt16(OdInt16(impl->m_stateFlags));
      // The address is meaningful only inside the running process, which is why just these
      // in-memory filers carry it. The reader learns whether it is present from the resolved bit
      // in the flag byte the base class filed.
      if (impl->isResolved())
        filer->writeAddress(xref);
    } else if ((kind == OdDb::kIdFiler || kind == OdDb::kPurgeFiler) && xref) {
      const OdDbObjectPtr modelSpace = xref->getModelSpaceId().openObjectOrNull(OdDb::kForRead);
      if (const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(modelSpace.get()))
        Impl::getImpl(block)->dwgOutFields(filer);
    }
  } else if (kind == OdDb::kWblockCloneFiler && !impl->m_layoutId.isNull() &&
             oddbCloneContextOf(filer) != OdDb::kDcWblkObjects) {
    // Only a write-block of selected objects carries the entities of a layout block.
    filer->writeInt32(0);
  } else {
    impl->dwgOutFields(filer);
  }
  filer->writeHardOwnershipId(impl->m_blockEndId);
  filer->writePoint3d(impl->m_origin);
  filer->writeString(impl->m_xrefPath.fileName());
  if (version >= OdDb::kAC1500) {
    // The list has no count: every id follows a code byte, and a zero byte ends it. Two references
    // and one nested xref are filed as 1, id, 1, id, 2, id, 0. Erased references are left out
    // except for undo, which has to bring back the list as it was.
    for (const OdDbObjectId& id : impl->m_blockReferenceIds) {
      if (kind == OdDb::kUndoFiler || !id.isErased()) {
        filer->writeUInt8(kReferenceEntry);
        filer->writeSoftPointerId(id);
      }
    }
    for (const OdDbObjectId& id : impl->m_nestedXrefIds) {
      if (id.isErased())
        continue;
      filer->writeUInt8(kNestedXrefEntry);
      filer->writeSoftPointerId(id);
      // The id is filed as a soft pointer, but is also reported to the filer as a hard reference,
      // so a filer that follows hard references reaches the nested xref too.
      filer->addReference(id, OdDb::kHardPointerRef);
    }
    filer->writeUInt8(kListEnd);
    filer->writeHardPointerId(impl->m_layoutId);
    filer->writeString(impl->m_comments);
    // The length is filed even when it is 0, because the reader always expects it; the bytes
    // follow only when there are some.
    filer->writeInt32(OdInt32(impl->m_previewData.length()));
    if (!impl->m_previewData.isEmpty())
      filer->writeBytes(impl->m_previewData.asArrayPtr(), impl->m_previewData.length());
  }
  if (version >= OdDb::kAC701a) {
    filer->writeInt16(impl->m_insertUnits);
    filer->writeBool(impl->m_explodable);
    filer->writeUInt8(impl->m_blockScaling);
  }
}

OdResult OdDbBlockTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  // Reads what writeDwgFields wrote, in the same order, and then repairs what a file may hold
  // wrongly. A failure in the base class is returned at once, before any field of this class has
  // been taken from the filer.
  requireOpenForWrite();
  // The full name the block table gave (a clone's number, when it joined the table).
  const OdString fullName = Impl::getImpl(this)->m_fullName;
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = Impl::getImpl(this);
  const OdDb::FilerType kind = filer->filerType();
  const OdDb::DwgVersion version = filer->dwgVersion();
  switch (kind) {
  case OdDb::kFileFiler:
    // Whether the referenced drawing is loaded, or failed to load, belongs to the running session,
    // so these states start cleared for a record that comes from a file. The full name starts as
    // the base name and may be split again at the end of this method.
    impl->m_flags &= OdUInt8(~Impl::kResolved);
    impl->m_stateFlags &= OdUInt16(~(Impl::kXrefLoadFailed | Impl::kNameNeedsNumber));
    impl->m_fullName = impl->m_name;
    break;
  case OdDb::kIdXlateFiler:
    // Only references change: the name stays whole.
    impl->m_fullName = fullName;
    break;
  case OdDb::kDeepCloneFiler:
  case OdDb::kWblockCloneFiler:
    // A clone starts from its base name; the full name of the source is not on the filer, and the
    // one saved before the base read is not put back.
    impl->m_fullName = impl->m_name;
    break;
  default:
    impl->m_fullName = filer->readString();
    break;
  }
  setFlag(impl->m_flags, Impl::kAnonymous, filer->readBool());
  setFlag(impl->m_flags, Impl::kHasAttributeDefinitions, filer->readBool());
  setFlag(impl->m_flags, Impl::kXref, filer->readBool());
  setFlag(impl->m_flags, Impl::kOverlay, filer->readBool());
  if (version > OdDb::kAC1014) {
    if (filer->readBool())
      impl->m_stateFlags |= Impl::kXrefUnloaded;
    else
      impl->m_stateFlags &= OdUInt16(~Impl::kXrefUnloaded);
  }
  // The flag byte read by the base tells whether an in-memory filer carries the loaded drawing.
  const bool resolvedOnFiler = impl->isResolved();
  impl->m_blockBeginId = filer->readHardOwnershipId();
  if (!impl->isXref()) {
    impl->dwgInFields(filer);
  } else {
    // Undo keeps the resolved bit as long as this record still holds the drawing. Other kinds drop
    // it together with the failed state, and it comes back below only when an address is read for
    // a copy or page filer.
    if (kind == OdDb::kUndoFiler) {
      if (!impl->m_pXrefDatabase)
        impl->m_flags &= OdUInt8(~Impl::kResolved);
    } else {
      impl->m_stateFlags &= OdUInt16(~Impl::kXrefLoadFailed);
      impl->m_flags &= OdUInt8(~Impl::kResolved);
    }
    switch (kind) {
    case OdDb::kFileFiler:
      impl->m_flags &= OdUInt8(~Impl::kReferenced);
      // An external reference files no entities, so those the record still held must go, or they
      // would stay behind as its contents.
      impl->removeAll();
      break;
    case OdDb::kCopyFiler:
    case OdDb::kPageFiler:
      // Replaces the whole state word, including the unloaded bit set from the boolean above.
      impl->m_stateFlags = OdUInt16(filer->readInt16());
      // Must test the bit as it came from the filer, not the current one, which was just cleared.
      // Skipping the read when an address is present would leave it to be taken for the end id. A
      // null address leaves the record unresolved.
      if (resolvedOnFiler) {
        impl->m_pXrefDatabase = static_cast<OdRxObject*>(filer->readAddress());
        if (impl->m_pXrefDatabase)
          impl->m_flags |= Impl::kResolved;
      }
      break;
    case OdDb::kUndoFiler:
    case OdDb::kIdXlateFiler:
    case OdDb::kDeepCloneFiler:
    case OdDb::kWblockCloneFiler:
      impl->removeAll();
      break;
    default:
      break;
    }
  }
  // Cleared after the state word may have been restored, so that a drawing state copied from the
  // source does not survive the read.
  impl->m_stateFlags &= OdUInt16(~Impl::kDrawing);
  impl->m_blockEndId = filer->readHardOwnershipId();
  impl->m_origin = filer->readPoint3d();
  impl->m_xrefPath.assign(filer->readString(), filer->database(), kind == OdDb::kFileFiler);
  if (version > OdDb::kAC1014) {
    // The ids are appended one at a time, so old entries have to go first or a second read into
    // the same record would double them.
    impl->m_blockReferenceIds.clear();
    impl->m_nestedXrefIds.clear();
    for (;;) {
      const OdUInt8 code = filer->readUInt8();
      if (code == kListEnd)
        break;
      if (code == kReferenceEntry) {
        const OdDbObjectId id = filer->readSoftPointerId();
        // The id is taken off the filer before it is tested, so a dropped reference does not
        // disturb the codes that follow. As in the writer, only undo keeps erased ids.
        if (kind == OdDb::kUndoFiler || !id.isErased())
          impl->m_blockReferenceIds.append(id);
      } else if (code == kNestedXrefEntry) {
        impl->m_nestedXrefIds.append(filer->readSoftPointerId());
      }
    }
    impl->m_layoutId = filer->readHardPointerId();
    impl->m_comments = filer->readString();
    // The size comes from the filer, so it passes through checkedCount before memory is reserved
    // for it. A result of 0 or less leaves the preview empty and reads no bytes.
    const OdInt32 previewSize = OdInt32(filer->checkedCount(filer->readInt32(), 8));
    impl->m_previewData.clear();
    if (previewSize > 0) {
      OdBinaryData preview;
      preview.resize(OdUInt32(previewSize));
      filer->readBytes(preview.asArrayPtr(), OdUInt32(previewSize));
      impl->m_previewData = preview;
    }
  }
  if (version > OdDb::kAC1018b) {
    impl->m_insertUnits = filer->readInt16();
    impl->m_explodable = filer->readBool();
    impl->m_blockScaling = filer->readUInt8();
  }
  if (kind == OdDb::kFileFiler) {
    const OdString baseName = impl->m_name;
    // A name such as "*D12" is longer than two characters, starts with '*' and ends with a digit,
    // so it is split by setNameParts. "*U" is too short for that and stays whole. The two plain
    // space names start with '*' as well but are not anonymous, so the flag is cleared for them.
    if (baseName.length() > 2 && baseName.charAt(0) == u'*' && endsWithDigit(baseName))
      impl->setNameParts(baseName, version);
    else if (sameName(baseName, OdString(u"*Model_Space")) ||
             sameName(baseName, OdString(u"*Paper_Space")))
      impl->m_flags &= OdUInt8(~Impl::kAnonymous);
    // A record read for no object of the database (a trial read) repairs no owner.
    const OdDbObjectId ownId = impl->objectId();
    // Repairs the owner of the begin object when a file is read under a controller. The object is
    // opened even if erased, and the result is not kept, because only the owner held in its stub
    // matters below.
    if (filer->controller() && !impl->m_blockBeginId.isNull() && !ownId.isNull()) {
      impl->m_blockBeginId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
      OdDbStub* stub = impl->m_blockBeginId.stub();
      if (stub && stub->owner() != ownId) {
        // The old owner is saved before it is overwritten, since the message names its handle.
        const OdDbObjectId oldOwner = stub->owner();
        stub->setOwner(ownId);
        OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
        const OdString message = oddbAuditText(database, eBlockBeginOwnerIdIsInvalid,
                                               oldOwner.getHandle().toHexString());
        // With an audit running, the repair is printed and counted as both found and fixed,
        // because the owner has already been set. Without one, the host gets a warning, provided a
        // database and its services can be reached.
        if (OdAuditInfo* audit = filer->getAuditInfo()) {
          audit->printError(this, message, oddbAuditText(database, eInvalid),
                            oddbAuditText(database, eRepaired));
          audit->addErrorsFound(1);
          audit->addErrorsFixed(1);
        } else if (OdDbHostAppServices* host = database ? database->appServices() : nullptr) {
          host->warning(oddbFormatObject(this) + OdString(u": ") + message);
        }
      }
    }
  }
  // After an undo the entities may differ from what was there before the read, so the record is
  // marked as changed.
  if (kind == OdDb::kUndoFiler)
    impl->m_stateFlags |= Impl::kEntitiesChanged;
  return eOk;
}

// --- DXF ---

void OdDbBlockTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFields(filer);
  // The layout, preview and reference list are left out for older versions; the base class has
  // already written the name part.
  if (filer->dwgVersion() < OdDb::kAC1500)
    return;
  filer->writeObjectId(340, impl->m_layoutId);
  if (!impl->m_previewData.isEmpty()) {
    // Binary groups carry at most 127 bytes each.
    constexpr OdUInt32 kChunk = 127;
    const OdUInt8* bytes = impl->m_previewData.asArrayPtr();
    const OdUInt32 size = impl->m_previewData.length();
    // The last chunk takes what is left: 300 bytes go out as 127, 127 and 46. The reader joins the
    // chunks again in the order it meets them.
    for (OdUInt32 offset = 0; offset < size; offset += kChunk)
      filer->writeBinaryChunk(310, bytes + offset, std::min(kChunk, size - offset));
  }
  if (!impl->m_blockReferenceIds.isEmpty()) {
    filer->writeString(102, OdString(u"{BLKREFS"));
    for (const OdDbObjectId& id : impl->m_blockReferenceIds)
      filer->writeObjectId(331, id);
    for (const OdDbObjectId& id : impl->m_nestedXrefIds)
      filer->writeObjectId(332, id);
    filer->writeString(102, OdString(u"}"));
  }
  if (filer->dwgVersion() >= OdDb::kAC701a) {
    filer->writeInt16(70, impl->m_insertUnits);
    filer->writeInt8(280, impl->m_explodable ? 1 : 0);
    filer->writeInt8(281, OdInt8(impl->m_blockScaling));
  }
}

OdResult OdDbBlockTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbSymbolTableRecord::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(kSubclass))
    return eOk;
  Impl* impl = Impl::getImpl(this);
  // Groups 310 and 332 append to what is there, so the lists start empty. Fields whose group does
  // not occur in the input keep the values they had.
  impl->m_previewData.clear();
  impl->m_blockReferenceIds.clear();
  impl->m_nestedXrefIds.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 2: {
      OdString name;
      filer->readString(name);
      // Stores the name as read, without the path through setName that the release conversions use
      // for a rename.
      impl->setNameRaw(name);
      break;
    }
    case 70:
      impl->m_insertUnits = filer->readInt16();
      break;
    case 102: {
      OdString marker;
      filer->readString(marker);
      // For another kind of 102 group only its marker is consumed here; its items come back
      // through the outer loop.
      if (marker != u"{BLKREFS")
        break;
      // The opening marker counts as depth 1. A string starting with '{' adds one and one starting
      // with '}' takes one away, so a nested group does not end the list early: "{BLKREFS", "{X",
      // "}", "}" runs 1, 2, 1, 0. The end-of-object test stops the loop when the closing marker
      // never comes.
      int depth = 1;
      while (depth > 0 && !filer->atEndOfObject()) {
        const int code = filer->nextItem();
        if (code == 102) {
          OdString text;
          filer->readString(text);
          if (!text.isEmpty() && text.charAt(0) == u'{')
            ++depth;
          else if (!text.isEmpty() && text.charAt(0) == u'}')
            --depth;
        } else if (code == 331) {
          // Reads past the reference without keeping it: unlike the DWG path, DXF input leaves the
          // block reference list empty.
          filer->readObjectId();
        } else if (code == 332) {
          impl->m_nestedXrefIds.append(filer->readObjectId());
        }
      }
      break;
    }
    case 280:
      impl->m_explodable = filer->readInt8() != 0;
      break;
    case 281:
      impl->m_blockScaling = OdUInt8(filer->readInt8());
      break;
    case 310: {
      OdBinaryData chunk;
      filer->readBinaryChunk(chunk);
      impl->m_previewData.append(chunk);
      break;
    }
    case 340:
      impl->m_layoutId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}

// --- audit ---

namespace {

// The block begin or end: un-erased, created when missing, replaced when owned elsewhere.
void auditBracket(OdDbBlockTableRecord* record, OdDbObjectId Impl::*field, const OdChar* className,
                  OdResult erasedText, OdResult missingText, OdResult ownerText,
                  OdDbAuditReport& report) {
  Impl* impl = Impl::getImpl(record);
  const OdDbObjectId id = impl->*field;
  // Erased objects are opened too, so that an erased bracket can be told from one that does not
  // exist and be revived instead of replaced.
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  const OdRxClass* wanted = registeredClass(className);
  // The field is set to null first, so that the open call makes a new object and does not go back
  // to the old id. The record must be open for write before the field changes.
  const auto create = [&] {
    record->upgradeToWrite();
    impl->*field = OdDbObjectId();
    if (className == OdString(u"AcDbBlockBegin"))
      record->openBlockBegin(OdDb::kForRead);
    else
      record->openBlockEnd(OdDb::kForRead);
  };
  // Un-erasing applies only to an object of the right class. An id that leads nowhere, or to an
  // object of another class, counts as missing and gets a new bracket. The error is reported in
  // either case, but nothing changes unless the audit is in fix mode.
  if (!object.isNull() && object->getRxClass() == wanted && object->isErased()) {
    report.error(report.text(erasedText), report.text(eInvalid), report.text(eUnErased));
    if (report.fix())
      id.openObjectOrThrow(OdDb::kForWrite, true)->erase(false);
  } else if (object.isNull() || object->getRxClass() != wanted) {
    report.error(report.text(missingText), report.text(eInvalid), report.text(eCreated));
    if (report.fix())
      create();
  }
  // The owner is checked on the object opened at the start. A null owner is let pass; one that is
  // another object means the bracket belongs elsewhere, so this record gets its own and the other
  // object is left alone.
  if (!object.isNull()) {
    const OdDbObjectId owner = object->ownerId();
    if (!owner.isNull() && owner != impl->objectId()) {
      report.error(report.text(ownerText, owner.getHandle().toHexString()), report.text(eInvalid),
                   report.text(eCreated));
      if (report.fix())
        create();
    }
  }
}

} // namespace

// Checks the bracket objects first, then the entities, then the two flags that can be worked out
// from the contents and the name. The attribute flag depends on a walk over the entities, the
// anonymous flag on the full name.
void OdDbBlockTableRecord::audit(OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecord::audit(auditInfo);
  Impl* impl = Impl::getImpl(this);
  OdDbDatabase* database = impl->database();
  {
    OdDbAuditReport report(this, auditInfo, database);
    auditBracket(this, &Impl::m_blockBeginId, u"AcDbBlockBegin", eBlockBeginIdIsErased,
                 eBlockBeginId, eBlockBeginOwnerIdIsInvalid, report);
    auditBracket(this, &Impl::m_blockEndId, u"AcDbBlockEnd", eBlockEndIdIsErased, eBlockEndId,
                 eBlockEndOwnerIdIsInvalid, report);
  }
  // The entity container is audited only when its contents are resident.
  if (impl->isResident())
    impl->OdEntityContainer::audit(auditInfo);

  OdDbAuditReport report(this, auditInfo, database);
  const OdRxClass* attributeDefinition = registeredClass(u"AcDbAttributeDefinition");
  bool hasDefinitions = false;
  // The walk ends at the first attribute definition, since one is enough for the flag. The class
  // must match exactly, so an object of a derived class does not count.
  for (OdDbObjectIteratorPtr it = impl->OdEntityContainer::newIterator(true, true);
       !it->done() && !hasDefinitions; it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, false);
    hasDefinitions = !entity.isNull() && entity->getRxClass() == attributeDefinition;
  }
  const bool flagged = (impl->m_flags & Impl::kHasAttributeDefinitions) != 0;
  const bool modelSpace = database && impl->objectId() == database->getModelSpaceId();
  // Ordinary blocks and the model space must have a flag that agrees with their entities, in both
  // directions. Other layout blocks must have it off, even when they do hold attribute
  // definitions.
  if (impl->m_layoutId.isNull() || modelSpace) {
    if (flagged != hasDefinitions) {
      report.error(report.text(flagged ? eHasAttributeDefinitionsFlagIsTrueButRecordHa
                                       : eHasAttributeDefinitionsFlagIsFalseButRecordH),
                   report.text(eDisparity), report.text(flagged ? eSetToFalse : eSetToTrue));
      if (report.fix()) {
        upgradeToWrite();
        // Flipping the bit is enough, because this branch runs only when the flag and the contents
        // disagree.
        impl->m_flags ^= Impl::kHasAttributeDefinitions;
      }
    }
  } else if (flagged) {
    report.error(report.text(eLayoutBlockTableRecordHasAlertedHasAttribute),
                 report.text(eSetToFalse), report.text(eSetToFalse));
    if (report.fix()) {
      upgradeToWrite();
      impl->m_flags &= OdUInt8(~Impl::kHasAttributeDefinitions);
    }
  }

  const OdString name = impl->m_fullName;
  bool anonymous = false;
  // "*Paper_Space" is 12 characters long, so comparing the first 12 also accepts numbered paper
  // spaces such as "*Paper_Space3". The min keeps leftPart within a shorter name. Of the rest,
  // "*U7" counts as anonymous, while a lone "*" does not.
  if (sameName(name, OdString(u"*Model_Space")) ||
      sameName(name.leftPart(std::min(12, int(name.length()))), OdString(u"*Paper_Space")))
    anonymous = false;
  else
    anonymous = name.length() >= 2 && name.charAt(0) == u'*';
  if (anonymous != impl->isAnonymous()) {
    report.error(report.text(eRecordName, OdString(u"<Invalid Anonymous Flag>"), name),
                 report.text(eInvalid), report.text(anonymous ? eSetToTrue : eSetToFalse));
    if (report.fix()) {
      upgradeToWrite();
      requireOpenForWrite();
      setFlag(impl->m_flags, Impl::kAnonymous, anonymous);
    }
  }
}

// Brings the base name of an anonymous record back to '*' and one letter, unless it is one of the
// two space names. "*U12" becomes "*U"; "*Mine" becomes "*N", because names starting with M or P
// are reserved for the spaces. "*U" alone passes unchanged.
void Impl::auditName(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo) {
  OdDbSymbolTableRecordImpl::auditName(record, auditInfo);
  const OdString baseName = m_name;
  if (baseName.length() < 2 || baseName.charAt(0) != u'*')
    return;
  OdString replacement;
  switch (baseName.charAt(1)) {
  case u'M':
  case u'm':
    if (!sameName(baseName, OdString(u"*Model_Space")))
      replacement = u"*N";
    break;
  case u'P':
  case u'p':
    if (!sameName(baseName, OdString(u"*Paper_Space")))
      replacement = u"*N";
    break;
  default:
    if (baseName.length() > 2)
      replacement = baseName.leftPart(2);
    break;
  }
  // An empty replacement means that the name was in order, so nothing is counted or printed.
  if (replacement.isEmpty())
    return;
  OdDbDatabase* database = this->database();
  auditInfo->addErrorsFound(1);
  auditInfo->printError(record, oddbAuditText(database, eCharacterSInRecordName),
                        oddbAuditText(database, eInvalid), replacement);
  // The error is counted as found in either mode, but the name changes and the fix is counted only
  // in fix mode.
  if (auditInfo->isFixMode()) {
    record->upgradeToWrite();
    record->requireOpenForWrite();
    setNameRaw(replacement);
    auditInfo->addErrorsFixed(1);
  }
}

// --- release conversions ---

namespace {

// Dictionary path below the record: the first key names a dictionary in the extension dictionary,
// the second the xrecord inside it. readEditData uses the first key alone to take the entry out
// again.
const OdString kEditDataPath[] = {OdString(u"AcDbBlockTableRecordData"), OdString(u"Edit")};
const OdString kDesignCenter(u"DesignCenter Data");
constexpr int kXDataString = 1000;
constexpr int kXDataControl = 1002;
constexpr int kXDataInt16 = 1070;

OdArray<OdString> editDataPath() {
  OdArray<OdString> keys;
  for (const OdString& key : kEditDataPath)
    keys.append(key);
  return keys;
}

bool isSpaceName(const OdString& name) {
  return sameName(name, OdString(u"*Model_Space")) || sameName(name, OdString(u"*Paper_Space"));
}

// Without a database or its services there is no setting to ask, and round-trip data is then
// written.
bool savesRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  return !services || services->getSAVEROUNDTRIP();
}

// Scaling and explodable in "AcDbBlockTableRecordData"/"Edit" when either differs from its
// default.
void writeEditData(OdDbObject* record, const Impl* impl) {
  // Explodable with scaling 0 is the default, and a record in that state gets no xrecord. A block
  // that cannot be exploded, with scaling 1, is filed as the three integers 0, 1, 0: a leading 0,
  // the scaling, then the explodable flag.
  if (impl->m_explodable && impl->m_blockScaling == 0)
    return;
  const OdDbXrecordPtr xrecord = oddbOpenXrecordByPath(record, editDataPath(), /*create=*/true);
  if (xrecord.isNull())
    return;
  const OdResBufPtr chain = OdResBuf::newRbInt16(kXDataInt16, 0);
  chain->setNext(OdResBuf::newRbInt16(kXDataInt16, OdInt16(impl->m_blockScaling)).get())
      ->setNext(OdResBuf::newRbInt16(kXDataInt16, impl->m_explodable ? 1 : 0).get());
  xrecord->setFromResBufChain(chain.get());
}

void readEditData(OdDbObject* record, Impl* impl) {
  const OdDbObjectId dictionaryId = record->extensionDictionary();
  // Reads the chain writeEditData made, then erases the xrecord and takes it out of its
  // dictionary, so the values live on only in the fields. A chain that is too short leaves the
  // missing values as they were.
  if (dictionaryId.isErased())
    return;
  const OdDbXrecordPtr xrecord = oddbOpenXrecordByPath(record, editDataPath(), /*create=*/false);
  if (xrecord.isNull())
    return;
  const OdResBufPtr chain = xrecord->getResBufChain();
  const OdResBufPtr scaling = chain.isNull() ? OdResBufPtr() : chain->next();
  const OdResBufPtr explodable = scaling.isNull() ? OdResBufPtr() : scaling->next();
  // The first integer is passed over without a check; the second is the scaling and the third the
  // explodable flag.
  if (!scaling.isNull())
    impl->m_blockScaling = OdUInt8(scaling->getInt16());
  if (!explodable.isNull())
    impl->m_explodable = explodable->getInt16() != 0;
  // The id is kept from before the erase, as it is what the dictionary entry is removed by.
  const OdDbObjectId xrecordId = xrecord->objectId();
  xrecord->erase(true);
  const OdDbObjectPtr data =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForRead).get())
          ->openEntryByName(kEditDataPath[0], OdDb::kForWrite);
  if (auto* dictionary = dynamic_cast<OdDbDictionary*>(data.get()))
    dictionary->removeEntryById(xrecordId);
}

// The insertion units in the "ACAD" data's "DesignCenter Data" group.
void writeDesignCenterData(OdDbObject* record, OdInt16 units) {
  const OdString acad(u"ACAD");
  OdResBufPtr xdata = record->getXData(acad);
  // Looks for an existing group to update in place. From the item after the name, two steps lead
  // over the opening brace and the first integer to the units. If the chain ends before that, the
  // search goes on and a new group is added below.
  for (OdResBufPtr item = xdata; !item.isNull(); item = item->next()) {
    if (item->groupCode() == kXDataString && item->getString() == kDesignCenter) {
      OdResBufPtr value = item->next();
      for (int step = 0; step < 2 && !value.isNull(); ++step)
        value = value->next();
      if (!value.isNull()) {
        value->setInt16(units);
        // The changed chain has to be set on the record again for the new value to be stored.
        record->setXData(xdata.get());
        return;
      }
    }
  }
  const OdResBufPtr group = OdResBuf::newRb(kXDataString);
  group->setString(kDesignCenter);
  const OdResBufPtr open = OdResBuf::newRb(kXDataControl);
  open->setString(OdString(u"{"));
  const OdResBufPtr close = OdResBuf::newRb(kXDataControl);
  close->setString(OdString(u"}"));
  // Builds the layout that readDesignCenterUnits expects: name, "{", 1, units, "}". With units 4
  // the two integers are 1 and 4.
  group->setNext(open.get())
      ->setNext(OdResBuf::newRbInt16(kXDataInt16, 1).get())
      ->setNext(OdResBuf::newRbInt16(kXDataInt16, units).get())
      ->setNext(close.get());
  oddbAppendAcadXData(record, group.get());
}

// Returns 0 when the group is absent or its items are not a control string followed by two
// integers. Only the first group with this name is looked at.
OdInt16 readDesignCenterUnits(const OdDbObject* record) {
  for (OdResBufPtr item = record->getXData(OdLiteralString(u"ACAD")); !item.isNull();
       item = item->next()) {
    if (item->groupCode() != kXDataString || item->getString() != kDesignCenter)
      continue;
    const OdResBufPtr open = item->next();
    const OdResBufPtr version = open.isNull() ? OdResBufPtr() : open->next();
    const OdResBufPtr units = version.isNull() ? OdResBufPtr() : version->next();
    if (open.isNull() || open->groupCode() != kXDataControl || version.isNull() ||
        version->groupCode() != kXDataInt16 || units.isNull() || units->groupCode() != kXDataInt16)
      return 0;
    return units->getInt16();
  }
  return 0;
}

const OdString kTrueNameApp(u"AcDbDynamicBlockTrueName");

// The second item of the "AcDbDynamicBlockTrueName" data, when it is a string; else null.
OdResBufPtr trueNameItem(const OdResBufPtr& xdata) {
  // The first item is skipped, and a null chain gives a null result, so callers can pass on the
  // extended data without testing it.
  const OdResBufPtr item = xdata.isNull() ? OdResBufPtr() : xdata->next();
  return !item.isNull() && item->groupCode() == kXDataString ? item : OdResBufPtr();
}

// Older releases see a dynamic block as an anonymous one: the true name goes into the xdata.
void storeDynamicBlockTrueName(OdDbBlockTableRecord* record, OdString baseName) {
  const OdResBufPtr xdata = record->getXData(kTrueNameApp);
  const OdResBufPtr item = trueNameItem(xdata);
  // A record without this data is not treated as a dynamic block and keeps its own name.
  if (item.isNull())
    return;
  // A rename since the data was written leaves the old name in it, so it is updated before the
  // record loses its own name to "*U".
  if (item->getString() != baseName) {
    item->setString(baseName);
    record->setXData(xdata.get());
  }
  record->setName(OdString(u"*U"));
}

// Gives back a dynamic block its true name, unless another record of the table holds it.
void restoreDynamicBlockTrueName(OdDbBlockTableRecord* record) {
  const OdResBufPtr item = trueNameItem(record->getXData(kTrueNameApp));
  if (item.isNull())
    return;
  const OdString trueName = item->getString();
  {
    // The table is open only within this block, so it is released before setName below, which may
    // need the table itself. A name already taken leaves the record with its anonymous one.
    const OdDbObjectPtr owner = record->ownerId().openObjectOrNull(OdDb::kForRead, true);
    const auto* table = dynamic_cast<const OdDbBlockTable*>(owner.get());
    if (table && table->has(trueName))
      return;
  }
  // An empty name or one starting with '*' would not give the block a usable name back.
  if (!trueName.isEmpty() && trueName.charAt(0) != u'*')
    record->setName(trueName);
}

} // namespace

// Tells whether the record already carries the name held in its data. A name starting with '*'
// never qualifies, and the comparison is exact, so a difference in case counts as a mismatch.
bool Impl::hasTrueDynamicBlockName() const {
  if (m_name.isEmpty() || m_name.charAt(0) == u'*')
    return false;
  const OdResBufPtr item = trueNameItem(getXData(kTrueNameApp, false));
  return !item.isNull() && item->getString() == m_name;
}

void Impl::decomposeForSave(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version) {
  // The name before R13 and R14 make it upper case: a dynamic block keeps it as its true name.
  const OdString ownName = m_name;
  OdDbSymbolTableRecordImpl::decomposeForSave(object, format, version);
  // Space records are erased from such output, and the return skips the remaining steps, which
  // would only add data to an erased record.
  if (version <= OdDb::kAC1009 && format != OdDb::kDwg) {
    if (isSpaceName(m_name)) {
      object->erase(true);
      return;
    }
  }
  // These releases have no fields for units, scaling and explodable, so named blocks carry them as
  // extra data that composeForLoad reads back. Units of 0 need no data, because a missing group is
  // read as 0.
  if (version > OdDb::kAC1009 && version <= OdDb::kAC1018b && !isAnonymous() &&
      !isSpaceName(m_name) && savesRoundTrip(database())) {
    writeEditData(object, this);
    if (m_insertUnits != 0)
      writeDesignCenterData(object, m_insertUnits);
  }
  if (version <= OdDb::kAC1021 && !isAnonymous())
    storeDynamicBlockTrueName(static_cast<OdDbBlockTableRecord*>(object), ownName);
  // An external reference gets no entity conversion. For versions up to kAC1014, which do not file
  // the unloaded state as a field, an "ACAD_UNLOAD" entry in the extension dictionary stands for
  // it; the presence of the entry is what the loader tests.
  if (m_flags & kXref) {
    if ((m_stateFlags & kXrefUnloaded) && version <= OdDb::kAC1014) {
      object->createExtensionDictionary();
      const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(
          object->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
      if (OdRxClass* bufferClass = registeredClass(u"AcDbIdBuffer")) {
        const OdRxObjectPtr created = bufferClass->createInstance();
        if (auto* buffer = dynamic_cast<OdDbObject*>(created.get()))
          dictionary->setEntry(OdString(u"ACAD_UNLOAD"), buffer);
      }
    }
  } else if (!(m_flags & kOverlay)) {
    OdEntityContainer::decomposeForSave(format, version);
  }
}

// Undoes what decomposeForSave did for older releases: markers and extra data become fields again,
// and the true name comes back last, after the base class has had its turn with the name.
void Impl::composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                          OdAuditInfo* auditInfo) {
  auto* record = static_cast<OdDbBlockTableRecord*>(object);
  // Files this old may lack begin and end objects, so missing ones are made. The space names of
  // the time are turned into the current ones, and another name that cannot be split into its
  // parts is replaced by "*U".
  if (version <= OdDb::kAC1009) {
    if (m_blockBeginId.isNull())
      record->openBlockBegin(OdDb::kForRead);
    if (m_blockEndId.isNull())
      record->openBlockEnd(OdDb::kForRead);
    if (oddbIsModelSpaceName(m_name, version)) {
      setNameRaw(OdString(u"*Model_Space"));
    } else if (oddbIsPaperSpaceName(m_name, version)) {
      setNameRaw(OdString(u"*Paper_Space"));
    } else {
      OdString baseName = m_fullName;
      OdString fullName;
      if (!oddbSplitBlockName(baseName, fullName, OdDb::kAC1027))
        record->setName(OdString(u"*U"));
    }
  }
  bool removed = false;
  if (version <= OdDb::kAC1014 && !object->extensionDictionary().isErased()) {
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
        object->extensionDictionary().openObjectOrThrow(OdDb::kForWrite).get());
    if (!dictionary.isNull()) {
      const OdChar* names[] = {u"ACAD_BLKREFS", u"ACAD_UNLOAD"};
      for (const OdChar* name : names) {
        const bool unload = OdString(name) == u"ACAD_UNLOAD";
        // The unload entry has a meaning only for an external reference; on other records it is
        // left in place.
        if (unload && !(m_flags & kXref))
          continue;
        // The entry leaves the dictionary before its object is erased. If the object cannot be
        // opened, the entry is gone all the same and the unloaded state is still set.
        const OdDbObjectId entry = dictionary->removeEntryByName(OdString(name));
        if (entry.isNull())
          continue;
        removed = true;
        if (unload)
          m_stateFlags |= kXrefUnloaded;
        if (const OdDbObjectPtr stale = entry.openObjectOrNull(OdDb::kForWrite))
          stale->erase(true);
      }
    }
  }
  if (version <= OdDb::kAC1018b) {
    readEditData(object, this);
    // Assigned without a condition, so a record without the DesignCenter data ends up with units
    // 0.
    m_insertUnits = readDesignCenterUnits(object);
  }
  OdDbSymbolTableRecordImpl::composeForLoad(object, format, version, auditInfo);
  restoreDynamicBlockTrueName(record);
  const OdDbDatabaseImpl* databaseImpl = this->databaseImpl();
  // The entities are converted here only when no filer controller is attached and the threading
  // mode is not 2, or when there is no database to ask.
  if (!databaseImpl ||
      (databaseImpl->m_pFilerController.isNull() && databaseImpl->threadingMode() != 2))
    OdEntityContainer::composeForLoad(format, version);
  // Left until the end, and done only if an entry was taken out above, so a dictionary that was
  // empty for another reason is not touched here.
  if (removed)
    object->eraseEmptyExtensionDictionary();
}

// Reports the ends of an entity chain that has not been read yet, so that its owned entities are
// reached. Nothing happens without a pending chain or for a filer that is not a DWG filer.
void Impl::resolvePendingChain(OdDbFiler* filer) {
  if (!hasPendingChain())
    return;
  if (auto* dwgFiler = dynamic_cast<OdDbDwgFiler*>(filer)) {
    dwgFiler->addReference(m_firstChainId, OdDb::kSoftOwnershipRef);
    // The chain is read from both ends, past an entity that breaks it.
    if (!m_lastChainId.isNull())
      dwgFiler->addReference(m_lastChainId, OdDb::kSoftOwnershipRef);
  }
}
