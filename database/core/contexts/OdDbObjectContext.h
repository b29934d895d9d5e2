#pragma once
// Object contexts: named settings under which an object can show differently; here the only kind
// is the annotation scale. Contexts of one kind form a collection, and each database finds its
// collections by name through its object-context manager. The three interfaces register with
// parent OdRxObject and no pseudo-constructor.

#include "runtime/OdTypes.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdString.h"

class OdDbObject;

class OdDbObjectContext : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContext);

public:
  virtual OdString getName() const = 0;
  virtual OdResult setName(const OdString& name) = 0;
  // What identifies the context across collections and context data; for an annotation scale
  // its scale object's id.
  virtual OdIntPtr uniqueIdentifier() const = 0;
  virtual OdString collectionName() const = 0;
};
using OdDbObjectContextPtr = OdSmartPtr<OdDbObjectContext>;

class OdDbObjectContextCollectionIterator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContextCollectionIterator);

public:
  // To the first context.
  virtual OdResult start() = 0;
  // False when already at the end, else advances (true also when it reaches the end).
  virtual bool next() = 0;
  virtual bool done() const = 0;
  // The context at the position; null when done.
  virtual OdDbObjectContextPtr getContext() const = 0;
};
using OdDbObjectContextCollectionIteratorPtr = OdSmartPtr<OdDbObjectContextCollectionIterator>;

class OdDbObjectContextCollection : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectContextCollection);

public:
  virtual OdString name() const = 0;
  // The current context; `requestingObject` (open, in a database) lets a collection ask that
  // database when none is cached. Null when there is none.
  virtual OdDbObjectContextPtr currentContext(const OdDbObject* requestingObject) const = 0;
  virtual OdResult setCurrentContext(const OdDbObjectContext* context) = 0;
  virtual OdResult addContext(const OdDbObjectContext* context) = 0;
  virtual OdResult removeContext(const OdString& contextName) = 0;
  virtual OdResult lockContext(const OdDbObjectContext* context) = 0;
  virtual OdResult unlockContext() = 0;
  virtual bool locked() const = 0;
  // The context of that name, or null.
  virtual OdDbObjectContextPtr getContext(const OdString& name) const = 0;
  virtual bool hasContext(const OdString& name) const = 0;
  // A new iterator at the first context.
  virtual OdDbObjectContextCollectionIteratorPtr newIterator() const = 0;
};
using OdDbObjectContextCollectionPtr = OdSmartPtr<OdDbObjectContextCollection>;
