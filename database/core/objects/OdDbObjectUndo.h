#pragma once
// Partial-undo records of the object base. Each starts with the class OdDbObject (a raw class
// reference) and a 16-bit opcode; OdDbObject::applyPartialUndo replays them.

#include "runtime/OdTypes.h"

class OdDbDwgFiler;

namespace OdDbObjectUndo {
enum Opcode : OdInt16 {
  kErase = 0,              // replay: un-erase
  kUnerase = 1,            // replay: erase
  kUneraseAppendState = 2, // replay: set 0x40000, erase
  kEraseAppendState = 3,   // replay: set 0x40000, un-erase
  kTransferIdentity = 4,   // class [, represented class], the object, the entity container
  kSwapId = 5,             // + 1 extended data swapped, + 2 dictionaries swapped; other id
  kLevels = 9,             // transaction level, undo level
  kIdTranslation = 10,     // (new id, old id) pairs ended by the null id
  kRepeat = 11,
};
} // namespace OdDbObjectUndo

// Opcode 0 when erasing, 1 when un-erasing.
void oddbUndoRecordErase(OdDbDwgFiler* undoFiler, bool erasing);
// Opcode 2 when un-erasing, 3 when erasing.
void oddbUndoRecordAppendState(OdDbDwgFiler* undoFiler, bool unerasing);
// Opcode 9 with both levels.
void oddbUndoRecordLevels(OdDbDwgFiler* undoFiler, OdInt32 transactionLevel, OdInt32 undoLevel);
// Opcode 10; the caller appends the id pairs and the null id.
void oddbUndoRecordIdTranslation(OdDbDwgFiler* undoFiler);
// Opcode 11.
void oddbUndoRecordRepeat(OdDbDwgFiler* undoFiler);
