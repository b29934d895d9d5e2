#pragma once
// The engine's event object and its reactors: whole-database happenings (a database made or
// about to go, a file read, a save, DXF input or output, a deep clone, an xref resolved, a system
// variable about to change or changed) are told to the reactors registered with the one event
// object, found in the system registry under "OdRxEvent" (and "OdEditor"). Every notification
// does nothing unless a reactor class overrides it. Editor notifications reach only reactors that
// answer to OdEditorReactor.
//
// The slots keep a fixed order: 31 of OdRxEventReactor, 42 more of OdEditorReactor. Slots that
// the engine never fires are kept as empty, argument-less placeholders so the order holds.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbIdMapping;
class OdDbObjectId;
class OdString;

class OdRxEventReactor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxEventReactor);

public:
  // After the objects of a DWG file are loaded.
  virtual void onDwgFileRead(OdDbDatabase* database, const OdString& fileName);
  // At the end of reading a drawing file.
  virtual void onFileReadComplete(OdDbDatabase* database);
  // A new database is built.
  virtual void onDatabaseCreated(OdDbDatabase* database);
  // The last reference to the database goes; it is still whole.
  virtual void onDatabaseDestroying(OdDbDatabase* database);
  // A save starts; `intendedName` is the name the saver gives.
  virtual void onSaveBegin(OdDbDatabase* database, const OdString& intendedName);
  virtual void onSaveEnd(OdDbDatabase* database, const OdString& fileName);
  virtual void onSaveAbort(OdDbDatabase* database);
  virtual void onDxfInBegin(OdDbDatabase* database);
  virtual void onDxfInAbort(OdDbDatabase* database);
  virtual void onDxfInEnd(OdDbDatabase* database);
  virtual void onDxfOutBegin(OdDbDatabase* database);
  virtual void onDxfOutAbort(OdDbDatabase* database);
  virtual void onDxfOutEnd(OdDbDatabase* database);
  // Never fired.
  virtual void unfiredEventSlot14();
  virtual void unfiredEventSlot15();
  virtual void unfiredEventSlot16();
  virtual void unfiredEventSlot17();
  virtual void unfiredEventSlot18();
  virtual void unfiredEventSlot19();
  virtual void unfiredEventSlot20();
  virtual void unfiredEventSlot21();
  virtual void unfiredEventSlot22();
  virtual void unfiredEventSlot23();
  virtual void unfiredEventSlot24();
  virtual void unfiredEventSlot25();
  // Copying objects into another drawing: after onDeepCloneBegin, before the translation.
  virtual void onWblockObjectsBegin(OdDbDatabase* source, OdDbIdMapping& idMap);
  // Before objects are cloned into `destination`.
  virtual void onDeepCloneBegin(OdDbDatabase* destination, OdDbIdMapping& idMap);
  // Before references are translated.
  virtual void onDeepCloneTranslation(OdDbIdMapping& idMap);
  virtual void onDeepCloneAbort(OdDbIdMapping& idMap);
  virtual void onDeepCloneEnd(OdDbIdMapping& idMap);
  // Early in reading a drawing that is loaded partially.
  virtual void onPartialOpen(OdDbDatabase* database);
};
using OdRxEventReactorPtr = OdSmartPtr<OdRxEventReactor>;

class OdEditorReactor : public OdRxEventReactor {
  OD_RX_DECLARE_CLASS(OdEditorReactor);

public:
  // Never fired.
  virtual void unfiredEditorSlot1();
  virtual void unfiredEditorSlot2();
  virtual void unfiredEditorSlot3();
  // After the referenced drawing of an xref block is read.
  virtual void xrefDrawingRead(OdDbDatabase* xrefDatabase, const OdString& fileName,
                               const OdDbObjectId& blockId);
  // Before the referenced drawing's objects are brought in.
  virtual void xrefObjectsBringIn(OdDbDatabase* xrefDatabase, const OdDbObjectId& blockId);
  // On the failure path of resolving; `status` is the xref status.
  virtual void xrefResolveFailed(OdUInt32 status);
  // At the end of resolving.
  virtual void xrefResolveEnd(OdDbDatabase* xrefDatabase);
  // Attaching an xref drawing to its host: before its binding starts, after its records are
  // cloned, when the binding fails, and at its end.
  virtual void beforeXrefAttach(OdDbDatabase* host, const OdString& xrefPath,
                                OdDbDatabase* xrefDatabase);
  virtual void xrefAttachCloned(OdDbDatabase* host, OdDbDatabase* xrefDatabase);
  virtual void xrefAttachAborted(OdDbDatabase* xrefDatabase);
  virtual void afterXrefAttach(OdDbDatabase* host);
  // Never fired.
  virtual void unfiredEditorSlot12();
  virtual void unfiredEditorSlot13();
  virtual void unfiredEditorSlot14();
  virtual void unfiredEditorSlot15();
  virtual void unfiredEditorSlot16();
  virtual void unfiredEditorSlot17();
  virtual void unfiredEditorSlot18();
  virtual void unfiredEditorSlot19();
  virtual void unfiredEditorSlot20();
  virtual void unfiredEditorSlot21();
  virtual void unfiredEditorSlot22();
  virtual void unfiredEditorSlot23();
  virtual void unfiredEditorSlot24();
  virtual void unfiredEditorSlot25();
  virtual void unfiredEditorSlot26();
  virtual void unfiredEditorSlot27();
  virtual void unfiredEditorSlot28();
  virtual void unfiredEditorSlot29();
  virtual void unfiredEditorSlot30();
  virtual void unfiredEditorSlot31();
  virtual void unfiredEditorSlot32();
  virtual void unfiredEditorSlot33();
  virtual void unfiredEditorSlot34();
  virtual void unfiredEditorSlot35();
  virtual void unfiredEditorSlot36();
  virtual void unfiredEditorSlot37();
  virtual void unfiredEditorSlot38();
  virtual void unfiredEditorSlot39();
  virtual void unfiredEditorSlot40();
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

// The event object of the drawing editor; adds nothing to OdRxEvent.
class OdEditor : public OdRxEvent {
  OD_RX_DECLARE_CLASS(OdEditor);
};
using OdEditorPtr = OdSmartPtr<OdEditor>;

// The object registered under "OdRxEvent" in the system registry, asked for OdRxEvent; null when
// there is none, it is no event object, or the run time is not started. Never throws.
OdRxEventPtr odrxGetEvent();
