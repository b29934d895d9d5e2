#pragma once
// The system variables that live outside the header's own slots (in the current viewport, in the
// model or paper half of the header, in dictionaries, in the host or in the clock), reached by
// name through records of the system-variable dictionary. Every setter follows one protocol: the
// current value is read and an equal one ends the call; the 0/1 checks of the switches and the
// CTAB and TEXTSTYLE checks run; the database reactors and the "OdRxEvent" event hear that the
// variable will change; the value is applied (range checks there raise their error after those
// notices, and no changed notice follows); the reactors and the event hear that it changed.

#include "database/core/dbimpl/OdDbHandle.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"

class OdDbDatabase;
class OdDbObject;
class OdDbObjectId;

// Puts the 55 records into "ODDB_SYSVARDICT" (replacing the records of the same names, TEXTSTYLE
// and TEXTSIZE among them). Run once at module start-up, after the other variables.
void oddbRegisterSysVarCallbacks();

// Whether the space-dependent variables read their model-space copy: TILEMODE on, or a floating
// viewport current (CVPORT above 1).
bool oddbUseModelSpaceVars(OdDbDatabase* database);
// The handles of the viewport table records named "*Active" (any case), sorted as unsigned
// numbers; `firstActiveId`, when given, receives the first such record in table order.
OdArray<OdDbHandle> oddbCollectActiveViewportHandles(OdDbDatabase* database,
                                                     OdDbObjectId* firstActiveId = nullptr);

// While it lives, the variables read through the current viewport on this thread (BACKZ, GRIDMODE,
// VIEWCTR and the others) take the database's current viewport as opened at the scope's start,
// instead of finding and opening it for each read: for a batch of reads with no change between
// them. Other databases, and a database without a current viewport, read as without it; a variable
// set through these records ends the reuse (other changes of the current viewport do not). Scopes
// nest.
class OdDbSysVarViewportScope {
public:
  explicit OdDbSysVarViewportScope(OdDbDatabase* database);
  ~OdDbSysVarViewportScope();
  OdDbSysVarViewportScope(const OdDbSysVarViewportScope&) = delete;
  OdDbSysVarViewportScope& operator=(const OdDbSysVarViewportScope&) = delete;

  // The viewport the scope holds for `database` (null for another database or none held).
  static OdDbObject* heldViewport(const OdDbDatabase* database);
  // Releases the viewport the scopes on this thread hold for `database`.
  static void forget(const OdDbDatabase* database);

private:
  OdDbDatabase* m_database;
  // Opened for read; held as one reference.
  OdDbObject* m_viewport = nullptr;
  OdDbSysVarViewportScope* m_outer;
};
