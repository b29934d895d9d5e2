// Block begin and block end: the block record's header data in DWG, DXF and R12 DXF, with the
// repair of missing names and records while reading.

#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "runtime/objects/OdError.h"

// readDwgFields casts the implementation object to OdDbBlockBeginImpl, so the type named here and
// that cast must stay in step.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockBegin, OdDbEntity, OdDbBlockBeginImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockEnd, OdDbEntity, OdDbBlockEndImpl)

namespace {

using BlockImpl = OdDbBlockTableRecordImpl;

// Written by writeDxfFields and looked for by readDxfFields; if the two differed, the reader would
// return before it reads any block data.
const OdChar kBlockBeginMarker[] = u"AcDbBlockBegin";
const OdChar kBlockEndMarker[] = u"AcDbBlockEnd";

// DXF flags of group 70.
enum : OdInt16 {
  // These values belong to the file format, while the record keeps its own bits, so dxfFlags and
  // the readers translate them one by one.
  kDxfAnonymous = 1,
  kDxfHasAttributes = 2,
  kDxfXref = 4,
  kDxfOverlay = 8,
  kDxfDependent = 16,
  kDxfResolved = 32,
  kDxfReferenced = 64,
};

// Null for an object without a database, so callers test the result before they warn.
OdDbHostAppServices* hostOf(const OdDbObject* object) {
  OdDbDatabase* database = object->database();
  return database ? database->appServices() : nullptr;
}

// "<class>(<id>)": the object as repair messages name it.
OdString describe(const OdDbObject* object) {
  return object->getRxClass()->name() + oddbFormatObjectId(object->objectId());
}

// The owner as a block record; null when it does not open, OdError_NotThatKindOfClass for
// another object.
OdDbBlockTableRecordPtr ownerRecord(const OdDbObject* object, OdDb::OpenMode mode) {
  const OdDbObjectPtr owner = object->ownerId().openObjectOrNull(mode);
  // A missing owner is no error: writeDxfFields then stops after the marker, and the R12 writer
  // after the layer and an empty name.
  if (owner.isNull())
    return OdDbBlockTableRecordPtr();
  const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(owner);
  if (record.isNull())
    throw OdError_NotThatKindOfClass(owner->getRxClass(), OdDbBlockTableRecord::classDescriptor());
  return record;
}

// The model or paper space block (by name).
bool isSpaceBlock(const OdString& name) {
  // Both names are 12 characters long, so only the beginning is compared, without regard to case:
  // "*Paper_Space0" counts as a space block too.
  return name.leftPart(12).compareIgnoringCase(u"*Model_Space") == 0 ||
         name.leftPart(12).compareIgnoringCase(u"*Paper_Space") == 0;
}

// The flags of group 70; R12 leaves the overlay bit out and has the dependent bit only after
// AC1006.
OdInt16 dxfFlags(const BlockImpl* block, bool r12, OdDb::DwgVersion version) {
  OdInt16 flags = 0;
  if (block->m_flags & BlockImpl::kAnonymous)
    flags |= kDxfAnonymous;
  if (block->m_flags & BlockImpl::kHasAttributeDefinitions)
    flags |= kDxfHasAttributes;
  // Overlay, resolved and referenced are written only along with the external reference bit. A
  // resolved overlay gives 4 + 8 + 32 = 44, or 36 in R12, where the overlay bit is left out.
  if (block->isXref()) {
    flags |= kDxfXref;
    if ((block->m_flags & BlockImpl::kOverlay) && !r12)
      flags |= kDxfOverlay;
    if (block->isResolved())
      flags |= kDxfResolved;
    if (block->m_flags & BlockImpl::kReferenced)
      flags |= kDxfReferenced;
  }
  if (block->isDependent() && (!r12 || version > 13))
    flags |= kDxfDependent;
  return flags;
}

void setBit(OdUInt8& flags, OdUInt8 bit, bool on) {
  // Clears the bit as well as setting it, so a flag read as off removes what the record held
  // before: 0x05 with bit 0x04 off becomes 0x01.
  flags = OdUInt8(on ? (flags | bit) : (flags & ~bit));
}

// A repair while reading: one error found and fixed in the audit info, else a host warning of
// the object's description and the text.
void reportRepair(const OdDbObject* object, OdDbFiler* filer, const OdString& value,
                  const OdString& validation, const OdString& fixed, const OdString& warning) {
  // Each call counts one error found and one fixed, so the caller must also carry out the repair
  // it reports. With neither audit info nor a database nothing is reported.
  if (OdAuditInfo* auditInfo = filer->getAuditInfo()) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(object, value, validation, fixed);
  } else if (OdDbHostAppServices* host = hostOf(object)) {
    host->warning("", describe(object) + u": " + warning);
  }
}

// Whether the DWG controller keeps anonymous names on the block begin: the entity lists of
// files up to 2000 are completed after the load, which applies them.
bool keepsNameOnBlockBegin(OdDbDwgFiler* filer) {
  OdDbFilerController* controller = filer->controller();
  return controller && OdDbDatabaseImpl::isLoading(controller->database()) &&
         controller->dwgVersion() <= OdDb::kAC1015;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbBlockBegin::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEntity::writeDwgFields(filer);
  // The name belongs to files only. readDwgFields makes the same test, and the two must agree or
  // the reader would take a string that was never written.
  if (filer->filerType() != OdDb::kFileFiler)
    return;
  // Stays empty when the owner does not open, but is written all the same, because the reader
  // expects a string here.
  OdString name;
  if (const OdDbSymbolTableRecordPtr record =
          OdDbSymbolTableRecord::cast(ownerId().openObjectOrNull()))
    name = record->getName();
  filer->writeString(name);
}

OdResult OdDbBlockBegin::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk || filer->filerType() != OdDb::kFileFiler)
    return result;
  // Read before any further decision, so that the filer stands behind the string whichever way the
  // method returns.
  const OdString name = filer->readString();
  // Only anonymous and space names, those beginning with "*", are of use here; for others the
  // record is left alone.
  if (name.isEmpty() || name.charAt(0) != u'*')
    return eOk;
  if (keepsNameOnBlockBegin(filer)) {
    static_cast<OdDbBlockBeginImpl*>(OdDbObjectImpl::getImpl(this))->m_name = name;
    return eOk;
  }
  const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForWrite);
  OdDbBlockTableRecord* record = dynamic_cast<OdDbBlockTableRecord*>(owner.get());
  if (!record)
    return eOk;
  BlockImpl* block = BlockImpl::getImpl(record);
  const OdString current = block->baseName();
  // The record already has a base name of the "*" kind, so only its full name is replaced, for
  // example by "*U3".
  if (!current.isEmpty() && current.charAt(0) == u'*') {
    block->m_fullName = name;
    return eOk;
  }
  // The block begin has a "*" name but the record's base name is empty or ordinary. The name from
  // the block begin wins, after a warning that gives the record's id.
  if (OdDbHostAppServices* host = hostOf(this))
    host->warning("", eInvalidBlockTableRecordName, record->objectId());
  block->setNameParts(name, filer->dwgVersion());
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbBlockBegin::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFields(filer);
  // An owner of another class throws here, before the marker is written.
  const OdDbBlockTableRecordPtr record = ownerRecord(this, OdDb::kForRead);
  filer->writeSubclassMarker(OdString(kBlockBeginMarker));
  if (record.isNull())
    return;
  const BlockImpl* block = BlockImpl::getImpl(record.get());
  const OdString name = record->getName();
  filer->writeString(2, name);
  filer->writeInt16(70, dxfFlags(block, false, filer->dwgVersion()));
  // Left out when it equals the default 0; readDxfFields starts from "not unloaded", so a missing
  // group reads back the same.
  filer->writeInt16UnlessDefault(
      71, OdInt16((block->m_stateFlags & BlockImpl::kXrefUnloaded) ? 1 : 0), 0);
  filer->writePoint3d(10, block->m_origin);
  filer->writeString(3, name);
  // A block without a path writes its own name: "Door" appears in groups 2, 3 and 1. The reader
  // drops group 1 again unless the flags say external reference or overlay.
  OdString path = block->m_xrefPath.fileName();
  if (path.isEmpty())
    path = name;
  // Must follow the fallback above, since it clears the name that the fallback has just put there
  // for a space block.
  if (filer->dwgVersion() <= OdDb::kAC1014 && isSpaceBlock(name))
    path = OdString();
  filer->writeString(1, path);
  if (!block->m_comments.isEmpty() || filer->includesDefaultValues())
    filer->writeString(4, block->m_comments);
}

// Calls the OdDbObject version by name, so an override in OdDbEntity would be passed over.
OdResult OdDbBlockBegin::readDxf(OdDbDxfFiler* filer) {
  return OdDbObject::readDxf(filer);
}

// Gathers the groups in local variables first, because the name decides which record receives them
// and may come after other groups. Then it repairs an empty name, finds or creates the record,
// makes it the owner and only then stores the values.
OdResult OdDbBlockBegin::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the marker there is no block data; the owner and its record stay as they are.
  if (!filer->atSubclassData(OdLiteralString(kBlockBeginMarker)))
    return eOk;
  OdString path;
  OdString name;
  OdString description;
  OdGePoint3d basePoint;
  OdInt16 flags = 0;
  bool unloaded = false;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(path);
      break;
    case 2:
      filer->readString(name);
      break;
    // The second name is read only to get past it; group 2 is the one that counts.
    case 3: {
      OdString second;
      filer->readString(second);
      break;
    }
    case 4:
      filer->readString(description);
      break;
    case 10:
      filer->readPoint3d(basePoint);
      break;
    case 70:
      flags = filer->readInt16();
      break;
    case 71:
      unloaded = (filer->readInt16() & 1) != 0;
      break;
    default:
      break;
    }
  }
  // Without a database there is no block table to look in, and the values read are dropped.
  OdDbDatabase* db = database();
  if (!db)
    return eOk;
  OdDbHostAppServices* host = db->appServices();

  // An ordinary name of the present owner is used first. If the owner has none or is a space
  // block, a generated name ending in "_0" takes its place, so a nameless block is not filed under
  // model or paper space.
  if (name.isEmpty()) {
    const OdDbBlockTableRecordPtr current =
        OdDbBlockTableRecord::cast(ownerId().openObjectOrNull());
    if (current && !isSpaceBlock(current->getName()) && !current->getName().isEmpty()) {
      name = current->getName();
    } else {
      name = oddbFormatMessage(host, eTDAUDITGENERATED) + u"_0";
    }
    const OdString empty = oddbFormatMessage(host, eRecordNameIsEmpty);
    reportRepair(this, filer, empty, oddbFormatMessage(host, eInvalid), name,
                 empty + u" - " + name);
  }

  // Opened for reading, as most of the work is a lookup; the upgrade to writing happens only when
  // a record has to be added.
  const OdDbObjectPtr tableObject = db->getBlockTableId().openObjectOrNull(OdDb::kForRead);
  OdDbSymbolTable* table = dynamic_cast<OdDbSymbolTable*>(tableObject.get());
  if (!table)
    return eOk;
  OdDbObjectId recordId = table->getAt(name);
  // The new record gets its name before it is added, so the table receives it already named.
  if (recordId.isNull()) {
    tableObject->upgradeToWrite();
    const OdDbBlockTableRecordPtr created = OdDbBlockTableRecord::createObject();
    BlockImpl::getImpl(created.get())->setNameParts(name, filer->dwgVersion());
    recordId = table->add(created);
    const OdString missing = oddbFormatMessage(host, eBlockTableRecordIsMissing, name);
    reportRepair(this, filer, missing, oddbFormatMessage(host, eInvalid),
                 oddbFormatMessage(host, eCreated), missing);
  }
  // The owner follows the name: whatever record owned the block begin before, it now belongs to
  // the one found or created under this name.
  setOwnerId(recordId);
  const OdDbBlockTableRecordPtr record =
      OdDbBlockTableRecord::cast(recordId.openObjectOrNull(OdDb::kForWrite));
  if (record.isNull())
    return eOk;
  BlockImpl* block = BlockImpl::getImpl(record.get());
  // The bits read replace those of the record. The attribute definition and referenced bits of
  // group 70 are not taken over here.
  setBit(block->m_flags, BlockImpl::kAnonymous, (flags & kDxfAnonymous) != 0);
  setBit(block->m_flags, BlockImpl::kXref, (flags & kDxfXref) != 0);
  setBit(block->m_flags, BlockImpl::kOverlay, (flags & kDxfOverlay) != 0);
  setBit(block->m_flags, BlockImpl::kDependent, (flags & kDxfDependent) != 0);
  // Cleared whatever group 70 says, unlike in readDxfFieldsR12, which takes the bit from the file.
  setBit(block->m_flags, BlockImpl::kResolved, false);
  block->m_comments = description;
  // Group 1 is a path only for an external reference or overlay: writers give other blocks their
  // own name there.
  if ((flags & (kDxfXref | kDxfOverlay)) == 0)
    path = OdString();
  block->m_xrefPath.assign(path, filer->filerType() == OdDb::kFileFiler ? db : nullptr,
                           filer->filerType() == OdDb::kFileFiler);
  block->m_origin = basePoint;
  // Only the unloaded bit changes; the other state bits of the record are kept.
  block->m_stateFlags = OdUInt16(unloaded ? (block->m_stateFlags | BlockImpl::kXrefUnloaded)
                                          : (block->m_stateFlags & ~BlockImpl::kXrefUnloaded));
  block->setNameParts(name, filer->dwgVersion());
  return eOk;
}

void OdDbBlockBegin::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const OdDbBlockTableRecordPtr record = ownerRecord(this, OdDb::kForRead);
  OdString layer;
  // A layer that does not open leaves the name empty, and group 8 is still written.
  if (const OdDbSymbolTableRecordPtr layerRecord =
          OdDbSymbolTableRecord::cast(layerId().openObjectOrNull()))
    layer = layerRecord->getName();
  const OdString name = record ? record->getName() : OdString();
  // Group 67 marks paper space. As only 12 characters are compared, "*Paper_Space0" gets it too.
  if (name.leftPart(12).compareIgnoringCase(u"*Paper_Space") == 0)
    filer->writeInt16(67, 1);
  filer->writeString(8, layer);
  filer->writeString(2, name);
  if (record.isNull())
    return;
  const BlockImpl* block = BlockImpl::getImpl(record.get());
  const OdDb::DwgVersion version = filer->dwgVersion();
  filer->writeInt16(70, dxfFlags(block, true, version));
  // Below version 12 the base point has no z; the R12 reader then keeps the 0 it started with.
  if (version < 12)
    filer->writePoint2d(10, OdGePoint2d(block->m_origin.x, block->m_origin.y));
  else
    filer->writePoint3d(10, block->m_origin);
  // Unlike writeDxfFields, this does not put the block's name in place of an empty path.
  if (version > 13) {
    filer->writeString(3, name);
    filer->writeString(1, isSpaceBlock(name) ? OdString() : block->m_xrefPath.fileName());
  }
}

// One loop reads entity and block groups together, since R12 has no subclass markers to separate
// them. The block's own groups go to local variables, the others to the entity implementation, and
// the record is changed only after the loop.
OdResult OdDbBlockBegin::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(this);
  OdString path;
  OdString name;
  OdGePoint3d basePoint;
  OdInt16 flags = 0;
  OdBinaryData dropped;
  // Stops in front of extended data and leaves it unread.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
      filer->readString(path);
      break;
    case 2:
      filer->readString(name);
      break;
    case 3: {
      OdString second;
      filer->readString(second);
      break;
    }
    case 10:
      // A bag filer holds the point as one value, other filers as three numbers under groups 10,
      // 20 and 30.
      if (filer->filerType() == OdDb::kBagFiler)
        filer->readPoint3d(basePoint);
      else
        basePoint.x = filer->readDouble();
      break;
    case 20:
      basePoint.y = filer->readDouble();
      break;
    case 30:
      basePoint.z = filer->readDouble();
      break;
    case 67:
      // Read only to get past it; the writer derives this group from the block's name.
      filer->readInt16();
      break;
    case 70:
      flags = filer->readInt16();
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  OdDbDatabase* db = database();
  if (!db)
    return eOk;
  OdDbHostAppServices* host = db->appServices();
  // A new record is made only for a block begin without an owner. An existing owner is kept,
  // whereas readDxfFields chooses the owner by name.
  if (ownerId().isNull()) {
    const OdDbObjectPtr tableObject = db->getBlockTableId().openObjectOrNull(OdDb::kForWrite);
    if (OdDbSymbolTable* table = dynamic_cast<OdDbSymbolTable*>(tableObject.get())) {
      const OdDbBlockTableRecordPtr created = OdDbBlockTableRecord::createObject();
      // An anonymous name ("*U3") is a kind and a number the table gives again.
      BlockImpl::getImpl(created.get())->setNameParts(name, filer->dwgVersion());
      setOwnerId(table->add(created));
    }
  }
  OdDbBlockTableRecordPtr record;
  // An owner that does not open and one of the wrong class end in the same repair: the throw
  // inside the block is caught just below, the block begin is reported as removed and erased, and
  // the caller gets eObjectWasErased.
  try {
    record = OdDbBlockTableRecord::cast(ownerId().openObjectOrThrow(OdDb::kForWrite));
    if (record.isNull())
      throw OdError(eNotThatKindOfClass);
  } catch (const OdError&) {
    const OdString value = oddbFormatMessage(host, eBlockBeginId);
    reportRepair(this, filer, value, oddbFormatMessage(host, eInvalid),
                 oddbFormatMessage(host, eRemoved), value);
    erase(true);
    return eObjectWasErased;
  }
  BlockImpl* block = BlockImpl::getImpl(record.get());
  setBit(block->m_flags, BlockImpl::kAnonymous, (flags & kDxfAnonymous) != 0);
  setBit(block->m_flags, BlockImpl::kXref, (flags & kDxfXref) != 0);
  setBit(block->m_flags, BlockImpl::kOverlay, (flags & kDxfOverlay) != 0);
  setBit(block->m_flags, BlockImpl::kDependent, (flags & kDxfDependent) != 0);
  // Resolved and referenced are taken from the file here, which readDxfFields does not do.
  setBit(block->m_flags, BlockImpl::kResolved, (flags & kDxfResolved) != 0);
  setBit(block->m_flags, BlockImpl::kReferenced, (flags & kDxfReferenced) != 0);
  // Same rule as in readDxfFields: without the external reference or overlay bit, group 1 is not a
  // path.
  if ((flags & (kDxfXref | kDxfOverlay)) == 0)
    path = OdString();
  block->m_xrefPath.assign(path, filer->filerType() == OdDb::kFileFiler ? db : nullptr,
                           filer->filerType() == OdDb::kFileFiler);
  block->m_origin = basePoint;
  // No name is generated here; a block begin without group 2 leaves the record's name as it was.
  if (!name.isEmpty())
    block->setNameParts(name, filer->dwgVersion());
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Block end

void OdDbBlockEnd::writeDxfFields(OdDbDxfFiler* filer) const {
  // A block end has no data of its own beyond the entity's, only the marker.
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kBlockEndMarker));
}

OdResult OdDbBlockEnd::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // The answer is not looked at: nothing follows the marker, and a block end without it also reads
  // as eOk.
  filer->atSubclassData(OdLiteralString(kBlockEndMarker));
  return eOk;
}
