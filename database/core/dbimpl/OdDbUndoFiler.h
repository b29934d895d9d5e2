#pragma once
// OdDbUndoFiler: the in-memory undo record of a database (filer type 2).
//
// Records follow one another in undo steps. Each step starts with a level-0 mark; transactions
// add a mark for their depth. An object record is the object's id with a "full" flag, followed by
// the object's whole state (written by its dwgOut) when the flag is set, or by partial records
// that the object writes itself: a raw class reference (writeClass), a 16-bit opcode and the
// opcode's data. The values are stored by the paged memory filer in the order written; a record
// keeps the offset where its values start. Records are only added at, and taken from, the end of
// the newest step, so their values lie in record order and a record taken off gives back its
// bytes. Rolling back walks the records backwards to a mark: a full record is read back through
// the object's dwgIn, a partial one goes to the object's applyPartialUndo with the filer
// positioned after the class. Each restored object passes the write gate first, so the
// database's current undo filer (the redo filer during an undo) records the state it leaves.

#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/objects/SmartPtr.h"

#include <memory>

class OdDbDatabase;
class OdDbObject;
class OdDbUndoFiler;
class OdDbUndoObjFiler;
class OdRxClass;
using OdDbUndoFilerPtr = OdSmartPtr<OdDbUndoFiler>;

// Storage for finished undo steps. The host supplies none unless it says so here (this
// application does not): starting a user step then drops the step before it, so only the current
// step can be undone. Kept steps are undone newest first. Process-wide.
void oddbSetUndoStepsKept(bool kept);
bool oddbUndoStepsKept();

class OdDbUndoFiler : public OdDbPagedDwgFiler {
public:
  // A new, empty filer for the database (no step started).
  static OdDbUndoFilerPtr createForDatabase(OdDbDatabase* database);
  ~OdDbUndoFiler() override;

  // True when a step has been started and holds its mark, or earlier steps are stored.
  bool hasUndo() const;
  // Writes the mark of a level. Level 0 starts a new step: the step that was pending is stored
  // when steps are kept (else dropped) and the redo filer is dropped.
  void startUndoRecord(OdInt32 level);
  // Applies the records of the newest step backwards down to the mark of the level (the nearest
  // mark at or below it) and removes them with the mark. Level 0 consumes the whole step. An
  // exception from an object's restore is passed on; the records not yet applied stay.
  void undo(OdInt32 level);
  // Starts the record of a resident object: its id and the flag, then its full state when `full`.
  void writeObjectRecord(OdDbObject* object, bool full);
  // Called by the write gate when a change will not be recorded: a snapshot pending at the depth
  // gives its difference record now, and, like an object whose last record is a difference, the
  // object then gets an image record of its present state, so that no later difference spans the
  // unrecorded change.
  void settleUnrecordedChange(OdInt32 depth, OdDbObject* object);
  // Snapshots and difference records. Objects with difference recording (OdDbObjectImpl flag
  // kDiffUndo) get, in place of their image, a snapshot marker with the depth, while their state
  // stays in memory as a snapshot; their close writes the difference record (the depth and the
  // edit script back to the snapshot). Undo meets the difference first and rebuilds the snapshot
  // from the object's present state, then the marker restores the object from it.
  // Difference records are on from the start; turned off, every object gets image records.
  void setDifferenceRecords(bool on) { m_differenceRecords = on; }
  bool differenceRecords() const { return m_differenceRecords; }
  void saveObjectSnapshot(OdDbObject* object, OdInt32 depth);
  // Nothing when the id's last snapshot is at the depth or deeper.
  void storeSnapshot(const OdDbObjectId& id, OdInt32 depth, OdDbUndoObjFiler* snapshot);
  void writeDiffRecord(OdDbObject* object, OdInt32 depth, const OdDbUndoObjFiler& snapshot);
  // The difference records of every object with pending snapshots; the map is emptied.
  void flushSnapshots();
  OdUInt32 pendingSnapshotCount() const;
  // Moves the object's record of its current undo level into the enclosing level and sets its
  // undo level to the level now on top, or -1 when none is left.
  void closeObjectRecord(OdDbObject* object, bool restore = false);
  // The redo filer slot. With `create` and none yet, one is made when this filer holds undo data
  // and the database records undo.
  OdDbUndoFilerPtr redoFiler(bool create);
  void setRedoFiler(OdDbUndoFiler* redo);
  // Undo marks outside open undo groups over all steps (the UNDOMARKS value).
  OdInt32 countUndoMarks() const;
  // 1 open, 2 closed.
  void setStepKind(OdInt32 state);
  OdInt32 stepKind() const;
  // The tag of the database's records that an undo of opcode 0 hands back.
  void setCurrentMark(OdInt32 tag) { m_recordTag = tag; }
  OdInt32 currentMark() const { return m_recordTag; }
  // The write access of the object ended: it is no longer recorded at any level, and its pending
  // snapshots give their difference records.
  void objectClosed(OdDbObject* object);
  // The id pair that identity swaps append to their record.
  void writeIdPair(const OdDbObjectId& first, const OdDbObjectId& second);
  // The raw class reference that starts a partial record.
  void writeClass(const OdRxClass* recordClass);
  OdRxClass* readClass();

  // Records and marks of the pending step, for tests and diagnostics.
  OdUInt32 pendingRecordCount() const;
  OdUInt32 storedStepCount() const;

  // OdDbFiler
  OdDb::FilerType filerType() const override;

  struct Storage;

protected:
  explicit OdDbUndoFiler(OdDbDatabase* database);

private:
  struct Record;
  enum RecordKind : OdUInt8 { kImageRecord = 0, kSnapshotMarker = 1, kDifferenceRecord = 2 };
  void apply(const Record& record, OdUInt64 end);
  // The id's snapshot of the depth, taken out; null when there is none.
  OdSmartPtr<OdDbUndoObjFiler> takeSnapshot(const OdDbObjectId& id, OdInt32 depth);
  // The object's pending snapshots written as difference records; false when it has none.
  bool writePendingDiff(OdDbObject* object);

  std::unique_ptr<Storage> m_pStorage;
  OdDbUndoFilerPtr m_pRedoFiler;
  OdInt32 m_groupState = 0;
  OdInt32 m_recordTag = 0;
  bool m_differenceRecords = false;
};
