// Section objects: their defaults, plane normal, vertices, transforms and DWG/DXF records; the
// section manager that their close keeps up to date.

#include "database/entities/sections/OdDbSection.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/objects/OdGiVisualStyleImpl.h"
#include "database/entities/sections/OdDbSectionImpl.h"
#include "database/entities/sections/OdDbSectionManager.h"
#include "database/entities/sections/OdDbSectionManagerImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks section objects and the section manager against a small test database, partly through
// public calls and partly by reading the implementation data directly. The tests build a section,
// set its points and flags by hand, then transform it, file it through recording filers or append
// it to a block. Manager tests depend on closing: when the last smart pointer to a section in the
// database goes, the manager entry, its list of ids and the live flags are brought up to date.
// Pointers are therefore kept in short scopes or temporaries, so that the close has happened
// before the next check.
OdDbSectionImpl* impl(const OdDbSection* section) {
  return OdDbSectionImpl::getImpl(section);
}

// Replaces the stored points and sets the front count on its own, without comparing the two. Tests
// use this to build sections whose count disagrees with the list, such as a front count of 5 over
// three points.
void setPoints(OdDbSection* section, std::vector<OdGePoint3d> points, OdInt32 front) {
  impl(section)->m_points.clear();
  for (const OdGePoint3d& point : points)
    impl(section)->m_points.append(point);
  impl(section)->m_frontVertexCount = front;
}

class SectionTest : public ::testing::Test {
protected:
  // Members are built in this order and destroyed in reverse, so the scope exists before the
  // drawing and is still there when the drawing goes.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  SectionTest() {
    // The destructor undoes these registrations in the opposite order. A class added here needs
    // its counterpart at the mirrored place there.
    oddbRegisterVisualStyleDataClasses();
    OdDbVisualStyle::registerClass();
    OdDbSectionSettings::registerClass();
    OdDbSectionManager::registerClass();
    OdDbSection::registerClass();
  }
  ~SectionTest() override {
    // The database has to go first, while the classes of the objects it holds are still
    // registered. Members are destroyed after this body, so leaving the release to them would come
    // too late.
    drawing.database.release();
    OdDbSection::unregisterClass();
    OdDbSectionManager::unregisterClass();
    OdDbSectionSettings::unregisterClass();
    OdDbVisualStyle::unregisterClass();
    oddbUnregisterVisualStyleDataClasses();
  }

  // A section along x, open until the pointer goes.
  static OdDbSectionPtr lineSection() {
    const OdDbSectionPtr section = OdDbSection::createObject();
    // With the up direction set below, this line has the normal (0, 1, 0): up z crossed with the
    // unit direction x.
    setPoints(section.get(), {OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)}, 2);
    impl(section.get())->m_upDirection = OdGeVector3d(0, 0, 1);
    return section;
  }

  // Adds a section to the block (model space by default) and closes it.
  OdDbObjectId addSection(bool live, OdDbObjectId blockId = OdDbObjectId()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
        (blockId.isNull() ? drawing.modelSpaceId : blockId).openObjectOrThrow(OdDb::kForWrite));
    // Declared after the block, so it is destroyed before it: on return the section closes first,
    // and that close updates the manager. The id handed back thus names a section that is already
    // closed and listed.
    const OdDbSectionPtr section = lineSection();
    section->setLiveOn(live);
    return block->appendEntity(section.get());
  }

  OdDbSectionPtr openSection(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbSection::cast(id.openObjectOrThrow(mode));
  }

  OdDbObjectId managerId() {
    // The id is null until the first section in the database has closed, which the tests use to
    // see that the manager is made on demand.
    return oddbOpenNamedObjects(drawing.database, OdDb::kForRead)
        ->getEntryId(u"ACAD_SECTION_MANAGER");
  }
  OdDbSectionManagerPtr openManager(OdDb::OpenMode mode = OdDb::kForRead) {
    // Needs the manager's entry to exist, so a section must have been added and closed before this
    // is called.
    return OdDbSectionManager::cast(managerId().openObjectOrThrow(mode));
  }
  std::vector<OdDbObjectId> listed() {
    const OdDbSectionManagerPtr manager = openManager();
    // Reads the stored array as it stands. Unlike liveSectionId(), this does not rebuild a stale
    // list, so tests can look at the list before and after a rebuild. The ids are copied out
    // because the reference is tied to the manager, which is let go on return.
    const OdDbObjectIdArray& ids = OdDbSectionManagerImpl::getImpl(manager.get())->m_sectionIds;
    return std::vector<OdDbObjectId>(ids.begin(), ids.end());
  }
};

using SectionObject = SectionTest;
using SectionManager = SectionTest;

TEST_F(SectionObject, NewSectionDefaults) {
  const OdDbSectionPtr section = OdDbSection::createObject();
  EXPECT_EQ(section->displayState(), OdDbSection::kPlane);
  EXPECT_EQ(section->vertexCount(), 0);
  EXPECT_EQ(section->planeColor().colorIndex(), 9);
  EXPECT_EQ(impl(section.get())->m_planeTransparency, 70);
  EXPECT_EQ(impl(section.get())->m_heightAbove, 5.0);
  EXPECT_EQ(impl(section.get())->m_heightBelow, 5.0);
  EXPECT_FALSE(section->isLiveOn());
  // The default word is 4, and switching the section live makes it 5, so live adds 1. The 4
  // decides which way the view direction points along the normal.
  EXPECT_EQ(impl(section.get())->flags(), 4u);
  // With no vertices there is no line to take a normal from, and the answer is the zero vector
  // instead of an error.
  EXPECT_EQ(section->viewDirection(), OdGeVector3d());
  // Outside a database there are no settings.
  EXPECT_TRUE(section->settingsId().isNull());
  EXPECT_TRUE(section->openSettings(OdDb::kForRead).isNull());
}

TEST_F(SectionObject, PlaneNormalAndViewDirection) {
  struct Case {
    OdGePoint3d first, second;
    OdGeVector3d up, normal;
  };
  // The normal is the up direction crossed with the unit vector from the first point to the
  // second. The length of the line drops out, but that of the up direction stays: a line of length
  // 10 with up (0, 0, 2) gives (0, 2, 0). Where the cross product has no direction, the result is
  // the zero vector.
  const Case cases[] = {
      {{0, 0, 0}, {10, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 0, 0}, {10, 0, 0}, {0, 0, 2}, {0, 2, 0}},
      {{0, 0, 0}, {0, 5, 0}, {0, 0, 1}, {-1, 0, 0}},
      {{1, 1, 1}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0}},  // the first two coincide
      {{0, 0, 0}, {0, 0, 3}, {0, 0, 1}, {0, 0, 0}},  // along the up direction
      {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 0, 0}}, // no up direction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second.x << "," << c.second.y << "," << c.up.z);
    const OdDbSectionPtr section = OdDbSection::createObject();
    setPoints(section.get(), {c.first, c.second}, 2);
    impl(section.get())->m_upDirection = c.up;
    EXPECT_TRUE(impl(section.get())->planeNormal().isEqualTo(c.normal));
    EXPECT_TRUE(section->viewDirection().isEqualTo(c.normal));
    // Clearing the flags takes away the default 4, and the view direction turns to the opposite
    // side of the plane. The zero normals pass as well, since their negative is still zero.
    impl(section.get())->setFlags(0);
    EXPECT_TRUE(section->viewDirection().isEqualTo(-c.normal));
  }
}

TEST_F(SectionObject, VertexCountFollowsTheState) {
  const OdDbSectionPtr section = OdDbSection::createObject();
  // Four points are stored but two are counted as front points, so the plane state sees two
  // vertices and the boundary state sees all four.
  setPoints(section.get(), {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 2);
  EXPECT_EQ(section->vertexCount(), 2);
  impl(section.get())->m_state = OdDbSection::kBoundary;
  EXPECT_EQ(section->vertexCount(), 4);
  OdGePoint3d point;
  EXPECT_EQ(section->vertexAt(3, point), eOk);
  EXPECT_EQ(point, OdGePoint3d(0, 5, 0));
  // With four vertices the valid indices are 0 to 3. Either side of that range is answered with a
  // result code, not thrown.
  EXPECT_EQ(section->vertexAt(4, point), eInvalidInput);
  EXPECT_EQ(section->vertexAt(-1, point), eInvalidInput);

  // A front count beyond the stored points.
  impl(section.get())->m_state = OdDbSection::kPlane;
  impl(section.get())->m_frontVertexCount = 6;
  EXPECT_EQ(section->vertexCount(), 6);
  // Index 5 is below the claimed count of 6, so it passes the range check and fails in the array
  // of four points. That error is thrown, which is why odTestCodeOf is needed here while the
  // checks above compare a return value.
  EXPECT_EQ(odTestCodeOf([&] { section->vertexAt(5, point); }), eInvalidIndex);
}

TEST_F(SectionObject, TransformsAndTransformedCopies) {
  const OdDbSectionPtr section = lineSection();
  // A singular matrix changes nothing and still answers eOk.
  OdGeMatrix3d flat;
  // A zero scale along z makes the matrix singular. Had it been applied, the up direction (0, 0,
  // 1) would have collapsed to zero, so the check on it shows that nothing was changed.
  flat.setToScaling(OdGeScale3d(1, 1, 0));
  EXPECT_EQ(section->transformBy(flat), eOk);
  EXPECT_EQ(impl(section.get())->m_upDirection, OdGeVector3d(0, 0, 1));

  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  // The right-hand factor acts first: (10, 0, 0) is doubled to (20, 0, 0) and then moved to (21,
  // 2, 3). The up direction is a vector, so it is scaled but not moved, and the heights keep their
  // values.
  EXPECT_EQ(section->transformBy(move * OdGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(impl(section.get())->m_points[1], OdGePoint3d(21, 2, 3));
  EXPECT_EQ(impl(section.get())->m_upDirection, OdGeVector3d(0, 0, 2));
  EXPECT_EQ(impl(section.get())->m_heightAbove, 5.0);

  OdDbEntityPtr copy;
  // A uniform scale was accepted above, but the copy refuses different factors along the axes,
  // here 1, 2 and 1, with its own code.
  EXPECT_EQ(section->getTransformedCopy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1)), copy),
            eCannotTransformByNonUniformScalingMatrix);
  ASSERT_EQ(section->getTransformedCopy(move, copy), eOk);
  const OdDbSectionPtr moved = OdDbSection::cast(copy);
  ASSERT_FALSE(moved.isNull());
  // The section already starts at (1, 2, 3) from the first transform, so the same move again gives
  // (2, 4, 6).
  EXPECT_EQ(impl(moved.get())->m_points[0], OdGePoint3d(2, 4, 6));
}

TEST_F(SectionObject, DwgRecordWritesTheStoredFrontPoints) {
  const OdDbSectionPtr source = lineSection();
  // The front count claims 5 points where three are stored.
  setPoints(source.get(), {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 5);
  source->setLiveOn(true);
  impl(source.get())->m_name = u"剖切 A";
  impl(source.get())->m_heightBelow = 2.5;
  impl(source.get())->m_planeColor.setRGB(10, 20, 30);
  impl(source.get())->m_planeTransparency = 35;
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  source->writeDwgFields(filer.get());
  std::vector<OdInt64> counts;
  for (const OdTestFilerValue& value : filer->values()) {
    if (value.kind == OdTestFilerValueKind::Int32)
      counts.push_back(value.integer);
  }
  // state, flags, the colour word, then the two counts.
  ASSERT_GE(counts.size(), 2u);
  // The front count is written as 3, the number of points there are, not as 5, and no back points
  // remain. Counts written this way match the points that follow, so a reader does not run past
  // them.
  EXPECT_EQ(std::vector<OdInt64>(counts.end() - 2, counts.end()), (std::vector<OdInt64>{3, 0}));

  const OdDbSectionPtr copy = OdDbSection::createObject();
  ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
  const OdDbSectionImpl* got = impl(copy.get());
  EXPECT_EQ(got->m_frontVertexCount, 3);
  EXPECT_EQ(got->m_points.length(), 3u);
  EXPECT_EQ(got->m_name, u"剖切 A");
  EXPECT_EQ(got->m_heightBelow, 2.5);
  EXPECT_EQ(got->m_planeColor, impl(source.get())->m_planeColor);
  EXPECT_EQ(got->m_planeTransparency, 35);
  // The default 4 plus 1 for live.
  EXPECT_EQ(got->flags(), 5u);
  EXPECT_EQ(got->m_upDirection, OdGeVector3d(0, 0, 1));
}

TEST_F(SectionObject, DxfRecordRoundTripsAndAShortListStaysSavable) {
  const OdDbSectionPtr source = lineSection();
  setPoints(source.get(), {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, 2);
  impl(source.get())->m_state = OdDbSection::kBoundary;
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
  source->writeDxfFields(filer.get());
  std::vector<int> codes = filer->groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  // Two cuts remove what the base classes write: first everything up to and including the first
  // group 100, then everything before the first group 90. If there is no group 100, the first cut
  // removes nothing.
  codes.erase(codes.begin(), marker + (marker == codes.end() ? 0 : 1));
  codes.erase(codes.begin(), std::find(codes.begin(), codes.end(), 90));
  // The four points are split by the front count: 92 is followed by two groups 11, and 93 by the
  // two remaining points as groups 12.
  EXPECT_EQ(codes, (std::vector<int>{90, 91, 1, 10, 40, 41, 70, 62, 92, 11, 11, 93, 12, 12, 360}));

  filer->rewind();
  const OdDbSectionPtr copy = OdDbSection::createObject();
  ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
  EXPECT_EQ(copy->vertexCount(), 4);
  EXPECT_EQ(impl(copy.get())->m_frontVertexCount, 2);
  EXPECT_EQ(impl(copy.get())->m_points[3], OdGePoint3d(0, 5, 0));

  // A front count of 5 over three groups 11 keeps the count; writing uses the stored points.
  const OdTestDxfFilerPtr shortList =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
  // The qualified call writes the entity part alone, so the section's own groups can be put in by
  // hand below with a count that does not fit.
  copy->OdDbEntity::writeDxfFields(shortList.get());
  shortList->writeSubclassMarker(u"AcDbSection");
  shortList->writeInt32(92, 5);
  for (int i = 0; i < 3; ++i)
    shortList->writePoint3d(11, OdGePoint3d(i, 0, 0));
  shortList->writeInt32(93, 0);
  shortList->rewind();
  const OdDbSectionPtr read = OdDbSection::createObject();
  ASSERT_EQ(read->readDxfFields(shortList.get()), eOk);
  EXPECT_EQ(impl(read.get())->m_frontVertexCount, 5);
  EXPECT_EQ(impl(read.get())->m_points.length(), 3u);
  const OdTestDxfFilerPtr written =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
  read->writeDxfFields(written.get());
  for (const OdTestFilerValue& item : written->items()) {
    if (item.groupCode == 92)
      EXPECT_EQ(item.integer, 3);
  }
}

TEST_F(SectionManager, ClosingANewLiveSectionMakesTheManagerAndSettings) {
  ASSERT_TRUE(managerId().isNull());
  const OdDbObjectId first = addSection(true);
  ASSERT_FALSE(managerId().isNull());
  EXPECT_EQ(listed(), std::vector<OdDbObjectId>{first});
  {
    // The section and its settings are held open just inside this block. Both are closed again
    // before the second live section is added, whose close has to change the first one.
    const OdDbSectionPtr section = openSection(first);
    const OdDbObjectId settingsId = section->settingsId();
    ASSERT_FALSE(settingsId.isNull());
    const OdDbSectionSettingsPtr settings = section->openSettings(OdDb::kForRead);
    ASSERT_FALSE(settings.isNull());
    EXPECT_EQ(settings->ownerId(), first);
  }
  EXPECT_EQ(openManager()->liveSectionId(), first);

  // A second live section switches the first off.
  const OdDbObjectId second = addSection(true);
  EXPECT_EQ(listed(), (std::vector<OdDbObjectId>{first, second}));
  EXPECT_FALSE(openSection(first)->isLiveOn());
  EXPECT_TRUE(openSection(second)->isLiveOn());
  EXPECT_EQ(openManager()->liveSectionId(), second);

  // The temporary pointer goes at the end of the statement, so the section has closed and the
  // manager has been told before the next line asks.
  openSection(second, OdDb::kForWrite)->setLiveOn(false);
  EXPECT_TRUE(openManager()->liveSectionId().isNull());
}

TEST_F(SectionManager, ErasedSectionsLeaveTheList) {
  const OdDbObjectId first = addSection(false);
  const OdDbObjectId second = addSection(false);
  openSection(first, OdDb::kForWrite)->erase();
  EXPECT_EQ(listed(), std::vector<OdDbObjectId>{second});

  // While the list is stale, an erase leaves it alone.
  OdDbSectionManagerImpl::getImpl(openManager(OdDb::kForWrite).get())->m_listStale = true;
  // The erased id stays in the list because the stale flag is set. listed() does not rebuild, so
  // the check sees the list exactly as the erase left it.
  openSection(second, OdDb::kForWrite)->erase();
  EXPECT_EQ(listed(), std::vector<OdDbObjectId>{second});
}

TEST_F(SectionManager, AStaleListIsRebuiltFromTheBlocks) {
  const OdDbObjectId inPaper = addSection(false, drawing.paperSpaceId);
  const OdDbObjectId inModel = addSection(false);
  const OdDbObjectId live = addSection(true);
  {
    // The manager is open for writing, so this block ends before it is opened again below.
    const OdDbSectionManagerPtr manager = openManager(OdDb::kForWrite);
    OdDbSectionManagerImpl* data = OdDbSectionManagerImpl::getImpl(manager.get());
    data->m_sectionIds.clear();
    data->m_listStale = true;
  }
  // Asking for the live section is what triggers the rebuild, so it must come before listed(). The
  // sections were added paper space first, yet the rebuilt list has model space first, which shows
  // that it comes from the blocks and not from the order of adding.
  EXPECT_EQ(openManager()->liveSectionId(), live);
  // Block records in table order: model space first.
  EXPECT_EQ(listed(), (std::vector<OdDbObjectId>{inModel, live, inPaper}));
  // A filed list with a stale flag is not listed twice.
  OdDbSectionManagerImpl::getImpl(openManager(OdDb::kForWrite).get())->m_listStale = true;
  // Called just for the rebuild it sets off. The list already holds three ids, and finding the
  // same three again must not make it six.
  openManager()->liveSectionId();
  EXPECT_EQ(listed().size(), 3u);
}

TEST_F(SectionManager, FiledListsAreKept) {
  const OdDbObjectId first = addSection(false);
  const OdDbObjectId second = addSection(false);
  const OdDbSectionManagerPtr source = openManager();
  for (const bool dxf : {false, true}) {
    SCOPED_TRACE(dxf);
    // The copy is added to the database but not put under the manager's key, so the manager that
    // closing sections use stays the source.
    const OdDbSectionManagerPtr copy = OdDbSectionManager::createObject();
    drawing.database->addObject(copy.get());
    if (dxf) {
      const OdTestDxfFilerPtr filer =
          OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
      source->writeDxfFields(filer.get());
      EXPECT_EQ(filer->groupCodes().back(), 330);
      filer->rewind();
      ASSERT_EQ(copy->readDxfFields(filer.get()), eOk);
    } else {
      const OdTestDwgFilerPtr filer =
          OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
      source->writeDwgFields(filer.get());
      ASSERT_EQ(copy->readDwgFields(filer.get()), eOk);
    }
    const OdDbSectionManagerImpl* data = OdDbSectionManagerImpl::getImpl(copy.get());
    // A list that was read counts as current, so its filed order is kept and no rebuild replaces
    // it.
    EXPECT_FALSE(data->m_listStale);
    ASSERT_EQ(data->m_sectionIds.length(), 2u);
    EXPECT_EQ(data->m_sectionIds[0], first);
    EXPECT_EQ(data->m_sectionIds[1], second);
  }
}

// Closing refuses another kind of object under the manager's key and leaves it there.
TEST_F(SectionManager, AnotherObjectUnderTheKeyIsKept) {
  const OdDbObjectId dictionaryId =
      oddbOpenNamedObjects(drawing.database, OdDb::kForWrite)
          ->setEntry(u"ACAD_SECTION_MANAGER", OdDbDictionary::createObject().get());
  const OdDbSectionPtr section = lineSection();
  // The block record is a temporary and closes at the end of this statement, before the section's
  // close is tried.
  OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(section.get());
  // The close is called directly so that its error can be caught here, instead of being raised
  // while the pointer is let go.
  EXPECT_EQ(odTestCodeOf([&] { section->handleClose(); }), eNotThatKindOfClass);
  EXPECT_EQ(managerId(), dictionaryId);
}

} // namespace
