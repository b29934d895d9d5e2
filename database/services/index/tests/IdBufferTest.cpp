/*
 * Tests the id buffer: its iterator, its DWG and DXF filing, and the shared oddbReadIdArray. The
 * fixture keeps three placeholders and one buffer in a database, and fill puts a, b, a, c into the
 * buffer so that duplicates are always in play. The tests reopen the buffer by id for each step,
 * and a write pointer has to be gone before the next step opens the buffer for read, which is what
 * the inner blocks are for.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/services/index/OdDbIdBuffer.h"
#include "database/services/index/OdDbPlaceHolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using namespace dbobject_test;

// The two overloads bring expected and actual ids to the same vector type, so that one EXPECT_EQ
// compares length, order and duplicates.
std::vector<OdDbObjectId> idList(std::initializer_list<OdDbObjectId> list) {
  return std::vector<OdDbObjectId>(list);
}

std::vector<OdDbObjectId> idList(const OdDbObjectIdArray& ids) {
  return std::vector<OdDbObjectId>(ids.begin(), ids.end());
}

struct IdBufferFixture {
  IdBufferFixture() : database(scope.newDatabase()), drawing(database) {
    // Runs after all members are built, so ids and bufferId may be assigned although they are
    // declared last.
    for (OdDbObjectId& id : ids)
      id = database->addObject(OdDbPlaceHolder::createObject());
    bufferId = database->addObject(OdDbIdBuffer::createObject());
  }
  OdDbIdBufferPtr open(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbIdBuffer::cast(bufferId.openObjectOrThrow(mode));
  }
  // A buffer holding a, b, a, c.
  void fill() const {
    const OdDbIdBufferPtr buffer = open(OdDb::kForWrite);
    for (const OdDbObjectId& id : {ids[0], ids[1], ids[0], ids[2]})
      buffer->addId(id);
  }

  // The engine scope comes first because the database is created from it, and the drawing third
  // because it takes the database.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  Drawing drawing;
  OdDbObjectId ids[3];
  OdDbObjectId bufferId;
};

// On a, b, a, c the seek stops at the first a, and one step leads to b. Removing b makes the
// second a current without a further step. Removing c, the last id, leaves the iterator done, and
// a, a remain.
TEST(IdBuffer, IteratorSeeksRemovesAndEndsDone) {
  IdBufferFixture f;
  f.fill();
  {
    const OdDbIdBufferPtr buffer = f.open(OdDb::kForWrite);
    const OdDbIdBufferIteratorPtr it = buffer->newIterator();
    EXPECT_TRUE(it->seekToId(f.ids[0]));
    it->moveToNext();
    EXPECT_EQ(it->currentId(), f.ids[1]); // the first of the two a's was found
    it->removeCurrentId();
    EXPECT_EQ(it->currentId(), f.ids[0]); // the one that followed
    EXPECT_TRUE(it->seekToId(f.ids[2]));
    it->removeCurrentId(); // the last one
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(odTestCodeOf([&] { it->currentId(); }), eInvalidIndex);
    // A failed seek does not go back to an earlier position; it leaves the iterator done.
    EXPECT_FALSE(it->seekToId(f.ids[2]));
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(idList(buffer->ids()), idList({f.ids[0], f.ids[0]}));
  }
  const OdDbIdBufferIteratorPtr it = f.open()->newIterator();
  // The test asks only that the removal fails, not with which code.
  EXPECT_NE(odTestCodeOf([&] { it->removeCurrentId(); }), eOk); // not open for write
}

TEST(IdBuffer, DwgFilingByFilerType) {
  IdBufferFixture f;
  f.fill();
  {
    const OdDbIdBufferPtr buffer = f.open(OdDb::kForWrite);
    // The buffer now has five ids: a, b, a, c and a null one. Erasing c below leaves three live
    // ids, a, b and a, for the file.
    buffer->addId(OdDbObjectId());
  }
  f.ids[2].openObjectOrThrow(OdDb::kForWrite)->erase();
  // A file gets the live ids (the erased and the null one left out), then their number.
  OdTestDwgFilerPtr file = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  f.open()->writeDwgFields(file);
  // The number is the last value written, so it can be checked without knowing what the base class
  // files.
  EXPECT_EQ(file->values().back().integer, 3);
  // A copy keeps every id, the null one and the erased one included.
  OdTestDwgFilerPtr copyFiler = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database);
  f.open()->writeDwgFields(copyFiler);
  copyFiler->rewind();
  const OdDbIdBufferPtr copy = OdDbIdBuffer::createObject();
  f.database->addObject(copy);
  ASSERT_EQ(copy->readDwgFields(copyFiler), eOk);
  // Four ids from fill and the null one; the duplicate of a counts as well.
  EXPECT_EQ(copy->ids().length(), 5u);
  // A file's null ids are dropped on reading (its number comes first).
  struct Row {
    OdDb::FilerType type;
    OdUInt32 read;
  };
  for (const Row row : {Row{OdDb::kFileFiler, 2}, Row{OdDb::kUndoFiler, 3}}) {
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.type, OdDb::kAC1027, f.database);
    // The layout oddbReadIdArray expects: the number first, then that many ids. One of the three
    // is null, so a file filer yields two and an undo filer all three.
    filer->writeInt32(3);
    filer->writeSoftPointerId(f.ids[0]);
    filer->writeSoftPointerId(OdDbObjectId());
    filer->writeSoftPointerId(f.ids[1]);
    filer->rewind();
    OdDbObjectIdArray ids;
    oddbReadIdArray(filer, ids);
    EXPECT_EQ(ids.length(), row.read);
  }
}

TEST(IdBuffer, AFileCountBeyondItsDataReservesOneChunkAtMost) {
  IdBufferFixture f;
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  // Claims a billion ids where three follow. The read has to fail at the fourth, keep the three it
  // got, and hold room for no more than 3 + 65535 = 65538.
  filer->writeInt32(1000000000);
  for (const OdDbObjectId& id : f.ids)
    filer->writeSoftPointerId(id);
  filer->rewind();
  OdDbObjectIdArray ids;
  EXPECT_NE(odTestCodeOf([&] { oddbReadIdArray(filer, ids); }), eOk);
  EXPECT_EQ(ids.length(), 3u);
  EXPECT_LE(ids.physicalLength(), 3u + 65535u);
}

TEST(IdBuffer, DxfListsEveryIdAndReadingAppends) {
  IdBufferFixture f;
  f.fill();
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  OdTestDxfFilerPtr base = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  f.open()->OdDbObject::writeDxfFields(base);
  f.open()->writeDxfFields(filer);
  const std::vector<int> codes = filer->groupCodes();
  // The buffer's part is its marker and one 330 for each id, duplicates included. No count is
  // written.
  EXPECT_EQ(std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(base->items().size()),
                             codes.end()),
            (std::vector<int>{100, 330, 330, 330, 330}));
  filer->rewind();
  const OdDbIdBufferPtr copy = OdDbIdBuffer::createObject();
  f.database->addObject(copy);
  // An id already present before the read. The result b, a, b, a, c shows that the read ids go
  // after it and do not replace it.
  copy->addId(f.ids[1]);
  ASSERT_EQ(copy->readDxfFields(filer), eOk);
  EXPECT_EQ(idList(copy->ids()), idList({f.ids[1], f.ids[0], f.ids[1], f.ids[0], f.ids[2]}));
}

} // namespace
