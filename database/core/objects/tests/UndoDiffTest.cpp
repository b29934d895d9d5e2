// Undo snapshots and difference records: the typed items of a snapshot, the edit scripts written
// between a snapshot and an object's present state, and the old state rebuilt from them.

#include "database/core/objects/OdDbUndoObjFiler.h"

#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/tests/ObjectBaseTestSupport.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector2d.h"
#include "geometry/values/OdGeVector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace objectbase_test;

// A filed object with a point and a tail of 64-bit values after its own fields; it reads back as
// many tail values as it holds.
class TailObject : public FiledObject {
public:
  OdGePoint3d m_point;
  std::vector<OdInt64> m_tail;

  void writeDwgFields(OdDbDwgFiler* filer) const override {
    FiledObject::writeDwgFields(filer);
    filer->writePoint3d(m_point);
    for (const OdInt64 value : m_tail)
      filer->writeInt64(value);
  }
  OdResult readDwgFields(OdDbDwgFiler* filer) override {
    const OdResult result = FiledObject::readDwgFields(filer);
    if (result != eOk)
      return result;
    m_point = filer->readPoint3d();
    for (OdInt64& value : m_tail)
      value = filer->readInt64();
    return eOk;
  }
};

OdDbUndoObjFilerPtr snapshotOf(const OdDbObject* object) {
  const OdDbUndoObjFilerPtr snapshot = OdDbUndoObjFiler::createForDatabase(nullptr);
  object->dwgOut(snapshot.get());
  return snapshot;
}

// The script written for the object against the snapshot.
std::vector<OdUInt8> scriptOf(const OdDbUndoObjFiler& snapshot, const OdDbObject* object) {
  const OdSmartPtr<OdDbDwgCopyFiler> stream = OdDbDwgCopyFiler::createObject(nullptr);
  oddbWriteUndoDiff(snapshot, stream.get(), object);
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->rewind();
  stream->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

// The object's old state read back from the script and its present state.
void undoInto(TailObject& object, const OdDbUndoObjFiler& snapshot) {
  const OdSmartPtr<OdDbDwgCopyFiler> stream = OdDbDwgCopyFiler::createObject(nullptr);
  oddbWriteUndoDiff(snapshot, stream.get(), &object);
  stream->rewind();
  const OdDbUndoObjFilerPtr old = oddbApplyUndoDiff(stream.get(), &object);
  EXPECT_EQ(stream->tell(), stream->stream()->length()) << "the whole script is read";
  ASSERT_EQ(object.dwgIn(old.get()), eOk);
}

std::vector<OdUInt8> header(OdUInt8 opcode, OdInt32 index) {
  std::vector<OdUInt8> bytes{opcode};
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<OdUInt8>(OdUInt32(index) >> (8 * i)));
  return bytes;
}

TEST(UndoDiff, ItemsKeepTheirKindsAndValues) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId id = addFiled(db, 1);
  const OdDbUndoObjFilerPtr items = OdDbUndoObjFiler::createForDatabase(db);
  EXPECT_EQ(items->filerType(), OdDb::kUndoFiler);
  EXPECT_EQ(items->database(), db.get());
  const std::u16string longText(70000, u'z');
  items->writeBool(true);
  items->writeInt8(-5);
  items->writeUInt8(250);
  items->writeInt16(-300);
  items->writeInt32(-70000);
  items->writeInt64(0x123456789ABCDEF0);
  items->writeSoftOwnershipId(id);
  items->writeHardOwnershipId(id);
  items->writeSoftPointerId(id);
  items->writeHardPointerId(id);
  items->writeString(OdString(longText.data(), static_cast<int>(longText.size())));
  items->writeRawInt32(0x01020304);
  items->writeDouble(0.25);
  items->writeDbHandle(OdDbHandle(0x4A));
  items->writePoint2d(OdGePoint2d(1, 2));
  items->writePoint3d(OdGePoint3d(1, 2, 3));
  items->writeVector2d(OdGeVector2d(4, 5));
  items->writeVector3d(OdGeVector3d(4, 5, 6));
  items->writeScale3d(OdGeScale3d(7, 8, 9));
  ASSERT_EQ(items->count(), 19u);
  for (OdUInt32 i = 0; i < 19; ++i)
    EXPECT_EQ(items->kindAt(i), OdInt32(i + 1)) << i;

  // Through the filer's own primitives and back: the same items, in another filer.
  const OdSmartPtr<OdDbDwgCopyFiler> stream = OdDbDwgCopyFiler::createObject(db);
  for (OdUInt32 i = 0; i < items->count(); ++i)
    items->writeItemTo(i, stream.get());
  stream->rewind();
  const OdDbUndoObjFilerPtr copy = OdDbUndoObjFiler::createForDatabase(db);
  for (OdUInt32 i = 0; i < items->count(); ++i)
    copy->readItemFrom(i, stream.get());
  for (OdUInt32 i = 0; i < items->count(); ++i)
    EXPECT_TRUE(copy->itemEquals(i, *items, i)) << i;

  copy->setCursor(0);
  EXPECT_TRUE(copy->readBool());
  EXPECT_EQ(copy->readInt8(), -5);
  EXPECT_EQ(copy->readUInt8(), 250);
  EXPECT_EQ(copy->readInt16(), -300);
  EXPECT_EQ(copy->readInt32(), -70000);
  EXPECT_EQ(copy->readInt64(), 0x123456789ABCDEF0);
  EXPECT_EQ(copy->readSoftOwnershipId(), id);
  EXPECT_EQ(copy->readHardOwnershipId(), id);
  EXPECT_EQ(copy->readSoftPointerId(), id);
  EXPECT_EQ(copy->readHardPointerId(), id);
  EXPECT_EQ(copy->readString().length(), 70000);
  EXPECT_EQ(copy->readRawInt32(), 0x01020304);
  EXPECT_EQ(copy->readDouble(), 0.25);
  EXPECT_EQ(copy->readDbHandle(), OdDbHandle(0x4A));
  EXPECT_EQ(copy->readPoint2d(), OdGePoint2d(1, 2));
  EXPECT_EQ(copy->readPoint3d(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(copy->readVector2d(), OdGeVector2d(4, 5));
  EXPECT_EQ(copy->readVector3d(), OdGeVector3d(4, 5, 6));
  EXPECT_EQ(copy->readScale3d().sz, 9.0);
  EXPECT_EQ(codeOf([&] { copy->readBool(); }), eInvalidIndex);

  // Slots inserted and removed around the strings move them with their text.
  copy->insertItem(0, OdDbUndoObjFiler::kString);
  EXPECT_EQ(copy->kindAt(11), OdDbUndoObjFiler::kString);
  copy->removeItems(1, 5);
  EXPECT_EQ(copy->count(), 15u);
  EXPECT_EQ(copy->kindAt(6), OdDbUndoObjFiler::kString);
  EXPECT_TRUE(copy->itemEquals(6, *items, 10));
  EXPECT_EQ(codeOf([&] { copy->removeItems(10, 6); }), eInvalidIndex);
  copy->clear();
  EXPECT_EQ(copy->count(), 0u);
}

// Bytes are read as a byte stream reads them: no item for zero bytes, one run read in pieces,
// pieces that span runs; a value read next follows the run.
TEST(UndoDiff, ByteRunsReadLikeAStream) {
  const ObjectBaseScope scope;
  const OdDbUndoObjFilerPtr items = OdDbUndoObjFiler::createForDatabase(nullptr);
  const OdUInt8 first[] = {1, 2, 3, 4, 5};
  const OdUInt8 second[] = {6, 7};
  items->writeInt32(0);
  items->writeBytes(first, 0);
  items->writeInt16(9);
  items->writeBytes(first, 5);
  items->writeBytes(second, 2);
  items->writeInt16(11);
  EXPECT_EQ(items->count(), 5u) << "zero bytes are no item";

  items->setCursor(0);
  OdUInt8 read[7] = {};
  EXPECT_EQ(items->readInt32(), 0);
  items->readBytes(read, 0);
  EXPECT_EQ(items->readInt16(), 9);
  items->readBytes(read, 2);
  items->readBytes(read + 2, 4);
  items->readBytes(read + 6, 1);
  EXPECT_EQ(std::vector<OdUInt8>(read, read + 7), (std::vector<OdUInt8>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(items->readInt16(), 11);
  EXPECT_EQ(codeOf([&] { items->readBytes(read, 1); }), eInvalidIndex);
}

TEST(UndoDiff, ScriptsHoldOnlyWhatChanged) {
  const ObjectBaseScope scope;
  const OdSmartPtr<TailObject> held(new TailObject, kOdRxObjAttach);
  TailObject& object = *held;
  object.m_tail = {11, 0x7FEDCBA987654321, 33};
  const OdDbUndoObjFilerPtr before = snapshotOf(&object);
  // The tail's second value: the object base writes no 64-bit item before the tail.
  OdUInt32 middle = 0;
  while (before->kindAt(middle) != OdDbUndoObjFiler::kInt64)
    ++middle;
  ++middle;

  EXPECT_EQ(scriptOf(*before, &object), std::vector<OdUInt8>{4}) << "unchanged: the end alone";
  // A point moved in its last bits is a change: undone, it is the point it was, bit for bit.
  object.m_point = OdGePoint3d(1e-300, 0, 0);
  EXPECT_NE(scriptOf(*before, &object), std::vector<OdUInt8>{4});
  undoInto(object, *before);
  EXPECT_EQ(std::memcmp(&object.m_point, &OdGePoint3d::kOrigin, sizeof(OdGePoint3d)), 0);

  // One value in the middle: its old value inserted, the new one removed.
  object.m_point = OdGePoint3d();
  object.m_tail[1] = 2;
  std::vector<OdUInt8> expected = header(0, OdInt32(middle));
  expected.push_back(OdDbUndoObjFiler::kInt64);
  for (int i = 0; i < 8; ++i)
    expected.push_back(static_cast<OdUInt8>(OdUInt64(0x7FEDCBA987654321) >> (8 * i)));
  const std::vector<OdUInt8> removal = header(2, OdInt32(middle));
  expected.insert(expected.end(), removal.begin(), removal.end());
  expected.push_back(4);
  EXPECT_EQ(scriptOf(*before, &object), expected);
  undoInto(object, *before);
  EXPECT_EQ(object.m_tail[1], 0x7FEDCBA987654321) << "restored with all 64 bits";
}

// Vectors keep every bit, the sign of a zero among them, and compare bit for bit.
TEST(UndoDiff, VectorsKeepEveryBit) {
  const ObjectBaseScope scope;
  const OdDbUndoObjFilerPtr items = OdDbUndoObjFiler::createForDatabase(nullptr);
  items->writeVector3d(OdGeVector3d(-0.0, 1.0, 0.0));
  items->writeVector2d(OdGeVector2d(0.0, -0.0));
  items->writeVector3d(OdGeVector3d(0.0, 1.0, 0.0));
  items->setCursor(0);
  EXPECT_TRUE(std::signbit(items->readVector3d().x));
  EXPECT_TRUE(std::signbit(items->readVector2d().y));
  EXPECT_FALSE(items->itemEquals(0, *items, 2));
}

TEST(UndoDiff, NewItemsAfterTheOldOnesNeedNoRemoval) {
  const ObjectBaseScope scope;
  const OdDbUndoObjFilerPtr old = OdDbUndoObjFiler::createForDatabase(nullptr);
  const OdDbUndoObjFilerPtr present = OdDbUndoObjFiler::createForDatabase(nullptr);
  for (const OdInt32 value : {1, 2})
    old->writeInt32(value);
  for (const OdInt32 value : {1, 2, 3, 4})
    present->writeInt32(value);
  const OdSmartPtr<OdDbDwgCopyFiler> stream = OdDbDwgCopyFiler::createObject(nullptr);
  oddbWriteUndoDiffItems(*old, *present, stream.get());
  EXPECT_EQ(stream->tell(), 1u);
  stream->rewind();
  EXPECT_EQ(stream->readInt8(), 4);

  // Changed values in front of new ones: the old ones come back, the new ones are left behind.
  present->clear();
  for (const OdInt32 value : {9, 8, 7})
    present->writeInt32(value);
  stream->reset();
  oddbWriteUndoDiffItems(*old, *present, stream.get());
  stream->writeInt8(99);
  stream->rewind();
  EXPECT_EQ(stream->readInt8(), 1) << "the old values inserted";
  EXPECT_EQ(stream->readInt32(), 2);
  EXPECT_EQ(stream->readInt32(), 0);
  stream->seek(2 * (1 + 4), OdDb::kSeekFromCurrent);
  EXPECT_EQ(stream->readInt8(), 4) << "no removal";
}

TEST(UndoDiff, OldStateIsRebuiltAfterAnyChange) {
  const ObjectBaseScope scope;
  OdDbDatabasePtr db = DbObjectsScope::newDatabase();
  const OdDbObjectId pointer = addFiled(db, 2);
  struct Row {
    const char* what;
    std::vector<OdInt64> tail;
    OdInt32 value;
    OdGePoint3d point;
  };
  const Row rows[] = {
      {"values in front", {1, 2, 3}, 99, OdGePoint3d(1, 1, 1)},
      {"fewer values", {1}, 7, OdGePoint3d()},
      {"none left", {}, 7, OdGePoint3d()},
      {"all changed", {9, 8, 7}, 8, OdGePoint3d(0, 2, 0)},
      {"more at the front", {0, 0, 1, 2, 3}, 7, OdGePoint3d()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const OdSmartPtr<TailObject> held(new TailObject, kOdRxObjAttach);
    TailObject& object = *held;
    object.data()->m_value = 7;
    object.data()->m_pointer = pointer;
    object.m_tail = {1, 2, 3};
    const OdDbUndoObjFilerPtr before = snapshotOf(&object);
    object.data()->m_value = row.value;
    object.m_point = row.point;
    object.m_tail = row.tail;
    object.data()->m_pointer = OdDbObjectId();
    const OdSmartPtr<OdDbDwgCopyFiler> stream = OdDbDwgCopyFiler::createObject(nullptr);
    oddbWriteUndoDiff(*before, stream.get(), &object);
    stream->rewind();
    const OdDbUndoObjFilerPtr old = oddbApplyUndoDiff(stream.get(), &object);
    // Read back as the old state is read: with its number of tail values.
    object.m_tail.resize(3);
    ASSERT_EQ(object.dwgIn(old.get()), eOk);
    EXPECT_EQ(object.data()->m_value, 7);
    EXPECT_EQ(object.m_point, OdGePoint3d());
    EXPECT_EQ(object.m_tail, (std::vector<OdInt64>{1, 2, 3}));
    EXPECT_EQ(object.data()->m_pointer, pointer);
  }
}

} // namespace
