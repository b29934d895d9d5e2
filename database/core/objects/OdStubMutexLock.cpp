/*
 * Locks one stub's mutex, taken from the database's pool, for the length of a scope; the
 * destructor undoes only what the constructor took.
 */
#include "database/core/objects/OdStubMutexLock.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/system/OdMutex.h"

OdStubMutexLock::OdStubMutexLock(OdDbStub* stub, OdDbDatabaseImpl* databaseImpl) {
  if (!stub || !databaseImpl || odThreadsCounter().load() < 2 ||
      databaseImpl->threadingMode() != 1 || stub->hasFlag(OdDbStub::kNoLock))
    return;
  OdMutex* section = databaseImpl->mutexPool().acquireMutex(stub);
  if (!section)
    return;
  section->lock();
  m_pStub = stub;
  m_pDatabaseImpl = databaseImpl;
  m_pMutex = section;
}

OdStubMutexLock::~OdStubMutexLock() {
  if (!m_pMutex)
    return;
  // The mutex must be unlocked before it goes back to the pool.
  m_pMutex->unlock();
  m_pDatabaseImpl->mutexPool().releaseMutex(m_pStub);
}
