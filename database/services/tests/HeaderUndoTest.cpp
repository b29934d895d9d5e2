#include "database/services/OdDbSummaryInfoImpl.h"
#include "database/services/tests/HeaderTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/entities/objects/OdDbLayout.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

namespace {

using header_test::HeaderFixture;
using header_test::Log;
using header_test::ValidDrawing;

// A value of the variable's type other than `value`, which its undo record carries exactly.
template <class T>
T otherValue(const T& value, const ValidDrawing& drawing) {
  if constexpr (std::is_same_v<T, double>)
    return value + 1.25;
  else if constexpr (std::is_same_v<T, OdUInt8>)
    return value != 0 ? 0 : 1; // flags are recorded as 0 or 1
  else if constexpr (std::is_integral_v<T> && sizeof(T) < 8)
    return T(value + 1);
  else if constexpr (std::is_same_v<T, OdGePoint3d>)
    return OdGePoint3d(value.x / 2 + 1.0, value.y / 2 + 2.0, value.z / 2 + 3.0);
  else if constexpr (std::is_same_v<T, OdGePoint2d>)
    return OdGePoint2d(value.x / 2 + 1.0, value.y / 2 + 2.0);
  else if constexpr (std::is_same_v<T, OdDbObjectId>)
    // A text style, so that TEXTSTYLE can read its height.
    return value == drawing.bigTextStyleId ? drawing.standardTextStyleId : drawing.bigTextStyleId;
  else if constexpr (std::is_same_v<T, OdCmColor>) {
    OdCmColor color;
    color.setRGB(1, 2, 3);
    color.setNames(OdString(u"Teal"), OdString(u"Book"));
    return color;
  } else if constexpr (std::is_same_v<T, OdString>)
    return value + OdString(u"x");
  else
    static_assert(sizeof(T) == 0, "no other value for this type");
}

// Sets the variable to another value while the database counts as being undone (no check),
// then, in a new undo step, back to the value it had; undo must bring the other value back
// exactly, and redo the first.
template <class T>
void roundTrip(HeaderFixture& f, const char* name, void (OdDbDatabase::*setter)(T),
               T (OdDbDatabase::*getter)() const) {
  SCOPED_TRACE(name);
  OdDbDatabase* database = f.database.get();
  const T first = (database->*getter)();
  const T other = otherValue(first, f.drawing);
  OdDbObjectImpl::getImpl(database)->setFlags(OdDbObjectImpl::kUndoing, true);
  (database->*setter)(other);
  OdDbObjectImpl::getImpl(database)->setFlags(OdDbObjectImpl::kUndoing, false);
  database->startUndoRecord();
  (database->*setter)(first);
  database->undo();
  EXPECT_TRUE((database->*getter)() == other);
  database->redo();
  EXPECT_TRUE((database->*getter)() == first);
}

// CANNOSCALE holds an object: tested on its own.
void roundTrip(HeaderFixture&, const char*, void (OdDbDatabase::*)(OdDbAnnotationScalePtr),
               OdDbAnnotationScalePtr (OdDbDatabase::*)() const) {}

// Every variable through its undo record.
TEST(HeaderUndo, EveryVariableComesBackThroughItsRecord) {
  HeaderFixture f;
#define ODDB_HEADER_VAR(type, name, initial, kind, access, opcode, check)                          \
  ODDB_HEADER_IF_SET(access,                                                                       \
                     roundTrip(f, #name, &OdDbDatabase::set##name, &OdDbDatabase::get##name);)
#include "database/core/dbimpl/OdDbHeaderVars.def"
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  roundTrip(f, #name, &OdDbDatabase::set##name, &OdDbDatabase::get##name);
#include "database/core/symboltables/OdDimVars.def"
}

TEST(HeaderUndo, UndoCallsTheSetterWhichRecordsTheValueItReplaces) {
  HeaderFixture f;
  f.database->setANGBASE(1.0);
  f.database->startUndoRecord();
  f.database->setANGBASE(2.0);
  f.log.clear();
  f.database->undo();
  EXPECT_EQ(f.database->getANGBASE(), 1.0);
  EXPECT_EQ(f.log,
            (Log{"variableWillChange ANGBASE", "willChangeANGBASE", "onSysVarWillChange ANGBASE",
                 "variableChanged ANGBASE", "changedANGBASE", "onSysVarChanged ANGBASE"}));
  // The record the undo wrote holds 2.0.
  f.database->redo();
  EXPECT_EQ(f.database->getANGBASE(), 2.0);
}

TEST(HeaderUndo, WideValuesComeBackExactly) {
  HeaderFixture f;
  struct Row {
    const char* label;
    std::function<void(OdInt32)> set;
    std::function<OdInt32()> get;
    OdInt32 from;
    OdInt32 to;
  };
  OdDbDatabase* database = f.database.get();
  const Row rows[] = {
      {"CELWEIGHT", [&](OdInt32 v) { database->setCELWEIGHT(v); },
       [&] { return database->getCELWEIGHT(); }, 211, 30},
      {"TIMEZONE", [&](OdInt32 v) { database->setTIMEZONE(v); },
       [&] { return database->getTIMEZONE(); }, -8000, 0},
      {"DIMLWD", [&](OdInt32 v) { database->setDIMLWD(v); }, [&] { return database->getDIMLWD(); },
       211, -3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    row.set(row.from);
    f.database->startUndoRecord();
    row.set(row.to);
    f.database->undo();
    EXPECT_EQ(row.get(), row.from);
  }
}

// A value that reached the header without its check (from a file) comes back on undo, in the
// dimension family too.
TEST(HeaderUndo, UncheckedDimensionValueComesBack) {
  HeaderFixture f;
  f.impl()->m_DIMADEC = 9;
  f.database->startUndoRecord();
  f.database->setDIMADEC(2);
  f.database->undo();
  EXPECT_EQ(f.database->getDIMADEC(), 9);
}

TEST(HeaderUndo, AnnotationScaleComesBackByName) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  // The scale list and its collection are made by the first call.
  database->setCANNOSCALE(OdDbAnnotationScalePtr());
  const OdDbObjectContextCollection* scales =
      database->objectContextManager()->getContextCollection(
          OdString(kAnnotationScalesCollectionName));
  ASSERT_NE(scales, nullptr);
  const OdDbAnnotationScalePtr half =
      OdDbAnnotationScale::cast(scales->getContext(OdString(u"1:2")).get());
  ASSERT_FALSE(half.isNull());

  // None was current: the record holds "", which brings none back.
  f.impl()->setCurrentAnnoScale(OdDbAnnotationScalePtr());
  database->startUndoRecord();
  database->setCANNOSCALE(half);
  database->undo();
  EXPECT_TRUE(f.impl()->currentAnnoScale().isNull());
  database->redo();
  EXPECT_EQ(f.impl()->currentAnnoScale().get(), half.get());

  // Another object of the collection's name comes back as the collection's scale.
  const OdDbAnnotationScalePtr own = OdRxObjectImpl<OdDbAnnotationScale>::createObject();
  own->setName(OdString(u"1:4"));
  database->startUndoRecord();
  database->setCANNOSCALE(own);
  database->undo();
  EXPECT_EQ(f.impl()->currentAnnoScale().get(), half.get());
  database->redo();
  EXPECT_EQ(f.impl()->currentAnnoScale()->getName(), OdString(u"1:4"));
  EXPECT_NE(f.impl()->currentAnnoScale().get(), own.get());
}

// Writes a record of the database's class: the write gate opens it, `payload` fills it.
void writeRecord(HeaderFixture& f, OdInt16 opcode,
                 const std::function<void(OdDbUndoFiler*)>& payload = {}) {
  f.database->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  OdDbUndoFiler* undoFiler = f.database->activeUndoFiler();
  ASSERT_NE(undoFiler, nullptr);
  undoFiler->writeClass(OdDbDatabase::classDescriptor());
  undoFiler->writeInt16(opcode);
  if (payload)
    payload(undoFiler);
}

TEST(HeaderUndo, HostStringsComeBackWithoutNoticesOrRecord) {
  HeaderFixture f;
  OdDbDatabaseImpl* impl = f.impl();
  f.database->startUndoRecord();
  writeRecord(f, kUndoUsers1, [](OdDbUndoFiler* filer) { filer->writeString(OdString(u"one")); });
  writeRecord(f, kUndoUsers1 + 4,
              [](OdDbUndoFiler* filer) { filer->writeString(OdString(u"five")); });
  writeRecord(f, kUndoBindType, [](OdDbUndoFiler* filer) { filer->writeInt16(-2); });
  // Opcodes without a meaning are passed over.
  for (const OdInt16 opcode : {208, 261, 400})
    writeRecord(f, opcode);
  impl->m_USERS1 = OdString(u"new");
  impl->m_USERS5 = OdString(u"new");
  f.database->undo();
  EXPECT_EQ(impl->m_USERS1, OdString(u"one"));
  EXPECT_EQ(impl->m_USERS5, OdString(u"five"));
  EXPECT_EQ(impl->m_BINDTYPE, -2);
  EXPECT_TRUE(f.log.empty());
  // Nothing was recorded for a redo.
  impl->m_USERS1 = OdString(u"later");
  f.database->redo();
  EXPECT_EQ(impl->m_USERS1, OdString(u"later"));
}

TEST(HeaderUndo, RecordTagGoesBackToTheUndoFiler) {
  HeaderFixture f;
  f.database->startUndoRecord();
  writeRecord(f, kUndoRecordTag, [](OdDbUndoFiler* filer) { filer->writeInt32(42); });
  const OdDbUndoFilerPtr undoFiler = f.impl()->m_pUndoFiler;
  f.database->undo();
  EXPECT_EQ(undoFiler->currentMark(), 42);
}

TEST(HeaderUndo, UcsGroups) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  const OdGePoint3d origin(1.0, 2.0, 3.0);
  const OdGeVector3d xAxis(0.0, 1.0, 0.0);
  const OdGeVector3d yAxis(-1.0, 0.0, 0.0);
  ASSERT_TRUE(oddbSetModelUcs(database, origin, xAxis, yAxis, f.drawing.ucsId, 2));
  f.log.clear();
  const OdUInt32 records = f.pendingRecords();

  // The five stored values, or an origin moved within the tolerance, change nothing.
  EXPECT_FALSE(oddbSetModelUcs(database, origin, xAxis, yAxis, f.drawing.ucsId, 2));
  EXPECT_FALSE(oddbSetModelUcs(database, OdGePoint3d(1.0, 2.0, 3.0 + 5e-11), xAxis, yAxis,
                               f.drawing.ucsId, 2));
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.pendingRecords(), records);

  // The ortho view alone is a change: "UCS" by name only, no check of the view.
  database->startUndoRecord();
  EXPECT_TRUE(oddbSetModelUcs(database, origin, xAxis, yAxis, f.drawing.ucsId, 9));
  EXPECT_EQ(f.log, (Log{"variableWillChange UCS", "variableChanged UCS"}));
  EXPECT_EQ(database->getUCSORTHOVIEW(), 9);
  // Its record holds all five old values.
  EXPECT_TRUE(oddbSetModelUcs(database, OdGePoint3d(), OdGeVector3d(1.0, 0.0, 0.0),
                              OdGeVector3d(0.0, 1.0, 0.0), OdDbObjectId(), 0));
  database->undo();
  EXPECT_EQ(database->getUCSORG(), origin);
  EXPECT_EQ(database->getUCSXDIR(), xAxis);
  EXPECT_EQ(database->getUCSYDIR(), yAxis);
  EXPECT_EQ(database->getUCSNAME(), f.drawing.ucsId);
  EXPECT_EQ(database->getUCSORTHOVIEW(), 2);

  // The paper-space group: "PUCS", its own fields.
  f.log.clear();
  database->startUndoRecord();
  EXPECT_TRUE(oddbSetPaperUcs(database, origin, xAxis, yAxis, OdDbObjectId(), 1));
  EXPECT_EQ(f.log, (Log{"variableWillChange PUCS", "variableChanged PUCS"}));
  EXPECT_EQ(database->getPUCSORG(), origin);
  database->undo();
  EXPECT_EQ(database->getPUCSORG(), OdGePoint3d());
  EXPECT_EQ(database->getPUCSORTHOVIEW(), 0);
  EXPECT_EQ(database->getUCSORG(), origin);
}

TEST(HeaderUndo, LayoutSwitchBringsThePaperSpaceBlockBack) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  const auto addLayout = [&](const OdDbObjectId& blockId) {
    const OdDbLayoutPtr layout = OdDbLayout::createObject();
    layout->setBlockTableRecordId(blockId);
    const OdDbObjectId layoutId = database->addObject(layout.get());
    OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite))->setLayoutId(layoutId);
    return layoutId;
  };
  const OdDbObjectId modelLayout = addLayout(f.drawing.modelSpaceId);
  addLayout(f.drawing.paperSpaceId);
  // A further paper-space block is an entry the table names "*Paper_Space0".
  const OdDbObjectId secondBlock =
      f.drawing.record<OdDbBlockTableRecord>(database->getBlockTableId(), u"*Paper_Space");
  database->setTILEMODE(false);

  // A switch away from the model layout that made the second block the paper-space block.
  database->startUndoRecord();
  writeRecord(f, kUndoLayoutSwitch, [&](OdDbUndoFiler* filer) {
    filer->writeHardPointerId(modelLayout);
    filer->writeHardPointerId(secondBlock);
  });
  database->undo();
  EXPECT_EQ(database->getTILEMODE(), 1);
  EXPECT_EQ(database->getPaperSpaceId(), secondBlock);
  EXPECT_EQ(oddbSymbolRecordName(f.drawing.paperSpaceId), OdString(u"*Paper_Space0"));
}

// The database the test loader gives every block.
OdDbDatabase* gXrefDatabase = nullptr;

OdResult loadTestXref(OdDbBlockTableRecord* block) {
  oddbRecordXrefBlockState(block);
  auto* impl = static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(block));
  impl->m_pXrefDatabase = gXrefDatabase;
  block->setIsUnloaded(false);
  return eOk;
}

TEST(HeaderUndo, XrefUnloadIsUndoneByALoad) {
  HeaderFixture f;
  const OdDbObjectId blockId =
      f.drawing.record<OdDbBlockTableRecord>(f.database->getBlockTableId(), u"XREF");
  const auto open = [&] {
    return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite));
  };
  // The database module installs the loader of xref drawings, which undo uses too.
  const OdDbXrefDrawingLoader installed = oddbXrefDrawingLoader();
  EXPECT_NE(installed, nullptr);
  // A block without a path loads as not found.
  EXPECT_EQ(odTestCodeOf([&] { oddbLoadXrefBlock(open().get()); }), eOk);
  // Without a loader nothing can be loaded, and nothing is recorded.
  oddbSetXrefDrawingLoader(nullptr);
  const OdDbXrefUnloader unloader = oddbXrefUnloader();
  oddbSetXrefUnloader(nullptr);
  const OdUInt32 records = f.pendingRecords();
  EXPECT_EQ(odTestCodeOf([&] { oddbLoadXrefBlock(open().get()); }), eNotImplementedYet);
  EXPECT_EQ(f.pendingRecords(), records);

  const OdDbDatabasePtr xref = f.scope.newDatabase();
  gXrefDatabase = xref.get();
  oddbSetXrefDrawingLoader(&loadTestXref);
  oddbLoadXrefBlock(open().get());
  EXPECT_NE(open()->xrefDatabase(), nullptr);
  f.database->startUndoRecord();
  oddbUnloadXrefBlock(open().get());
  EXPECT_TRUE(open()->isUnloaded());
  EXPECT_EQ(open()->xrefDatabase(), nullptr);
  // The unload record had a database: its undo loads the block again.
  f.database->undo();
  EXPECT_FALSE(open()->isUnloaded());
  EXPECT_NE(open()->xrefDatabase(), nullptr);
  // The load recorded on the way is undone by an unload.
  f.database->redo();
  EXPECT_TRUE(open()->isUnloaded());
  EXPECT_EQ(open()->xrefDatabase(), nullptr);
  oddbSetXrefDrawingLoader(installed);
  oddbSetXrefUnloader(unloader);
}

// Opcode 11 brings a released mapping back and records its release (12); redoing that releases
// it again.
TEST(HeaderUndo, IdMappingComesBackAndGoesAgain) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  database->startUndoRecord();
  writeRecord(f, kUndoIdMapping, [&](OdDbUndoFiler* filer) {
    filer->writeAddress(database);
    filer->writeInt32(OdDb::kDcWriteBlock);
    filer->writeInt32(1);
    filer->writeAddress(database);
    filer->writeHardPointerId(f.drawing.modelSpaceId);
    filer->writeAddress(nullptr);
  });
  database->undo();
  ASSERT_FALSE(f.impl()->m_pXrefIdMapping.isNull());
  EXPECT_EQ(f.impl()->m_xrefIdMappingId, f.drawing.modelSpaceId);
  database->redo();
  EXPECT_TRUE(f.impl()->m_pXrefIdMapping.isNull());
  EXPECT_TRUE(f.impl()->m_xrefIdMappingId.isNull());
}

OdString gRestoredTitle;

void restoreTestSummaryInfo(OdDbDatabase*, OdDbDwgFiler* undoFiler) {
  gRestoredTitle = undoFiler->readString();
}

// Opcode 13 goes to the summary-information code; without it the record cannot be replayed.
TEST(HeaderUndo, SummaryInfoGoesToItsRestorer) {
  HeaderFixture f;
  f.database->startUndoRecord();
  writeRecord(f, kUndoSummaryInfo,
              [](OdDbUndoFiler* filer) { filer->writeString(OdString(u"Title")); });
  oddbSetSummaryInfoRestorer(&restoreTestSummaryInfo);
  f.database->undo();
  oddbSetSummaryInfoRestorer(&oddbUndoSummaryInfo);
  EXPECT_EQ(gRestoredTitle, OdString(u"Title"));
}

TEST(HeaderUndo, SummaryInfoUndoBringsBackThePreviousOne) {
  HeaderFixture f;
  OdDbDatabase* database = f.database.get();
  EXPECT_EQ(oddbGetSummaryInfo(database)->getTitle(), OdString());
  const auto store = [database](const char16_t* title, int customCount) {
    const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
    info->setTitle(OdString(title));
    info->setCustomAt(customCount - 1, OdString(u"k"), OdString(title));
    oddbPutSummaryInfo(info.get());
  };
  f.database->startUndoRecord();
  store(u"first", 2);
  f.database->startUndoRecord();
  store(u"second", 4);
  const OdDbDatabaseSummaryInfoPtr second = oddbGetSummaryInfo(database);
  EXPECT_EQ(second->getTitle(), OdString(u"second"));
  EXPECT_EQ(second->customCount(), 4);

  f.database->undo();
  const OdDbDatabaseSummaryInfoPtr first = oddbGetSummaryInfo(database);
  EXPECT_EQ(first->getTitle(), OdString(u"first"));
  ASSERT_EQ(first->customCount(), 2);
  OdString key;
  OdString value;
  first->getCustomAt(1, key, value);
  EXPECT_EQ(value, OdString(u"first"));
  EXPECT_TRUE(first->findCustom(OdString(u"k"), value));
  EXPECT_FALSE(first->findCustom(OdString(u"K"), value));
  EXPECT_EQ(value, OdString());
  EXPECT_EQ(odTestCodeOf([&] { first->getCustomAt(2, key, value); }), eInvalidIndex);

  // A copy changes nothing until it is stored; one without a database is refused.
  first->setTitle(OdString(u"changed"));
  EXPECT_EQ(oddbGetSummaryInfo(database)->getTitle(), OdString(u"first"));
  first->setDatabase(nullptr);
  EXPECT_EQ(odTestCodeOf([&] { oddbPutSummaryInfo(first.get()); }), eNoDatabase);
}

} // namespace
