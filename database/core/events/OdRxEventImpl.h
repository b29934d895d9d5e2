#pragma once
// OdRxEventImpl: the event object with its reactor list (counted entries, one per reactor) and
// a recursive lock held for each whole delivery, so a reactor may add or remove reactors from
// inside a notification. Each fan-out walks a snapshot of the list and calls only reactors still
// registered at their turn; an exception from a reactor ends the walk and passes on.

#include "database/core/events/OdRxEvent.h"

class OdRxEventImpl : public OdRxEvent {
  OD_RX_DECLARE_CLASS(OdRxEventImpl);

public:
  OdRxEventImpl();
  ~OdRxEventImpl() override;
  OdRxEventImpl(const OdRxEventImpl&) = delete;
  OdRxEventImpl& operator=(const OdRxEventImpl&) = delete;

  void addReactor(OdRxEventReactor* reactor) override;
  void removeReactor(OdRxEventReactor* reactor) override;

  // To every reactor.
  void fireDatabaseCreated(OdDbDatabase* database);
  void fireDatabaseWillBeDestroyed(OdDbDatabase* database);
  // To the editor reactors only.
  void fireVariableWillChange(OdDbDatabase* database, const OdString& name);
  void fireVariableChanged(OdDbDatabase* database, const OdString& name);

private:
  struct Data;
  Data* m_pData;
};
using OdRxEventImplPtr = OdSmartPtr<OdRxEventImpl>;

// The registered event object as an OdRxEventImpl: null when there is none;
// OdError_NotThatKindOfClass when the object registered is another kind of event object.
OdRxEventImplPtr odrxGetEventImpl();
