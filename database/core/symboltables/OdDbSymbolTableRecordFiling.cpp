// Symbol-table records: DWG and DXF filing of the common fields and the audit of names and xref
// dependency.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

using Impl = OdDbSymbolTableRecordImpl;

// The flag word of AC1021 and later files keeps the dependent bit as 0x100.
constexpr OdInt16 kFileDependent = 0x100;
// Marks a text style that stands for a shape file; writeDxfFields lets such a record have an empty
// name.
constexpr OdUInt8 kShapeFileStyle = 0x01;

// Sets or clears one bit and leaves the others: 0x05 with bit 0x04 off gives 0x01. The cast is
// needed because the operators widen to int.
OdUInt8 withBit(OdUInt8 flags, OdUInt8 bit, bool on) {
  return static_cast<OdUInt8>(on ? (flags | bit) : (flags & ~bit));
}

OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id) {
  return id.isNull() ? OdDbBlockTableRecordPtr()
                     : OdDbBlockTableRecord::cast(id.openObjectOrNull(OdDb::kForRead));
}

// The block table's record of the name; null when there is none.
OdDbBlockTableRecordPtr blockNamed(OdDbDatabase* database, const OdString& name) {
  if (!database)
    return OdDbBlockTableRecordPtr();
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull(OdDb::kForRead));
  return blocks.isNull() ? OdDbBlockTableRecordPtr() : openBlock(blocks->getAt(name));
}

// The cast is unchecked and the block must not be null; callers test it with isXrefBlock or
// isXrefOrOverlay first.
const OdDbBlockTableRecordImpl* blockImpl(const OdDbBlockTableRecordPtr& block) {
  return static_cast<const OdDbBlockTableRecordImpl*>(Impl::getImpl(block));
}

bool isXrefBlock(const OdDbBlockTableRecordPtr& block) {
  return !block.isNull() && (blockImpl(block)->getFlags() & OdDbBlockTableRecordImpl::kXref) != 0;
}

// Wider than isXrefBlock: a block with just the overlay bit passes here and fails there. A null
// block fails both.
bool isXrefOrOverlay(const OdDbBlockTableRecordPtr& block) {
  const OdUInt8 bits = OdDbBlockTableRecordImpl::kXref | OdDbBlockTableRecordImpl::kOverlay;
  return !block.isNull() && (blockImpl(block)->getFlags() & bits) != 0;
}

} // namespace

// --- DWG ---

OdResult OdDbSymbolTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  // The reads must follow the order of writeDwgFields: base fields, name, flags, block id. A
  // failure in the base fields ends the read before this record is changed.
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = Impl::getImpl(this);
  impl->setNameRaw(filer->readString());
  // The flags have three layouts. A filer that is not a file carries the whole byte, files after
  // AC1018b one word with the dependent bit, older files a bool, a word and a bool. Bits that a
  // layout lacks keep the value they had.
  const bool fileFiler = filer->filerType() == OdDb::kFileFiler;
  OdUInt8 flags = impl->getFlags();
  if (!fileFiler) {
    flags = filer->readUInt8();
  } else if (filer->dwgVersion() > OdDb::kAC1018b) {
    flags = withBit(flags, Impl::kDependent, (filer->readInt16() & kFileDependent) != 0);
  } else {
    flags = withBit(flags, Impl::kFiledTrue, filer->readBool());
    flags = withBit(flags, Impl::kResolved, (filer->readInt16() & 1) != 0);
    flags = withBit(flags, Impl::kDependent, filer->readBool());
  }
  impl->setFlags(flags);
  impl->m_xrefBlockId = filer->readHardPointerId();

  // What follows repairs dependent records from files. Other filers get back exactly the flags
  // that were written.
  if (!fileFiler || !impl->isDependent())
    return eOk;
  // Whatever the file says, a dependent record starts out unresolved after loading.
  impl->setFlags(withBit(impl->getFlags(), Impl::kResolved, false));
  // With no block id and no "xref|" part in the name nothing ties the record to an xref, so it
  // becomes an ordinary one. The test < 1 covers both a missing bar (-1) and a bar in first place
  // (0).
  if (impl->m_xrefBlockId.isNull() && impl->m_name.findChar(u'|') < 1) {
    impl->setFlags(withBit(impl->getFlags(), Impl::kDependent, false));
    return eOk;
  }
  // A record that has no database yet uses the filer's. With VISRETAIN at 0 dependent records are
  // not kept from the file: the record is erased, and the result tells the caller so.
  OdDbDatabase* database = impl->database() ? impl->database() : filer->database();
  if (database && database->getVISRETAIN() == 0) {
    erase(true);
    return eObjectWasErased;
  }
  return eOk;
}

void OdDbSymbolTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbObject::writeDwgFields(filer);
  // The base name: a block's full name is its own field.
  filer->writeString(impl->m_name);
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeUInt8(impl->getFlags());
  } else if (filer->dwgVersion() > OdDb::kAC1018b) {
    // This layout has no place for the resolved bit, which loading clears for dependent records
    // anyway.
    filer->writeInt16(impl->isDependent() ? kFileDependent : 0);
  } else {
    // Fills the slot that readDwgFields reads into kFiledTrue; it is written as true whatever the
    // record's own bit says.
    filer->writeBool(true);
    filer->writeInt16(impl->isResolved() ? 1 : 0);
    filer->writeBool(impl->isDependent());
  }
  // A record that is not dependent writes a null id, so a leftover block id does not reach the
  // file.
  filer->writeHardPointerId(impl->isDependent() ? impl->m_xrefBlockId : OdDbObjectId());
}

// --- DXF ---

void OdDbSymbolTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbSymbolTableRecord"));
  const OdRxClass* own = getRxClass();
  const OdString className = own ? own->name() : OdString();
  // The second marker is the name of the object's runtime class. The same name decides below
  // whether an empty name is allowed and whether group 70 is written.
  filer->writeSubclassMarker(className);
  const OdString name = impl->name();
  // An empty name passes for a shape-file text style alone. For other records the throw comes
  // after the markers have gone out, so the output is already begun.
  if (name.isEmpty()) {
    const bool shapeFile =
        className == u"AcDbTextStyleTableRecord" && (impl->getFlags() & kShapeFileStyle) != 0;
    if (!shapeFile)
      throw OdError(eInvalidSymbolTableName);
  }
  filer->writeString(2, name);
  // Block records get no group 70 here. For the others kFiledTrue is masked out, as it belongs to
  // the DWG layout.
  if (className != u"AcDbBlockTableRecord")
    filer->writeInt16(70, static_cast<OdInt16>(impl->getFlags() & ~Impl::kFiledTrue));
}

void OdDbSymbolTableRecord::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  // Files with handles ($HANDLING 1, R11 on) give table entries theirs too.
  if (filer->dwgVersion() >= 12 && impl->isResident()) {
    // Dimension styles use 105 for the handle because group 5 in their R12 table entries already
    // holds a dimension variable.
    const bool dimStyle = dynamic_cast<const OdDbDimStyleTableRecord*>(this) != nullptr;
    filer->writeHandle(dimStyle ? 105 : 5, impl->objectId().getHandle());
  }
  filer->writeString(2, impl->name());
  filer->writeInt16(70, static_cast<OdInt16>(impl->getFlags() & ~Impl::kFiledTrue));
}

OdResult OdDbSymbolTableRecord::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Name and flags belong to the subclass data of each record class.
  if (filer->atSubclassData(OdString(u"AcDbSymbolTableRecord"))) {
    // Skips the groups of this subclass so that the filer stands at the next subclass when the
    // derived class goes on reading.
    while (!filer->atSubclassDataEnd())
      filer->nextItem();
  }
  return eOk;
}

// --- audit ---

void OdDbSymbolTableRecordImpl::auditName(OdDbSymbolTableRecord* record, OdAuditInfo* auditInfo) {
  OdDbAuditReport report(record, auditInfo, database());
  const OdString current = name();
  OdUInt32 problem = 0;
  if (current.isEmpty()) {
    problem = eRecordNameIsEmpty;
  } else {
    // A bar is accepted at this point because dependent names contain one; auditXrefDependency
    // judges whether the record may have it.
    bool invalid = false;
    try {
      invalid = oddbFindInvalidNameChar(current, /*barAllowed=*/true) >= 0;
    } catch (const OdError&) {
      invalid = true; // longer than any name may be
    }
    if (invalid)
      problem = eCharacterSInRecordName;
  }
  if (problem == 0)
    return;
  const OdString generated = oddbAuditGeneratedNameForId(m_id);
  // The error is reported with the replacement name even when nothing is to be fixed; the record
  // is opened and changed only under fix.
  report.error(report.text(problem), report.text(eInvalid), generated);
  if (report.fix()) {
    oddbOpenForRepair(record);
    setNameRaw(generated);
  }
}

// Brings three facts into line: the dependent flag, the xref block id and the "xref|" part of the
// name. The branches take a set flag first, then an id without the flag, then a bar with neither.
// Errors are reported in any case, and the record is changed only when fixing.
void OdDbSymbolTableRecordImpl::auditXrefDependency(OdDbSymbolTableRecord* record,
                                                    OdAuditInfo* auditInfo) {
  OdDbDatabase* db = database();
  OdDbAuditReport report(record, auditInfo, db);
  const bool fix = report.fix();
  const OdString current = name();
  const int bar = current.findChar(u'|');
  // For "SITE|WALL" the bar is at 4 and this is "SITE". A missing or leading bar gives an empty
  // string.
  const OdString xrefPart = bar > 0 ? current.leftPart(bar) : OdString();
  // Set on the paths where the record counts as not dependent, so that a bar left in its name is
  // dealt with at the end.
  bool barCheck = false;

  if (isDependent()) {
    OdDbBlockTableRecordPtr block = openBlock(m_xrefBlockId);
    if (block.isNull() && bar > 0) {
      const OdDbBlockTableRecordPtr named = blockNamed(db, xrefPart);
      // The block found by name replaces the lost id only if it is an xref with a file name in its
      // path.
      if (isXrefBlock(named) && !blockImpl(named)->m_xrefPath.fileName().isEmpty()) {
        report.error(report.text(eIsExternallyDependentOnAnXrefButXRefBlockId, xrefPart),
                     report.text(eInvalid), report.text(eCreated));
        if (fix) {
          oddbOpenForRepair(record);
          m_xrefBlockId = named->objectId();
        }
        // Done without fix as well, so that the next test judges the record as if repaired and
        // does not report the same loss twice.
        block = named;
      }
    }
    // The order matters: isXrefOrOverlay is false for a null block, which keeps blockImpl from
    // being reached with one.
    if (!isXrefOrOverlay(block) || blockImpl(block)->m_xrefPath.fileName().isEmpty()) {
      report.error(report.text(eIsExternallyDependentOnAnXrefButXrefBlockRec,
                               oddbFormatObjectId(m_xrefBlockId)),
                   report.text(eInvalid), report.text(eRemovedDependence));
      if (fix) {
        oddbOpenForRepair(record);
        setFlags(withBit(withBit(getFlags(), kDependent, false), kResolved, false));
        m_xrefBlockId = OdDbObjectId();
      }
      barCheck = true;
    } else if (bar < 0) {
      // The flag and the block agree and just the prefix is missing: "WALL" of the block "SITE"
      // becomes "SITE|WALL".
      const OdString fixedName = blockImpl(block)->name() + OdString(u"|") + current;
      report.error(report.text(eIsExternallyDependentOnAnXrefButNameHasNoVer, current),
                   report.text(eInvalid), fixedName);
      if (fix) {
        oddbOpenForRepair(record);
        setNameRaw(fixedName);
      }
    }
  } else if (!m_xrefBlockId.isNull()) {
    const OdDbBlockTableRecordPtr block = openBlock(m_xrefBlockId);
    // The name decides which side is wrong. If its prefix is the block's name, the missing flag is
    // set; otherwise the id is the stray part and is cleared.
    if (!block.isNull() && bar > 0 && xrefPart == blockImpl(block)->name()) {
      report.error(
          report.text(eIsNotExternallyDependentOnAnXrefButXRefBlock_623, oddbFormatObject(block)),
          report.text(eInvalid), report.text(eSetToTrue));
      if (fix) {
        oddbOpenForRepair(record);
        setFlags(withBit(getFlags(), kDependent, true));
      }
    } else {
      report.error(report.text(eIsNotExternallyDependentOnAnXrefButXRefBlock,
                               oddbFormatObjectId(m_xrefBlockId)),
                   report.text(eInvalid), report.text(eSetToNull));
      if (fix) {
        oddbOpenForRepair(record);
        m_xrefBlockId = OdDbObjectId();
      }
      barCheck = true;
    }
  } else if (bar > 0) {
    // Only the name points to an xref here. If its prefix names an xref or overlay block, the flag
    // and the id are restored, and the resolved bit is copied from that block.
    const OdDbBlockTableRecordPtr block = blockNamed(db, xrefPart);
    if (isXrefOrOverlay(block)) {
      report.error(
          report.text(eIsNotExternallyDependentOnAnXrefButXRefBlock_623, oddbFormatObject(block)),
          report.text(eInvalid), report.text(eSetToTrue));
      if (fix) {
        oddbOpenForRepair(record);
        setFlags(withBit(withBit(getFlags(), kDependent, true), kResolved,
                         blockImpl(block)->isResolved()));
        m_xrefBlockId = block->objectId();
      }
    } else {
      barCheck = true;
    }
  }

  // The name read at the start is still valid, since no path that sets barCheck renames the
  // record. The whole name is replaced, not just the part before the bar.
  if (barCheck && bar > 0) {
    const OdString generated = oddbAuditGeneratedNameForId(m_id);
    report.error(report.text(eNonXrefDependentRecordContainsVerticalBar), report.text(eInvalid),
                 generated);
    if (fix) {
      oddbOpenForRepair(record);
      setNameRaw(generated);
    }
  }
}
