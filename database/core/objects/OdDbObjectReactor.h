/*
 * Defines the callbacks through which a watcher learns what happens to an object; the object comes
 * as a const pointer.
 */
#pragma once
// OdDbObjectReactor: a transient reactor, attached to an object in memory only. Every
// notification does nothing unless a reactor class overrides it.

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/RxObject.h"

class OdDbObject;

class OdDbObjectReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbObjectReactor);

public:
  virtual void cancelled(const OdDbObject* object);
  virtual void copied(const OdDbObject* object, const OdDbObject* newObject);
  // C++ takes a default argument from the static type of the pointer, so an override that declares
  // one should also use true.
  virtual void erased(const OdDbObject* object, bool erasing = true);
  virtual void goodbye(const OdDbObject* object);
  virtual void openedForModify(const OdDbObject* object);
  virtual void modified(const OdDbObject* object);
  virtual void modifiedGraphics(const OdDbObject* object);
  virtual void subObjectModified(const OdDbObject* object, const OdDbObject* subObject);
  virtual void modifyUndone(const OdDbObject* object);
  virtual void modifiedXData(const OdDbObject* object);
  virtual void unappended(const OdDbObject* object);
  virtual void reappended(const OdDbObject* object);
  // Passes the id instead of a pointer, so an override that needs the object must get it through
  // the id.
  virtual void objectClosed(const OdDbObjectId& objectId);
};

using OdDbObjectReactorPtr = OdSmartPtr<OdDbObjectReactor>;
