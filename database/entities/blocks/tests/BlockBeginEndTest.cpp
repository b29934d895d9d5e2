/*
 * Checks how block begin and block end objects are written to and read from DXF, R12 DXF and DWG
 * data held in memory. A typical test adds a block record to a fresh drawing, creates a block
 * begin owned by it, and fills a test filer by hand or through the writer. A hand-filled filer is
 * rewound before it is read, since writing leaves it at its end. The outcome is then looked up in
 * the record that the block begin's owner id names, because the reader may create a record and
 * move the block begin to it. Repairs are checked through audit information where the filer
 * carries it and through host warnings where it does not.
 */
#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BlockImpl = OdDbBlockTableRecordImpl;

// The tests share the helpers below, while the drawing is built anew for each test, so records
// added in one are not seen by another.
class BlockBeginEndTest : public ::testing::Test {
protected:
  // Declared before the drawing so that it is set up first and torn down last.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Returns the id rather than the record: the table and the record are let go on return, so that
  // a test can open the record again in the mode it needs.
  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(
        drawing.database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return table->add(block);
  }

  // Throws when the object does not open, so a wrong id ends the test at once. The default mode is
  // for looking; a change needs kForWrite.
  OdDbBlockTableRecordPtr block(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbBlockTableRecord::cast(id.openObjectOrThrow(mode).get());
  }

  // A block begin in the database owned by the record (not in its list).
  OdDbBlockBeginPtr beginOf(const OdDbObjectId& recordId) {
    OdDbBlockBeginPtr begin = OdDbBlockBegin::createObject();
    // The owner is given by id alone, which is the state in which the reader finds a block begin
    // whose record is known.
    drawing.database->addObject(begin.get(), recordId);
    return begin;
  }

  // The value of the first item of the group code (after the subclass marker "AcDbBlockBegin").
  static const OdTestFilerValue* item(const OdTestDxfFiler* filer, int groupCode) {
    bool inBlock = false;
    // Group codes mean different things under different markers, so a code counts only while the
    // block begin's marker is the latest one. Groups 8 and 67 are the exception: they belong to
    // the entity part and are accepted anywhere.
    for (const OdTestFilerValue& value : filer->items()) {
      if (value.groupCode == 100)
        inBlock = value.text == OdString(u"AcDbBlockBegin");
      else if ((inBlock || groupCode == 67 || groupCode == 8) && value.groupCode == groupCode)
        return &value;
    }
    // Null means that the group was not written, which some tests expect. A hit points into the
    // filer's own items and is good only as long as the filer is.
    return nullptr;
  }

  // A DXF block begin record with name, flags and base point after the common groups.
  OdTestDxfFilerPtr blockGroups(const OdChar* name, OdInt16 flags) {
    // The filer passes for a file of release AC1015, in which the groups are divided by subclass
    // markers.
    OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
    filer->writeSubclassMarker(u"AcDbEntity");
    filer->writeString(8, u"0");
    filer->writeSubclassMarker(u"AcDbBlockBegin");
    filer->writeString(2, name);
    filer->writeInt16(70, flags);
    filer->writePoint3d(10, OdGePoint3d(1, 2, 3));
    filer->writeString(3, name);
    // Group 1 is left empty here, so the tests that use this record bring no external path into
    // play.
    filer->writeString(1, u"");
    filer->writeString(4, u"A description");
    // Without the rewind the reader would start behind the last item.
    filer->rewind();
    return filer;
  }
};

// The path group depends on the block and the release: a named block repeats its name, while model
// space has an empty path in AC1014 and its name in AC1015. The second half covers the flags and
// the R12 form.
TEST_F(BlockBeginEndTest, DxfPathNameAndFlagsByRelease) {
  const OdDbObjectId doorId = addBlock(u"Door");
  struct Row {
    OdDbObjectId record;
    OdDb::DwgVersion version;
    const OdChar* path;
  };
  const Row rows[] = {
      {doorId, OdDb::kAC1015, u"Door"},
      {doorId, OdDb::kAC1014, u"Door"},
      {drawing.modelSpaceId, OdDb::kAC1014, u""},
      {drawing.modelSpaceId, OdDb::kAC1015, u"*Model_Space"},
  };
  for (const Row& row : rows) {
    // Adds the release to a failure message, since the rows share the same checks.
    SCOPED_TRACE(std::to_string(row.version));
    const OdTestDxfFilerPtr filer =
        OdTestDxfFiler::create(OdDb::kFileFiler, row.version, drawing.database);
    beginOf(row.record)->writeDxfFields(filer.get());
    // Must be an assertion that stops the test, because the next line goes through the pointer.
    ASSERT_NE(item(filer.get(), 1), nullptr);
    EXPECT_EQ(item(filer.get(), 1)->text, OdString(row.path));
    EXPECT_EQ(item(filer.get(), 70)->integer, 0);
    // These records have no description, so group 4 is left out and not written empty.
    EXPECT_EQ(item(filer.get(), 4), nullptr);
  }

  // An overlay that is resolved and referenced: 4 + 8 + 32 + 64, without the 8 in R12.
  const OdDbObjectId overlayId = addBlock(u"Plan");
  {
    const OdDbBlockTableRecordPtr overlay = block(overlayId, OdDb::kForWrite);
    // The bits are added to those already set, and directly in the implementation, so no file has
    // to be loaded to get a resolved overlay.
    BlockImpl::getImpl(overlay.get())->m_flags |=
        BlockImpl::kXref | BlockImpl::kOverlay | BlockImpl::kResolved | BlockImpl::kReferenced;
    overlay->setPathName(u"plan.dwg");
  }
  const OdDbBlockBeginPtr begin = beginOf(overlayId);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  begin->writeDxfFields(filer.get());
  // 4 + 8 + 32 + 64 = 108. The R12 check further down expects 100, the same sum without the
  // overlay bit.
  EXPECT_EQ(item(filer.get(), 70)->integer, 108);
  EXPECT_EQ(item(filer.get(), 1)->text, OdString(u"plan.dwg"));
  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  begin->writeDxfFieldsR12(r12.get());
  // R12 has no subclass markers, so the list starts with the layer. The order matters as well:
  // index 2, read next, is group 70.
  EXPECT_EQ(r12->groupCodes(), (std::vector<int>{8, 2, 70, 10, 3, 1}));
  EXPECT_EQ(r12->items()[2].integer, 100);

  // Paper space in R12: 67 first, and an empty path.
  const OdTestDxfFilerPtr paper =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  beginOf(drawing.paperSpaceId)->writeDxfFieldsR12(paper.get());
  EXPECT_EQ(paper->groupCodes().front(), 67);
  // Group 1 closes the R12 list, so the last item is the path.
  EXPECT_EQ(paper->items().back().text, OdString());
}

// Two faulty inputs: a record without a name and one whose name has no block record. Both are
// repaired during the read, which still returns eOk.
TEST_F(BlockBeginEndTest, DxfReadRepairsNamesAndCreatesRecords) {
  // An empty name inside model space: the generated name, and its record created.
  OdTestAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  // The reader gets at the audit information through the filer's controller. The audit object is
  // declared first and so outlives the controller that points to it.
  controller->setAuditInfo(&audit);
  {
    const OdTestDxfFilerPtr filer = blockGroups(u"", 1);
    filer->setController(controller.get());
    // The block begin starts out under model space, and the checks on its owner below show that
    // the read moves it to the created record.
    const OdDbBlockBeginPtr begin = beginOf(drawing.modelSpaceId);
    ASSERT_EQ(begin->readDxfFields(filer.get()), eOk);
    // The order is fixed: the name is generated first, and only then is the record of that name
    // found to be missing.
    ASSERT_EQ(audit.m_errors.size(), 2u);
    EXPECT_EQ(audit.m_errors[0].value, OdString(u"Record name is empty"));
    EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"$TD_AUDIT_GENERATED_0"));
    EXPECT_EQ(audit.m_errors[1].value,
              OdString(u"BlockTableRecord $TD_AUDIT_GENERATED_0 is missing"));
    EXPECT_EQ(audit.m_errors[1].defaultValue, OdString(u"Created"));
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), 2);
    const OdDbBlockTableRecordPtr created = block(begin->ownerId());
    EXPECT_EQ(created->getName(), OdString(u"$TD_AUDIT_GENERATED_0"));
    // Bit 1 of the flags passed in marks the block as anonymous.
    EXPECT_TRUE(created->isAnonymous());
    EXPECT_EQ(created->origin(), OdGePoint3d(1, 2, 3));
    EXPECT_EQ(created->comments(), OdString(u"A description"));
  }

  // Without audit information the repairs are host warnings.
  const OdTestDxfFilerPtr filer = blockGroups(u"Window", 4 | 16);
  const OdDbBlockBeginPtr begin = OdDbBlockBegin::createObject();
  // No owner is given, so the reader has nothing but the name to go by.
  drawing.database->addObject(begin.get());
  // Cleared so that the count of one covers this read alone.
  drawing.host.m_warnings.clear();
  ASSERT_EQ(begin->readDxfFields(filer.get()), eOk);
  ASSERT_EQ(drawing.host.m_warnings.size(), 1u);
  // Searches for the part from the colon on, because the text in front of it is left open. A
  // result of -1 would mean not found.
  EXPECT_NE(drawing.host.m_warnings[0].findSubstring(u": BlockTableRecord Window is missing"), -1);
  const OdDbBlockTableRecordPtr window = block(begin->ownerId());
  EXPECT_EQ(window->getName(), OdString(u"Window"));
  EXPECT_TRUE(window->isFromExternalReference());
  EXPECT_TRUE(window->isDependent());
}

// Group 1 is the path of an external reference or overlay only: the block's own name that
// writers put there for other blocks is no path and no file dependency.
TEST_F(BlockBeginEndTest, DxfReadTakesGroup1AsAPathOnlyForExternalReferences) {
  struct Row {
    const OdChar* name;
    OdInt16 flags;
    const OdChar* group1;
    bool r12;
    const OdChar* path;
  };
  // Frame is the telling row: its group 1 looks like a file, but flag 2 makes it no external
  // reference, so the flags decide and not the text. Chair and Desk repeat the two outcomes in the
  // R12 form.
  const Row rows[] = {
      {u"Door", 0, u"Door", false, u""},
      {u"Frame", 2, u"frame.dwg", false, u""},
      {u"Window", 4, u"window.dwg", false, u"window.dwg"},
      {u"Plan", 4 | 8, u"plan.dwg", false, u"plan.dwg"},
      {u"Chair", 0, u"Chair", true, u""},
      {u"Desk", 4, u"desk.dwg", true, u"desk.dwg"},
  };
  // One manager serves all the rows. Their group 1 texts differ, so an entry made by one row
  // cannot satisfy the lookup of another.
  const OdFileDependencyManagerPtr dependencies =
      oddbGetFileDependencyManager(drawing.database.get());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "row " << (&row - rows));
    const OdDbObjectId recordId = addBlock(row.name);
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(
        OdDb::kFileFiler, row.r12 ? OdDb::kAC1009 : OdDb::kAC1015, drawing.database);
    // The R12 rows go without markers and are read by the R12 method below; release, layout and
    // method have to match.
    if (!row.r12) {
      filer->writeSubclassMarker(u"AcDbEntity");
      filer->writeString(8, u"0");
      filer->writeSubclassMarker(u"AcDbBlockBegin");
    }
    filer->writeString(2, row.name);
    filer->writeInt16(70, row.flags);
    filer->writeString(3, row.name);
    filer->writeString(1, row.group1);
    filer->rewind();
    const OdDbBlockBeginPtr begin = beginOf(recordId);
    ASSERT_EQ(row.r12 ? begin->readDxfFieldsR12(filer.get()) : begin->readDxfFields(filer.get()),
              eOk);
    // The record existed before the read, so the path is looked up there and not in a newly
    // created record.
    EXPECT_EQ(block(recordId)->pathName(), OdString(row.path));
    OdFileDependencyInfoPtr entry;
    // The lookup uses the group 1 text even where it is no path, to show that no dependency was
    // entered for it. The expected code follows from whether the row's path is empty.
    EXPECT_EQ(dependencies->getEntry(u"Acad:XRef", row.group1, entry, /*useCached=*/true),
              *row.path ? eOk : eKeyNotFound);
  }
}

// Contrasts a wrong owner with none at all: the first gets the block begin erased, the second gets
// it a new record.
TEST_F(BlockBeginEndTest, R12ReadErasesABlockBeginWithoutRecord) {
  OdTestAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  filer->setController(controller.get());
  filer->writeString(2, u"Door");
  filer->writeInt16(70, 0);
  filer->rewind();
  const OdDbBlockBeginPtr begin = OdDbBlockBegin::createObject();
  // The owner is a layer, which is no block record. The id is kept because the erased state is
  // asked of it after the read.
  const OdDbObjectId id = drawing.database->addObject(begin.get(), drawing.layerZeroId);
  EXPECT_EQ(begin->readDxfFieldsR12(filer.get()), eObjectWasErased);
  EXPECT_TRUE(id.isErased());
  // Stops the test when the count is off, since the next lines index the first entry.
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"BlockBegin Id"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Removed"));

  // A block begin without owner gets a new record of the name.
  const OdTestDxfFilerPtr named =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  named->writeString(2, u"Door");
  named->writeInt16(70, 64);
  // The base point is given as two separate numbers for x and y without a z, and z is expected to
  // come out as 0.
  named->writeDouble(10, 4.0);
  named->writeDouble(20, 5.0);
  named->rewind();
  const OdDbBlockBeginPtr orphan = OdDbBlockBegin::createObject();
  drawing.database->addObject(orphan.get());
  ASSERT_EQ(orphan->readDxfFieldsR12(named.get()), eOk);
  const OdDbBlockTableRecordPtr door = block(orphan->ownerId());
  EXPECT_EQ(door->getName(), OdString(u"Door"));
  EXPECT_EQ(door->origin(), OdGePoint3d(4, 5, 0));
  // Flag 64 from group 70 is carried over to the new record as kReferenced.
  EXPECT_NE(BlockImpl::getImpl(door.get())->m_flags & BlockImpl::kReferenced, 0);
}

// A name in the file with a star and a number splits in two: the base name stays "*U" and the full
// name keeps the number.
TEST_F(BlockBeginEndTest, DwgNameOfAnonymousBlocks) {
  const OdDbObjectId anonymousId = addBlock(u"*U");
  const OdDbObjectId namedId = addBlock(u"Door");
  struct Row {
    OdDbObjectId record;
    const OdChar* fileName;
    const OdChar* baseName; // the record's name afterwards
    std::size_t warnings;
  };
  // The last row changes the record Door into an anonymous one, with a warning, so it has to come
  // after the row that expects the name Door. The plain name in the middle row leaves its record
  // as it was.
  const Row rows[] = {
      {anonymousId, u"*U7", u"*U", 0},
      {namedId, u"Plain", u"Door", 0},
      {namedId, u"*U9", u"*U", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(OdString(row.fileName).ansiChars());
    drawing.host.m_warnings.clear();
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
    const OdDbBlockBeginPtr begin = beginOf(row.record);
    // The qualified call writes the entity part alone. The name from the row is appended by hand,
    // so it can differ from that of the owner.
    begin->OdDbEntity::writeDwgFields(filer.get());
    filer->writeString(row.fileName);
    filer->rewind();
    ASSERT_EQ(begin->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(BlockImpl::getImpl(block(row.record).get())->baseName(), OdString(row.baseName));
    EXPECT_EQ(drawing.host.m_warnings.size(), row.warnings);
    if (OdString(row.fileName).charAt(0) == u'*') {
      EXPECT_EQ(BlockImpl::getImpl(block(row.record).get())->m_fullName, OdString(row.fileName));
    }
  }

  // Written: the owner's name.
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  beginOf(anonymousId)->writeDwgFields(filer.get());
  // The name comes from the first row above, where the read gave this record the full name "*U7";
  // the writer puts out that and not the base name.
  EXPECT_EQ(filer->values().back().text, OdString(u"*U7"));
}

// A block end carries nothing of its own behind the marker, so the marker is the last item. It
// needs no drawing entry, and a fresh object reads back what the first one wrote.
TEST_F(BlockBeginEndTest, BlockEndWritesItsMarker) {
  const OdDbBlockEndPtr end = OdDbBlockEnd::createObject();
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  end->writeDxfFields(filer.get());
  EXPECT_EQ(filer->items().back().text, OdString(u"AcDbBlockEnd"));
  filer->rewind();
  EXPECT_EQ(OdDbBlockEnd::createObject()->readDxfFields(filer.get()), eOk);
}

} // namespace
