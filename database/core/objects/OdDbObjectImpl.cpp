/*
 * Holds the state common to database objects (open mode, flags, owner, extension word) and tells
 * reactors about changes. The fire methods each hand a pair of calls to fanOut, which delivers one
 * to the transient reactors and the other to the persistent ones. The id decides how the state is
 * read: without one there is no owner, and the extension word means a field container instead of a
 * dictionary. Closing through setOpenMode wipes the flags and levels of the current open, so code
 * that depends on them has to run before it.
 */
#include "database/core/objects/OdDbObjectImpl.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/objects/OdError.h"

namespace {

// Runs one notification over the object's reactors. The transient list is walked on a counted
// snapshot, calling only reactors still in the live list; the persistent reactors are opened for
// notify one by one (the object itself and objects that do not open are skipped). The notifying
// bit is set throughout and cleared on every way out.
template <class TransientCall, class PersistentCall>
void fanOut(OdDbObjectImpl* impl, TransientCall&& transient, PersistentCall&& persistent,
            bool toPersistent = true) {
  // Nobody listens (the common case, a load among them): nothing to walk.
  if (impl->m_transientReactors.isEmpty() &&
      (!toPersistent || impl->m_persistentReactors.isEmpty()))
    return;
  impl->setFlags(OdDbObjectImpl::kNotifying);
  struct ClearNotifying {
    OdDbObjectImpl* impl;
    ~ClearNotifying() { impl->clearFlags(OdDbObjectImpl::kNotifying); }
  } clearNotifying{impl};

  // A reactor may add or remove reactors while it is being called, so the loop must not walk the
  // live list. With A, B and C registered, if A removes B and adds D, the calls go to A and C; D
  // is first called by the next notification.
  const OdArray<OdDbObjectReactorPtr> reactors = impl->m_transientReactors;
  for (const OdDbObjectReactorPtr& reactor : reactors) {
    OdUInt32 index = 0;
    if (impl->m_transientReactors.find(reactor, index))
      transient(reactor.get());
  }
  if (!toPersistent)
    return;
  // Copied for the same reason, but not checked against the live list again: an id that an earlier
  // reactor removes during the walk is still notified.
  const OdArray<OdDbObjectId> ids = impl->m_persistentReactors;
  for (const OdDbObjectId& id : ids) {
    if (id == impl->m_id)
      continue;
    // Erased reactor objects are opened too, so being erased does not stop an object from hearing
    // about this one.
    OdDbObjectPtr reactorObject = id.openObjectOrNull(OdDb::kForNotify, /*openErased=*/true);
    if (reactorObject.isNull())
      continue;
    persistent(reactorObject.get());
    // Takes off the notify bit alone, after the call has returned; the other open bits are not
    // touched here.
    OdDbObjectImpl::getImpl(reactorObject)->clearFlags(OdDbObjectImpl::kOpenForNotify);
  }
}

} // namespace

OdDbObjectImpl::OdDbObjectImpl() = default;

OdDbObjectImpl::~OdDbObjectImpl() {
  // The node is not counted and keeps pointing at its drawable, so it has to be told before the
  // object's memory goes.
  if (m_pGsNode)
    m_pGsNode->setDrawableNull();
  // While not resident the extension word holds a counted field container.
  if (m_id.isNull() && m_pXDicOrFields)
    static_cast<OdRxObject*>(m_pXDicOrFields)->releaseReference();
  clearXData();
}

void OdDbObjectImpl::setModified(bool modified) {
  if (modified)
    setFlags(kModified);
  else
    clearFlags(kModified | kXDataModified);
}

void OdDbObjectImpl::onSubObjectModified(OdDbObject*, const OdDbObject*) {}

// The order of the tests matters because setOpenMode sets several bits at once. An object open for
// write has 0x5000, which also contains the read bit, so write must be tested first. One opened
// for notify has 0x5400 and therefore answers kForWrite; kForNotify comes back only when 0x400
// stands without the other two.
OdDb::OpenMode OdDbObjectImpl::openMode() const noexcept {
  if (hasFlag(kOpenForWrite))
    return OdDb::kForWrite;
  if (hasFlag(kOpen))
    return OdDb::kForRead;
  if (hasFlag(kOpenForNotify))
    return OdDb::kForNotify;
  return OdDb::kNotOpen;
}

// Apart from kNotOpen the modes only add bits. Asking for kForRead on an object open for write
// leaves it open for write; going down to a weaker mode takes a close first.
void OdDbObjectImpl::setOpenMode(OdDb::OpenMode mode) noexcept {
  switch (mode) {
  case OdDb::kNotOpen:
    // Also drops the modified, new, undoing and transaction bits, while the bits below 0x80
    // survive. A new object's 0x25208 becomes 0x8, so it keeps its difference recording across
    // opens.
    clearFlags(kClosedMask);
    m_nUndoLevel = -1;
    m_nTransactionLevel = -1;
    // Suspensions of undo recording last no longer than the open in which they were made, even if
    // they were not balanced.
    m_nUndoSuspended.store(0);
    break;
  case OdDb::kForRead:
    setFlags(kOpen);
    break;
  case OdDb::kForWrite:
    setFlags(kOpenForWrite | kOpen);
    break;
  case OdDb::kForNotify:
    setFlags(kOpenForNotify | kOpenForWrite | kOpen);
    break;
  }
}

OdDbDatabaseImpl* OdDbObjectImpl::databaseImpl() const {
  return m_pDatabase ? OdDbDatabaseImpl::getImpl(m_pDatabase) : nullptr;
}

OdDbObjectId OdDbObjectImpl::ownerId() const {
  return m_id.isNull() ? OdDbObjectId() : m_id.stub()->owner();
}

void OdDbObjectImpl::setStubErased(bool erased) noexcept {
  if (OdDbStub* stub = m_id.stub())
    stub->setFlags(OdDbStub::kErased, erased);
}

void OdDbObjectImpl::setOwnerId(const OdDbObjectId& ownerId) {
  if (m_id.isNull())
    throw OdError(eObjectNotInDatabase);
  m_id.stub()->setOwner(ownerId);
}

// The word is a stub pointer only while the object has an id. Without the test a field container
// would be taken for a stub.
OdDbObjectId OdDbObjectImpl::extensionDictionary() const noexcept {
  return m_id.isNull() ? OdDbObjectId() : OdDbObjectId(static_cast<OdDbStub*>(m_pXDicOrFields));
}

// Replaces the word without testing the id or releasing anything. Call it only while resident,
// when no counted container is stored there.
void OdDbObjectImpl::setExtensionDictionary(const OdDbObjectId& id) noexcept {
  m_pXDicOrFields = id.stub();
}

OdRxObject* OdDbObjectImpl::fieldContainer() const noexcept {
  return m_id.isNull() ? static_cast<OdRxObject*>(m_pXDicOrFields) : nullptr;
}

// Call it only while the object has no id: for a resident object the assignment would overwrite
// the extension dictionary.
void OdDbObjectImpl::setFieldContainer(OdRxObject* container) {
  // The new container is counted before the old one is released because both may be the same
  // object. With a count of 1 it goes to 2 and back to 1; in the reverse order it would reach 0
  // and be destroyed while still stored.
  if (container)
    container->addReference();
  OdRxObject* old = fieldContainer();
  m_pXDicOrFields = container;
  if (old)
    old->releaseReference();
}

// The lambdas here and in the methods below capture by reference, which works because fanOut runs
// them before it returns and does not keep them.
void OdDbObjectImpl::fireCopied(OdDbObject* object, const OdDbObject* newObject) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->copied(object, newObject); },
      [&](OdDbObject* reactor) { reactor->onCopied(object, newObject); });
}

void OdDbObjectImpl::fireErased(OdDbObject* object, bool erasing) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->erased(object, erasing); },
      [&](OdDbObject* reactor) { reactor->onErased(object, erasing); });
}

// The second lambda is never run; it is there because fanOut takes both calls. With toPersistent
// false, persistent reactors alone do not even start the walk.
void OdDbObjectImpl::fireGoodbye(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->goodbye(object); },
      [&](OdDbObject* reactor) { reactor->onGoodbye(object); }, /*toPersistent=*/false);
}

void OdDbObjectImpl::fireOpenedForModify(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->openedForModify(object); },
      [&](OdDbObject* reactor) { reactor->onOpenedForModify(object); });
}

void OdDbObjectImpl::fireModified(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->modified(object); },
      [&](OdDbObject* reactor) { reactor->onModified(object); });
}

void OdDbObjectImpl::fireModifiedGraphics(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->modifiedGraphics(object); },
      [&](OdDbObject* reactor) { reactor->onModifiedGraphics(object); });
}

void OdDbObjectImpl::fireModifyUndone(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->modifyUndone(object); },
      [&](OdDbObject* reactor) { reactor->onModifyUndone(object); });
}

void OdDbObjectImpl::fireModifiedXData(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->modifiedXData(object); },
      [&](OdDbObject* reactor) { reactor->onModifiedXData(object); });
}

void OdDbObjectImpl::fireUnappended(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->unappended(object); },
      [&](OdDbObject* reactor) { reactor->onUnappended(object); });
}

void OdDbObjectImpl::fireReappended(OdDbObject* object) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->reappended(object); },
      [&](OdDbObject* reactor) { reactor->onReappended(object); });
}

void OdDbObjectImpl::fireSubObjModified(OdDbObject* object, const OdDbObject* subObject) {
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->subObjectModified(object, subObject); },
      [&](OdDbObject* reactor) { reactor->onSubObjectModifiedNotify(object, subObject); });
}

void OdDbObjectImpl::fireObjectClosed(OdDbObject*) {
  // Reactors get the id instead of the object, unlike in the other notifications. The local copy
  // gives each of them the same value even if one of them changes the object's state.
  const OdDbObjectId id = m_id;
  fanOut(
      this, [&](OdDbObjectReactor* reactor) { reactor->objectClosed(id); },
      [&](OdDbObject* reactor) { reactor->onObjectClosed(id); });
}
