#pragma once
// OdDbObjectMutexLock: a scoped lock on the mutex that a database's pool keeps for one key (an
// object). It locks only while the engine runs several threads and the database is in
// threading mode 1; otherwise it holds nothing.

class OdDbDatabase;
class OdMutex;
class OdMutexPool;

class OdDbObjectMutexLock {
public:
  OdDbObjectMutexLock(const void* key, OdDbDatabase* database);
  ~OdDbObjectMutexLock() { unlock(); }
  OdDbObjectMutexLock(const OdDbObjectMutexLock&) = delete;
  OdDbObjectMutexLock& operator=(const OdDbObjectMutexLock&) = delete;

  // Leaves the section and drops the pool's use of the key; a second call does nothing.
  void unlock();
  bool isLocked() const noexcept { return m_pKey != nullptr; }

private:
  const void* m_pKey = nullptr;
  OdMutex* m_pMutex = nullptr;
  OdMutexPool* m_pPool = nullptr;
};
