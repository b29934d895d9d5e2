#pragma once
// OdDbEvalWatcherPE: the protocol extension through which an object that depends on another one
// (a dimension on its style, a leader on its annotation) is told that the watched object changed.
// The implementations are single static objects attached to the watchers' classes.

#include "runtime/objects/RxObject.h"

class OdDbObject;

class OdDbEvalWatcherPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbEvalWatcherPE);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  // The watched object was modified: the implementation updates the watcher.
  virtual void modified(OdDbObject* watcher, const OdDbObject* watched) = 0;
  // The watched object was opened for modify; nothing by default.
  virtual void openedForModify(OdDbObject* watcher, const OdDbObject* watched);
};
using OdDbEvalWatcherPEPtr = OdSmartPtr<OdDbEvalWatcherPE>;

// Calls the watcher's extension, when its class has one.
void oddbNotifyWatcherModified(OdDbObject* watcher, const OdDbObject* watched);
void oddbNotifyWatcherOpenedForModify(OdDbObject* watcher, const OdDbObject* watched);
