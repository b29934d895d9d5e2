#pragma once
// The database's own undo records beside the header's: the dimension variables restored from a
// list of (group code, value) buffers (opcode 5), the id mapping of a binding as undo records
// carry it, and the id mapping a database keeps while it is loaded as an external reference.
// Every record starts with the class of OdDbDatabase and a 16-bit opcode.

#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"

class OdCmColor;
class OdDbDatabase;
class OdDbDwgFiler;
class OdDbIdMapping;
class OdResBuf;

inline constexpr OdInt16 kUndoDimensionVariables = 5;

// Write gate on the database, then, while undo is recorded, an opcode-5 record: each buffer of
// the chain in turn (a group-code buffer and a value buffer per variable, a group-code buffer
// holding 0 last).
void oddbRecordDimVarsUndo(OdDbDatabase* database, const OdResBuf* chain);
// Replays an opcode-5 record: each variable of the header's dimension block is set from its
// value buffer, and the values it replaces are recorded in the same layout, so the change can
// be redone.
void oddbRestoreDimVars(OdDbDwgFiler* undoFiler, OdDbDatabase* database);
// A new mapping (OdDbIdMapping::createObject) filled from an undo record: the first database and
// the two settings, the second database, the mapping's object id, then (key stub, value stub,
// flags) triples up to a null key. Bit 27 of the flags is the cloned flag, bit 26 the
// owner-translated flag, and bit 8 goes into the key stub's flags. Pointers are pointer wide.
OdSmartPtr<OdDbIdMapping> oddbReadIdMappingForUndo(OdDbDwgFiler* undoFiler);
// Keeps the mapping (counted) and its object id; a null mapping stores the null id.
void oddbSetXrefIdMapping(OdDbDatabase* database, OdDbIdMapping* mapping);
// A colour as a drawing file of the filer's version stores it (by layer to start with).
OdCmColor oddbReadColorFromFiler(OdDbDwgFiler* filer);
