// Symbol-table records: the classes, the name rules, renaming through the owner table, the
// dependency on xrefs, erase and identity hooks.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "runtime/objects/OdError.h"

#include <iterator>

OD_RX_DEFINE_CLASS(OdDbSymbolTableRecord, OdDbObject, &OdDbSymbolTableRecord::pseudoConstructor,
                   .dwgVersion = 19, .proxyFlags = 128, .dxfName = u"SYMBOL_TABLE_RECORD",
                   .appName = u"AutoCAD 2000", .className = u"AcDbSymbolTableRecord")
void OdDbSymbolTableRecord::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
// Creates a plain base record on OdDbSymbolTableRecordImpl; the five derived classes below each
// name an implementation of their own.
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSymbolTableRecord, OdDbSymbolTableRecordImpl)

OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayerTableRecord, OdDbSymbolTableRecord, OdDbLayerTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbTextStyleTableRecord, OdDbSymbolTableRecord,
                            OdDbTextStyleTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFontTableRecord, OdDbSymbolTableRecord, OdDbFontTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLinetypeTableRecord, OdDbSymbolTableRecord,
                            OdDbLinetypeTableRecordImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDimStyleTableRecord, OdDbSymbolTableRecord,
                            OdDbDimStyleTableRecordImpl)

namespace {

// Counted in UTF-16 units: a name of 65534 units is still checked, one of 65535 throws.
constexpr int kMaxNameLength = 65534;

// The UTF-16 units a record name may hold, as inclusive ranges; the star, the space and the bar
// have rules of their own.
struct UnitRange {
  OdUInt32 low;
  OdUInt32 high;
};
// The ranges ascend without overlap, and a unit in a gap is refused. In ASCII the gaps shut out
// the control characters, the double quote, comma, slash, backslash, backquote and the run from
// colon to question mark (0x3A to 0x3F). The gap from 0xD800 to 0xDFFF holds the surrogates, so a
// character that needs a surrogate pair is refused at its first unit.
constexpr UnitRange kAllowedUnits[] = {
    {0x21, 0x21},     {0x23, 0x29},     {0x2B, 0x2B},     {0x2D, 0x2E},     {0x30, 0x39},
    {0x40, 0x5B},     {0x5D, 0x5F},     {0x61, 0x7B},     {0x7D, 0x7E},     {0xA0, 0x5FF},
    {0x604, 0x6DC},   {0x6DE, 0x70E},   {0x710, 0x17B3},  {0x17B6, 0x200A}, {0x2010, 0x2029},
    {0x202F, 0x205F}, {0x2065, 0x2069}, {0x2070, 0x2070}, {0x2072, 0x207E}, {0x2080, 0x208F},
    {0x2095, 0x2101}, {0x2103, 0x2106}, {0x2108, 0x2109}, {0x2114, 0x2114}, {0x2116, 0x2118},
    {0x211E, 0x2123}, {0x2125, 0x2125}, {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E},
    {0x213A, 0x213B}, {0x2140, 0x2144}, {0x214A, 0x214D}, {0x214F, 0x217F}, {0x2189, 0x2BFF},
    {0x2C2F, 0x2C2F}, {0x2C5F, 0x2C5F}, {0x2C70, 0x2C70}, {0x2C7E, 0x2C7F}, {0x2CE5, 0x2CFF},
    {0x2D26, 0x2D2F}, {0x2D66, 0x2D6E}, {0x2D70, 0x2D7F}, {0x2D97, 0x2D9F}, {0x2DA7, 0x2DA7},
    {0x2DAF, 0x2DAF}, {0x2DB7, 0x2DB7}, {0x2DBF, 0x2DBF}, {0x2DC7, 0x2DC7}, {0x2DCF, 0x2DCF},
    {0x2DD7, 0x2DD7}, {0x2DDF, 0xD7FF}, {0xE000, 0xFEFE}, {0xFF00, 0xFFF8}, {0xFFFC, 0xFFFF},
};
// Catches a range lost or added while editing, but not a mistyped bound.
static_assert(std::size(kAllowedUnits) == 55, "the name rules allow 55 ranges");

bool isAllowedUnit(OdChar unit) {
  // The low ranges come first, so common names match early: the letter A (0x41) is found in the
  // sixth range.
  for (const UnitRange& range : kAllowedUnits) {
    if (unit >= range.low && unit <= range.high)
      return true;
  }
  return false;
}

// The owner of the record as a symbol table, opened in the mode (erased owners too); null when it
// is none.
OdDbSymbolTablePtr ownerTable(const OdDbSymbolTableRecordImpl* impl, OdDb::OpenMode mode) {
  // A record outside a database has no owner table to keep in step, which callers see as null.
  if (!impl->isResident())
    return OdDbSymbolTablePtr();
  const OdDbObjectId owner = impl->ownerId();
  if (owner.isNull())
    return OdDbSymbolTablePtr();
  return OdDbSymbolTable::cast(owner.openObjectOrNull(mode, /*openErased=*/true));
}

} // namespace

// An empty name gives -1, as the loop does not run; callers that need a name must test for that
// themselves.
int oddbFindInvalidNameChar(const OdString& name, bool barAllowed) {
  const int length = name.length();
  if (length > kMaxNameLength)
    throw OdError(eInvalidInput);
  const OdChar* units = name.wideChars();
  for (int i = 0; i < length; ++i) {
    const OdChar unit = units[i];
    // In a name of one unit that unit is both first and last, so a lone space or bar is refused at
    // index 0.
    const bool edge = i == 0 || i == length - 1;
    switch (unit) {
    case 0:
      return -1;
    case u'*':
      // A leading star passes, while A*B is refused at index 1.
      if (i != 0)
        return i;
      break;
    case u' ':
      if (edge)
        return i;
      break;
    case u'|':
      // XREF|WALLS passes with barAllowed and gives 4 without it. Bars are not counted, so A|B|C
      // passes as well.
      if (edge || !barAllowed)
        return i;
      break;
    default:
      if (!isAllowedUnit(unit))
        return i;
      break;
    }
  }
  return -1;
}

// --- implementation ---

OdDbSymbolTableRecordImpl* OdDbSymbolTableRecordImpl::getImpl(const OdDbSymbolTableRecord* record) {
  return static_cast<OdDbSymbolTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
}

bool OdDbSymbolTableRecordImpl::isXDataFiled(OdDb::DwgVersion version) const {
  // Extended data is reported as filed only when there is some and the version is later than
  // kAC1009.
  return m_pXData && version > OdDb::kAC1009;
}

bool OdDbSymbolTableRecordImpl::canFreeErased() {
  // The answer is always true; the call matters for its side effect. Clearing m_sorted keeps the
  // table from relying on a name order that still counts the record about to go. Opening for read
  // is enough, as just this index flag changes.
  if (const OdDbSymbolTablePtr table = ownerTable(this, OdDb::kForRead))
    OdDbSymbolTableImpl::getImpl(table)->m_sorted = false;
  return true;
}

void OdDbSymbolTableRecordImpl::validateName(const OdString& name) const {
  // The bar is allowed because the name of a dependent record contains one.
  if (oddbFindInvalidNameChar(name, /*barAllowed=*/true) >= 0)
    throw OdError(eInvalidSymbolTableName);
}

void OdDbSymbolTableRecordImpl::setName(const OdString& newName) {
  if (newName == m_name)
    return;
  // Without a database there is no index to update and no other record to clash with, so the name
  // is simply stored.
  if (!isResident()) {
    m_name = newName;
    return;
  }
  // The name rules let an empty name through, so it is stopped here, and only for a record in a
  // database.
  if (newName.isEmpty())
    throw OdError(eEmptyRecordName);
  const OdDbSymbolTablePtr table = ownerTable(this, OdDb::kForWrite);
  if (table.isNull()) {
    m_name = newName;
    return;
  }
  table->requireOpenForWrite();
  OdDbObjectId holder;
  // The entry is identified by the old name and the record's id, so m_name must still hold the old
  // name at this point. On a clash, holder receives the id of the record that has the name, for
  // the exception below.
  const OdResult result =
      OdDbSymbolTableImpl::getImpl(table)->renameEntry(name(), newName, m_id, &holder);
  switch (result) {
  case eOk:
    // Nothing is stored here on success: the new name is left to renameEntry.
    return;
  // The owner table has no entry for this record, so there is just the record's own name to
  // change.
  case eKeyNotFound:
    m_name = newName;
    return;
  case eDuplicateRecordName:
    throw OdError_DuplicateRecordName(holder);
  default:
    throw OdError(result);
  }
}

void OdDbSymbolTableRecordImpl::setXrefBlockIdFromName(OdDbSymbolTable* blockTable) {
  const int bar = m_name.findChar(u'|');
  // Below 1 covers both a missing bar (-1) and a bar at the start, which leaves no block name. For
  // XREF|WALLS the bar is at 4 and the block looked up is XREF. The dependent flag is not touched
  // here.
  if (bar < 1 || !blockTable)
    return;
  m_xrefBlockId = blockTable->getAt(m_name.leftPart(bar));
}

void OdDbSymbolTableRecordImpl::setXrefBlockId(OdDbSymbolTableRecord* record,
                                               const OdDbObjectId& xrefBlockId) {
  // The record must be the one this implementation belongs to, as its write gate guards the fields
  // changed below.
  record->requireOpenForWrite();
  m_xrefBlockId = xrefBlockId;
  // The flag follows the id, so after this call the record is dependent exactly when it has an
  // xref block.
  if (xrefBlockId.isNull())
    m_flags = static_cast<OdUInt8>(m_flags & ~kDependent);
  else
    m_flags = static_cast<OdUInt8>(m_flags | kDependent);
}

int OdDbSymbolTableRecordImpl::clearDependencyWithoutBar() {
  const int bar = m_name.findChar(u'|');
  // A dependent name needs a bar, so without one both flags go together: flags 0x70 become 0x40.
  // The bar's index is returned whether or not anything changed.
  if (isDependent() && bar < 0)
    m_flags = static_cast<OdUInt8>(m_flags & ~(kDependent | kResolved));
  return bar;
}

void OdDbSymbolTableRecordImpl::flagXrefBlockForLongNames(OdArray<OdDbObjectId>& ids) {
  // The length is that of the whole name, block prefix and bar included: 31 characters are passed
  // over, 32 count.
  if (!isDependent() || m_name.length() < 32 || m_xrefBlockId.isNull())
    return;
  OdDbStub* stub = m_xrefBlockId.stub();
  // The flag on the stub marks blocks already noted, so many long names from one xref add its id
  // to ids just once.
  if (!stub || stub->hasFlag(OdDbStub::kLongXrefNames))
    return;
  stub->setFlags(OdDbStub::kLongXrefNames);
  ids.append(m_xrefBlockId);
}

// --- interface ---

OdString OdDbSymbolTableRecord::getName() const {
  return static_cast<OdDbSymbolTableRecordImpl*>(requireOpenForRead())->name();
}

void OdDbSymbolTableRecord::setName(const OdString& name) {
  requireOpenForWrite();
  OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(this);
  // The name is checked before the owner table is opened, so a bad name leaves both the record and
  // the index as they were.
  impl->validateName(name);
  impl->setName(name);
}

bool OdDbSymbolTableRecord::isDependent() const {
  return static_cast<OdDbSymbolTableRecordImpl*>(requireOpenForRead())->isDependent();
}

bool OdDbSymbolTableRecord::isResolved() const {
  return static_cast<OdDbSymbolTableRecordImpl*>(requireOpenForRead())->isResolved();
}

OdResult OdDbSymbolTableRecord::handleErase(bool erasing) {
  // Erasing frees a name and cannot clash; un-erasing can, since the name may have been given away
  // in the meantime.
  if (erasing)
    return eOk;
  const OdDbSymbolTableRecordImpl* impl = OdDbSymbolTableRecordImpl::getImpl(this);
  const OdDbSymbolTablePtr table = ownerTable(impl, OdDb::kForRead);
  if (table.isNull())
    return eOk;
  const OdDbSymbolTableImpl* tableImpl = OdDbSymbolTableImpl::getImpl(table);
  // A table that does not demand a unique name for this record lets it return beside a namesake.
  if (!tableImpl->requiresUniqueName(this))
    return eOk;
  // If WALLS was erased and a new WALLS added, the search finds the new one and the un-erase is
  // refused. Finding this record's own id is no clash.
  const OdDbObjectId holder = tableImpl->getIdByName(impl->name(), /*getErased=*/false);
  return !holder.isNull() && holder != impl->objectId() ? eDuplicateRecordName : eOk;
}

void OdDbSymbolTableRecord::swapIdentityWith(const OdDbObjectId& otherId, bool swapXData,
                                             bool swapExtDict) {
  OdDbObject::swapIdentityWith(otherId, swapXData, swapExtDict);
  // Done after the swap, when an id in the index may stand for a record of another name and the
  // old order no longer holds.
  if (const OdDbSymbolTablePtr table =
          ownerTable(OdDbSymbolTableRecordImpl::getImpl(this), OdDb::kForRead))
    OdDbSymbolTableImpl::getImpl(table)->m_sorted = false;
}

OdString OdDbLinetypeTableRecord::comments() const {
  return static_cast<OdDbLinetypeTableRecordImpl*>(requireOpenForRead())->m_comments;
}

void OdDbLinetypeTableRecord::setComments(const OdString& comments) {
  // The gate comes first, so a refused write leaves the stored description as it was.
  requireOpenForWrite();
  static_cast<OdDbLinetypeTableRecordImpl*>(OdDbObjectImpl::getImpl(this))->m_comments = comments;
}
