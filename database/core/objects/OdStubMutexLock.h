#pragma once
// OdStubMutexLock: holds the critical section of one stub while the engine runs several threads
// and the database locks per object (multi-threaded mode 1). Otherwise it holds nothing.

class OdDbDatabaseImpl;
class OdDbStub;
class OdMutex;

class OdStubMutexLock {
public:
  OdStubMutexLock(OdDbStub* stub, OdDbDatabaseImpl* databaseImpl);
  ~OdStubMutexLock();
  OdStubMutexLock(const OdStubMutexLock&) = delete;
  OdStubMutexLock& operator=(const OdStubMutexLock&) = delete;

  bool isLocked() const noexcept { return m_pMutex != nullptr; }

private:
  OdDbStub* m_pStub = nullptr;
  OdDbDatabaseImpl* m_pDatabaseImpl = nullptr;
  OdMutex* m_pMutex = nullptr;
};
