// Viewport-entity-header records and their table: the record's fields, filing and the add rule
// of the table.

#include "database/core/symboltables/OdDbVXTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

// Keeps the on state, viewport and chain link of a record in step between memory, DWG and DXF, and
// gives the table its own way of adding records. The on state has no member of its own: it is one
// bit of the record's flags, which withOn changes and the filing methods store as a separate bool.
// Reading a file also passes that state on to the viewport through an installed function pointer.
// The table's add bypasses the base class except for the second record.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbVXTableRecord, OdDbSymbolTableRecord, OdDbVXTableRecordImpl)

namespace {

using Impl = OdDbVXTableRecordImpl;

// Shared by the whole process, not held per database; readDwgFields tests it for null before
// calling.
OdDbVXViewportSwitch g_viewportSwitch = nullptr;

// Changes the on bit alone: with the bit at 0x01, flags 0x41 switched off give 0x40, and 0x40
// switched on gives 0x41.
OdUInt8 withOn(OdUInt8 flags, bool on) {
  return static_cast<OdUInt8>(on ? (flags | Impl::kViewportOn) : (flags & ~Impl::kViewportOn));
}

} // namespace

void oddbSetVXViewportSwitch(OdDbVXViewportSwitch viewportSwitch) {
  g_viewportSwitch = viewportSwitch;
}

// The empty body lets any name through, the empty one included.
void OdDbVXTableRecordImpl::validateName(const OdString& /*name*/) const {}

void OdDbVXTableRecordImpl::auditName(OdDbSymbolTableRecord* /*record*/,
                                      OdAuditInfo* /*auditInfo*/) {}

void OdDbVXTableRecord::setName(const OdString& name) {
  requireOpenForWrite();
  OdDbSymbolTableRecordImpl::getImpl(this)->setNameRaw(name);
}

bool OdDbVXTableRecord::isOn() const {
  return (static_cast<const Impl*>(requireOpenForRead())->getFlags() & Impl::kViewportOn) != 0;
}

void OdDbVXTableRecord::setIsOn(bool on) {
  requireOpenForWrite();
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  impl->setFlags(withOn(impl->getFlags(), on));
}

OdDbObjectId OdDbVXTableRecord::viewportId() const {
  requireOpenForRead();
  return m_viewportId;
}

void OdDbVXTableRecord::setViewportId(const OdDbObjectId& viewportId) {
  requireOpenForWrite();
  m_viewportId = viewportId;
}

OdDbObjectId OdDbVXTableRecord::nextRecordId() const {
  requireOpenForRead();
  return m_nextRecordId;
}

void OdDbVXTableRecord::setNextRecordId(const OdDbObjectId& nextId) {
  requireOpenForWrite();
  m_nextRecordId = nextId;
}

// The read order must mirror writeDwgFields: base fields, bool, soft pointer, hard pointer. If the
// base read fails, its result is returned before the flag or the two ids are touched.
OdResult OdDbVXTableRecord::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbSymbolTableRecord::readDwgFields(filer); result != eOk)
    return result;
  Impl* impl = static_cast<Impl*>(OdDbObjectImpl::getImpl(this));
  const bool on = filer->readBool();
  impl->setFlags(withOn(impl->getFlags(), on));
  m_viewportId = filer->readSoftPointerId();
  m_nextRecordId = filer->readHardPointerId();
  // Other filer types, such as those for undo or copying, must not switch the viewport; a null id
  // has nothing to switch.
  if (filer->filerType() == OdDb::kFileFiler && g_viewportSwitch && !m_viewportId.isNull())
    g_viewportSwitch(m_viewportId, on);
  return eOk;
}

void OdDbVXTableRecord::writeDwgFields(OdDbDwgFiler* filer) const {
  const auto* impl = static_cast<const Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDwgFields(filer);
  filer->writeBool((impl->getFlags() & Impl::kViewportOn) != 0);
  filer->writeSoftPointerId(m_viewportId);
  filer->writeHardPointerId(m_nextRecordId);
}

void OdDbVXTableRecord::writeDxfFields(OdDbDxfFiler* filer) const {
  const auto* impl = static_cast<const Impl*>(requireOpenForRead());
  OdDbSymbolTableRecord::writeDxfFields(filer);
  if (filer->dwgVersion() < OdDb::kAC1012)
    return;
  filer->writeBool(290, (impl->getFlags() & Impl::kViewportOn) != 0);
  filer->writeObjectId(338, m_viewportId);
  filer->writeObjectId(348, m_nextRecordId);
}

OdDbObjectId OdDbVXTable::add(OdDbSymbolTableRecord* record) {
  OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  requireOpenForWrite();
  if (!record)
    throw OdError(eNullObjectPointer);
  // The length is taken before the new record goes in, so 0 and 2 or more fall through to the
  // direct append below.
  if (impl->m_items.length() == 1) {
    // The second record of the chain carries the name "1".
    record->setName(OdString(u"1"));
    return OdDbSymbolTable::add(record);
  }
  if (!database())
    throw OdError(eNoDatabase);
  // A record that already has an id is in a database and only changes owner; one without is added
  // to the table's database and gets its id there.
  OdDbObjectId id = record->objectId();
  if (id.isNull())
    id = database()->addObject(record, objectId());
  else
    record->setOwnerId(objectId());
  impl->m_items.append(OdSymbolTableItem{id});
  // The sorted list holds positions in m_items: with two items present, the third gets position 2.
  // It goes to the end without comparing names, hence the cleared sorted mark.
  impl->m_sortedItems.append(impl->m_items.length() - 1);
  impl->m_sorted = false;
  impl->nameIndexChanged();
  return id;
}
