#pragma once
// Undo snapshots and difference records. OdDbUndoObjFiler keeps every value written to it as a
// typed item {32-bit kind, 64-bit value}: strings as an OdString held in the value itself, binary
// chunks in a byte buffer, 2D and 3D values in arrays of their own. A snapshot holds an object's
// state before its first change in an undo step; when the object is closed, oddbWriteUndoDiff
// writes into the undo stream only an edit script that turns the object's new item sequence back
// into the snapshot's, and oddbApplyUndoDiff rebuilds the old sequence from the script and the
// present state. Item kinds: 1 bool, 2 int8, 3 uint8, 4 int16, 5 int32, 6 64-bit, 7 soft owner,
// 8 hard owner, 9 soft pointer, 10 hard pointer, 11 string, 12 binary chunk, 13 double, 14
// handle, 15 point2d, 16 point3d, 17 vector2d, 18 vector3d, 19 scale3d. Script opcodes: 0 insert
// one old item at an index, 1 insert a count of them, 2 remove one item, 3 remove a count, 4 end.

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include <vector>

class OdDbUndoObjFiler : public OdDbDwgFiler {
public:
  using OdDbDwgFiler::addReference;
  using OdRxObject::addReference;

  enum ItemKind : OdInt32 {
    kNone = 0,
    kBool = 1,
    kInt8 = 2,
    kUInt8 = 3,
    kInt16 = 4,
    kInt32 = 5,
    kInt64 = 6,
    kSoftOwnershipId = 7,
    kHardOwnershipId = 8,
    kSoftPointerId = 9,
    kHardPointerId = 10,
    kString = 11,
    kBinaryChunk = 12,
    kDouble = 13,
    kHandle = 14,
    kPoint2d = 15,
    kPoint3d = 16,
    kVector2d = 17,
    kVector3d = 18,
    kScale3d = 19,
  };

  static OdSmartPtr<OdDbUndoObjFiler> createForDatabase(OdDbDatabase* database);
  ~OdDbUndoObjFiler() override;

  OdDb::FilerType filerType() const override { return OdDb::kUndoFiler; }
  OdDbDatabase* database() const override { return m_pDatabase; }

  // Items written so far, the place of the next read, and the kind of an item.
  OdUInt32 count() const { return m_count; }
  OdUInt32 cursor() const { return m_cursor; }
  void setCursor(OdUInt32 cursor) {
    m_cursor = cursor;
    m_chunkOffset = 0;
  }
  OdInt32 kindAt(OdUInt32 index) const;

  // Destroys the items' strings and empties the filer.
  void clear();
  // A slot of the kind (an empty string for kind 11) at the index; the cursor moves on when it is
  // at or after it. OdError 28 for an index past the items.
  void insertItem(OdUInt32 index, OdInt32 kind);
  // Removes n items from start (their side-array entries stay). OdError 28 past the items.
  void removeItems(OdUInt32 start, OdUInt32 n);
  // The item as the kind code (int8) and its value through the filer's own primitive of that
  // kind (a binary chunk as an int32 length and the bytes), and back.
  void writeItemTo(OdUInt32 index, OdDbDwgFiler* filer) const;
  void readItemFrom(OdUInt32 index, OdDbDwgFiler* filer);
  // Same kind and value: integers, ids and handles exactly, strings by content, chunks by bytes,
  // doubles, 2D and 3D values bit for bit (an undo gives back every bit). OdError 28 for an index
  // past either items.
  bool itemEquals(OdUInt32 index, const OdDbUndoObjFiler& other, OdUInt32 otherIndex) const;

  // Reads return the item at the cursor, whatever its kind (OdError 28 past the items).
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

  // Writes append an item at the cursor.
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
  // Raw bytes (raw 32-bit values among them) are binary chunks.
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

protected:
  explicit OdDbUndoObjFiler(OdDbDatabase* database);

private:
  struct Item;
  // The slot at the cursor for a new item of the kind (the array grows by doubling from 100).
  Item& append(OdInt32 kind);
  const Item& current(OdInt32 expected);
  void destroyText(Item& item);
  void appendBytes(const void* buffer, OdUInt32 numBytes);
  void growTo(OdUInt32 capacity);

  OdDbDatabase* m_pDatabase;
  Item* m_pItems = nullptr;
  OdUInt32 m_capacity = 0;
  std::vector<OdGePoint2d> m_points2d;
  std::vector<OdGePoint3d> m_points3d;
  std::vector<OdUInt8> m_bytes;
  OdUInt32 m_cursor = 0;
  // Bytes already read of the binary chunk at the cursor: readers may take a chunk in pieces.
  OdUInt32 m_chunkOffset = 0;
  OdUInt32 m_count = 0;
};
using OdDbUndoObjFilerPtr = OdSmartPtr<OdDbUndoObjFiler>;

// Writes the object into a new filer and from it into the undo filer the edit script that turns
// the object's present item sequence back into the snapshot's, ending with opcode 4.
void oddbWriteUndoDiff(const OdDbUndoObjFiler& snapshot, OdDbDwgFiler* undoFiler,
                       const OdDbObject* object);
// The script between two item sequences: the items the present one has in common with the old one
// at its front and at its end stay; the old items between are inserted, and the present ones
// between removed unless nothing old follows them (a reader of the old state stops before them).
void oddbWriteUndoDiffItems(const OdDbUndoObjFiler& old, const OdDbUndoObjFiler& present,
                            OdDbDwgFiler* undoFiler);
// The old state rebuilt: the object's present state written into a new filer, the script read
// from the undo filer applied to it; the result, with its cursor at 0, begins with the old item
// sequence.
OdDbUndoObjFilerPtr oddbApplyUndoDiff(OdDbDwgFiler* undoFiler, const OdDbObject* object);
