/*
 * Collects the losses of a read under one lock, since several loading threads may add to it.
 * Repeated notes are merged on entry, and readers get copies, which they can walk without holding
 * the lock.
 */
#include "database/core/dbimpl/OdDbReadReport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"

#include <algorithm>

void OdDbReadReport::noteDropped(const OdDbObjectId& id, const OdRxClass* objectClass) {
  const OdUInt64 handle = id.isNull() ? 0 : OdUInt64(id.getHandle());
  const std::lock_guard lock(m_lock);
  // Records with handle 0 bypass the set: two of them are two separate losses, not one noted
  // twice.
  if (handle != 0 && !m_droppedHandles.insert(handle).second)
    return;
  m_dropped.push_back({handle, objectClass});
}

void OdDbReadReport::notePart(const OdString& name, OdResult action, OdUInt32 count) {
  const std::lock_guard lock(m_lock);
  for (Part& part : m_parts)
    if (part.name == name && part.action == action) {
      part.count = std::max(part.count, count);
      return;
    }
  m_parts.push_back({name, action, count});
}

std::vector<OdDbReadReport::DroppedRecord> OdDbReadReport::dropped() const {
  const std::lock_guard lock(m_lock);
  return m_dropped;
}

std::vector<OdDbReadReport::Part> OdDbReadReport::parts() const {
  const std::lock_guard lock(m_lock);
  return m_parts;
}

OdDbReadReport& oddbReadReport(OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database)->readReport();
}
