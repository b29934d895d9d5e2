#pragma once
// The engine's event object and its reactors: whole-database happenings (a database made or
// about to go, a system variable about to change or changed) are told to the reactors registered
// with the one event object, found in the system registry under "OdRxEvent". Every notification
// does nothing unless a reactor class overrides it. Editor notifications reach only reactors that
// answer to OdEditorReactor.

#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdString;

class OdRxEventReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxEventReactor);

public:
  // A new database is built.
  virtual void onDatabaseCreated(OdDbDatabase* database);
  // The last reference to the database goes; it is still whole.
  virtual void onDatabaseDestroying(OdDbDatabase* database);
};
using OdRxEventReactorPtr = OdSmartPtr<OdRxEventReactor>;

class OdEditorReactor : public OdRxEventReactor {
  OD_RX_DECLARE_CLASS(OdEditorReactor);

public:
  // After the new value of a system variable is stored; `name` is upper case.
  virtual void onSysVarChanged(OdDbDatabase* database, const OdString& name);
  // Before it is stored.
  virtual void onSysVarWillChange(OdDbDatabase* database, const OdString& name);
};
using OdEditorReactorPtr = OdSmartPtr<OdEditorReactor>;

class OdRxEvent : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxEvent);

public:
  // A reactor already registered is not added again; the list holds a reference.
  virtual void addReactor(OdRxEventReactor* reactor) = 0;
  // Removes the reactor and drops the list's reference; nothing when it is not registered.
  virtual void removeReactor(OdRxEventReactor* reactor) = 0;
};
using OdRxEventPtr = OdSmartPtr<OdRxEvent>;

// The object registered under "OdRxEvent" in the system registry, asked for OdRxEvent; null when
// there is none, it is no event object, or the run time is not started. Never throws.
OdRxEventPtr odrxGetEvent();
