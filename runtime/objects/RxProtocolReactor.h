#pragma once
// Protocol reactors: listeners attached to a class rather than to an object. A class's manager
// (its protocol extension for OdRxProtocolReactorManager) keeps one list per reactor class; the
// factory kept as the service "ProtocolReactorManager" finds or creates the manager of a class.
// Nothing here locks: lists are changed and walked on one thread.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

// Base of every protocol reactor.
class OdRxProtocolReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxProtocolReactor);
};

// Walks the reactors of one list.
class OdRxProtocolReactorIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxProtocolReactorIterator);

public:
  virtual OdRxClass* reactorClass() const = 0;
  virtual void start() = 0;
  // Moves on; true while a reactor is current afterwards.
  virtual bool next() = 0;
  virtual bool done() const = 0;
  // The current reactor, or null past the end.
  virtual OdRxProtocolReactor* object() const = 0;
};

using OdRxProtocolReactorIteratorPtr = OdSmartPtr<OdRxProtocolReactorIterator>;

// The reactors of one reactor class, in the order added; the list does not count them, so their
// owners remove them before destroying them.
class OdRxProtocolReactorList : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxProtocolReactorList);

public:
  virtual OdRxClass* reactorClass() const = 0;
  // Appends the reactor when it supports the list's reactor class (a second time too); false,
  // and nothing added, otherwise.
  virtual bool addReactor(OdRxProtocolReactor* reactor) = 0;
  // Removes the reactor's first occurrence.
  virtual void removeReactor(OdRxProtocolReactor* reactor) = 0;
  // Positioned at the first reactor.
  virtual OdRxProtocolReactorIteratorPtr newIterator() const = 0;
};

// Walks the lists of one manager.
class OdRxProtocolReactorListIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxProtocolReactorListIterator);

public:
  virtual void start() = 0;
  // Moves on; true while a list is current afterwards.
  virtual bool next() = 0;
  virtual bool done() const = 0;
  // The current list, or null at the end.
  virtual OdRxProtocolReactorList* object() const = 0;
};

using OdRxProtocolReactorListIteratorPtr = OdSmartPtr<OdRxProtocolReactorListIterator>;

// The reactor lists of one class, one per reactor class.
class OdRxProtocolReactorManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxProtocolReactorManager);

public:
  // The list for the reactor class, created on first use; the manager owns it.
  virtual OdRxProtocolReactorList* createReactorList(OdRxClass* reactorClass) = 0;
  // Positioned at the first list.
  virtual OdRxProtocolReactorListIteratorPtr newIterator() const = 0;
};

class OdRxProtocolReactorManagerFactory : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxProtocolReactorManagerFactory);

public:
  // The class's manager, created and attached to the class on first use; the class owns it. An
  // extension of another kind already attached fails with OdError_NotThatKindOfClass.
  virtual OdRxProtocolReactorManager* createReactorManager(OdRxClass* rxClass) const = 0;
};

using OdRxProtocolReactorManagerFactoryPtr = OdSmartPtr<OdRxProtocolReactorManagerFactory>;

// A new factory (count 1): what the run time keeps as the service "ProtocolReactorManager".
OdRxProtocolReactorManagerFactoryPtr odrxCreateProtocolReactorManagerFactory();
