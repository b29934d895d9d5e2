/*
 * Runs the host's layout manager on a freshly created drawing and checks two things after an
 * operation: the state of the database and the exact sequence of notices sent. The fixture hooks a
 * recording reactor into the manager, the reactor appends a line per notice to a shared log, and
 * the tests compare that log as a whole, so order and count matter as much as content. Calls made
 * through the database reach the same reactor as calls made through the manager. A test clears the
 * log before a step whose notices it wants to see alone.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/services/OdDbVariableConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Records the layout manager's notices as "notice name".
class RecordingLayoutReactor : public OdDbLayoutManagerReactor {
public:
  // Not owned. It must point to a log before the reactor is added to a manager, because note()
  // writes through it without a null check.
  Log* m_pLog = nullptr;
  // Optional hook, run inside the creation notice after the line is logged. It lets a test change
  // the manager's reactor list while the manager is still going through it.
  std::function<void()> m_onCreated;

  void note(const char* notice, const OdString& name) {
    m_pLog->push_back(std::string(notice) + " " + narrow(name));
  }
  void layoutCreated(const OdString& name, const OdDbObjectId&) override {
    note("layoutCreated", name);
    if (m_onCreated)
      m_onCreated();
  }
  void layoutToBeRemoved(const OdString& name, const OdDbObjectId&) override {
    note("layoutToBeRemoved", name);
  }
  void layoutRemoved(const OdString& name, const OdDbObjectId&) override {
    note("layoutRemoved", name);
  }
  void abortLayoutRemoved(const OdString& name, const OdDbObjectId&) override {
    note("abortLayoutRemoved", name);
  }
  void layoutToBeCopied(const OdString& name, const OdDbObjectId&) override {
    note("layoutToBeCopied", name);
  }
  void abortLayoutCopied(const OdString& name, const OdDbObjectId&) override {
    note("abortLayoutCopied", name);
  }
  // Besides logging, this keeps the id that came with the notice. The log holds names alone, so
  // this is how a test sees which object, if any, the manager found under the old name.
  void layoutToBeRenamed(const OdString& oldName, const OdString&,
                         const OdDbObjectId& id) override {
    note("layoutToBeRenamed", oldName);
    m_lastId = id;
  }
  void layoutRenamed(const OdString& oldName, const OdString&, const OdDbObjectId&) override {
    note("layoutRenamed", oldName);
  }
  void abortLayoutRename(const OdString& oldName, const OdString&, const OdDbObjectId&) override {
    note("abortLayoutRename", oldName);
  }
  void layoutSwitched(const OdString& name, const OdDbObjectId&) override {
    note("layoutSwitched", name);
  }
  void layoutToBeDeactivated(const OdString& name, const OdDbObjectId&) override {
    note("layoutToBeDeactivated", name);
  }

  // Written by layoutToBeRenamed alone. It is null before the first rename notice and also after
  // one for a name that no layout has.
  OdDbObjectId m_lastId;
};

// A new drawing whose host's layout manager records its notices.
struct ManagerFixture {
  // The order matters: the drawing and its default layouts exist before the reactor is added, so
  // their creation leaves nothing in the log and a test starts with an empty one. The log pointer
  // is set before addReactor, so that no notice can meet a null log.
  ManagerFixture() : database(scope.host().createDatabase(true, 0)) {
    database->startUndoRecord();
    manager = scope.host().defaultLayoutManager();
    reactor.m_pLog = &log;
    manager->addReactor(&reactor);
  }
  // The manager keeps the plain address of a member of this fixture, so the reactor has to leave
  // the list before the members are destroyed.
  ~ManagerFixture() { manager->removeReactor(&reactor); }

  OdDbLayoutPtr layout(const OdChar* name, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbLayout::cast(
        database->findLayoutNamed(OdString(name)).openObjectOrThrow(mode).get());
  }
  // The layouts' names in tab order.
  std::vector<std::string> tabs() {
    // The tab order comes first in the pair, so the sort goes by tab and falls back on the name
    // when two layouts share a tab. A duplicate tab therefore shows up in the result in a fixed
    // order, as in "7 Layout1", "7 Model".
    std::vector<std::pair<OdInt32, std::string>> layouts;
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow());
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd();
         it->advance()) {
      const OdDbLayoutPtr layout = OdDbLayout::cast(it->entryId().openObjectOrThrow());
      layouts.emplace_back(layout->getTabOrder(), narrow(layout->getLayoutName()));
    }
    std::sort(layouts.begin(), layouts.end());
    std::vector<std::string> names;
    for (const auto& [tab, name] : layouts)
      names.push_back(std::to_string(tab) + " " + name);
    return names;
  }

  // Members are destroyed in reverse order, so the scope, declared first, outlives the database
  // and the manager that come from its host.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbLayoutManagerPtr manager;
  // A reactor with the lifetime of the fixture, not one kept alive by references: registering it
  // gives the manager no share in it.
  OdStaticRxObject<RecordingLayoutReactor> reactor;
  Log log;
};

TEST(LayoutManager, NewDrawingHasThreeLayouts) {
  ManagerFixture f;
  EXPECT_EQ(f.tabs(), (std::vector<std::string>{"0 Model", "1 Layout1", "2 Layout2"}));
  EXPECT_EQ(f.database->getTILEMODE(), 1);
  EXPECT_EQ(f.database->findActiveLayout(true), OdString(u"Model"));
  // With false the answer passes over TILEMODE and names the current paper layout, although the
  // model layout is the active one here.
  EXPECT_EQ(f.database->findActiveLayout(false), OdString(u"Layout1"));
  EXPECT_EQ(f.manager->countLayouts(f.database), 3u);
  EXPECT_EQ(f.manager->activeLayoutBlockId(f.database), f.database->getModelSpaceId());
  // The lower-case name finds Layout2: the lookup ignores case.
  EXPECT_EQ(f.manager->findLayoutNamed(f.database, OdString(u"layout2")),
            f.database->findLayoutNamed(OdString(u"Layout2")));
  EXPECT_TRUE(f.layout(u"Model")->isModelLayout());
  // The links run both ways and are checked from both ends: the layout names its block here, and
  // the block record names its layout in the next check.
  EXPECT_EQ(f.layout(u"Layout1")->getBlockTableRecordId(), f.database->getPaperSpaceId());
  EXPECT_EQ(
      OdDbBlockTableRecord::cast(f.database->getModelSpaceId().openObjectOrThrow())->getLayoutId(),
      f.database->findLayoutNamed(OdString(u"Model")));
  // The manager's operations that copying and the two others would need.
  EXPECT_TRUE(f.manager->cloneLayout(f.layout(u"Layout1"), f.database, OdString(u"Copy")).isNull());
  // The copy is announced and then called off. The caller gets a null layout and no exception,
  // unlike the two reserved operations below, which throw.
  EXPECT_EQ(f.log, (Log{"layoutToBeCopied Layout1", "abortLayoutCopied Layout1"}));
  EXPECT_EQ(odTestCodeOf([&] { f.manager->reservedOperation1(f.database); }), eNotImplementedYet);
  EXPECT_EQ(odTestCodeOf([&] { f.manager->reservedOperation2(f.database); }), eNotImplementedYet);
}

// Making Layout2 current: its block becomes *Paper_Space, TILEMODE 0, it gets an overall viewport
// 1.058 times its paper limits, and closed it tells of the switch; the current layout again does
// nothing.
TEST(LayoutManager, SwitchingToAPaperLayout) {
  ManagerFixture f;
  Log databaseLog;
  const auto databaseReactor = makeRecorder<RecordingDatabaseReactor>(databaseLog);
  f.database->addReactor(databaseReactor.get());
  const OdDbObjectId layoutId = f.database->findLayoutNamed(OdString(u"Layout2"));
  const OdDbObjectId blockId = f.layout(u"Layout2")->getBlockTableRecordId();
  // Taken before the switch, because the name *Paper_Space moves to another block record while the
  // ids stay the same. Afterwards this id leads to the block that lost the name.
  const OdDbObjectId formerPaper = f.database->getPaperSpaceId();
  f.manager->setCurrentLayout(f.database, OdString(u"Layout2"));
  EXPECT_EQ(f.database->getTILEMODE(), 0);
  EXPECT_EQ(f.database->getPaperSpaceId(), blockId);
  EXPECT_EQ(OdDbBlockTableRecord::cast(blockId.openObjectOrThrow())->getName(),
            OdString(u"*Paper_Space"));
  EXPECT_NE(OdDbBlockTableRecord::cast(formerPaper.openObjectOrThrow())->getName(),
            OdString(u"*Paper_Space"));
  EXPECT_EQ(f.database->getActiveLayoutId(), layoutId);
  // The layout left behind is Model, because TILEMODE was 1, and not Layout1, which was merely the
  // current paper layout.
  EXPECT_EQ(f.log, (Log{"layoutToBeDeactivated Model", "layoutSwitched Layout2"}));
  // The TILEMODE change encloses the rest of the switch: its announcement is the first database
  // notice and its completion the last.
  EXPECT_EQ(databaseLog.front(), "variableWillChange TILEMODE");
  EXPECT_EQ(databaseLog.back(), "changedTILEMODE");

  const OdDbViewportPtr overall =
      OdDbViewport::cast(f.database->activeViewportId().openObjectOrThrow());
  ASSERT_FALSE(overall.isNull());
  EXPECT_EQ(overall->ownerId(), blockId);
  const OdGePoint2d limitsMin = f.database->getPLIMMIN();
  const OdGePoint2d limitsMax = f.database->getPLIMMAX();
  // The factor applies to the extent of the limits, not to their corners: limits from 0 to 10
  // would give a width of 10.58. The centre stays in the middle of the limits, so the margin is
  // equal on both sides.
  EXPECT_DOUBLE_EQ(overall->width(), 1.058 * (limitsMax.x - limitsMin.x));
  EXPECT_DOUBLE_EQ(overall->height(), 1.058 * (limitsMax.y - limitsMin.y));
  EXPECT_DOUBLE_EQ(overall->centerPoint().x, (limitsMin.x + limitsMax.x) / 2);
  EXPECT_EQ(f.layout(u"Layout2")->getFirstViewportId(), overall->objectId());

  // Both logs are emptied, so that one stray notice from the repeated switch would be seen.
  f.log.clear();
  databaseLog.clear();
  f.database->setCurrentLayoutByName(OdString(u"Layout2"));
  EXPECT_TRUE(f.log.empty());
  EXPECT_TRUE(databaseLog.empty());
  // An unknown name and an id of the wrong class fail with different codes: the name finds no
  // layout to activate, while the layer's id opens an object that is not a layout.
  EXPECT_EQ(odTestCodeOf([&] { f.database->setCurrentLayoutByName(OdString(u"None")); }),
            eSettingActiveLayoutFailed);
  EXPECT_EQ(odTestCodeOf([&] { f.database->setCurrentLayout(f.database->getLayerZeroId()); }),
            eNotThatKindOfClass);

  // Back to the model layout, then undo: Layout2 and its block are current again.
  f.database->startUndoRecord();
  // The record opened just before holds this change alone, so the undo below goes back to Layout2
  // and not to the state before the first switch.
  f.database->setTILEMODE(true);
  EXPECT_EQ(f.database->findActiveLayout(true), OdString(u"Model"));
  f.database->undo();
  EXPECT_EQ(f.database->getTILEMODE(), 0);
  EXPECT_EQ(f.database->getActiveLayoutId(), layoutId);
  // The recorder is a local declared after the fixture and is destroyed before the database, so it
  // is taken off the list here.
  f.database->removeReactor(databaseReactor.get());
}

// Deleting: not an unknown name, not the model layout, not the only paper layout; the current
// paper layout hands paper space on to the last other one; later tabs move down.
TEST(LayoutManager, DeletingLayouts) {
  ManagerFixture f;
  const OdDbObjectId layout3 = f.database->createLayout(OdString(u"Layout3"));
  EXPECT_EQ(f.tabs(), (std::vector<std::string>{"0 Model", "1 Layout1", "2 Layout2", "3 Layout3"}));
  f.log.clear();
  // An unknown name fails before the removal is announced, so the log stays empty. The refusals
  // for Model and the last paper layout come after the announcement and therefore log an abort
  // notice.
  EXPECT_EQ(odTestCodeOf([&] { f.manager->deleteLayout(f.database, OdString(u"Missing")); }),
            eInvalidKey);
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(odTestCodeOf([&] { f.database->deleteLayout(OdString(u"Model")); }),
            eModelSpaceLayoutCantBeDeleted);
  EXPECT_EQ(f.log, (Log{"layoutToBeRemoved Model", "abortLayoutRemoved Model"}));

  f.log.clear();
  // Layout1 is still the current paper layout, so this is the block that has to be erased along
  // with it.
  const OdDbObjectId oldPaper = f.database->getPaperSpaceId();
  // Layout2 and Layout3 are the other paper layouts, and the last one by tab, Layout3, takes over.
  // The switch falls between the two removal notices because paper space is handed on before
  // Layout1 goes.
  f.database->deleteLayout(OdString(u"Layout1"));
  // The successor took paper space; it tells of the switch when it is closed.
  EXPECT_EQ(f.log,
            (Log{"layoutToBeRemoved Layout1", "layoutSwitched Layout3", "layoutRemoved Layout1"}));
  EXPECT_EQ(f.database->getPaperSpaceId(),
            OdDbLayout::cast(layout3.openObjectOrThrow())->getBlockTableRecordId());
  EXPECT_TRUE(oldPaper.isErased());
  // The tabs close the gap: Layout2 moves from 2 to 1 and Layout3 from 3 to 2.
  EXPECT_EQ(f.tabs(), (std::vector<std::string>{"0 Model", "1 Layout2", "2 Layout3"}));

  f.database->deleteLayout(OdString(u"Layout2"));
  f.log.clear();
  EXPECT_EQ(odTestCodeOf([&] { f.database->deleteLayout(OdString(u"Layout3")); }),
            eLastPaperSpaceLayoutCantBeDeleted);
  EXPECT_EQ(f.log, (Log{"layoutToBeRemoved Layout3", "abortLayoutRemoved Layout3"}));
  EXPECT_FALSE(layout3.isErased());
}

// Creating: a taken name becomes a free "Layout<n>"; an invalid name adds nothing, not even a
// block record. Renaming tells of success and failure.
TEST(LayoutManager, CreatingAndRenaming) {
  ManagerFixture f;
  OdDbObjectId blockId;
  // Layout1 is taken and the dictionary has three entries, so the search for a free name begins at
  // Layout3, which is free. The new layout gets tab 3, behind tabs 0 to 2.
  const OdDbObjectId created = f.manager->createLayout(f.database, OdString(u"Layout1"), &blockId);
  const OdDbLayoutPtr layout = OdDbLayout::cast(created.openObjectOrThrow());
  EXPECT_EQ(layout->getLayoutName(), OdString(u"Layout3"));
  EXPECT_EQ(layout->getTabOrder(), 3);
  EXPECT_EQ(layout->getBlockTableRecordId(), blockId);
  // The notice carries the name that was asked for, not the name the layout ended up with.
  EXPECT_EQ(f.log, (Log{"layoutCreated Layout1"}));

  const OdDbObjectId blockTableId = f.database->getBlockTableId();
  // Counts with a new iterator per call, so the two counts compare the block table before and
  // after the failed creation.
  const auto records = [&] {
    int count = 0;
    for (OdDbSymbolTableIteratorPtr it =
             OdDbSymbolTable::cast(blockTableId.openObjectOrThrow())->newIterator();
         !it->done(); it->step())
      ++count;
    return count;
  };
  const int before = records();
  EXPECT_EQ(odTestCodeOf([&] { f.database->createLayout(OdString(u"A:B")); }), eInvalidLayoutName);
  EXPECT_EQ(records(), before);

  f.log.clear();
  f.database->renameLayout(OdString(u"Layout3"), OdString(u"Sheet"));
  EXPECT_EQ(f.log, (Log{"layoutToBeRenamed Layout3", "layoutRenamed Layout3"}));
  EXPECT_EQ(f.database->findLayoutNamed(OdString(u"Sheet")), created);
  f.log.clear();
  EXPECT_EQ(odTestCodeOf([&] { f.database->renameLayout(OdString(u"Sheet"), OdString(u"Model")); }),
            eLayoutAlreadyExists);
  EXPECT_EQ(f.log, (Log{"layoutToBeRenamed Sheet", "abortLayoutRename Sheet"}));
  f.log.clear();
  EXPECT_EQ(odTestCodeOf([&] { f.database->renameLayout(OdString(u"Missing"), OdString(u"X")); }),
            eNullObjectId);
  EXPECT_EQ(f.log, (Log{"layoutToBeRenamed Missing", "abortLayoutRename Missing"}));
  // The rename was announced before the unknown name was refused, so the reactor received a null
  // id.
  EXPECT_TRUE(f.reactor.m_lastId.isNull());
}

// The notices go to a copy of the list: a reactor that removes itself is not called again, one
// added meanwhile not at all; a reactor is listed once.
TEST(LayoutManager, ReactorsOfTheNotices) {
  ManagerFixture f;
  Log second;
  OdStaticRxObject<RecordingLayoutReactor> other;
  other.m_pLog = &second;
  OdStaticRxObject<RecordingLayoutReactor> late;
  late.m_pLog = &second;
  // Runs during the notice for "A". It takes both registered reactors off the list and adds a
  // third, which covers removal of the running reactor, removal of one still to come, and an
  // addition.
  f.reactor.m_onCreated = [&] {
    f.manager->removeReactor(&f.reactor);
    f.manager->removeReactor(&other);
    f.manager->addReactor(&late);
  };
  // The fixture has added this reactor already, so this is the second registration. One
  // "layoutCreated A" in the log shows that it was not listed twice.
  f.manager->addReactor(&f.reactor);
  f.manager->addReactor(&other);
  f.database->createLayout(OdString(u"A"));
  f.database->createLayout(OdString(u"B"));
  EXPECT_EQ(f.log, (Log{"layoutCreated A"}));
  // Both other and late write to this log. The missing line for "A" shows that other was passed
  // over once removed and that late was not called for the notice during which it joined; the line
  // for "B" comes from late.
  EXPECT_EQ(second, (Log{"layoutCreated B"}));
  f.manager->removeReactor(&late);
}

// After a read: entries that are no layouts go, layouts without a block are erased, missing
// layouts are made, and the tabs are numbered again in their order.
TEST(LayoutManager, SyncRepairsTheDictionary) {
  ManagerFixture f;
  OdDbDictionaryPtr layouts =
      OdDbDictionary::cast(f.database->getLayoutDictionaryId().openObjectOrThrow(OdDb::kForWrite));
  layouts->setEntry(OdString(u"Note"), OdDbXrecord::createObject().get());
  const OdDbObjectId layout2 = layouts->getEntryId(OdString(u"Layout2"));
  OdDbObjectPtr block = OdDbLayout::cast(layout2.openObjectOrThrow())
                            ->getBlockTableRecordId()
                            .openObjectOrThrow(OdDb::kForWrite);
  // The block is erased and then released, so that it is closed when the repair looks at Layout2.
  // The dictionary is released below for the same reason.
  block->erase();
  block.release();
  const OdDbObjectId model = layouts->getEntryId(OdString(u"Model"));
  // Model and Layout1 get the same tab, 7, far from the numbers the repair should give. Layout1
  // has to come back as tab 1.
  OdDbLayout::cast(model.openObjectOrThrow(OdDb::kForWrite))->storeTabOrder(7);
  OdDbLayout::cast(layouts->getEntryId(OdString(u"Layout1")).openObjectOrThrow(OdDb::kForWrite))
      ->storeTabOrder(7);
  // The entry is removed before the layout is erased, so the repair meets a dictionary without any
  // "Model" entry and has to make the layout anew.
  layouts->removeEntryById(model);
  OdDbObjectPtr(model.openObjectOrThrow(OdDb::kForWrite))->erase();
  layouts.release();

  oddbSyncLayouts(f.database);
  const OdDbDictionaryPtr synced =
      OdDbDictionary::cast(f.database->getLayoutDictionaryId().openObjectOrThrow());
  EXPECT_FALSE(synced->hasEntryNamed(OdString(u"Note")));
  EXPECT_TRUE(layout2.isErased());
  // The model layout made again has tab 0.
  EXPECT_EQ(f.tabs(), (std::vector<std::string>{"0 Model", "1 Layout1"}));
}

} // namespace
