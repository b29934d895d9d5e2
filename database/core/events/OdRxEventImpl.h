#pragma once
// OdRxEventImpl: the event object with its reactor list (counted entries, one per reactor) and
// a recursive lock held for each whole delivery, so a reactor may add or remove reactors from
// inside a notification. Each fan-out walks a snapshot of the list and calls only reactors still
// registered at their turn; an exception from a reactor ends the walk and passes on.
// OdEditorImpl is the concrete object the database module registers under "OdEditor" and
// "OdRxEvent".

#include "database/core/events/OdRxEvent.h"

class OdRxEventImpl : public OdEditor {
  OD_RX_DECLARE_CLASS(OdRxEventImpl);

public:
  OdRxEventImpl();
  ~OdRxEventImpl() override;
  OdRxEventImpl(const OdRxEventImpl&) = delete;
  OdRxEventImpl& operator=(const OdRxEventImpl&) = delete;

  void addReactor(OdRxEventReactor* reactor) override;
  void removeReactor(OdRxEventReactor* reactor) override;

  // To every reactor.
  void fireDwgFileRead(OdDbDatabase* database, const OdString& fileName);
  void fireFileReadComplete(OdDbDatabase* database);
  void fireDatabaseCreated(OdDbDatabase* database);
  void fireDatabaseWillBeDestroyed(OdDbDatabase* database);
  void fireSaveBegin(OdDbDatabase* database, const OdString& intendedName);
  void fireSaveEnd(OdDbDatabase* database, const OdString& fileName);
  void fireSaveAbort(OdDbDatabase* database);
  void fireDxfInBegin(OdDbDatabase* database);
  void fireDxfInAbort(OdDbDatabase* database);
  void fireDxfInEnd(OdDbDatabase* database);
  void fireDxfOutBegin(OdDbDatabase* database);
  void fireDxfOutAbort(OdDbDatabase* database);
  void fireDxfOutEnd(OdDbDatabase* database);
  void fireWblockObjectsBegin(OdDbDatabase* source, OdDbIdMapping& idMap);
  void fireDeepCloneBegin(OdDbDatabase* destination, OdDbIdMapping& idMap);
  void fireDeepCloneTranslation(OdDbIdMapping& idMap);
  void fireDeepCloneAbort(OdDbIdMapping& idMap);
  void fireDeepCloneEnd(OdDbIdMapping& idMap);
  void firePartialOpen(OdDbDatabase* database);
  // To the editor reactors only.
  void fireXrefDrawingRead(OdDbDatabase* xrefDatabase, const OdString& fileName,
                           const OdDbObjectId& blockId);
  void fireXrefObjectsBringIn(OdDbDatabase* xrefDatabase, const OdDbObjectId& blockId);
  void fireXrefResolveFailed(OdUInt32 status);
  void fireXrefResolveEnd(OdDbDatabase* xrefDatabase);
  void fireBeforeXrefAttach(OdDbDatabase* host, const OdString& xrefPath,
                            OdDbDatabase* xrefDatabase);
  void fireXrefAttachCloned(OdDbDatabase* host, OdDbDatabase* xrefDatabase);
  void fireXrefAttachAborted(OdDbDatabase* xrefDatabase);
  void fireAfterXrefAttach(OdDbDatabase* host);
  void fireVariableWillChange(OdDbDatabase* database, const OdString& name);
  void fireVariableChanged(OdDbDatabase* database, const OdString& name);

  // The number of reactors registered.
  OdUInt32 numReactors() const;

private:
  struct Data;
  Data* m_pData;
};
using OdRxEventImplPtr = OdSmartPtr<OdRxEventImpl>;

// The concrete event object; its class creates it, counted.
class OdEditorImpl : public OdRxEventImpl {
  OD_RX_DECLARE_CLASS(OdEditorImpl);

public:
  static OdRxObjectPtr pseudoConstructor();
};
using OdEditorImplPtr = OdSmartPtr<OdEditorImpl>;

// The registered event object as an OdRxEventImpl: null when there is none;
// OdError_NotThatKindOfClass when the object registered is another kind of event object.
OdRxEventImplPtr odrxGetEventImpl();

// Registers OdRxEvent, OdEditor, OdRxEventImpl, OdEditorImpl, parents first (OdError 312 at the
// first one registered already; nothing stays registered then).
void odrxRegisterEventClasses();
// The reverse (OdError 254 when OdRxEvent is not registered).
void odrxUnregisterEventClasses();
// Registers OdRxEventReactor and OdEditorReactor; the reverse.
void odrxRegisterEventReactorClasses();
void odrxUnregisterEventReactorClasses();
// Creates one OdEditorImpl through its class and enters it as "OdEditor" and "OdRxEvent"; the
// reverse removes "OdEditor", then "OdRxEvent".
void odrxCreateEventObject();
void odrxRemoveEventObject();
