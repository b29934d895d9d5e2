/*
 * Implements reactor lists, the managers that hold them and the factory that hangs a manager on a
 * class. A caller gets a class's manager from the factory, asks it for the list of a reactor class
 * and adds reactors there; notifying code walks the lists and their reactors with the iterators.
 * Managers own their lists by counted reference, while lists hold bare reactor pointers. The
 * manager class must be registered before the factory is used.
 */
#include "runtime/objects/RxProtocolReactor.h"

#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <functional>
#include <map>

OD_RX_DEFINE_CLASS(OdRxProtocolReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxProtocolReactorIterator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxProtocolReactorList, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxProtocolReactorListIterator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxProtocolReactorManager, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxProtocolReactorManagerFactory, OdRxObject, nullptr)

namespace {

using ReactorArray = OdArray<OdRxProtocolReactor*, OdMemoryAllocator<OdRxProtocolReactor*>>;

class OdRxProtocolReactorListImpl : public OdRxProtocolReactorList {
public:
  explicit OdRxProtocolReactorListImpl(OdRxClass* reactorClass) : m_reactorClass(reactorClass) {}

  OdRxClass* reactorClass() const override { return m_reactorClass; }

  bool addReactor(OdRxProtocolReactor* reactor) override {
    // Null is tested first because the second test calls through the pointer.
    if (!reactor || !reactor->supportsProtocol(m_reactorClass))
      return false;
    // No reference is taken, and a reactor added twice occupies two entries, so it needs two
    // removals.
    m_reactors.append(reactor);
    return true;
  }

  void removeReactor(OdRxProtocolReactor* reactor) override {
    OdUInt32 index = 0;
    // The search fills in the index; a reactor that is not in the list leaves it unchanged.
    if (m_reactors.find(reactor, index))
      m_reactors.removeAt(index);
  }

  OdRxProtocolReactorIteratorPtr newIterator() const override;

  const ReactorArray& reactors() const { return m_reactors; }

private:
  // Not counted: set by the manager that made the list.
  OdRxClass* m_reactorClass;
  ReactorArray m_reactors;
};

// Reads the list's array at every step, so reactors removed meanwhile are never reached.
class OdRxProtocolReactorIteratorImpl : public OdRxProtocolReactorIterator {
public:
  // The cast drops const because the smart pointer holds a non-const list; the iterator itself
  // only reads it.
  explicit OdRxProtocolReactorIteratorImpl(const OdRxProtocolReactorListImpl* list)
      : m_list(const_cast<OdRxProtocolReactorListImpl*>(list)) {}

  OdRxClass* reactorClass() const override { return m_list->reactorClass(); }
  void start() override { m_index = 0; }
  bool next() override {
    // Steps even at the end. With two reactors the index goes 0, 1, 2, and the calls answer true,
    // then false.
    ++m_index;
    return !done();
  }
  // Compares with >= because the index may lie beyond the length, after further steps or after
  // removals during a walk.
  bool done() const override { return m_index >= m_list->reactors().length(); }
  OdRxProtocolReactor* object() const override {
    return done() ? nullptr : m_list->reactors()[m_index];
  }

private:
  // A counted reference, so the list outlives its manager while an iterator still walks it.
  OdSmartPtr<OdRxProtocolReactorListImpl> m_list;
  OdUInt32 m_index = 0;
};

OdRxProtocolReactorIteratorPtr OdRxProtocolReactorListImpl::newIterator() const {
  return OdRxObjectImpl<OdRxProtocolReactorIteratorImpl, OdRxProtocolReactorIterator>::createObject(
      this);
}

// Reactor classes are told apart by descriptor identity.
using ReactorListMap =
    std::map<const OdRxClass*, OdSmartPtr<OdRxProtocolReactorListImpl>, std::less<>>;

class OdRxProtocolReactorManagerImpl : public OdRxProtocolReactorManager {
public:
  OdRxProtocolReactorList* createReactorList(OdRxClass* reactorClass) override {
    if (!reactorClass)
      throw OdError(eInvalidInput);
    // Searching first means a list is built only for a reactor class that has none; later calls
    // return the same list.
    auto found = m_lists.find(reactorClass);
    if (found == m_lists.end()) {
      found = m_lists
                  .emplace(reactorClass,
                           OdRxObjectImpl<OdRxProtocolReactorListImpl>::createObject(reactorClass))
                  .first;
    }
    // A bare pointer: it stays valid as long as the map entry or another counted reference keeps
    // the list.
    return found->second.get();
  }

  OdRxProtocolReactorListIteratorPtr newIterator() const override;

  const ReactorListMap& lists() const { return m_lists; }

private:
  // Ordered by descriptor address, so a walk over the lists follows neither names nor order of
  // creation.
  ReactorListMap m_lists;
};

class OdRxProtocolReactorListIteratorImpl : public OdRxProtocolReactorListIterator {
public:
  explicit OdRxProtocolReactorListIteratorImpl(const OdRxProtocolReactorManagerImpl* manager)
      : m_manager(const_cast<OdRxProtocolReactorManagerImpl*>(manager)),
        m_current(manager->lists().begin()) {}

  void start() override { m_current = m_manager->lists().begin(); }
  bool next() override {
    // Stepping a map iterator past its end is undefined, so unlike the reactor iterator this one
    // stays put once done.
    if (!done())
      ++m_current;
    return !done();
  }
  bool done() const override { return m_current == m_manager->lists().end(); }
  OdRxProtocolReactorList* object() const override {
    return done() ? nullptr : m_current->second.get();
  }

private:
  OdSmartPtr<OdRxProtocolReactorManagerImpl> m_manager;
  // Adding lists to the map during a walk does not invalidate this iterator; a new one is met only
  // if its key sorts after the current position.
  ReactorListMap::const_iterator m_current;
};

OdRxProtocolReactorListIteratorPtr OdRxProtocolReactorManagerImpl::newIterator() const {
  return OdRxObjectImpl<OdRxProtocolReactorListIteratorImpl,
                        OdRxProtocolReactorListIterator>::createObject(this);
}

class OdRxProtocolReactorManagerFactoryImpl : public OdRxProtocolReactorManagerFactory {
public:
  OdRxProtocolReactorManager* createReactorManager(OdRxClass* rxClass) const override {
    if (!rxClass)
      throw OdError(eInvalidInput);
    OdRxClass* managerClass = OdRxProtocolReactorManager::classDescriptor();
    // Without a registered manager class there is no key to look up or attach the extension under.
    if (!managerClass)
      throw OdError(eNotInitializedYet);
    const OdRxObjectPtr extension = rxClass->extensionFor(managerClass);
    // The temporary smart pointers end with this statement, so the caller's bare pointer depends
    // on the class keeping its extension.
    if (extension)
      return OdRxProtocolReactorManager::castChecked(extension.get()).get();
    const OdSmartPtr<OdRxProtocolReactorManager> manager =
        OdRxObjectImpl<OdRxProtocolReactorManagerImpl, OdRxProtocolReactorManager>::createObject();
    // The local pointer gives up its reference on return; the one held by the class keeps the new
    // manager alive from then on.
    rxClass->attachExtension(managerClass, manager.get());
    return manager.get();
  }
};

} // namespace

OdRxProtocolReactorManagerFactoryPtr odrxCreateProtocolReactorManagerFactory() {
  return OdRxObjectImpl<OdRxProtocolReactorManagerFactoryImpl,
                        OdRxProtocolReactorManagerFactory>::createObject();
}
