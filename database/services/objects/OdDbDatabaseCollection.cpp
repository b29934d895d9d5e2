#include "database/services/objects/OdDbDatabaseCollection.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/events/OdRxEvent.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"

#include <cassert>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

OD_RX_DEFINE_CLASS(OdDbDatabaseCollection, OdRxObject, &OdDbDatabaseCollection::pseudoConstructor)

namespace {

constexpr OdChar kRegistryKey[] = u"OdDbDatabaseCollection";

using DatabaseList = std::list<OdDbDatabase*>;

// Walks the list under the collection's lock, which it holds until it is destroyed.
class OdDbDatabaseIteratorImpl : public OdRxIterator {
public:
  void init(const DatabaseList* list, std::recursive_mutex* lock) {
    m_pLock = lock;
    m_pLock->lock();
    m_pList = list;
    m_current = list->begin();
    m_thread = std::this_thread::get_id();
  }
  ~OdDbDatabaseIteratorImpl() override {
    if (!m_pLock)
      return;
    // The lock belongs to the thread that made the iterator.
    assert(m_thread == std::this_thread::get_id());
    m_pLock->unlock();
  }

  bool isDone() const override { return m_current == m_pList->end(); }
  bool advance() override {
    if (isDone())
      return false;
    ++m_current;
    return true;
  }
  OdRxObjectPtr object() const override {
    return isDone() ? OdRxObjectPtr() : OdRxObjectPtr(*m_current);
  }

private:
  std::recursive_mutex* m_pLock = nullptr;
  const DatabaseList* m_pList = nullptr;
  DatabaseList::const_iterator m_current;
  std::thread::id m_thread;
};

class OdDbDatabaseCollectionImpl : public OdDbDatabaseCollection {
public:
  // The event calls the reactor under the event's lock, and the reactor takes the collection's:
  // the reactor is added and removed without the collection's lock, so the two are always taken
  // in that order. Once removeReactor returns, no call through the reactor is under way.
  OdDbDatabaseCollectionImpl() {
    m_reactor.m_pOwner = this;
    if (const OdRxEventPtr event = odrxGetEvent())
      event->addReactor(&m_reactor);
  }
  ~OdDbDatabaseCollectionImpl() override {
    if (const OdRxEventPtr event = odrxGetEvent())
      event->removeReactor(&m_reactor);
  }

  OdRxIteratorPtr newIterator() override {
    OdSmartPtr<OdDbDatabaseIteratorImpl> iterator =
        OdRxObjectImpl<OdDbDatabaseIteratorImpl>::createObject();
    iterator->init(&m_list, &m_lock);
    return iterator;
  }
  int count() const override {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_list.size());
  }

  void added(OdDbDatabase* database) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_list.size() >= kMaxCount)
      throw std::length_error("list<T> too long");
    m_list.push_back(database);
  }
  void removed(OdDbDatabase* database) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_list.remove(database);
  }

private:
  struct Reactor : OdStaticRxObject<OdRxEventReactor> {
    void onDatabaseCreated(OdDbDatabase* database) override { m_pOwner->added(database); }
    void onDatabaseDestroying(OdDbDatabase* database) override { m_pOwner->removed(database); }
    OdDbDatabaseCollectionImpl* m_pOwner = nullptr;
  };

  mutable std::recursive_mutex m_lock;
  DatabaseList m_list;
  Reactor m_reactor;
};

} // namespace

OdRxObjectPtr OdDbDatabaseCollection::pseudoConstructor() {
  return OdRxObjectImpl<OdDbDatabaseCollectionImpl>::createObject();
}

void oddbStartDatabaseCollection() {
  OdDbDatabaseCollection::registerClass();
  odrxGetSystemRegistry()->putByKey(OdString(kRegistryKey),
                                    OdDbDatabaseCollection::createObject().get());
}

void oddbStopDatabaseCollection() {
  if (OdRxDictionary* registry = odrxGetSystemRegistry())
    registry->removeByKey(OdString(kRegistryKey));
  OdDbDatabaseCollection::unregisterClass();
}
