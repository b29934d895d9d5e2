/*
 * Keeps picked entities in two structures that are changed together: a map from object id to the
 * member's method and paths, and an array of the same ids in the order of adding. A subentity path
 * is filed under its first id and compared by value. The operations that take an array or another
 * set are built from those for a single id or path. An iterator copies the ids when it is attached
 * and asks the set for everything else. The classes must be registered before createObject can
 * build a set.
 */
#include "display/bridge/selection/OdDbSelectionSet.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "display/bridge/selection/OdDbParametrizedSFilter.h"
#include "display/bridge/selection/OdDbSelectionSetImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

bool samePath(const OdDbSubentityPath& a, const OdDbSubentityPath& b) {
  // Settling the lengths here lets the loop below index both arrays with one counter.
  if (a.type() != b.type() || a.index() != b.index() ||
      a.objectIds().length() != b.objectIds().length())
    return false;
  for (OdUInt32 index = 0; index < a.objectIds().length(); ++index)
    if (a.objectIds()[index] != b.objectIds()[index])
      return false;
  return true;
}

// Callers pass const methods while members store non-const smart pointers, hence the cast. A null
// method stays null.
OdDbSelectionMethodPtr held(const OdDbSelectionMethod* method) {
  return OdDbSelectionMethodPtr(const_cast<OdDbSelectionMethod*>(method));
}

// A linear search. The position is written only on success, so callers must test the result before
// they use it.
bool findPath(const OdArray<OdDbSubentityPath>& paths, const OdDbSubentityPath& path,
              OdUInt32& at) {
  for (OdUInt32 index = 0; index < paths.length(); ++index) {
    if (samePath(paths[index], path)) {
      at = index;
      return true;
    }
  }
  return false;
}

// The other set as a database selection set, its iterator answering the database form.
const OdDbSelectionSetImpl& databaseSet(const OdSelectionSet* other) {
  // The cast gives null for a null pointer as well as for another kind of set, so both end in the
  // same error.
  const auto* set = dynamic_cast<const OdDbSelectionSetImpl*>(other);
  if (!set)
    throw OdError(eNotThatKindOfClass);
  return *set;
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbSelectionSet, OdSelectionSet, OdDbSelectionSetImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdDbSelectionSetIterator, OdSelectionSetIterator,
                   OdDbSelectionSetIteratorImpl::pseudoConstructor)

OdDbSelectionSetPtr OdDbSelectionSet::createObject(const OdDbDatabase* database) {
  if (!database)
    throw OdError(eNoDatabase);
  OdDbSelectionSetPtr set = createObject();
  // The static cast relies on the registration above, whose pseudo-constructor makes an
  // OdDbSelectionSetImpl.
  static_cast<OdDbSelectionSetImpl*>(set.get())->setDatabase(const_cast<OdDbDatabase*>(database));
  return set;
}

void odgsInitSelectionClasses() {
  // The base comes before the class derived from it: OdDbSelectionFilter before
  // OdDbParametrizedSFilter.
  OdDbSelectionFilter::rxInit();
  OdDbSelectionSet::rxInit();
  OdDbSelectionSetIterator::rxInit();
  OdDbParametrizedSFilter::rxInit();
}

void odgsUninitSelectionClasses() {
  // The reverse of the registration order, so that the derived filter class goes before its base.
  OdDbParametrizedSFilter::rxUninit();
  OdDbSelectionSetIterator::rxUninit();
  OdDbSelectionSet::rxUninit();
  OdDbSelectionFilter::rxUninit();
}

OdRxObjectPtr OdDbSelectionSetImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdDbSelectionSetImpl>::createObject();
}

OdDbSelectionSetIteratorPtr OdDbSelectionSetImpl::newIterator() const {
  const OdSmartPtr<OdDbSelectionSetIteratorImpl> iterator =
      OdRxObjectImpl<OdDbSelectionSetIteratorImpl>::createObject();
  iterator->setSet(this);
  return iterator;
}

void OdDbSelectionSetImpl::append(const OdDbObjectId& id, const OdDbSelectionMethod* method) {
  // This test also keeps an id from entering m_order twice; remove(id) takes out a single entry
  // and relies on that.
  if (m_members.contains(id))
    return;
  m_members[id] = Member{held(method), {}};
  m_order.append(id);
}

void OdDbSelectionSetImpl::append(const OdDbObjectIdArray& ids, const OdDbSelectionMethod* method) {
  for (const OdDbObjectId& id : ids)
    append(id, method);
}

void OdDbSelectionSetImpl::append(const OdDbSubentityPath& path,
                                  const OdDbSelectionMethod* method) {
  if (path.objectIds().isEmpty())
    return;
  const OdDbObjectId id = path.objectIds()[0];
  const auto found = m_members.find(id);
  if (found == m_members.end()) {
    // The member is built with its path before it is stored, so a member created from a path never
    // starts without one.
    Member member{held(method), {}};
    member.paths.append(path);
    m_members.emplace(id, std::move(member));
    m_order.append(id);
    return;
  }
  OdUInt32 at = 0;
  if (findPath(found->second.paths, path, at))
    return;
  found->second.paths.append(path);
  if (method)
    found->second.method = held(method);
}

void OdDbSelectionSetImpl::append(const OdSelectionSet* other) {
  const OdDbSelectionSetImpl& set = databaseSet(other);
  if (&set == this)
    return;
  for (const OdDbObjectId& id : set.m_order) {
    const Member& member = set.m_members.at(id);
    // The id goes first so that a member without paths is taken over too. For an id that is
    // already here this call changes nothing; its method is then replaced only if one of the paths
    // below is new.
    append(id, member.method.get());
    for (const OdDbSubentityPath& path : member.paths)
      append(path, member.method.get());
  }
}

void OdDbSelectionSetImpl::remove(const OdDbObjectId& id) {
  if (m_members.erase(id) == 0)
    return;
  OdUInt32 at = 0;
  if (m_order.find(id, at))
    m_order.removeAt(at);
}

void OdDbSelectionSetImpl::remove(const OdDbObjectIdArray& ids) {
  for (const OdDbObjectId& id : ids)
    remove(id);
}

void OdDbSelectionSetImpl::remove(const OdDbSubentityPath& path) {
  if (path.objectIds().isEmpty())
    return;
  const OdDbObjectId id = path.objectIds()[0];
  const auto found = m_members.find(id);
  if (found == m_members.end())
    return;
  OdUInt32 at = 0;
  if (findPath(found->second.paths, path, at))
    found->second.paths.removeAt(at);
  // This also holds for a member that was picked whole: its list is empty from the start, so
  // removing any path that begins with its id removes the member.
  if (found->second.paths.isEmpty())
    remove(id);
}

void OdDbSelectionSetImpl::remove(const OdSelectionSet* other) {
  const OdDbSelectionSetImpl& set = databaseSet(other);
  // A copy: removing a set from itself empties it.
  const OdDbObjectIdArray ids = set.m_order;
  for (const OdDbObjectId& id : ids) {
    const auto theirs = set.m_members.find(id);
    if (theirs == set.m_members.end())
      continue;
    // Copied because, when a set is removed from itself, remove(path) shrinks this very list and
    // may erase the member that owns it.
    const OdArray<OdDbSubentityPath> paths = theirs->second.paths;
    for (const OdDbSubentityPath& path : paths)
      remove(path);
    // Looked up again, since remove(path) may already have erased the member. If ours has paths A
    // and B and theirs only A, B is left and the member stays.
    const auto ours = m_members.find(id);
    if (ours != m_members.end() && ours->second.paths.isEmpty())
      remove(id);
  }
}

bool OdDbSelectionSetImpl::isMember(const OdDbObjectId& id) const {
  return m_members.contains(id);
}

bool OdDbSelectionSetImpl::isMember(const OdDbSubentityPath& path) const {
  if (path.objectIds().isEmpty())
    return false;
  const auto found = m_members.find(path.objectIds()[0]);
  OdUInt32 at = 0;
  return found != m_members.end() && findPath(found->second.paths, path, at);
}

OdDbSelectionMethodPtr OdDbSelectionSetImpl::method(const OdDbObjectId& id) const {
  const auto found = m_members.find(id);
  return found == m_members.end() ? OdDbSelectionMethodPtr() : found->second.method;
}

OdUInt32 OdDbSelectionSetImpl::subentCount(const OdDbObjectId& id) const {
  const auto found = m_members.find(id);
  return found == m_members.end() ? 0 : found->second.paths.length();
}

bool OdDbSelectionSetImpl::getSubentity(const OdDbObjectId& id, OdUInt32 index,
                                        OdDbSubentityPath& path) const {
  const auto found = m_members.find(id);
  if (found == m_members.end() || index >= found->second.paths.length())
    return false;
  path = found->second.paths[index];
  return true;
}

void OdDbSelectionSetImpl::clear() {
  m_members.clear();
  m_order.clear();
}

OdRxObjectPtr OdDbSelectionSetIteratorImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdDbSelectionSetIteratorImpl>::createObject();
}

void OdDbSelectionSetIteratorImpl::setSet(const OdDbSelectionSetImpl* set) {
  m_pSet = OdSmartPtr<OdDbSelectionSetImpl>(const_cast<OdDbSelectionSetImpl*>(set));
  // Copying the ids fixes the walk at this moment. A null set gives an empty array, so the
  // iterator is done at once.
  m_ids = set ? set->objectIdArray() : OdDbObjectIdArray();
  m_position = 0;
  m_end = m_ids.length();
}

OdDbSelectionMethodPtr OdDbSelectionSetIteratorImpl::method() const {
  // Testing done() first also covers an iterator that was never given a set: its end is 0, so the
  // null m_pSet is not used.
  return done() ? OdDbSelectionMethodPtr() : m_pSet->method(m_ids[m_position]);
}

bool OdDbSelectionSetIteratorImpl::next() {
  if (done())
    return false;
  ++m_position;
  // With two members the first call moves to position 1 and gives true, the second moves to 2 and
  // gives false, and later calls stay at 2.
  return !done();
}

OdUInt32 OdDbSelectionSetIteratorImpl::subentCount() const {
  return done() ? 0 : m_pSet->subentCount(m_ids[m_position]);
}

bool OdDbSelectionSetIteratorImpl::getSubentity(OdUInt32 index, OdDbSubentityPath& path) const {
  return !done() && m_pSet->getSubentity(m_ids[m_position], index, path);
}

OdDbObjectId OdDbSelectionSetIteratorImpl::objectId() const {
  return done() ? OdDbObjectId() : m_ids[m_position];
}
