/*
 * Layout requests are forwarded to the drawing database they concern, and layout events are passed
 * on to a list of registered reactors. The manager holds no layout data of its own: what it keeps
 * is the reactor list and the lock that guards it. The forwarding methods send no notices
 * themselves; events reach reactors through the fire methods, which share one delivery loop. That
 * loop calls reactors with the lock released, so a reactor may register or remove reactors while
 * it handles an event. Both classes must be registered before a manager can be obtained through
 * the host services.
 */
#include "database/core/host/OdDbLayoutManager.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbLayoutBase.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Factory handed to the class definition below, so that code holding only the class descriptor can
// make a manager.
OdRxObjectPtr newLayoutManager() {
  return OdRxObjectImpl<OdDbLayoutManager>::createObject();
}

} // namespace

// The manager gets a factory and can be created through its class. The reactor class gets a null
// one: it serves as a base type, and its instances come from whoever derives from it.
OD_RX_DEFINE_CLASS(OdDbLayoutManager, OdRxObject, newLayoutManager)
OD_RX_DEFINE_CLASS(OdDbLayoutManagerReactor, OdRxObject, nullptr)

void OdDbLayoutManagerReactor::layoutCreated(const OdString&, const OdDbObjectId&) {}
// The bodies are empty rather than pure so that a derived reactor overrides just the events it
// cares about; the delivery loop calls the method without asking whether it was overridden.
void OdDbLayoutManagerReactor::layoutToBeRemoved(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutRemoved(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::abortLayoutRemoved(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutToBeCopied(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutCopied(const OdString&, const OdDbObjectId&, const OdString&,
                                            const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::abortLayoutCopied(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutToBeRenamed(const OdString&, const OdString&,
                                                 const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutRenamed(const OdString&, const OdString&,
                                             const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::abortLayoutRename(const OdString&, const OdString&,
                                                 const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutSwitched(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::plotStyleTableChanged(const OdString&, const OdDbObjectId&) {}
void OdDbLayoutManagerReactor::layoutToBeDeactivated(const OdString&, const OdDbObjectId&) {}

// Registers both classes or neither. If the reactor class fails, the manager class is taken back
// before the exception goes on, so a caller that sees the failure has nothing to undo.
void OdDbLayoutManager::registerClass() {
  rxInit();
  try {
    OdDbLayoutManagerReactor::rxInit();
  } catch (...) {
    rxUninit();
    throw;
  }
}

// Reverse order of registration.
void OdDbLayoutManager::unregisterClass() {
  OdDbLayoutManagerReactor::rxUninit();
  rxUninit();
}

// The database is dereferenced without a check here and in the other forwarding methods, so
// callers must pass a non-null one.
void OdDbLayoutManager::setCurrentLayout(OdDbDatabase* database, const OdString& name) {
  database->setCurrentLayoutByName(name);
}

OdString OdDbLayoutManager::findActiveLayout(OdDbDatabase* database, bool allowModel) {
  return database->findActiveLayout(allowModel);
}

OdDbObjectId OdDbLayoutManager::activeLayoutBlockId(OdDbDatabase* database) {
  return database->activeLayoutBlockId();
}

OdDbObjectId OdDbLayoutManager::findLayoutNamed(OdDbDatabase* database, const OdString& name) {
  return database->findLayoutNamed(name);
}

void OdDbLayoutManager::deleteLayout(OdDbDatabase* database, const OdString& name) {
  database->deleteLayout(name);
}

OdDbObjectId OdDbLayoutManager::createLayout(OdDbDatabase* database, const OdString& name,
                                             OdDbObjectId* blockId) {
  return database->createLayout(name, blockId);
}

void OdDbLayoutManager::renameLayout(OdDbDatabase* database, const OdString& oldName,
                                     const OdString& newName) {
  database->renameLayout(oldName, newName);
}

OdDbObjectId OdDbLayoutManager::cloneLayout(OdDbObject* layout, OdDbDatabase* /*database*/,
                                            const OdString& /*newName*/, OdInt16 /*tabOrder*/) {
  if (!layout)
    return OdDbObjectId();
  const OdDbObjectId layoutId = layout->objectId();
  OdString name;
  if (const auto* base = dynamic_cast<const OdDbLayoutBase*>(layout))
    name = base->getLayoutName();
  fireLayoutToBeCopied(name, layoutId);
  fireAbortLayoutCopied(name, layoutId);
  return OdDbObjectId();
}

void OdDbLayoutManager::reservedOperation1(OdDbDatabase* /*database*/) {
  throw OdError(eNotImplementedYet);
}

void OdDbLayoutManager::reservedOperation2(OdDbDatabase* /*database*/) {
  throw OdError(eNotImplementedYet);
}

OdUInt32 OdDbLayoutManager::countLayouts(OdDbDatabase* database) {
  return database->countLayouts();
}

// A null reactor is ignored, and one already in the list is not added again: after two calls with
// the same reactor it still hears an event once, and a single removeReactor takes it out.
void OdDbLayoutManager::addReactor(OdDbLayoutManagerReactor* reactor) {
  if (!reactor)
    return;
  // Search and append share one lock, otherwise two threads adding the same reactor could both
  // miss it and both append.
  OdMutexAutoLock lock(m_impl.m_lock);
  OdUInt32 index = 0;
  if (!m_impl.m_reactors.find(OdDbLayoutManagerReactorPtr(reactor), index))
    m_impl.m_reactors.append(OdDbLayoutManagerReactorPtr(reactor));
}

// Removing a reactor that is not in the list does nothing.
void OdDbLayoutManager::removeReactor(OdDbLayoutManagerReactor* reactor) {
  OdDbLayoutManagerReactorPtr removed;
  {
    OdMutexAutoLock lock(m_impl.m_lock);
    OdUInt32 index = 0;
    if (!m_impl.m_reactors.find(OdDbLayoutManagerReactorPtr(reactor), index))
      return;
    // Released outside the lock: a reactor's destructor may reach the manager.
    removed = m_impl.m_reactors[index];
    // The local pointer already holds a reference, so dropping the list's entry cannot be the last
    // release while the lock is held.
    m_impl.m_reactors.removeAt(index);
  }
}

// Delivers one event in list order. With A, B and C registered, if A's handler removes B and adds
// D, then B is skipped, C is called and D first hears the next event. An exception from a reactor
// ends the loop, and the later ones miss that event.
template <class Notice>
void OdDbLayoutManager::fire(const Notice& notice) {
  // The copy keeps the iteration stable while handlers change the list, and its smart pointers
  // keep a reactor alive through its own call even if it removes itself.
  OdArray<OdDbLayoutManagerReactorPtr> snapshot;
  {
    OdMutexAutoLock lock(m_impl.m_lock);
    snapshot = m_impl.m_reactors;
  }
  for (const OdDbLayoutManagerReactorPtr& reactor : snapshot) {
    {
      // Looks again in the live list, since an earlier handler or another thread may have removed
      // this reactor after the copy was taken. The lock ends with this block, before the call.
      OdMutexAutoLock lock(m_impl.m_lock);
      OdUInt32 index = 0;
      if (!m_impl.m_reactors.find(reactor, index))
        continue;
    }
    notice(reactor.get());
  }
}

void OdDbLayoutManager::fireLayoutCreated(const OdString& name, const OdDbObjectId& layoutId) {
  // Capturing by reference is enough, here and in the methods below, because the loop runs the
  // lambda before it returns and never stores it.
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutCreated(name, layoutId); });
}

void OdDbLayoutManager::fireLayoutToBeRemoved(const OdString& name, const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutToBeRemoved(name, layoutId); });
}

void OdDbLayoutManager::fireLayoutRemoved(const OdString& name, const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutRemoved(name, layoutId); });
}

void OdDbLayoutManager::fireAbortLayoutRemoved(const OdString& name, const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->abortLayoutRemoved(name, layoutId); });
}

void OdDbLayoutManager::fireLayoutToBeCopied(const OdString& name, const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutToBeCopied(name, layoutId); });
}

void OdDbLayoutManager::fireLayoutCopied(const OdString& name, const OdDbObjectId& layoutId,
                                         const OdString& newName, const OdDbObjectId& newId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutCopied(name, layoutId, newName, newId); });
}

void OdDbLayoutManager::fireAbortLayoutCopied(const OdString& name, const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->abortLayoutCopied(name, layoutId); });
}

void OdDbLayoutManager::fireLayoutToBeRenamed(const OdString& oldName, const OdString& newName,
                                              const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutToBeRenamed(oldName, newName, layoutId); });
}

void OdDbLayoutManager::fireLayoutRenamed(const OdString& oldName, const OdString& newName,
                                          const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutRenamed(oldName, newName, layoutId); });
}

void OdDbLayoutManager::fireAbortLayoutRename(const OdString& oldName, const OdString& newName,
                                              const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->abortLayoutRename(oldName, newName, layoutId); });
}

void OdDbLayoutManager::fireLayoutSwitched(const OdString& name, const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutSwitched(name, layoutId); });
}

void OdDbLayoutManager::fireLayoutToBeDeactivated(const OdString& name,
                                                  const OdDbObjectId& layoutId) {
  fire([&](OdDbLayoutManagerReactor* r) { r->layoutToBeDeactivated(name, layoutId); });
}

// Gives null for a null database, a database without services, or while the manager class is
// unregistered, so callers must test the result. Checking the descriptor first avoids the OdError
// 254 that the services raise for an unregistered class. The base services make one manager and
// keep it, so databases sharing those services share its reactors too.
OdDbLayoutManagerPtr oddbLayoutManagerOf(const OdDbDatabase* database) {
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  if (!services || !OdDbLayoutManager::classDescriptor())
    return OdDbLayoutManagerPtr();
  return services->defaultLayoutManager();
}
