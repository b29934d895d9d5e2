#pragma once
// Loading the drawing of an external reference: the block record's path is looked up through the
// host services, the drawing read partially and attached to the block.

#include "runtime/objects/OdResult.h"

class OdDbBlockTableRecord;

// Loads the external drawing of the xref block and attaches it (OdDbBlockTableRecord::
// setXrefDatabase), clearing the unloaded state first. An empty path or one the host does not
// find marks the block not found (and, but for an empty path, failed) with 57 "File not found";
// a file that is the host's own or that of a drawing the host is attached to marks it failed
// (eBreakingCircularReferenceFromTo); a read that fails marks it failed and answers the error's
// code. The drawing read records the block as the one it is attached to.
OdResult oddbLoadXrefDrawing(OdDbBlockTableRecord* block);

// Installs and removes oddbLoadXrefDrawing as the block records' loader on demand.
void oddbInstallXrefDrawingLoader();
void oddbRemoveXrefDrawingLoader();
