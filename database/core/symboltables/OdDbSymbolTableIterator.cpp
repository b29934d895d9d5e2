/*
 * Walks a symbol table's entries by position, forward or backward, and opens the record at the
 * current one. A position is a signed number checked against the list's current length at each
 * use, so running off either end is a normal state that reads as done and from which a step can
 * turn back. The public iterator forwards to its position object. The block table's iterator puts
 * a state in front of that walk: it answers for the two spaces itself and hands over to the
 * entries once they are reached.
 */
#include "database/core/symboltables/OdDbSymbolTableIterator.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbSymbolTableIterator, OdRxObject, nullptr)

// --- position ---

bool OdBaseIteratorImpl::inside(OdInt32 position) const {
  return position >= 0 && static_cast<OdUInt32>(position) < m_pItems->length();
}

// Can run off the list: with three entries and the last one erased, going forward from 2 ends at
// 3, which is done. Each caller sets the position and the flag first.
void OdBaseIteratorImpl::skipErased(OdInt32 direction) {
  if (!m_bSkipErased)
    return;
  while (inside(m_nIndex)) {
    const OdDbObjectId& id = (*m_pItems)[static_cast<OdUInt32>(m_nIndex)].m_id;
    // Opened with erased records allowed, since the record may turn out to be erased; the returned
    // pointer is dropped at once.
    if (id.isLoadPending())
      id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (!id.isErased())
      return;
    m_nIndex += direction;
  }
}

void OdBaseIteratorImpl::start(bool atBeginning, bool skipErased) {
  m_nDirection = atBeginning ? 1 : -1;
  // An empty list gives -1 here and 0 going forward; both are outside, so the iterator is done at
  // once.
  m_nIndex = atBeginning ? 0 : static_cast<OdInt32>(m_pItems->length()) - 1;
  m_bSkipErased = skipErased;
  this->skipErased(m_nDirection);
}

bool OdBaseIteratorImpl::done() const {
  return !inside(m_nIndex);
}

OdDbObjectId OdBaseIteratorImpl::id() const {
  if (done())
    throw OdError_InvalidIndex();
  return (*m_pItems)[static_cast<OdUInt32>(m_nIndex)].m_id;
}

bool OdBaseIteratorImpl::step(bool forward, bool skipErased) {
  m_bSkipErased = skipErased;
  const OdInt32 direction = forward ? 1 : -1;
  const OdInt32 count = static_cast<OdInt32>(m_pItems->length());
  if (inside(m_nIndex)) {
    m_nIndex += direction;
  } else {
    const bool before = m_nIndex < 0;
    // Away from the entries nothing changes.
    if (before != forward)
      return false;
    m_nIndex = forward ? 0 : count - 1;
  }
  this->skipErased(direction);
  return inside(m_nIndex);
}

// Compares ids alone, so it can land on an erased entry even while skipping is on.
bool OdBaseIteratorImpl::seek(const OdDbObjectId& id) {
  for (OdUInt32 position = 0; position < m_pItems->length(); ++position) {
    if ((*m_pItems)[position].m_id == id) {
      m_nIndex = static_cast<OdInt32>(position);
      return true;
    }
  }
  return false;
}

OdDbSymbolTableRecordPtr OdDbSymbolTableIteratorImpl::getRecord(OdDb::OpenMode mode,
                                                                bool openErased) const {
  // When done, id() throws before anything is opened; a null result therefore means an entry whose
  // record did not open.
  const OdDbObjectPtr object = id().openObjectOrNull(mode, openErased);
  if (object.isNull())
    return OdDbSymbolTableRecordPtr();
  return OdDbSymbolTableRecord::castChecked(object);
}

// --- public iterator ---

OdDbSymbolTableIteratorPtr OdDbSymbolTableIterator::create(const OdSymbolTableItemArray* items) {
  OdDbSymbolTableIteratorPtr iterator =
      OdRxObjectImpl<OdDbSymbolTableIterator>::createObject(items);
  // A new position is 0 whatever that entry holds; this start moves it past erased entries.
  iterator->start(true, true);
  return iterator;
}

void OdDbSymbolTableIterator::start(bool atBeginning, bool skipErased) {
  m_impl.start(atBeginning, skipErased);
}

bool OdDbSymbolTableIterator::done() const {
  return m_impl.done();
}

OdDbObjectId OdDbSymbolTableIterator::getRecordId() const {
  return m_impl.id();
}

OdDbSymbolTableRecordPtr OdDbSymbolTableIterator::getRecord(OdDb::OpenMode mode,
                                                            bool openErased) const {
  return m_impl.getRecord(mode, openErased);
}

bool OdDbSymbolTableIterator::step(bool forward, bool skipErased) {
  return m_impl.step(forward, skipErased);
}

bool OdDbSymbolTableIterator::seek(const OdDbSymbolTableRecord* record) {
  return record && m_impl.seek(record->objectId());
}

bool OdDbSymbolTableIterator::seek(const OdDbObjectId& id) {
  return m_impl.seek(id);
}

// --- block table iterator ---

OD_RX_DEFINE_CLASS(OdDbBlockTableIterator, OdDbSymbolTableIterator, nullptr)

OdDbBlockTableIterator::OdDbBlockTableIterator(const OdDbBlockTableImpl* table) noexcept
    : OdDbSymbolTableIterator(&table->m_items), OdDbBlockTableIteratorImpl(table) {}

// Needs no start for a forward walk: the state begins at model space, and step starts the entries'
// walk on leaving paper space.
OdDbBlockTableIteratorPtr OdDbBlockTableIterator::create(const OdDbBlockTableImpl* table) {
  return OdRxObjectImpl<OdDbBlockTableIterator>::createObject(table);
}

void OdDbBlockTableIterator::start(bool atBeginning, bool skipErased) {
  m_state = atBeginning ? kModelSpace : kItems;
  OdDbSymbolTableIterator::start(atBeginning, skipErased);
}

// Entries that have run out going forward keep the entries state, so a backward step can re-enter
// them. The done state is left by start or seek, not by step.
bool OdDbBlockTableIterator::done() const {
  return m_state == kDone || (m_state == kItems && OdDbSymbolTableIterator::done());
}

OdDbObjectId OdDbBlockTableIterator::getRecordId() const {
  switch (m_state) {
  case kModelSpace:
    return m_pTable->m_modelSpaceId;
  case kPaperSpace:
    return m_pTable->m_paperSpaceId;
  case kItems:
    return OdDbSymbolTableIterator::getRecordId();
  case kDone:
    break;
  }
  throw OdError_InvalidIndex();
}

OdDbSymbolTableRecordPtr OdDbBlockTableIterator::getRecord(OdDb::OpenMode mode,
                                                           bool openErased) const {
  if (m_state == kItems)
    return OdDbSymbolTableIterator::getRecord(mode, openErased);
  const OdDbObjectId id = getRecordId();
  // A missing space yields a null record, yet the walk still counts it as a position.
  if (id.isNull())
    return OdDbSymbolTableRecordPtr();
  const OdDbObjectPtr object = id.openObjectOrNull(mode, openErased);
  return object.isNull() ? OdDbSymbolTableRecordPtr() : OdDbSymbolTableRecord::castChecked(object);
}

bool OdDbBlockTableIterator::step(bool forward, bool skipErased) {
  switch (m_state) {
  case kModelSpace:
    m_state = forward ? kPaperSpace : kDone;
    break;
  case kPaperSpace:
    if (forward) {
      m_state = kItems;
      // The entries' position may be left over from an earlier walk, for example -1 after going
      // backward, so it is set anew. The base start is named because the override would put the
      // state back to model space.
      OdDbSymbolTableIterator::start(true, skipErased);
    } else {
      m_state = kModelSpace;
    }
    break;
  case kItems:
    OdDbSymbolTableIterator::step(forward, skipErased);
    // With two entries a backward walk goes 1, 0, paper space, model space, done: the step from 0
    // leaves the entries at -1 and moves to paper space in the same call.
    if (!forward && OdDbSymbolTableIterator::done())
      m_state = kPaperSpace;
    break;
  case kDone:
    break;
  }
  return !done();
}

bool OdDbBlockTableIterator::seek(const OdDbObjectId& id) {
  // The spaces are compared first, so an id that is also among the entries is found as a space and
  // the walk continues from there.
  if (id == m_pTable->m_modelSpaceId) {
    m_state = kModelSpace;
    return true;
  }
  if (id == m_pTable->m_paperSpaceId) {
    m_state = kPaperSpace;
    return true;
  }
  m_state = kItems;
  return OdDbSymbolTableIterator::seek(id);
}
