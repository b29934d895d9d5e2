/*
 * Ties a model to the databases behind its drawables: it listens for their unloading, switches
 * their multithreaded mode and caches one live section. The support object creates the reactor
 * when the first database is watched; the reactor keeps the list and reads the mode flag and
 * thread count back through the model. Drawable changes arrive separately and purge sectioned
 * nodes when a live section is concerned.
 */
#include "graphics/system/model/OdGsModelSupport.h"

#include "graphics/system/model/OdGsStubQueries.h"

#include "graphics/system/model/OdGsBaseModel.h"

OdGsXrefUnloadReactorImpl::OdGsXrefUnloadReactorImpl(OdGsBaseModel* model)
    : m_pModel(model), m_pAccessor(model->entityAccessor()) {}

OdGsXrefUnloadReactorImpl::~OdGsXrefUnloadReactorImpl() {
  refreshMode();
  if (m_pAccessor) {
    for (OdRxObject* database : m_databases)
      m_pAccessor->removeUnloadReactor(database, m_pRegistration.get());
  }
}

void OdGsXrefUnloadReactorImpl::watch(OdRxObject* database) {
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  if (!database || !m_pAccessor)
    return;
  OdUInt32 index = 0;
  if (m_databases.find(database, index))
    return;
  m_databases.append(database);
  // The registration so far goes in and the result replaces it; the destructor passes that one
  // object to every removal.
  m_pRegistration = m_pAccessor->addUnloadReactor(database, m_pRegistration.get(), this);
  if (m_pModel->support().flags() & OdGsModelSupport::kMtModeApplied)
    m_pAccessor->setMultithreadedMode(database, true);
}

void OdGsXrefUnloadReactorImpl::databaseUnloaded(OdRxObject* database) {
  if (!database)
    return;
  // Called before the lock is taken, so the model does its unloading without this reactor's lock
  // held.
  m_pModel->unloadBlocksOfDatabase(database);
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  OdUInt32 index = 0;
  if (m_databases.find(database, index))
    m_databases.removeAt(index);
  if (m_pAccessor && (m_pModel->support().flags() & OdGsModelSupport::kMtModeApplied))
    m_pAccessor->setMultithreadedMode(database, false);
}

void OdGsXrefUnloadReactorImpl::refreshMode() {
  const OdMutexAutoLock<OdMutexAux> lock(m_lock);
  if (!m_pAccessor)
    return;
  const bool on = m_pModel->support().threadCount() > 0;
  for (OdRxObject* database : m_databases)
    m_pAccessor->setMultithreadedMode(database, on);
}

OdGsModelSupport::OdGsModelSupport(OdGsBaseModel* model) : m_pModel(model) {}

OdGsModelSupport::~OdGsModelSupport() {
  // Reset here because the reactor's destructor still reads the thread count, a member declared
  // after it and so gone before it in the implicit order.
  m_pXrefReactor.reset();
}

void OdGsModelSupport::setMultithreaded(bool on, OdRxObject* database, OdUInt32 threadCount) {
  if (((m_nFlags & kMtModeApplied) != 0) == on)
    return;
  // Set before the reactor is refreshed, since refreshMode derives the mode from this count.
  m_nThreadCount = on ? threadCount : 0;
  if (OdGiIndirectEntityAccessor* accessor = m_pModel->entityAccessor())
    accessor->setMultithreadedMode(database, m_nThreadCount > 0);
  if (m_pXrefReactor)
    m_pXrefReactor->refreshMode();
  setFlags(kMtModeApplied, on);
}

void OdGsModelSupport::watchDatabase(OdRxObject* database) {
  if (!database)
    return;
  OdGsXrefUnloadReactorImpl* reactor = nullptr;
  {
    // Guards only the creation; watch takes the reactor's own lock.
    const OdMutexAutoLock<OdMutexAux> lock(reactorLock());
    if (!m_pXrefReactor)
      m_pXrefReactor = std::make_unique<OdGsXrefUnloadReactorImpl>(m_pModel);
    reactor = m_pXrefReactor.get();
  }
  reactor->watch(database);
}

OdDbStub* OdGsModelSupport::cachedLiveSection(OdDbStub* drawableId) {
  if (!m_pLiveSection) {
    if (OdGiIndirectEntityAccessor* accessor = m_pModel->entityAccessor()) {
      OdDbStub* value = nullptr;
      // A null answer is not kept, so the next call asks again. Once a section is cached, other
      // ids get null without a query until it is cleared.
      m_pLiveSection = accessor->liveSectionFor(drawableId, &value);
      if (m_pLiveSection) {
        m_pLiveSectionValue = value;
        m_pLiveSectionId = drawableId;
      }
    }
  }
  return m_pLiveSection && m_pLiveSectionId == drawableId ? m_pLiveSection : nullptr;
}

void OdGsModelSupport::clearLiveSection() noexcept {
  m_pLiveSection = nullptr;
  m_pLiveSectionValue = nullptr;
  m_pLiveSectionId = nullptr;
}

void OdGsModelSupport::onModification(OdGsNode* node, OdGiDrawable* drawable,
                                      OdGiDrawable* parent) {
  if (!m_pModel || !drawable)
    return;
  if (!m_pLiveSection) {
    if (node && m_pModel->entityAccessor()->isLiveSection(drawable) && drawable->id()) {
      const OdGiDrawablePtr owner = m_pModel->open(odgsStubOwner(drawable->id()));
      m_pModel->purgeSectioned(owner.get());
    }
    return;
  }
  OdDbStub* id = drawable->id();
  if (!id)
    return;
  if (id == m_pLiveSection) {
    // Opened before clearLiveSection wipes the id it is opened by; a given parent makes opening
    // needless.
    const OdGiDrawablePtr root = parent ? OdGiDrawablePtr() : m_pModel->open(m_pLiveSectionId);
    clearLiveSection();
    m_pModel->purgeSectioned(parent ? parent : root.get());
  } else if (id == m_pLiveSectionValue) {
    const OdGiDrawablePtr root = m_pModel->open(m_pLiveSectionId);
    clearLiveSection();
    m_pModel->purgeSectioned(root.get());
  }
}
