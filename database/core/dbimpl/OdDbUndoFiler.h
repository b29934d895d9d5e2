#pragma once
// OdDbUndoFiler: the in-memory undo record of a database (filer type 2).
//
// Records follow one another in undo steps. Each step starts with a level-0 mark; transactions
// add a mark for their depth. An object record is the object's id with a "full" flag, followed by
// the object's whole state (written by its dwgOut) when the flag is set, or by partial records
// that the object writes itself: a raw class reference (writeClass), a 16-bit opcode and the
// opcode's data. Rolling back walks the records backwards to a mark: a full record is read back
// through the object's dwgIn, a partial one goes to the object's applyPartialUndo with
// the filer positioned after the class. Each restored object passes the write gate first, so the
// database's current undo filer (the redo filer during an undo) records the state it leaves.

#include "database/core/values/OdDbFiler.h"
#include "runtime/SmartPtr.h"

#include <memory>

class OdDbDatabase;
class OdDbObject;
class OdDbUndoFiler;
class OdRxClass;
using OdDbUndoFilerPtr = OdSmartPtr<OdDbUndoFiler>;

class OdDbUndoFiler : public OdDbDwgFiler {
public:
  // A new, empty filer for the database (no step started).
  static OdDbUndoFilerPtr create(OdDbDatabase* database);
  ~OdDbUndoFiler() override;

  // True when a step has been started and holds its mark, or earlier steps are stored.
  bool hasUndoData() const;
  // Writes the mark of a level. Level 0 starts a new step: the step that was pending is stored
  // and the redo filer is dropped.
  void startLevel(OdInt32 level);
  // Applies the records of the newest step backwards down to the mark of the level (the nearest
  // mark at or below it) and removes them with the mark. Level 0 consumes the whole step. An
  // exception from an object's restore is passed on; the records not yet applied stay.
  void rollbackTo(OdInt32 level);
  // Starts the record of a resident object: its id and the flag, then its full state when `full`.
  void recordObject(OdDbObject* object, bool full);
  // Called by the write gate when a change will not be recorded. Full records hold the whole
  // state when it is taken, so no saved state waits per depth and a later unrecorded change
  // cannot spoil what an earlier record restores: nothing is left to write.
  void settleObject(OdInt32 depth, OdDbObject* object);
  // Moves the object's record of its current undo level into the enclosing level and sets its
  // undo level to the level now on top, or -1 when none is left.
  void foldObjectLevel(OdDbObject* object, bool restore = false);
  // The redo filer slot. With `create` and none yet, one is made when this filer holds undo data
  // and the database records undo.
  OdDbUndoFilerPtr redoFiler(bool create);
  void setRedoFiler(OdDbUndoFiler* redo);
  // Undo marks outside open undo groups over all steps (the UNDOMARKS value).
  OdInt32 countMarks() const;
  // 1 open, 2 closed.
  void setGroupState(OdInt32 state);
  OdInt32 groupState() const;
  // The write access of the object ended: it is no longer recorded at any level.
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
  OdDbDatabase* database() const override;

  // OdDbDwgFiler: values go to the current record and are read back in the same order.
  bool readBool() override;
  OdInt8 readInt8() override;
  OdUInt8 readUInt8() override;
  OdInt16 readInt16() override;
  OdUInt16 readUInt16() override;
  OdInt32 readInt32() override;
  OdUInt32 readUInt32() override;
  OdInt64 readInt64() override;
  OdUInt64 readUInt64() override;
  double readDouble() override;
  OdString readString() override;
  void readBinaryChunk(OdBinaryData& buffer) override;
  void readBytes(void* buffer, OdUInt32 numBytes) override;
  OdDbHandle readDbHandle() override;
  OdDbObjectId readSoftOwnershipId() override;
  OdDbObjectId readHardOwnershipId() override;
  OdDbObjectId readSoftPointerId() override;
  OdDbObjectId readHardPointerId() override;
  OdGePoint2d readPoint2d() override;
  OdGePoint3d readPoint3d() override;
  OdGeVector2d readVector2d() override;
  OdGeVector3d readVector3d() override;
  OdGeScale3d readScale3d() override;
  void* readAddress() override;

  void writeBool(bool value) override;
  void writeInt8(OdInt8 value) override;
  void writeUInt8(OdUInt8 value) override;
  void writeInt16(OdInt16 value) override;
  void writeUInt16(OdUInt16 value) override;
  void writeInt32(OdInt32 value) override;
  void writeUInt32(OdUInt32 value) override;
  void writeInt64(OdInt64 value) override;
  void writeUInt64(OdUInt64 value) override;
  void writeDouble(double value) override;
  void writeString(const OdString& value) override;
  void writeBinaryChunk(const OdUInt8* buffer, OdUInt32 numBytes) override;
  void writeBytes(const void* buffer, OdUInt32 numBytes) override;
  void writeDbHandle(const OdDbHandle& handle) override;
  void writeSoftOwnershipId(const OdDbObjectId& id) override;
  void writeHardOwnershipId(const OdDbObjectId& id) override;
  void writeSoftPointerId(const OdDbObjectId& id) override;
  void writeHardPointerId(const OdDbObjectId& id) override;
  void writePoint2d(const OdGePoint2d& value) override;
  void writePoint3d(const OdGePoint3d& value) override;
  void writeVector2d(const OdGeVector2d& value) override;
  void writeVector3d(const OdGeVector3d& value) override;
  void writeScale3d(const OdGeScale3d& value) override;
  void writeAddress(const void* address) override;

  struct Storage;

protected:
  explicit OdDbUndoFiler(OdDbDatabase* database);

private:
  struct Record;
  void apply(const Record& record);

  OdDbDatabase* m_pDatabase;
  std::unique_ptr<Storage> m_pStorage;
  OdDbUndoFilerPtr m_pRedoFiler;
  OdInt32 m_groupState = 0;
};
