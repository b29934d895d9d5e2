#pragma once
// Resolving an external reference (its drawing read and bound into the host), unloading it
// again, and erasing or purging the host's records that depend on it.

#include "runtime/objects/OdResult.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbObjectId;

// Resolves the xref block B: eOk at once when B holds its drawing and is not unloaded. Otherwise
// records undo opcode 3 and clears the unloaded bit (eOk when B holds a drawing still); the file
// is looked up through the host services (57 "File not found" and state bit 2 when it is not
// found, nothing else changed), read, and bound into the host in one transaction (layers,
// applications, shape-file styles, nested xrefs); the xref's objects then redirect to their
// counterparts in the host and B holds the drawing. A failure aborts the transaction, sets state
// bit 0 (and 2 for 57) and answers the error's code; a file that is the host's own, or that of a
// drawing the host is attached to, is refused with 625 (a warning names both). 122 without a
// host database. The host's undo recording is suspended while the drawing is bound.
OdResult oddbResolveXref(OdDbBlockTableRecord* block);
// Records undo opcode 4; when B holds a drawing: (unless VISRETAIN is on) erases the host's
// layers, linetypes and text styles that depend on B, drops the drawing (resolved bit cleared);
// then B is marked unloaded. OdError 122 without a host database.
void oddbUnloadXref(OdDbBlockTableRecord* block);
// Erases every record of the table (erased ones included) that depends on the xref block.
void oddbEraseXrefDependents(const OdDbObjectId& tableId, const OdDbObjectId& xrefBlockId);
// Of the table's records that depend on the xref block, erases those not resolved (0x20); with a
// filer, each resolved one files its fields through it (OdDbXrefPurgeFiler marks the records of
// the next table that it uses as resolved).
void oddbPurgeXrefDependents(const OdDbObjectId& tableId, const OdDbObjectId& xrefBlockId,
                             OdDbDwgFiler* filer = nullptr);

// Installs and removes oddbResolveXref and oddbUnloadXref as the block records' loader on demand
// and the unloader of undo, and the binder behind OdDbDatabase::rebindXref: undo opcode 12 in
// the xref, then, in one transaction of the host, the binding steps of a resolve without scales
// and events; the new mapping replaces the one held (its keys redirected, the model-space stub
// marked 0x2000000).
void oddbInstallXrefDrawingLoader();
void oddbRemoveXrefDrawingLoader();
