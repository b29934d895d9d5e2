/*
 * Takes a pooled mutex for one object key when the constructor's conditions hold and gives it back
 * in unlock().
 */
#include "database/core/dbimpl/OdDbObjectMutexLock.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdMutexPool.h"

OdDbObjectMutexLock::OdDbObjectMutexLock(const void* key, OdDbDatabase* database) {
  if (odThreadsCounter().load() <= 1 || !database || !key)
    return;
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(database);
  if (databaseImpl->threadingMode() != 1)
    return;
  OdMutex* mutex = databaseImpl->mutexPool().acquireMutex(key);
  if (!mutex)
    return;
  mutex->lock();
  // Set only after the lock is taken: a non-null key alone tells unlock() and isLocked() that
  // there is a mutex to give back.
  m_pKey = key;
  m_pMutex = mutex;
  m_pPool = &databaseImpl->mutexPool();
}

void OdDbObjectMutexLock::unlock() {
  if (!m_pKey)
    return;
  m_pMutex->unlock();
  m_pPool->releaseMutex(m_pKey);
  m_pKey = nullptr;
  m_pMutex = nullptr;
  m_pPool = nullptr;
}
