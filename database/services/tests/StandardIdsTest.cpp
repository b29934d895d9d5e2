/*
 * Checks how a database finds, caches and makes its standard records and dictionaries, on a
 * drawing built by hand that lacks most of them. Getters with a flag only look when it is false
 * and make the missing entry when it is true; some, such as those for the global material and the
 * current annotation scale, make what they need unasked. Since making entries can suspend undo
 * recording, several tests check that recording is on again afterwards. The last tests use the
 * same ids through the system-variable checks and through TILEMODE, which switches the current
 * layout.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/sysvars/OdSysVarValueCheck.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/objects/OdDbViewport.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

// A plain struct and not a gtest fixture, so that one test can build several fresh drawings, as
// the annotation-scale test does for each of its rows.
struct StandardIdsFixture {
  // Initialization follows the order of declaration: the engine starts, then the database is made,
  // then the drawing is built on it. Reordering the members would break this.
  StandardIdsFixture() : database(scope.newDatabase()), drawing(database) {}

  // Gives access to cached ids and the undo state, which the public getters do not show.
  OdDbDatabaseImpl* impl() const { return OdDbDatabaseImpl::getImpl(database); }
  // The entry under the name, or the null id.
  OdDbObjectId entry(const OdChar* name) const {
    // Opens the named-objects dictionary on each call, so an entry made a moment ago by a getter
    // is seen.
    return drawing.namedObjects()->getEntryId(OdString(name));
  }
  void erase(const OdDbObjectId& id) { id.openObjectOrThrow(OdDb::kForWrite)->erase(); }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  Drawing drawing;
};

TEST(StandardIds, RecordsOfTablesBuiltByHandAreFoundAndCached) {
  StandardIdsFixture f;
  EXPECT_EQ(f.database->getLayerZeroId(), f.drawing.layerZeroId);
  EXPECT_EQ(f.database->getModelSpaceId(), f.drawing.modelSpaceId);
  EXPECT_EQ(f.database->getPaperSpaceId(), f.drawing.paperSpaceId);
  EXPECT_EQ(f.database->getLinetypeByLayerId(), f.drawing.byLayerId);
  EXPECT_EQ(f.database->getLinetypeByBlockId(), f.drawing.byBlockId);
  EXPECT_EQ(f.database->getLinetypeContinuousId(), f.drawing.continuousId);
  EXPECT_EQ(f.database->getRegAppAcadId(), f.drawing.acadId);
  // The lookup above left its result in the implementation, where the next call finds it.
  EXPECT_EQ(f.impl()->m_layerZeroId, f.drawing.layerZeroId);
  // The drawing has no text style yet. The getter answers with the null id and makes none.
  EXPECT_TRUE(f.database->getTextStyleStandardId().isNull());
  // The application's record exists already, and the lower-case spelling does not pass for a new
  // name.
  EXPECT_FALSE(f.database->newRegApp(OdString(u"acad")));

  // An erased cached layer is looked up again: the name may now stand for another record.
  // Layer "0" refuses to be erased, so its stub is marked as a damaged drawing would have it.
  f.drawing.layerZeroId.stub()->setFlags(OdDbStub::kErased);
  // The cached id is not handed out once its record is erased, and no other layer "0" exists yet.
  EXPECT_TRUE(f.database->getLayerZeroId().isNull());
  const OdDbObjectId newZero =
      f.drawing.record<OdDbLayerTableRecord>(f.database->getLayerTableId(), u"0");
  EXPECT_EQ(f.database->getLayerZeroId(), newZero);

  // The first text style, whatever its name.
  const OdDbObjectId first =
      f.drawing.record<OdDbTextStyleTableRecord>(f.database->getTextStyleTableId(), u"Notes");
  // Must come second: the getter takes the first record of the table, here "Notes", even when one
  // named "Standard" exists. The null answer given earlier was not kept either.
  f.drawing.record<OdDbTextStyleTableRecord>(f.database->getTextStyleTableId(), u"Standard");
  EXPECT_EQ(f.database->getTextStyleStandardId(), first);
}

TEST(StandardIds, DefpointsIsMadeOnceOnRequest) {
  StandardIdsFixture f;
  // Without the flag the getter only looks, so the layer is still missing for the next call to
  // make.
  EXPECT_TRUE(f.database->getLayerDefpointsId(false).isNull());
  const OdDbObjectId made = f.database->getLayerDefpointsId(true);
  ASSERT_FALSE(made.isNull());
  // A second request finds the layer made by the first and does not add another.
  EXPECT_EQ(f.database->getLayerDefpointsId(true), made);
  EXPECT_EQ(oddbSymbolRecordName(made), OdString(u"Defpoints"));
  // Making the layer must not leave undo recording suspended, or later edits would go unrecorded.
  EXPECT_FALSE(f.impl()->isUndoSuspended());
}

TEST(StandardIds, NamedObjectsEntriesMadeOnRequest) {
  StandardIdsFixture f;
  // Without the flag a missing entry stays missing.
  EXPECT_TRUE(f.database->getLayoutDictionaryId().isNull());
  // The lookup had no side effect on the named-objects dictionary.
  EXPECT_FALSE(f.drawing.namedObjects()->hasEntryNamed(OdString(u"ACAD_LAYOUT")));

  using Getter = OdDbObjectId (OdDbDatabase::*)(bool);
  // Pairs each entry name with its getter, so one loop can put all of them through the same three
  // checks.
  const struct {
    const OdChar* name;
    Getter getter;
  } rows[] = {
      {u"ACAD_LAYOUT", &OdDbDatabase::getLayoutDictionaryId},
      {u"ACAD_PLOTSETTINGS", &OdDbDatabase::getPlotSettingsDictionaryId},
      {u"ACAD_COLOR", &OdDbDatabase::getColorDictionaryId},
      {u"ACAD_GROUP", &OdDbDatabase::getGroupDictionaryId},
      {u"ACAD_TABLESTYLE", &OdDbDatabase::getTableStyleDictionaryId},
      {u"ACAD_MLEADERSTYLE", &OdDbDatabase::getMLeaderStyleDictionaryId},
      {u"ACAD_DETAILVIEWSTYLE", &OdDbDatabase::getDetailViewStyleDictionaryId},
      {u"ACAD_SECTIONVIEWSTYLE", &OdDbDatabase::getSectionViewStyleDictionaryId},
      {u"ACAD_VISUALSTYLE", &OdDbDatabase::getVisualStyleDictionaryId},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(f.drawing.namedObjects().isNull() ? "" : OdString(row.name).ansiChars());
    // The outer parentheses are needed, because a call binds tighter than ->*.
    const OdDbObjectId made = (f.database.get()->*row.getter)(true);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(f.entry(row.name), made);
    // Asking again with the flag gives the same dictionary, not a second one.
    EXPECT_EQ((f.database.get()->*row.getter)(true), made);
  }
  EXPECT_FALSE(f.impl()->isUndoSuspended());
}

TEST(StandardIds, ErasedEntriesAreRemadeOrKeptByEntry) {
  StandardIdsFixture f;
  // Both dictionaries are made first, so that their entries exist when the stubs are marked
  // erased.
  const OdDbObjectId layouts = f.database->getLayoutDictionaryId(true);
  const OdDbObjectId tableStyles = f.database->getTableStyleDictionaryId(true);
  // Erased while their entries stay, as a drawing read from a file may hold them.
  layouts.stub()->setFlags(OdDbStub::kErased);
  tableStyles.stub()->setFlags(OdDbStub::kErased);
  // An erased layout dictionary is replaced; an erased table-style dictionary is returned.
  const OdDbObjectId newLayouts = f.database->getLayoutDictionaryId(true);
  EXPECT_NE(newLayouts, layouts);
  EXPECT_FALSE(newLayouts.isErased());
  // Passing true is therefore no promise of a usable dictionary here: a caller must be ready for
  // an erased id.
  EXPECT_EQ(f.database->getTableStyleDictionaryId(true), tableStyles);
  EXPECT_TRUE(tableStyles.isErased());
}

TEST(StandardIds, UndoIsSuspendedWhileMostEntriesAreMade) {
  StandardIdsFixture f;
  // Opens a record for changes to go to; the pending count is then compared before and after each
  // getter.
  f.database->startUndoRecord();
  OdDbUndoFiler* undo = f.impl()->m_pUndoFiler.get();
  const OdUInt32 records = undo->pendingRecordCount();
  f.database->getColorDictionaryId(true);
  // The new dictionary and its entry leave no trace in the undo record, so an undo would not take
  // them back.
  EXPECT_EQ(undo->pendingRecordCount(), records);
  // The group dictionary is made with undo recording on.
  f.database->getGroupDictionaryId(true);
  EXPECT_GT(undo->pendingRecordCount(), records);
}

TEST(StandardIds, FailedCreationLeavesUndoRecording) {
  StandardIdsFixture f;
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  // With this class out of the class dictionary, the plot-style dictionary cannot be completed and
  // its getter throws partway.
  const OdRxObjectPtr placeHolder = classes->removeByKey(OdString(u"AcDbPlaceHolder"));
  ASSERT_FALSE(placeHolder.isNull());
  EXPECT_THROW(f.database->getPlotStyleNameDictionaryId(true), OdError);
  // Put back at once, since the class dictionary is shared. EXPECT_THROW does not leave the test
  // when it fails, so this line is reached in either case.
  classes->putByKey(OdString(u"AcDbPlaceHolder"), placeHolder.get());
  // The exception must not skip the step that turns undo recording on again.
  EXPECT_FALSE(f.impl()->isUndoSuspended());
}

TEST(StandardIds, PlotStyleNamesHoldNormalAsDefault) {
  StandardIdsFixture f;
  const OdDbObjectId id = f.database->getPlotStyleNameDictionaryId(true);
  const OdDbDictionaryWithDefaultPtr names =
      OdDbDictionaryWithDefault::cast(id.openObjectOrThrow(OdDb::kForRead));
  ASSERT_FALSE(names.isNull());
  EXPECT_EQ(names->numEntries(), 1u);
  EXPECT_EQ(names->defaultId(), names->getEntryId(OdString(u"Normal")));
  // Needed besides the comparison above, which would also hold if both ids were null.
  EXPECT_FALSE(names->defaultId().isNull());
}

TEST(StandardIds, StandardMultilineStyle) {
  StandardIdsFixture f;
  // Fetched beforehand as the value to compare the linetype of both elements with.
  const OdDbObjectId byLayer = f.database->getLinetypeByLayerId();
  const OdDbObjectId id = f.database->getMLineStyleDictionaryId(true);
  const OdDbDictionaryPtr styles = OdDbDictionary::cast(id.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(styles->numEntries(), 1u);
  const OdDbMlineStylePtr standard =
      OdDbMlineStyle::cast(styles->openEntryByName(OdString(u"Standard")));
  ASSERT_FALSE(standard.isNull());
  EXPECT_EQ(standard->name(), OdString(u"Standard"));
  ASSERT_EQ(standard->numElements(), 2u);
  // One line on each side of the axis, in element order. Both values are exact in binary, so
  // comparing them with == is sound.
  const double offsets[] = {0.5, -0.5};
  for (OdUInt32 index = 0; index < 2; ++index) {
    double offset = 0.0;
    // Starts as ByBlock, as the offset starts at 0 and the linetype at null, so each check proves
    // that getElementAt() filled in the value.
    OdCmColor color(OdCmPackedColor::kByBlock);
    OdDbObjectId linetype;
    standard->getElementAt(index, offset, color, linetype);
    EXPECT_EQ(offset, offsets[index]);
    EXPECT_TRUE(color.isByLayer());
    EXPECT_EQ(linetype, byLayer);
  }
}

TEST(StandardIds, StandardMaterials) {
  StandardIdsFixture f;
  // This getter takes no flag: it makes the dictionary and its materials when they are missing.
  // The dictionary id is read only afterwards, when there is one to find.
  const OdDbObjectId global = f.database->getMaterialGlobalId();
  ASSERT_FALSE(global.isNull());
  const OdDbObjectId dictionaryId = f.database->getMaterialDictionaryId();
  EXPECT_EQ(f.entry(u"ACAD_MATERIAL"), dictionaryId);
  const OdDbDictionaryPtr materials =
      OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForRead));
  // "Global", "ByLayer" and "ByBlock" are made together, although only the first was asked for.
  EXPECT_EQ(materials->numEntries(), 3u);
  EXPECT_EQ(materials->getEntryId(OdString(u"ByLayer")), f.database->getMaterialByLayerId());
  EXPECT_EQ(materials->getEntryId(OdString(u"ByBlock")), f.database->getMaterialByBlockId());
  const OdDbMaterialPtr material = OdDbMaterial::cast(global.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(material->name(), OdString(u"Global"));
}

TEST(StandardIds, ScaleListIsFilledWhenMissingOrEmpty) {
  StandardIdsFixture f;
  {
    // An empty dictionary under the right name is the second case besides a missing one. The
    // braces release the named-objects dictionary, opened for write, before the getters look at
    // it.
    const OdDbDictionaryPtr named = f.drawing.namedObjects(OdDb::kForWrite);
    named->setEntry(OdString(u"ACAD_SCALELIST"), OdDbDictionary::createObject().get());
  }
  const OdDbObjectId empty = f.entry(u"ACAD_SCALELIST");
  // Without the flag even an empty list is returned as it stands.
  EXPECT_EQ(f.database->getScaleListDictionaryId(), empty);
  const OdDbObjectId list = f.database->getScaleListDictionaryId(true);
  // The empty dictionary is replaced, not filled, so an id taken before this call no longer names
  // the list.
  EXPECT_NE(list, empty);
  const OdDbDictionaryPtr scales = OdDbDictionary::cast(list.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(scales->numEntries(), 33u);
  // Entries are keyed by short codes, "A0" to "D2" here; the readable name is kept in the scale
  // itself.
  const OdDbScalePtr first = OdDbScale::cast(scales->openEntryByName(OdString(u"A0")));
  EXPECT_EQ(first->scaleName(), OdString(u"1:1"));
  EXPECT_TRUE(first->isUnitScale());
  const OdDbScalePtr last = OdDbScale::cast(scales->openEntryByName(OdString(u"D2")));
  EXPECT_EQ(last->scaleName(), OdString(u"1'-0\" = 1'-0\""));
  // One foot to one foot, so the factor is 1 as for "1:1", though the entry is a separate one.
  EXPECT_EQ(last->scale(), 1.0);
  // A full list stays.
  EXPECT_EQ(f.database->getScaleListDictionaryId(true), list);
  EXPECT_FALSE(f.impl()->isUndoSuspended());
}

// Stores "CANNOSCALE" = name in the drawing's variable dictionary.
void storeCannoscale(StandardIdsFixture& f, const OdChar* name) {
  // Only the name is stored, with no check that such a scale exists; that is settled when
  // getCANNOSCALE() looks it up. Each dictionary is entered in its owner before it gets entries of
  // its own.
  const OdDbDictionaryPtr named = f.drawing.namedObjects(OdDb::kForWrite);
  const OdDbDictionaryPtr variables = OdDbDictionary::createObject();
  named->setEntry(OdString(u"AcDbVariableDictionary"), variables.get());
  const OdDbDictionaryVarPtr value = OdDbDictionaryVar::createObject();
  value->setValue(OdString(name));
  variables->setEntry(OdString(u"CANNOSCALE"), value.get());
}

TEST(StandardIds, CurrentAnnotationScaleByOrderOfPreference) {
  // With nothing stored the unit scale is used; "1:50" is in the default list and is taken; "7:3"
  // is not in it, so the answer falls back to "1:1".
  const struct {
    const OdChar* stored;
    const OdChar* expected;
  } rows[] = {{nullptr, u"1:1"}, {u"1:50", u"1:50"}, {u"7:3", u"1:1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored ? OdString(row.stored).ansiChars() : "none");
    // A new drawing for each row, since a scale cached in one would answer for the next.
    StandardIdsFixture f;
    // A scale list read with the drawing: the default list made now would make "1:1" current.
    f.database->getScaleListDictionaryId(true);
    // Making the list has just set a current scale. Unless it is cleared, getCANNOSCALE() would
    // return it and never come to the stored name.
    f.impl()->setCurrentAnnoScale(OdDbAnnotationScalePtr());
    if (row.stored)
      storeCannoscale(f, row.stored);
    const OdDbAnnotationScalePtr scale = f.database->getCANNOSCALE();
    ASSERT_FALSE(scale.isNull());
    EXPECT_EQ(scale->getName(), OdString(row.expected));
    // The scale is cached and is the collection's current context.
    EXPECT_EQ(f.database->getCANNOSCALE().get(), scale.get());
    const OdDbObjectContextCollection* collection =
        f.database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName));
    EXPECT_EQ(collection->currentContext(nullptr).get(), scale.get());
  }
}

TEST(StandardIds, NewScaleListMakesTheUnitScaleCurrent) {
  StandardIdsFixture f;
  // The drawing has no scale list, so the getter makes one, and that sets "1:1" as current before
  // the stored "1:50" is considered. With a list already present the stored name would win.
  storeCannoscale(f, u"1:50");
  EXPECT_EQ(f.database->getCANNOSCALE()->getName(), OdString(u"1:1"));
}

TEST(StandardIds, CachedAnnotationScaleNeedsNoDictionary) {
  StandardIdsFixture f;
  storeCannoscale(f, u"1:50");
  // This first call does the full lookup and fills the cache.
  const OdDbAnnotationScalePtr scale = f.database->getCANNOSCALE();
  // With the named-objects dictionary gone, the cached answer is still given.
  f.impl()->m_namedObjectsDictionaryId = OdDbObjectId();
  EXPECT_EQ(f.database->getCANNOSCALE().get(), scale.get());
}

TEST(StandardIds, IdChecks) {
  StandardIdsFixture f;
  // True only for the error of an invalid variable value. Any other exception escapes and fails
  // the test, so false means that the check passed.
  auto refused = [](const std::function<void()>& check) {
    try {
      check();
    } catch (const OdError_InvalidSysvarValue&) {
      return true;
    }
    return false;
  };
  OdDbDatabase* db = f.database;
  EXPECT_FALSE(
      refused([&] { oddbCheckLayerId(OdSysVarIdCheck(u"CLAYER", db, f.drawing.layerZeroId)); }));
  // A layer variable must name a layer: the null id is refused, and so is the id of a linetype
  // below, which exists but is not in the layer table.
  EXPECT_TRUE(refused([&] { oddbCheckLayerId(OdSysVarIdCheck(u"CLAYER", db, OdDbObjectId())); }));
  EXPECT_TRUE(
      refused([&] { oddbCheckLayerId(OdSysVarIdCheck(u"CLAYER", db, f.drawing.byLayerId)); }));
  // The database of the id serves when the record names none.
  EXPECT_FALSE(refused(
      [&] { oddbCheckLinetypeId(OdSysVarIdCheck(u"CELTYPE", nullptr, f.drawing.continuousId)); }));
  // For a block variable, unlike a layer, the null id is a valid value.
  EXPECT_FALSE(refused([&] { oddbCheckBlockId(OdSysVarIdCheck(u"DIMBLK", db, OdDbObjectId())); }));
  // The material check lets the null id pass without making anything.
  EXPECT_FALSE(
      refused([&] { oddbCheckMaterialId(OdSysVarIdCheck(u"CMATERIAL", db, OdDbObjectId())); }));
  EXPECT_TRUE(f.entry(u"ACAD_MATERIAL").isNull());
  // The table-style check makes the missing dictionary, then finds no entry for any id.
  EXPECT_TRUE(refused(
      [&] { oddbCheckTableStyleId(OdSysVarIdCheck(u"CTABLESTYLE", db, f.drawing.layerZeroId)); }));
  // The refused check has still changed the drawing: the dictionary it made remains.
  EXPECT_FALSE(f.entry(u"ACAD_TABLESTYLE").isNull());
  // Making the standard materials gives the check a real member to accept, after the null id
  // above.
  const OdDbObjectId materialId = f.database->getMaterialGlobalId();
  EXPECT_FALSE(
      refused([&] { oddbCheckMaterialId(OdSysVarIdCheck(u"CMATERIAL", db, materialId)); }));
  // A table that is no symbol table.
  EXPECT_THROW(OdSysVarIdCheck(u"X", db, materialId)
                   .validateTableMember(f.database->getNamedObjectsDictionaryId(), false),
               OdError_NotThatKindOfClass);
}

// Model and paper layouts of the drawing's two spaces.
struct Layouts {
  // The "*Active" record is added as well, because the model layout takes its active viewport from
  // the viewport table.
  explicit Layouts(StandardIdsFixture& f) {
    modelLayout = addLayout(f, f.drawing.modelSpaceId);
    paperLayout = addLayout(f, f.drawing.paperSpaceId);
    activeViewport =
        f.drawing.record<OdDbViewportTableRecord>(f.database->getViewportTableId(), u"*Active");
  }
  // Links both ways: the layout names its block and the block names its layout. The layout is
  // added to the database in between, since it has no id for the block to store before that.
  static OdDbObjectId addLayout(StandardIdsFixture& f, const OdDbObjectId& blockId) {
    const OdDbLayoutPtr layout = OdDbLayout::createObject();
    layout->setBlockTableRecordId(blockId);
    const OdDbObjectId layoutId = f.database->addObject(layout.get());
    OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite))->setLayoutId(layoutId);
    return layoutId;
  }
  OdDbObjectId modelLayout;
  OdDbObjectId paperLayout;
  OdDbObjectId activeViewport;
};

TEST(StandardIds, TileModeSwitchesTheCurrentLayout) {
  StandardIdsFixture f;
  // Must exist before the first question for the active layout, as the drawing built by hand has
  // none.
  const Layouts layouts(f);
  // Declared before the reactors that write to it, so it outlives them.
  Log log;
  const auto reactor = makeRecorder<RecordingDatabaseReactor>(log);
  const auto editor = makeRecorder<RecordingEditorReactor>(log);
  f.database->addReactor(reactor.get());
  f.scope.event()->addReactor(editor.get());

  // The drawing starts with TILEMODE on, so the model layout is the current one.
  EXPECT_EQ(f.database->getActiveLayoutId(), layouts.modelLayout);
  EXPECT_EQ(f.database->activeViewportId(), layouts.activeViewport);
  f.database->setTILEMODE(true);
  // Setting the value it already has sends no notice at all.
  EXPECT_TRUE(log.empty());
  f.database->setTILEMODE(false);
  // The will-change notices first; the paper layout, made current, sets its paper-space variables
  // and gets its overall viewport; closed, it announces the change.
  ASSERT_GE(log.size(), 6u);
  // Three notices go out before the change, from the database and the editor reactors, and three
  // matching ones after it. Those between come from making the layout current and are not
  // compared, which is why only the two ends of the log are checked.
  EXPECT_EQ(
      Log(log.begin(), log.begin() + 3),
      (Log{"variableWillChange TILEMODE", "willChangeTILEMODE", "onSysVarWillChange TILEMODE"}));
  EXPECT_EQ(Log(log.end() - 3, log.end()),
            (Log{"variableChanged TILEMODE", "changedTILEMODE", "onSysVarChanged TILEMODE"}));
  EXPECT_EQ(f.database->getTILEMODE(), 0);
  EXPECT_EQ(f.database->getActiveLayoutId(), layouts.paperLayout);
  const OdDbViewportPtr overall =
      OdDbViewport::cast(f.database->activeViewportId().openObjectOrThrow());
  ASSERT_FALSE(overall.isNull());
  // The active viewport now belongs to the paper space and is no longer a record of the viewport
  // table.
  EXPECT_EQ(overall->ownerId(), f.drawing.paperSpaceId);
  // The model layout finds the "*Active" viewport from its table.
  const OdDbLayoutPtr model = OdDbLayout::cast(layouts.modelLayout.openObjectOrThrow());
  EXPECT_EQ(model->findActiveViewportId(), layouts.activeViewport);
  // The reactors are destroyed before the database and the engine, being declared later, so they
  // must be taken off both while they still exist.
  f.database->removeReactor(reactor.get());
  f.scope.event()->removeReactor(editor.get());
}

} // namespace
