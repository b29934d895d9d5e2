/*
 * Walks the entities of a container in either direction through one interface with three kinds of
 * storage behind it. The two list iterators share their movement code and differ in how an entry
 * is read, while the chain iterator has no list and must open each entity to learn its neighbour.
 * A new iterator stands on nothing until start or seek places it. Once a walk has run off either
 * end, step does nothing, and only start or seek brings the iterator back.
 */
#include "database/core/objects/OdDbObjectIterator.h"

#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbObjectIterator, OdRxObject, nullptr)

namespace {

using List = OdDbObjectIdLinkedArray;

// Erased entities are opened as well, since their links are needed to get past them. An id that
// does not open gives null, which ends the walk quietly, but an object that is no entity throws.
OdDbObjectPtr openForLinks(const OdDbObjectId& id) {
  OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  if (!object.isNull() && !oddbIsEntity(object.get()))
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbObject::classDescriptor());
  return object;
}

} // namespace

bool oddbIsEntity(const OdDbObject* object) {
  return object && OdDbObjectImpl::getImpl(object)->isEntity();
}

bool oddbGetEntityLinks(const OdDbObject* object, OdDbObjectId& previous, OdDbObjectId& next) {
  return object && OdDbObjectImpl::getImpl(object)->entityLinks(previous, next);
}

void OdDbObjectIterator::copyFromObject(const OdRxObject*) {
  throw OdError(eNotApplicable);
}

// --- id list ---

OdDbObjectIteratorPtr OdDbObjectIteratorImpl::createObject(const List* list) {
  if (!list)
    throw OdError(eNullObjectPointer);
  return OdRxObjectImpl<OdDbObjectIteratorImpl, OdDbObjectIterator>::createObject(list);
}

void OdDbObjectIteratorImpl::start(bool atBeginning, bool skipErased) {
  // An empty list has no last entry to step back to, so it is handled before the position is
  // taken.
  if (!m_pList->size()) {
    m_position = {};
    return;
  }
  if (atBeginning) {
    m_position = m_pList->begin();
  } else {
    // The end position lies behind the last entry; one move back lands on it.
    m_position = m_pList->end();
    List::moveBackward(m_position);
  }
  // The parameter hides the method of the same name, hence the explicit this. The call is virtual,
  // which lets the pointer list switch skipping off.
  if (skipErased)
    this->skipErased(atBeginning);
}

bool OdDbObjectIteratorImpl::done() const {
  return List::isDone(m_position);
}

OdDbObjectId OdDbObjectIteratorImpl::objectId() const {
  return done() ? OdDbObjectId() : List::at(m_position);
}

// Null does not by itself mean the end: an entry that fails to open, such as an erased one when
// openErasedEntity is false, may give it too. Loops should test done.
OdDbObjectPtr OdDbObjectIteratorImpl::entity(OdDb::OpenMode mode, bool openErasedEntity) {
  if (done())
    return OdDbObjectPtr();
  return objectId().openObjectOrNull(mode, openErasedEntity);
}

void OdDbObjectIteratorImpl::step(bool forward, bool skipErased) {
  if (done())
    return;
  if (forward)
    m_pList->moveForward(m_position);
  else
    List::moveBackward(m_position);
  if (skipErased)
    this->skipErased(forward);
}

bool OdDbObjectIteratorImpl::seek(const OdDbObject* entity) {
  if (!entity)
    throw OdError(eNullObjectPointer);
  return seek(entity->objectId());
}

// The old position is lost even when the id is not found. Erased entries are not skipped, so the
// iterator can stand on one afterwards.
bool OdDbObjectIteratorImpl::seek(const OdDbObjectId& id) {
  m_position = m_pList->find(id);
  return !done();
}

// Stays put on an entry that is not erased. In the list A, B, C, D with B and C erased, going
// forward from B ends on D and going backward from C ends on A. If no live entry is left in that
// direction, the iterator is done.
void OdDbObjectIteratorImpl::skipErased(bool forward) {
  while (!done() && List::at(m_position).isErased()) {
    if (forward)
      m_pList->moveForward(m_position);
    else
      List::moveBackward(m_position);
  }
}

OdRxObjectPtr OdDbObjectIteratorImpl::cloneObject() const {
  OdDbObjectIteratorPtr copy = createObject(m_pList);
  static_cast<OdDbObjectIteratorImpl*>(copy.get())->m_position = m_position;
  return OdRxObjectPtr(copy.get());
}

// --- pointer list ---

OdDbObjectId OdDbNonDBROObjectIteratorImpl::entryOf(OdDbObject* entity) noexcept {
  // The entity's address is stored in the place of the stub pointer. Such an entry is an id in
  // type only: opening it or asking whether it is erased would read the entity as a stub. Only
  // objectOf may turn it back.
  return OdDbObjectId(reinterpret_cast<OdDbStub*>(entity));
}

OdDbObject* OdDbNonDBROObjectIteratorImpl::objectOf(const OdDbObjectId& entry) noexcept {
  return reinterpret_cast<OdDbObject*>(entry.stub());
}

OdDbObjectIteratorPtr OdDbNonDBROObjectIteratorImpl::createObject(const List* list) {
  if (!list)
    throw OdError(eNullObjectPointer);
  return OdRxObjectImpl<OdDbNonDBROObjectIteratorImpl, OdDbObjectIterator>::createObject(list);
}

OdDbObjectId OdDbNonDBROObjectIteratorImpl::objectId() const {
  throw OdError(eNotApplicable);
}

OdDbObjectPtr OdDbNonDBROObjectIteratorImpl::entity(OdDb::OpenMode, bool) {
  return done() ? OdDbObjectPtr() : OdDbObjectPtr(objectOf(List::at(m_position)));
}

bool OdDbNonDBROObjectIteratorImpl::seek(const OdDbObject* entity) {
  const OdDbObjectId wanted = entryOf(const_cast<OdDbObject*>(entity));
  // Compares the stored addresses only, so neither entry is ever treated as a real id. The
  // constness removed above is needed just for the conversion; the entity is not changed.
  m_position = m_pList->find(wanted, [](const OdDbObjectId& entry, const OdDbObjectId& value) {
    return entry.stub() == value.stub();
  });
  return !done();
}

// Empty on purpose: the inherited version would ask an entity pointer for its erased state. With
// this override the inherited start and step work on pointer lists unchanged.
void OdDbNonDBROObjectIteratorImpl::skipErased(bool) {}

// Needed although it reads like the inherited one: createObject is static, so the inherited body
// would build an id iterator over a list of pointers.
OdRxObjectPtr OdDbNonDBROObjectIteratorImpl::cloneObject() const {
  OdDbObjectIteratorPtr copy = createObject(m_pList);
  static_cast<OdDbNonDBROObjectIteratorImpl*>(copy.get())->m_position = m_position;
  return OdRxObjectPtr(copy.get());
}

// --- linked chain ---

OdDbObjectIteratorPtr OdDbAc15ListObjectIteratorImpl::createObject(const OdDbObjectId& firstId,
                                                                   const OdDbObjectId& lastId) {
  return OdRxObjectImpl<OdDbAc15ListObjectIteratorImpl, OdDbObjectIterator>::createObject(firstId,
                                                                                          lastId);
}

// Moves one link on. An explicit step asks for an exception when the current entity does not open,
// whereas skipping and seeking end the walk instead. The end is recognised by a null link, not by
// comparing with m_firstId or m_lastId, which serve only as starting points.
void OdDbAc15ListObjectIteratorImpl::follow(bool forward, bool throwOnFail) {
  OdDbObjectPtr object;
  if (throwOnFail) {
    object = m_currentId.openObjectOrThrow(OdDb::kForRead, /*openErased=*/true);
    if (!oddbIsEntity(object.get()))
      throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbObject::classDescriptor());
  } else {
    object = openForLinks(m_currentId);
  }
  OdDbObjectId previous;
  OdDbObjectId next;
  if (object.isNull() || !oddbGetEntityLinks(object.get(), previous, next)) {
    m_currentId.setNull();
    return;
  }
  // Each direction needs its own set, because turning round leads back over entities just walked.
  // After going forward from A to C the set holds A and B; a step back from C would find B in it
  // and stop. A new set holds only C, so the step reaches B.
  if (!m_pVisited || m_bVisitedForward != forward) {
    m_pVisited = std::make_shared<std::set<OdDbStub*>>();
    m_bVisitedForward = forward;
  }
  // Entered before the link is tested, so an entity linked to itself also ends the walk.
  m_pVisited->insert(m_currentId.stub());
  m_currentId = forward ? next : previous;
  // A damaged chain that leads back to an entity already walked ends here.
  if (!m_currentId.isNull() && m_pVisited->count(m_currentId.stub()))
    m_currentId.setNull();
}

void OdDbAc15ListObjectIteratorImpl::start(bool atBeginning, bool skipErased) {
  // Without this a second walk would end after its first entity, as the next one would already be
  // in the set.
  m_pVisited.reset();
  m_currentId = atBeginning ? m_firstId : m_lastId;
  if (skipErased)
    this->skipErased(atBeginning);
}

bool OdDbAc15ListObjectIteratorImpl::done() const {
  return m_currentId.isNull();
}

OdDbObjectId OdDbAc15ListObjectIteratorImpl::objectId() const {
  return m_currentId;
}

OdDbObjectPtr OdDbAc15ListObjectIteratorImpl::entity(OdDb::OpenMode mode, bool openErasedEntity) {
  if (done())
    return OdDbObjectPtr();
  return m_currentId.openObjectOrNull(mode, openErasedEntity);
}

void OdDbAc15ListObjectIteratorImpl::skipErased(bool forward) {
  // A ring made up only of erased entities still ends, because follow sets the id to null when it
  // meets one already walked.
  while (!m_currentId.isNull() && m_currentId.isErased())
    follow(forward, /*throwOnFail=*/false);
}

void OdDbAc15ListObjectIteratorImpl::step(bool forward, bool skipErased) {
  if (done())
    return;
  follow(forward, /*throwOnFail=*/true);
  if (skipErased)
    this->skipErased(forward);
}

bool OdDbAc15ListObjectIteratorImpl::seek(const OdDbObject* entity) {
  if (!entity)
    throw OdError(eNullObjectPointer);
  return seek(entity->objectId());
}

// A chain can only be searched from its start, so the current position is given up and the cost
// grows with the distance. If the id is not met, or is null, the iterator ends up done.
bool OdDbAc15ListObjectIteratorImpl::seek(const OdDbObjectId& id) {
  start(true, true);
  while (!m_currentId.isNull() && m_currentId != id)
    follow(/*forward=*/true, /*throwOnFail=*/false);
  return !m_currentId.isNull();
}

OdRxObjectPtr OdDbAc15ListObjectIteratorImpl::cloneObject() const {
  OdDbObjectIteratorPtr copy = createObject(m_firstId, m_lastId);
  auto* impl = static_cast<OdDbAc15ListObjectIteratorImpl*>(copy.get());
  impl->m_currentId = m_currentId;
  // The set is copied, not shared. Otherwise the steps of one iterator would mark entities as
  // walked for the other and cut its walk short.
  if (m_pVisited)
    impl->m_pVisited = std::make_shared<std::set<OdDbStub*>>(*m_pVisited);
  // Belongs to the set: with a wrong direction the next follow would discard the copied set and
  // forget what was already walked.
  impl->m_bVisitedForward = m_bVisitedForward;
  return OdRxObjectPtr(copy.get());
}
