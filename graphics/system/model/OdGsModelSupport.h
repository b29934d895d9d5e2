#pragma once
// What a model keeps beside its nodes to reach the databases of its drawables: the reactor that
// hears when a watched database is unloaded, the locks of its node lists, layer nodes, block
// nodes and reactor, the per-object lock pool, the multithreaded-mode switch of its databases and
// the live-section cache of the current pass.

#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "runtime/containers/OdArray.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdMutexPool.h"

#include <memory>

class OdGiDrawable;
class OdGsBaseModel;
class OdGsNode;

// Watches the databases whose objects a model caches; registered with each through the model's
// accessor.
class OdGsXrefUnloadReactorImpl : public OdGiIndirectEntityAccessor::DatabaseUnloadReactor {
public:
  explicit OdGsXrefUnloadReactorImpl(OdGsBaseModel* model);
  // Re-applies the mode, then removes the registration from every watched database.
  ~OdGsXrefUnloadReactorImpl() override;
  OdGsXrefUnloadReactorImpl(const OdGsXrefUnloadReactorImpl&) = delete;
  OdGsXrefUnloadReactorImpl& operator=(const OdGsXrefUnloadReactorImpl&) = delete;

  // Registers once per database; a database watched while the mode is on is switched to it.
  void watch(OdRxObject* database);
  // Tells the model, then forgets the database (switched out of the mode when it is on).
  void databaseUnloaded(OdRxObject* database) override;
  // Sets every watched database's multithreaded mode to the model's.
  void refreshMode();

  OdUInt32 watchedCount() const noexcept { return m_databases.length(); }
  // OdError_InvalidIndex beyond watchedCount().
  OdRxObject* watched(OdUInt32 index) const { return m_databases[index]; }

private:
  OdArray<OdRxObject*, OdMemoryAllocator<OdRxObject*>> m_databases;
  OdGsBaseModel* m_pModel;
  OdGiIndirectEntityAccessor* m_pAccessor;
  OdRxObjectPtr m_pRegistration;
  OdMutexAux m_lock;
};

class OdGsModelSupport {
public:
  enum Flags : OdUInt32 {
    kMtRegenEnabled = 0x1, // multithreaded regeneration enabled for the model
    kMtModeApplied = 0x2,  // the databases are in multithreaded mode
  };

  explicit OdGsModelSupport(OdGsBaseModel* model);
  ~OdGsModelSupport();
  OdGsModelSupport(const OdGsModelSupport&) = delete;
  OdGsModelSupport& operator=(const OdGsModelSupport&) = delete;

  // Switches the database (and every watched one) into or out of multithreaded mode; nothing
  // when the mode is already so.
  void setMultithreaded(bool on, OdRxObject* database, OdUInt32 threadCount);
  void watchDatabase(OdRxObject* database);
  // The live section of the drawable id when it is the one cached (asked for once), else null.
  OdDbStub* cachedLiveSection(OdDbStub* drawableId);
  // The cached live section, the value that came with it and the id it was asked for.
  OdDbStub* liveSection() const noexcept { return m_pLiveSection; }
  OdDbStub* liveSectionValue() const noexcept { return m_pLiveSectionValue; }
  OdDbStub* liveSectionOwner() const noexcept { return m_pLiveSectionId; }
  void clearLiveSection() noexcept;
  // A modified drawable (with its node, or none) that is the live section or what it cuts with
  // drops what was drawn sectioned.
  void onModification(OdGsNode* node, OdGiDrawable* drawable, OdGiDrawable* parent);

  OdUInt32 flags() const noexcept { return m_nFlags; }
  void setFlags(OdUInt32 mask, bool on) noexcept {
    m_nFlags = on ? (m_nFlags | mask) : (m_nFlags & ~mask);
  }
  OdUInt32 threadCount() const noexcept { return m_nThreadCount; }
  OdGsXrefUnloadReactorImpl* xrefReactor() const noexcept { return m_pXrefReactor.get(); }

  OdMutexAux& nodesLock() noexcept { return m_locks[0]; }
  OdMutexAux& layersLock() noexcept { return m_locks[1]; }
  OdMutexAux& blocksLock() noexcept { return m_locks[2]; }
  OdMutexAux& reactorLock() noexcept { return m_locks[3]; }
  OdMutexPool& mutexPool() noexcept { return m_mutexPool; }

private:
  // Destroyed in reverse: the reactor first, then the pool, then the locks.
  OdMutexAux m_locks[4];
  OdMutexPool m_mutexPool;
  std::unique_ptr<OdGsXrefUnloadReactorImpl> m_pXrefReactor;
  OdGsBaseModel* m_pModel;
  OdUInt32 m_nFlags = 0;
  OdDbStub* m_pLiveSection = nullptr;
  OdDbStub* m_pLiveSectionValue = nullptr;
  OdDbStub* m_pLiveSectionId = nullptr;
  OdUInt32 m_nThreadCount = 0;
};
