#pragma once
// The database's own undo records: the replay of the header's records (the setters' opcodes 8,
// 9, 14 to 207 and 268 to 345, the UCS groups and the database-level records), the dimension
// variables restored from a list of (group code, value) buffers (opcode 5), the id mapping of a
// binding as undo records carry it, the id mapping a database keeps while it is loaded as an
// external reference, and the external-reference block operations that record their state.
// Every record starts with the class of OdDbDatabase (pointer wide) and a 16-bit opcode.

#include "runtime/OdTypes.h"
#include "runtime/objects/SmartPtr.h"

class OdCmColor;
class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbDatabaseSummaryInfo;
class OdDbDwgFiler;
class OdDbIdMapping;
class OdDbObjectId;
class OdResBuf;

// Opcodes of database-level records (1 version and 10 long transaction are the database's own).
inline constexpr OdInt16 kUndoRecordTag = 0;    // 32-bit tag handed back to the undo filer
inline constexpr OdInt16 kUndoLayoutSwitch = 2; // layout id, previous paper-space block id
inline constexpr OdInt16 kUndoXrefLoad = 3;     // block id, had a database, unloaded flag
inline constexpr OdInt16 kUndoXrefUnload = 4;   // the same three values
inline constexpr OdInt16 kUndoDimensionVariables = 5;
inline constexpr OdInt16 kUndoModelUcs = 6;       // origin, X and Y axes, name id, ortho view
inline constexpr OdInt16 kUndoPaperUcs = 7;       // the same five values
inline constexpr OdInt16 kUndoIdMapping = 11;     // an id mapping (oddbWriteIdMapping)
inline constexpr OdInt16 kUndoIdMappingMade = 12; // nothing
inline constexpr OdInt16 kUndoSummaryInfo = 13;   // eight strings, a 32-bit count, string pairs
inline constexpr OdInt16 kUndoUsers1 = 262;       // USERS1 to USERS5 are 262 to 266: a string
inline constexpr OdInt16 kUndoBindType = 267;     // 16-bit

// The undo markers: no payload.
inline constexpr OdInt16 kUndoMarkerA = -4;
inline constexpr OdInt16 kUndoMarkerB = -5;

// Replays a record of the database's own class whose opcode was just read: a setter's record
// calls the setter with the old value (which records the value it replaces), a UCS group record
// the group's setter, and the database-level records restore what they hold. USERS1 to USERS5
// and BINDTYPE are stored without notices or a new record. An opcode without a meaning reads
// nothing and does nothing.
void oddbApplyHeaderUndo(OdDbDatabase* database, OdInt16 opcode, OdDbDwgFiler* undoFiler);
// The setters' part of it: false, with nothing read, for an opcode no setter records.
bool oddbReplayHeaderSetter(OdDbDatabase* database, OdInt16 opcode, OdDbDwgFiler* undoFiler);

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
// owner-translated flag, bit 28 the primary flag, and bit 8 goes into the key stub's flags.
// Pointers are pointer wide.
OdSmartPtr<OdDbIdMapping> oddbReadIdMappingForUndo(OdDbDwgFiler* undoFiler);
// A colour as a drawing file of the filer's version stores it (by layer to start with).
OdCmColor oddbReadColorFromFiler(OdDbDwgFiler* filer);

// The write gate on the block's database, then, while undo is recorded, the record of the block's
// external-reference state: opcode 3 (State) or 4 (StateInverse) with the block id, whether an
// external-reference database is loaded for it and its unloaded flag. The block must be open;
// OdError 122 when it is not in a database.
void oddbRecordXrefBlockState(OdDbBlockTableRecord* block);
void oddbRecordXrefBlockStateInverse(OdDbBlockTableRecord* block);

// Loads the block's external-reference database through the xref drawing loader
// (oddbSetXrefDrawingLoader), which records opcode 3 itself. OdError 3 while no loader is
// installed.
void oddbLoadXrefBlock(OdDbBlockTableRecord* block);
// Unloads the block through the installed unloader (oddbSetXrefUnloader), else records opcode 4,
// drops the block's external-reference database and marks the block unloaded. The block must be
// open for write; OdError 122 when it is not in a database.
void oddbUnloadXrefBlock(OdDbBlockTableRecord* block);
// The unloader of xref blocks (installed by the database module with the loader): records
// opcode 4, drops the drawing and what depends on it and marks the block unloaded.
using OdDbXrefUnloader = void (*)(OdDbBlockTableRecord* block);
void oddbSetXrefUnloader(OdDbXrefUnloader unloader);
OdDbXrefUnloader oddbXrefUnloader();
// The binder behind OdDbDatabase::rebindXref (installed by the database module with the loader).
using OdDbXrefRebinder = void (*)(OdDbDatabase* xref);
void oddbSetXrefRebinder(OdDbXrefRebinder rebinder);

// Replays an opcode-13 record through the summary-information code, which installs the
// restorer: it reads the record and puts the summary information back, recording the one it
// replaces. OdError 3 while none is installed.
using OdDbSummaryInfoRestorer = void (*)(OdDbDatabase* database, OdDbDwgFiler* undoFiler);
void oddbSetSummaryInfoRestorer(OdDbSummaryInfoRestorer restorer);
void oddbRestoreSummaryInfo(OdDbDatabase* database, OdDbDwgFiler* undoFiler);

// The writers of the database-level records. Each passes the write gate on the database (its
// OdError_WithId 62 when not open for write), then records while undo is recorded: the class of
// OdDbDatabase, the opcode and the payload.
// Opcode 2: the two ids as the caller gives them.
void oddbRecordLayoutSwitchUndo(OdDbDatabase* database, const OdDbObjectId& layoutId,
                                const OdDbObjectId& paperSpaceId);
// Opcode 11 in the mapping's second (origin) database; OdError 122 when it has none.
void oddbRecordIdMappingUndo(OdDbIdMapping* mapping);
// The mapping as undo records carry it: the first database (the second when there is none), the
// two settings, the second database, the mapping's object id, then (key stub, value stub, flags)
// for each pair and a null address. The flags are the key stub's, masked with 0x0F000100 (bit 27
// cloned, bit 26 owner translated), with bit 28 for a primary pair.
void oddbWriteIdMapping(OdDbIdMapping* mapping, OdDbDwgFiler* filer);
// Opcode 12.
void oddbRecordIdMappingInverse(OdDbDatabase* database);
// Opcode -4, then state bit kUndoMarkPending is cleared, recorded or not.
void oddbRecordUndoMarkerA(OdDbDatabase* database);
// With kUndoMarkerBSkipped set, only that bit is cleared. Otherwise opcode -5, then
// kUndoMarkPending and kUndoGroupOpen are cleared, recorded or not.
void oddbRecordUndoMarkerB(OdDbDatabase* database);
