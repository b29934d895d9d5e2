/*
 * Tests the records behind views, viewports, coordinate systems, dimension styles, fonts,
 * applications and VX entries, then reference collection by a filer controller and the protocol
 * extensions that treat views alike. A test builds a ViewFixture, adds records by name and either
 * works on them open for write or closes and reopens them, since closing and loading have effects
 * of their own. Filing goes through filers in memory that are rewound between writing and reading.
 * Damaged states are planted in the implementation objects, because public setters refuse many of
 * them. Newer fields saved for old releases are followed through decomposeForSave() and
 * composeForLoad().
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbLayoutImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dbobject_test;
using Kind = OdTestFilerValueKind;

struct ViewFixture {
  ViewFixture() : database(scope.newDatabase()), drawing(database) {
    database->startUndoRecord();
    // The database's VX table id is filled in by hand with a new, empty table. The VX tests find
    // their table through this member.
    OdDbDatabaseImpl::getImpl(database)->m_vxTableId = drawing.add(OdDbVXTable::createObject());
  }

  // The record comes back open for write and stays so while the caller holds the pointer. Tests
  // that need the effects of closing release it or let it go out of scope first.
  template <class Record>
  OdSmartPtr<Record> add(const OdDbObjectId& tableId, const OdChar* name) {
    const OdDbObjectId id = drawing.record<Record>(tableId, name);
    return Record::cast(id.openObjectOrThrow(OdDb::kForWrite));
  }
  OdDbViewTableRecordPtr view(const OdChar* name = u"V") {
    return add<OdDbViewTableRecord>(database->getViewTableId(), name);
  }
  // The default name may be used again and again: the viewport table accepts repeated names, so
  // each call gives a separate record.
  OdDbViewportTableRecordPtr viewport(const OdChar* name = u"*Active") {
    return add<OdDbViewportTableRecord>(database->getViewportTableId(), name);
  }
  template <class Table>
  OdSmartPtr<Table> table(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForWrite) {
    return Table::cast(id.openObjectOrThrow(mode));
  }

  // The order of these members matters: the database is made by the scope and the drawing helper
  // is built on the database. Destruction runs the other way round, with the engine scope last.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  Drawing drawing;
};

// Takes a const record but gives a writable implementation object, which is how the tests plant
// values that the setters would reject.
OdDbAbstractViewTableRecordImpl* viewImpl(const OdDbAbstractViewTableRecord* record) {
  return OdDbAbstractViewTableRecordImpl::getImpl(record);
}

OdDbViewportTableRecordImpl* viewportImpl(const OdDbViewportTableRecord* record) {
  return static_cast<OdDbViewportTableRecordImpl*>(OdDbObjectImpl::getImpl(record));
}

// The value of the first group of the code after the cursor's start; null when absent.
const OdTestFilerValue* group(const OdTestDxfFiler* filer, int code) {
  // A plain scan from the first item, so a code that occurs twice gives its first value. The
  // pointer refers to an entry of the filer's list, so it must be asked for again after the filer
  // is cleared or written to.
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == code)
      return &item;
  }
  return nullptr;
}

bool hasGroup(const OdTestDxfFiler* filer, int code) {
  return group(filer, code) != nullptr;
}

// A DXF filer holding the record's subclass marker followed by the groups.
OdSmartPtr<OdTestDxfFiler> dxfInput(OdDbDatabase* database, const OdChar* subclass,
                                    const std::vector<std::pair<int, double>>& reals,
                                    const std::vector<std::pair<int, OdInt16>>& shorts = {}) {
  OdSmartPtr<OdTestDxfFiler> filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, database);
  filer->writeSubclassMarker(OdString(u"AcDbSymbolTableRecord"));
  filer->writeSubclassMarker(OdString(subclass));
  // The record read from this filer is given the name "R", whatever it was called before.
  filer->writeString(2, OdString(u"R"));
  // The doubles are written before the shorts whatever order a test would like, so a case that
  // depends on mixed order has to build its own filer.
  for (const auto& [code, value] : reals)
    filer->writeDouble(code, value);
  for (const auto& [code, value] : shorts)
    filer->writeInt16(code, value);
  filer->rewind();
  return filer;
}

bool sameValue(const OdTestFilerValue& a, const OdTestFilerValue& b) {
  // Compares the fields that the kind of value does not use as well, and compares doubles exactly.
  // A NaN would therefore differ from itself.
  return a.kind == b.kind && a.integer == b.integer && a.reals[0] == b.reals[0] &&
         a.reals[1] == b.reals[1] && a.reals[2] == b.reals[2] && a.text == b.text && a.id == b.id &&
         a.bytes == b.bytes;
}

// Writes the record, reads it into a fresh record of its class and writes that again: both logs
// must be equal.
void expectDwgRoundTrip(OdDbDatabase* database, const OdDbObject* record,
                        OdDb::DwgVersion version) {
  SCOPED_TRACE(static_cast<int>(version));
  const OdTestDwgFilerPtr first = OdTestDwgFiler::create(OdDb::kFileFiler, version, database);
  record->writeDwgFields(first);
  // The copy is created from the record's runtime class, so one helper serves each record kind. It
  // belongs to no database.
  const OdDbObjectPtr copy = OdDbObject::cast(record->getRxClass()->createInstance());
  first->rewind();
  // A failed assertion leaves only this helper. The calling test carries on with its next version
  // or record.
  ASSERT_EQ(copy->readDwgFields(first), eOk);
  // The reader must take exactly as many values as the writer gave. A field left unread would
  // otherwise go unnoticed, since the values themselves could still match.
  EXPECT_EQ(first->readPosition(), first->values().size());
  const OdTestDwgFilerPtr second = OdTestDwgFiler::create(OdDb::kFileFiler, version, database);
  copy->writeDwgFields(second);
  // Checked before the loop because the second log is indexed with positions of the first.
  ASSERT_EQ(first->values().size(), second->values().size());
  // The first value is the owner, which the copy outside the database does not take.
  for (std::size_t index = 1; index < first->values().size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(sameValue(first->values()[index], second->values()[index]));
  }
}

void expectNear(const OdGePoint3d& a, const OdGePoint3d& b, double tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectNear(const OdGeVector3d& a, const OdGeVector3d& b, double tolerance) {
  // Goes through points so that the comparison by component exists once.
  expectNear(OdGePoint3d(a.x, a.y, a.z), OdGePoint3d(b.x, b.y, b.z), tolerance);
}

OdTestSystemServices* testServices() {
  // The cast is unchecked and holds only while the test services are the ones installed.
  return static_cast<OdTestSystemServices*>(odrxSystemServices());
}

// --- abstract view records ---

TEST(AbstractViewRecord, ViewModeDefaultAndDxfInversion) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  EXPECT_EQ(viewImpl(view)->m_viewMode, 0x10);
  EXPECT_TRUE(view->frontClipAtEye());
  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  view->writeDxfFields(out);
  ASSERT_TRUE(hasGroup(out, 71));
  // Bit 16 is stored the other way round in DXF. The default mode 0x10 is therefore written as 0,
  // and the 16 read below turns into mode 0.
  EXPECT_EQ(group(out, 71)->integer, 0);

  const auto in = dxfInput(f.database, u"AcDbViewTableRecord", {}, {{71, 16}});
  ASSERT_EQ(view->readDxfFields(in), eOk);
  EXPECT_EQ(viewImpl(view)->m_viewMode, 0);
}

TEST(AbstractViewRecord, SetterChecks) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  // A render mode of 7 is ignored without an error and the old 0 stays, while 6 is accepted.
  // Height and width behave differently: they throw on values that are zero or close to it.
  record->setRenderMode(7);
  EXPECT_EQ(record->renderMode(), 0);
  record->setRenderMode(6);
  EXPECT_EQ(record->renderMode(), 6);
  EXPECT_EQ(odTestCodeOf([&] { record->setHeight(1e-10); }), eInvalidInput);
  // The refused height left the default of 9 in place.
  EXPECT_EQ(record->height(), 9.0);
  EXPECT_EQ(odTestCodeOf([&] { record->setWidth(0.0); }), eInvalidInput);
  record->setPerspectiveEnabled(true);
  record->setFrontClipAtEye(false);
  // The default mode 0x10 gains bit 0x01 for perspective, giving 0x11, and then loses 0x10 with
  // the front clip at the eye.
  EXPECT_EQ(viewImpl(record)->m_viewMode, 0x01);
}

TEST(AbstractViewRecord, SetUcsNormalisesAndMarksViewsSaved) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  // A new view has no coordinate system saved with it, and asking for one throws where defaults
  // might be expected.
  EXPECT_EQ(odTestCodeOf([&] {
              OdGePoint3d origin;
              OdGeVector3d x, y;
              view->getUcs(origin, x, y);
            }),
            eBadUCS);
  // Axes of length 2 and 3 are accepted and come back as unit vectors. They only have to be
  // perpendicular.
  view->setUcs(OdGePoint3d(1, 2, 3), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  view->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(xAxis, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(yAxis, OdGeVector3d(0, 1, 0));
  EXPECT_TRUE(view->isUcsAssociatedToView());
  EXPECT_TRUE(view->ucsName().isNull());
  // Starts at -1 so that the 0 checked below must have been written by the call, even though it
  // answers false.
  OdInt32 type = -1;
  EXPECT_FALSE(view->isUcsOrthographic(type));
  EXPECT_EQ(type, 0);

  // The dot product of these axes is 1, so they are not perpendicular. The call throws before it
  // changes anything, and the earlier origin (1, 2, 3) survives.
  EXPECT_EQ(odTestCodeOf(
                [&] { view->setUcs(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(1, 1, 0)); }),
            eInvalidAxis);
  view->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(1, 2, 3));
}

TEST(AbstractViewRecord, OrthographicUcs) {
  ViewFixture f;
  // Type 5 is the left view, so its origin is expected from this drawing variable. The axes follow
  // from the type alone.
  f.database->setUCSORGLEFT(OdGePoint3d(4, 5, 6));
  const OdDbViewportTableRecordPtr record = f.viewport();
  record->setUcs(5, nullptr);
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  record->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(4, 5, 6));
  EXPECT_EQ(xAxis, OdGeVector3d(0, -1, 0));
  EXPECT_EQ(yAxis, OdGeVector3d(0, 0, 1));
  OdInt32 type = 0;
  EXPECT_TRUE(record->isUcsOrthographic(type));
  EXPECT_EQ(type, 5);
  // Type 0 means no orthographic system and cannot be set this way.
  EXPECT_EQ(odTestCodeOf([&] { record->setUcs(0, nullptr); }), eInvalidInput);

  // Outside a database.
  const OdDbViewportTableRecordPtr loose = OdDbViewportTableRecord::createObject();
  EXPECT_EQ(odTestCodeOf([&] { loose->setUcs(3, nullptr); }), eNoDatabase);
  // Written directly, since the setter has just refused to work without a database. The type is
  // still reported as 3, but the answer is false because there is no drawing to compare with.
  viewImpl(loose)->m_orthographicType = 3;
  EXPECT_FALSE(loose->isUcsOrthographic(type));
  EXPECT_EQ(type, 3);
}

TEST(AbstractViewRecord, SetUcsFromRecord) {
  ViewFixture f;
  OdDbUCSTableRecordPtr ucs = f.add<OdDbUCSTableRecord>(f.database->getUCSTableId(), u"U");
  ucs->setOrigin(OdGePoint3d(1, 1, 1));
  ucs->setXAxis(OdGeVector3d(0, 1, 0));
  ucs->setYAxis(OdGeVector3d(-1, 0, 0));
  const OdDbObjectId ucsId = ucs->objectId();
  // Closes the record, which was open for write, before the view opens it by id.
  ucs.release();
  const OdDbViewTableRecordPtr view = f.view();
  view->setUcs(ucsId);
  EXPECT_EQ(view->ucsName(), ucsId);
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  view->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(1, 1, 1));
  EXPECT_EQ(xAxis, OdGeVector3d(0, 1, 0));
  // A UCS that does not open changes nothing.
  EXPECT_NE(odTestCodeOf([&] { view->setUcs(OdDbObjectId()); }), eOk);
  // The failed call throws before the view is touched, so the earlier reference is still there.
  EXPECT_EQ(view->ucsName(), ucsId);
}

TEST(AbstractViewRecord, AuditRepairsTheViewDescription) {
  struct Row {
    const char* name;
    void (*damage)(OdDbAbstractViewTableRecordImpl*);
    bool (*repaired)(const OdDbAbstractViewTableRecordImpl*);
  };
  // Each row breaks one member and names the value the audit puts back. A direction of length 1e-4
  // counts as too short although it is not zero. The mode 0x35 loses its bit 0x20 and keeps the
  // others, which leaves 0x15.
  const Row rows[] = {
      {"height", [](auto* i) { i->m_viewHeight = 0.0; },
       [](auto* i) { return i->m_viewHeight == 1.0; }},
      {"lens", [](auto* i) { i->m_lensLength = -1.0; },
       [](auto* i) { return i->m_lensLength == 50.0; }},
      {"direction", [](auto* i) { i->m_viewDirection = OdGeVector3d(0, 0, 1e-4); },
       [](auto* i) { return i->m_viewDirection == OdGeVector3d::kZAxis; }},
      {"view mode", [](auto* i) { i->m_viewMode = 0x35; },
       [](auto* i) { return i->m_viewMode == 0x15; }},
      {"render mode", [](auto* i) { i->m_renderMode = 9; },
       [](auto* i) { return i->m_renderMode == 0; }},
      {"twist", [](auto* i) { i->m_twistAngle = 1e101; },
       [](auto* i) { return i->m_twistAngle == 0.0; }},
      {"width", [](auto* i) { i->m_viewWidth = 0.0; },
       [](auto* i) { return i->m_viewWidth == 1.0; }},
  };
  ViewFixture f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool fix : {false, true}) {
      const OdDbObjectId id =
          f.drawing.record<OdDbViewTableRecord>(f.database->getViewTableId(), u"V");
      // The temporary pointer closes the damaged record at the end of this statement, so the audit
      // below starts from a fresh open.
      row.damage(viewImpl(OdDbViewTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite))));
      {
        // A fixing audit runs on an object open for write.
        const OdDbViewTableRecordPtr view =
            OdDbViewTableRecord::cast(id.openObjectOrThrow(fix ? OdDb::kForWrite : OdDb::kForRead));
        OdTestAuditInfo audit;
        audit.setFixMode(fix);
        view->audit(&audit);
        // One error exactly: the broken member must not set off the checks of the other members.
        EXPECT_EQ(audit.errorsFound(), 1);
        EXPECT_EQ(audit.errorsFixed(), fix ? 1 : 0);
        // Without fix mode the damage must still be there, so the expected answer is simply the
        // value of the flag.
        EXPECT_EQ(row.repaired(viewImpl(view)), fix);
      }
      // The next pass adds a view named "V" again, so this one is erased first.
      id.openObjectOrThrow(OdDb::kForWrite)->erase();
    }
  }
}

// After loading, a view without a visual style takes the drawing's style named by its render
// mode (files up to 2004) or "2dWireframe" with render mode 0 (later files); a style it has, or a
// name the dictionary lacks, leaves it as it is or without one.
TEST(AbstractViewRecord, LoadChoosesTheVisualStyleFromTheRenderMode) {
  ViewFixture f;
  OdDbDictionaryPtr styles = OdDbDictionary::cast(
      f.database->getVisualStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  std::map<std::u16string, OdDbObjectId> ids;
  // Plain xrecords do as dictionary entries, because the test compares nothing but their ids.
  for (const char16_t* name : {u"2dWireframe", u"Wireframe", u"Flat", u"Gouraud"})
    ids[name] = styles->setEntry(OdString(name), OdDbXrecord::createObject().get());
  // Leaves render mode 2 without an entry to find, for the row that expects no style.
  styles->removeEntryByName(OdString(u"Hidden"));
  styles.release();
  struct Row {
    OdUInt8 renderMode;
    OdDb::DwgVersion version;
    const char16_t* style; // null: no style found
    OdUInt8 renderModeAfter;
  };
  // Mode 4 shows the two rules side by side: up to AC1018 it selects "Gouraud" and stays 4, from
  // AC1021 it is given "2dWireframe" and drops to 0. When no entry is found, as for mode 2, both
  // the style and the mode are left alone.
  const Row rows[] = {
      {4, OdDb::kAC1018, u"Gouraud", 4},     {1, OdDb::kAC1018b, u"Wireframe", 1},
      {0, OdDb::kAC1015, u"2dWireframe", 0}, {2, OdDb::kAC1018, nullptr, 2},
      {4, OdDb::kAC1021, u"2dWireframe", 0}, {3, OdDb::kAC1027, u"2dWireframe", 0},
  };
  const OdDbViewTableRecordPtr view = f.view();
  OdDbAbstractViewTableRecordImpl* impl = viewImpl(view);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.renderMode) << " " << int(row.version));
    // Cleared for each row, since a view that already has a style keeps it and the row would test
    // nothing.
    impl->m_visualStyleId = OdDbObjectId();
    impl->m_renderMode = row.renderMode;
    impl->upgradeAfterLoad(view.get(), OdDb::kDwg, row.version);
    EXPECT_EQ(impl->m_visualStyleId, row.style ? ids[row.style] : OdDbObjectId());
    // The flag tells a style picked while loading from one that the view had itself, and it stays
    // off when nothing was found.
    EXPECT_EQ(impl->m_visualStyleChosen, row.style != nullptr);
    EXPECT_EQ(impl->m_renderMode, row.renderModeAfter);
  }
  // A style of its own stays, and so does the render mode.
  impl->m_visualStyleId = ids[u"Flat"];
  impl->m_renderMode = 4;
  impl->upgradeAfterLoad(view.get(), OdDb::kDwg, OdDb::kAC1021);
  EXPECT_EQ(impl->m_visualStyleId, ids[u"Flat"]);
  EXPECT_EQ(impl->m_renderMode, 4);
  // A style set is no longer one chosen after loading.
  impl->m_visualStyleChosen = true;
  view->setVisualStyle(ids[u"Gouraud"]);
  EXPECT_FALSE(impl->m_visualStyleChosen);
}

TEST(AbstractViewRecord, DwgRoundTripOfEveryRecordKind) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  // The settings here and below differ from the defaults. A field lost on the way would come back
  // as its default and the second log would differ.
  view->setIsPaperspaceView(true);
  view->setUcs(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 1));
  view->setIsCameraPlottable(true);
  view->setRenderMode(3);
  view->setLensLength(35.0);
  const OdDbViewportTableRecordPtr viewport = f.viewport();
  viewport->setLowerLeftCorner(OdGePoint2d(0.25, 0.5));
  viewport->setSnapAngle(0.5);
  viewport->setGridMajor(7);
  viewport->setGridFollow(true);
  const OdDbUCSTableRecordPtr ucs = f.add<OdDbUCSTableRecord>(f.database->getUCSTableId(), u"U");
  ucs->setOrthographicOrigin(3, OdGePoint3d(7, 8, 9));
  const OdDbRegAppTableRecordPtr regApp =
      f.add<OdDbRegAppTableRecord>(f.database->getRegAppTableId(), u"APP");
  // The VX and font records are never added to a table: filing must work for a record outside a
  // database as well.
  const OdDbVXTableRecordPtr vx = OdDbVXTableRecord::createObject();
  vx->setIsOn(true);
  const OdDbFontTableRecordPtr font = OdDbFontTableRecord::createObject();
  font->setName(OdString(u"txt.shx"));
  // These are raw pointers, so the smart pointers above have to stay in scope until the loop is
  // done.
  const OdDbObject* records[] = {view.get(),   viewport.get(), ucs.get(),
                                 regApp.get(), vx.get(),       font.get()};
  for (const OdDbObject* record : records) {
    SCOPED_TRACE(narrow(record->getRxClass()->name()));
    for (OdDb::DwgVersion version :
         {OdDb::kAC1009, OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021})
      expectDwgRoundTrip(f.database, record, version);
  }
}

TEST(AbstractViewRecord, ViewInfoBlockByRelease) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr viewport = f.viewport();
  const auto sizeAt = [&](OdDb::DwgVersion version) {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database);
    // Calls the implementation's own writer, so only the view description is counted and not the
    // record's owner, name or viewport fields.
    viewImpl(viewport)->writeDwg(filer);
    return filer->values().size();
  };
  // 11 values, then the render mode, then the eight fields of AC1021.
  EXPECT_EQ(sizeAt(OdDb::kAC1014), 11u);
  EXPECT_EQ(sizeAt(OdDb::kAC1018b), 12u);
  // Twelve values plus eight new fields make at least 20, hence more than 19.
  EXPECT_GT(sizeAt(OdDb::kAC1021), 19u);

  // Releases that cannot hold the sun still declare it as owned, so that it is written.
  const OdDbObjectId sun = f.drawing.layerZeroId;
  // The id of layer zero serves here, since only the id and the type of the reference are looked
  // at.
  viewImpl(viewport)->m_sunId = sun;
  for (OdDb::DwgVersion version : {OdDb::kAC1009, OdDb::kAC1014, OdDb::kAC1018b, OdDb::kAC1021}) {
    SCOPED_TRACE(static_cast<int>(version));
    const OdTestFilerControllerPtr controller = OdTestFilerController::create();
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version, f.database);
    filer->setController(controller);
    viewImpl(viewport)->writeDwg(filer);
    // The sun has to be the last reference declared and has to be a hard ownership. That is
    // expected for AC1014 and AC1018b, and not for AC1009 or AC1021.
    const bool declared = !controller->references().empty() &&
                          controller->references().back().id == sun &&
                          controller->references().back().type == OdDb::kHardOwnershipRef;
    EXPECT_EQ(declared, version >= OdDb::kAC1010 && version <= OdDb::kAC1018b);
  }
}

// --- view records ---

// Viewport traits that log each call, naming ids through `names`.
class RecordingViewportTraits : public OdGiDummySubEntityTraits<OdGiViewportTraits> {
public:
  void setVisualStyle(OdDbStub* id) override { log("visualStyle", id); }
  // The getters are not read here.
  OdDbStub* visualStyle() const override { return nullptr; }
  bool isDefaultLightingOn() const override { return false; }
  OdUInt8 defaultLightingType() const override { return 0; }
  void ambientLightColor(OdCmPackedColor&) const override {}
  double contrast() const override { return 0.0; }
  double brightness() const override { return 0.0; }
  OdDbStub* background() const override { return nullptr; }
  OdDbStub* renderEnvironment() const override { return nullptr; }
  OdDbStub* renderSettings() const override { return nullptr; }
  void toneOperatorParameters(OdGiToneOperatorParameters&) const override {}
  void setSun(OdDbStub* id) override { log("sun", id); }
  void setDefaultLightingOn(bool on) override { log("lightingOn", on); }
  // The type is a byte, which a stream would print as a character, so it is widened to int.
  void setDefaultLightingType(OdUInt8 type) override { log("lightingType", int(type)); }
  void setAmbientLightColor(const OdCmPackedColor& color) override {
    log("ambient", std::hex, color.color());
  }
  void setContrast(double contrast) override { log("contrast", contrast); }
  void setBrightness(double brightness) override { log("brightness", brightness); }
  void setBackground(OdDbStub* id) override { log("background", id); }
  void setRenderEnvironment(OdDbStub* id) override { log("environment", id); }
  void setRenderSettings(OdDbStub* id) override { log("settings", id); }
  void setToneOperatorParameters(const OdGiToneOperatorParameters& p) override {
    // Gives one line such as "tone 1000 c2ffffff 65 50 1 2": four flags without spaces, the white
    // colour in hex, three levels and the mode. The switch back to decimal is needed for the mode,
    // which would otherwise print in hex.
    log("tone", p.isActive(), p.secondFlag(), p.thirdFlag(), p.backgroundFlag(), ' ', std::hex,
        p.whiteColor().color(), std::dec, ' ', p.levelA(), ' ', p.levelB(), ' ', p.levelC(), ' ',
        p.modeValue());
  }

  // Filled by the test before the call under test. An id that has no entry here is logged as "?",
  // so an unexpected object shows up in the comparison.
  std::map<OdDbStub*, std::string> names;
  std::vector<std::string> calls;

private:
  template <class... Values>
  void log(const char* name, const Values&... values) {
    // A new stream for each call, so a switch to hex in one entry cannot carry over into the next.
    std::ostringstream text;
    text << name << ' ';
    ((text << values), ...);
    calls.push_back(text.str());
  }
  void log(const char* name, OdDbStub* id) {
    // Chosen over the template for ids, so the log holds the names given by the test and not
    // addresses, which change from run to run.
    calls.push_back(std::string(name) + ' ' + (names.count(id) ? names[id] : "?"));
  }
};

OdResBufPtr resBufChain(std::initializer_list<OdResBufPtr> items) {
  OdResBufPtr first;
  OdResBufPtr last;
  for (const OdResBufPtr& item : items) {
    // The first item becomes the head and later ones are hung on the last. An empty list gives a
    // null pointer.
    if (first.isNull())
      first = item;
    else
      last->setNext(item);
    last = item;
  }
  return first;
}

TEST(AbstractViewRecord, SetAttributesHandsTheRenderingSettingsToViewportTraits) {
  using SetUp = std::function<void(ViewFixture&, OdDbViewTableRecord*, RecordingViewportTraits&)>;
  // An object in the database under `name`: in the named-object dictionary when `key` is given.
  const auto object = [](ViewFixture& f, RecordingViewportTraits& traits, const char* name,
                         const OdChar* key = nullptr) {
    const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    // With a key the object becomes an entry of the named-object dictionary, where the environment
    // and settings are looked for. Without one it is merely added to the drawing, for ids that the
    // view itself holds.
    const OdDbObjectId id =
        key ? f.drawing.namedObjects(OdDb::kForWrite)->setEntry(OdString(key), xrecord)
            : f.drawing.add(xrecord);
    traits.names[id.stub()] = name;
    return id;
  };
  const auto tone = [](OdDbViewTableRecord* view, std::initializer_list<OdResBufPtr> items) {
    // The tone settings live in an xrecord in the view's extension dictionary, created here on
    // first use.
    view->openOrCreateExtensionXrecord(OdString(u"ADSK_XREC_TONE_OPERATOR_INFO"))
        ->setFromResBufChain(resBufChain(items).get());
  };
  struct Case {
    const char* name;
    SetUp setUp;
    std::vector<std::string> calls;
  };
  // clang-format off
  const Case cases[] = {
    {"defaults", [](ViewFixture&, OdDbViewTableRecord*, RecordingViewportTraits&) {},
     {"lightingOn 1", "lightingType 1", "ambient c0000000", "brightness 0", "contrast 0",
      "tone 1000 c2ffffff 65 50 1 2"}},
    {"every id, lighting off",
     [&](ViewFixture& f, OdDbViewTableRecord* view, RecordingViewportTraits& traits) {
       view->setVisualStyle(object(f, traits, "style"));
       viewImpl(view)->m_backgroundId = object(f, traits, "back");
       const OdDbXrecordPtr sun = OdDbXrecord::createObject();
       traits.names[view->setSun(sun.get()).stub()] = "sun";
       // With lighting off the type is not passed on: the type 2 set below appears nowhere in the
       // expected calls, which go from "lightingOn 0" straight to the ambient colour.
       viewImpl(view)->m_defaultLightingOn = false;
       viewImpl(view)->m_defaultLightingType = 2;
       viewImpl(view)->m_ambientColor.setColorIndex(3);
       viewImpl(view)->m_brightness = 0.5;
       viewImpl(view)->m_contrast = 0.25;
       object(f, traits, "environment", u"ACAD_RENDER_ENVIRONMENT");
       object(f, traits, "settings", u"ACAD_RENDER_ACTIVE_SETTINGS");
     },
     {"visualStyle style", "sun sun", "background back", "lightingOn 0", "ambient c3000003",
      "brightness 0.5", "contrast 0.25", "environment environment", "settings settings",
      "tone 1000 c2ffffff 65 50 1 2"}},
    {"tone settings; an index takes the next item's colour and skips the one after; a mode out "
     "of range is refused",
     [&](ViewFixture&, OdDbViewTableRecord* view, RecordingViewportTraits&) {
       // Groups 41 to 43 give the levels 1.5, 2 and 3. Index 5 in group 62 takes its colour from
       // the 420 item behind it, giving c2102030, and the 430 item is passed over. Group 72 holds
       // 7 and counts as on. The mode ends at its default of 2, and the 2.5 of group 40 leaves no
       // trace in the call.
       tone(view, {OdResBuf::newRbDouble(40, 2.5), OdResBuf::newRbDouble(41, 1.5),
                   OdResBuf::newRbDouble(42, 2.0), OdResBuf::newRbDouble(43, 3.0),
                   OdResBuf::newRbInt16(62, 5), OdResBuf::newRbInt32(420, 0x102030),
                   OdResBuf::newRbFromOdString(430, OdString(u"skipped")),
                   OdResBuf::newRbInt16(70, 0), OdResBuf::newRbInt16(71, 0),
                   OdResBuf::newRbInt16(72, 7), OdResBuf::newRbInt16(73, 1),
                   OdResBuf::newRbInt16(74, -3), OdResBuf::newRbInt16(75, 1)});
     },
     {"lightingOn 1", "lightingType 1", "ambient c0000000", "brightness 0", "contrast 0",
      "tone 0011 c2102030 1.5 2 3 2"}},
    {"the item after a true colour is skipped; a level out of range is refused",
     [&](ViewFixture&, OdDbViewTableRecord* view, RecordingViewportTraits&) {
       // Group 71 follows the true colour and is skipped, so the second flag stays 0, while group
       // 72 sets the third. A level of 250 is refused and leaves 65 in place; 100 is still
       // accepted.
       tone(view, {OdResBuf::newRbInt32(420, 0x0000FF), OdResBuf::newRbInt16(71, 1),
                   OdResBuf::newRbInt16(72, 1), OdResBuf::newRbDouble(41, 250.0),
                   OdResBuf::newRbDouble(42, 100.0)});
     },
     {"lightingOn 1", "lightingType 1", "ambient c0000000", "brightness 0", "contrast 0",
      "tone 1010 c20000ff 65 100 1 2"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new drawing for each case, so that dictionary entries and xrecords from one case cannot
    // reach the next.
    ViewFixture f;
    const OdDbViewTableRecordPtr view = f.view();
    OdStaticRxObject<RecordingViewportTraits> traits;
    c.setUp(f, view.get(), traits);
    EXPECT_EQ(view->setAttributes(&traits), 0u);
    // The whole list is compared, so the order of the calls counts as well as their values, and so
    // do calls that must not happen.
    EXPECT_EQ(traits.calls, c.calls);
  }

  // Group 40 goes to the caller's double; without the xrecord nothing changes.
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  OdStaticRxObject<OdGiToneOperatorParameters> parameters;
  // Mode 1 is not the default of 2, so a call that reset the parameters instead of leaving them
  // would be noticed.
  ASSERT_TRUE(parameters.setModeValue(1));
  double group40 = -1.0;
  EXPECT_FALSE(view->toneOperatorParameters(parameters, &group40));
  EXPECT_EQ(parameters.modeValue(), 1u);
  EXPECT_EQ(group40, -1.0);
  tone(view.get(), {OdResBuf::newRbDouble(40, 2.5)});
  // The xrecord holds nothing but group 40, so the call succeeds and still leaves the mode at 1:
  // settings that are absent do not fall back to defaults.
  EXPECT_TRUE(view->toneOperatorParameters(parameters, &group40));
  EXPECT_EQ(group40, 2.5);
  EXPECT_EQ(parameters.modeValue(), 1u);
}

TEST(ViewTable, PaperSpaceLensIsWrittenAs50) {
  ViewFixture f;
  OdDbViewTableRecordPtr view = f.view();
  view->setIsPaperspaceView(true);
  view->setLensLength(35.0);
  // Other code may have warned already, so the test counts the increase and not the total.
  const std::size_t warningsBefore = testServices()->m_warnings.size();
  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  view->writeDxfFields(out);
  ASSERT_TRUE(hasGroup(out, 42));
  EXPECT_EQ(group(out, 42)->reals[0], 50.0);
  EXPECT_EQ(testServices()->m_warnings.size(), warningsBefore + 1);
  // Writing corrects the output only. The record keeps 35 until an audit in fix mode, below,
  // stores the 50 in it.
  EXPECT_EQ(view->lensLength(), 35.0);

  const OdDbObjectId id = view->objectId();
  // Closed first, so that the audit runs on a record opened afresh.
  view.release();
  const OdDbViewTableRecordPtr reopened =
      OdDbViewTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  reopened->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(reopened->lensLength(), 50.0);
}

TEST(ViewTable, DxfWidthAndUcsGroups) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  // In a view record group 41 is the width itself, so 20 comes back as 20. A viewport record reads
  // the same group as a ratio of width to height.
  const auto in = dxfInput(f.database, u"AcDbViewTableRecord", {{40, 10.0}, {41, 20.0}});
  ASSERT_EQ(view->readDxfFields(in), eOk);
  EXPECT_EQ(view->height(), 10.0);
  EXPECT_EQ(view->width(), 20.0);

  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  view->writeDxfFields(out);
  // Without a saved coordinate system none of these groups is written; group 72 carries the 0 that
  // says so.
  for (int code : {110, 111, 112, 79, 146, 345, 346})
    EXPECT_FALSE(hasGroup(out, code)) << code;
  EXPECT_EQ(group(out, 72)->integer, 0);
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  view->writeDwgFields(dwg);
  EXPECT_EQ(dwg->values().back().kind, Kind::Bool); // the UCS-saved flag alone

  view->setUcs(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
  // Without this, group() would find items of the first writing.
  out->clear();
  view->writeDxfFields(out);
  EXPECT_FALSE(hasGroup(out, 110)); // the origin at (0, 0, 0) is left out
  EXPECT_TRUE(hasGroup(out, 111));
  EXPECT_TRUE(hasGroup(out, 79));
}

TEST(ViewTable, ViewInfoXrecord) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  // With false the call only looks and creates nothing, so a new view gives null.
  EXPECT_TRUE(view->viewInfoXrecord(false).isNull());
  const OdDbXrecordPtr xrecord = view->viewInfoXrecord(true);
  ASSERT_FALSE(xrecord.isNull());
  std::vector<int> codes;
  // A new xrecord holds four switches, all off, and no object id, which is why the id asked for
  // below is null.
  for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next()) {
    codes.push_back(item->groupCode());
    EXPECT_FALSE(item->getBool());
  }
  EXPECT_EQ(codes, (std::vector<int>{290, 292, 293, 294}));
  EXPECT_TRUE(view->viewInfoObjectId().isNull());

  // An id under 330 counts only before the 293 group.
  const auto chain = [&](std::initializer_list<int> order) {
    // Builds a chain in the order given, so the same items can be tried before and after group
    // 293.
    OdResBufPtr first;
    OdResBufPtr last;
    for (int code : order) {
      const OdResBufPtr item = code == 330 ? OdResBuf::newRbObjectId(330, f.drawing.layerZeroId)
                                           : OdResBuf::newRbBool(code, false);
      if (first.isNull())
        first = item;
      else
        last->setNext(item);
      last = item;
    }
    xrecord->setFromResBufChain(first.get());
  };
  // The chain replaces the whole content of the xrecord, so the two orders do not mix.
  chain({290, 330, 293});
  EXPECT_EQ(view->viewInfoObjectId(), f.drawing.layerZeroId);
  chain({290, 293, 330});
  EXPECT_TRUE(view->viewInfoObjectId().isNull());
}

std::vector<int> roundTripCodes(OdDbObject* record) {
  std::vector<int> codes;
  // Walks from the record to its extension dictionary and on to the round trip xrecord. If either
  // is missing the result is empty, which the tests also use as proof that nothing was saved or
  // that a load cleaned up.
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(record->extensionDictionary().openObjectOrNull());
  if (dictionary.isNull())
    return codes;
  const OdDbXrecordPtr xrecord =
      OdDbXrecord::cast(dictionary->openEntryByName(OdString(u"ACAD_XREC_ROUNDTRIP")));
  if (xrecord.isNull())
    return codes;
  for (OdResBufPtr item = xrecord->getResBufChain(); !item.isNull(); item = item->next())
    codes.push_back(item->groupCode());
  return codes;
}

TEST(ViewTable, RoundTripOfNewerFields) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  view->setVisualStyle(f.drawing.layerZeroId);
  view->setIsCameraPlottable(true);
  view->setRenderMode(4);
  view->setUcs(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 1, 0), OdGeVector3d(-1, 0, 0));
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(view);

  // AC1021 can hold these fields itself, so nothing is set aside.
  impl->decomposeForSave(view, OdDb::kDwg, OdDb::kAC1021);
  EXPECT_TRUE(roundTripCodes(view).empty());
  impl->decomposeForSave(view, OdDb::kDwg, OdDb::kAC1018);
  // Two blocks, each opened by a 102 marker: the plottable flag in group 70 and the visual style
  // in group 340. AC1018 can hold the coordinate system and render mode, so they are not here.
  EXPECT_EQ(roundTripCodes(view), (std::vector<int>{102, 70, 102, 340}));
  // Loading takes the data back and removes the xrecord, so the save for AC1014 below starts
  // clean.
  impl->composeForLoad(view, OdDb::kDwg, OdDb::kAC1018, nullptr);
  EXPECT_TRUE(roundTripCodes(view).empty());

  impl->decomposeForSave(view, OdDb::kDwg, OdDb::kAC1014);
  EXPECT_EQ(roundTripCodes(view),
            (std::vector<int>{102, 70, 102, 340, 102, 72, 10, 10, 10, 146, 79, 102, 281}));
  // The values are wiped here, so what the view holds after the load can only have come from the
  // xrecord.
  view->setVisualStyle(OdDbObjectId());
  view->setIsCameraPlottable(false);
  view->setRenderMode(0);
  view->setUcs(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
  impl->composeForLoad(view, OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_EQ(view->visualStyle(), f.drawing.layerZeroId);
  EXPECT_TRUE(view->isCameraPlottable());
  EXPECT_EQ(view->renderMode(), 4);
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  view->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(xAxis, OdGeVector3d(0, 1, 0));
  // The extension dictionary existed for this xrecord alone and must not stay behind empty. Either
  // no reference or an erased object will do.
  EXPECT_TRUE(view->extensionDictionary().isNull() || view->extensionDictionary().isErased());
}

// --- viewport records ---

TEST(ViewportTable, RoundTripOfTheUcs) {
  ViewFixture f;
  // A name the old releases keep as it is, so that no name block joins the data.
  const OdDbViewportTableRecordPtr record = f.viewport(u"VP");
  record->setUcs(OdGePoint3d(5, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0));
  record->setRenderMode(5);
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(record);
  impl->decomposeForSave(record, OdDb::kDwg, OdDb::kAC1014);
  // The same scheme as for views with the viewport's own codes: one block for the coordinate
  // system and one, group 281, for the render mode.
  EXPECT_EQ(roundTripCodes(record), (std::vector<int>{102, 74, 71, 10, 10, 10, 146, 79, 102, 281}));
  // Overwritten on purpose, so that the origin (5, 0, 0) and mode 5 checked below must come from
  // the saved data.
  record->setUcs(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis);
  record->setRenderMode(0);
  impl->composeForLoad(record, OdDb::kDwg, OdDb::kAC1014, nullptr);
  EXPECT_EQ(record->renderMode(), 5);
  OdGePoint3d origin;
  OdGeVector3d xAxis, yAxis;
  record->getUcs(origin, xAxis, yAxis);
  EXPECT_EQ(origin, OdGePoint3d(5, 0, 0));
  EXPECT_TRUE(roundTripCodes(record).empty());

  // A damaged block fails the load.
  record->openOrCreateExtensionXrecord(OdString(u"ACAD_XREC_ROUNDTRIP"))
      ->setFromResBufChain(OdResBuf::newRbFromOdString(102, OdString(u"UCS")).get());
  // The block consists of its marker and nothing else. The load throws instead of leaving the
  // coordinate system half set.
  EXPECT_EQ(odTestCodeOf([&] { impl->composeForLoad(record, OdDb::kDwg, OdDb::kAC1014, nullptr); }),
            eInvalidResBuf);
}

TEST(ViewportTable, TableRoundTripOncePerRectangle) {
  ViewFixture f;
  const OdDbObjectId tableId = f.database->getViewportTableId();
  OdDbObjectIdArray records;
  // The first two records keep the same default corners and the third takes a smaller rectangle.
  // Their grid values are 7, 8 and 9, so a value that comes back tells which record it was saved
  // from.
  for (int index = 0; index < 3; ++index) {
    const OdDbViewportTableRecordPtr record = f.viewport();
    if (index == 2)
      record->setUpperRightCorner(OdGePoint2d(0.5, 0.5));
    else
      record->setVisualStyle(f.drawing.layerZeroId);
    record->setGridMajor(static_cast<OdInt16>(7 + index));
    records.append(record->objectId());
  }
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(f.table<OdDbViewportTable>(tableId));
  {
    const OdDbViewportTablePtr table = f.table<OdDbViewportTable>(tableId);
    // For viewports these fields are saved on the table and not on the single records. The table
    // is opened in its own block, so it is closed again before the records are changed.
    impl->decomposeForSave(table, OdDb::kDwg, OdDb::kAC1018);
    // The active record's sun rides along as well.
    EXPECT_EQ(roundTripCodes(table), (std::vector<int>{102, 340, 102, 70, 102, 70, 102, 280, 102,
                                                       70, 102, 141, 102, 142, 102, 360}));
  }
  for (const OdDbObjectId& id : records) {
    const OdDbViewportTableRecordPtr record =
        OdDbViewportTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
    // Resets what was saved, so that values found after the load are known to be restored.
    record->setVisualStyle(OdDbObjectId());
    record->setGridMajor(5);
  }
  {
    const OdDbViewportTablePtr table = f.table<OdDbViewportTable>(tableId);
    impl->composeForLoad(table, OdDb::kDwg, OdDb::kAC1018, nullptr);
    EXPECT_TRUE(roundTripCodes(table).empty());
  }
  const auto gridMajor = [](const OdDbObjectId& id) {
    return OdDbViewportTableRecord::cast(id.openObjectOrThrow())->gridMajor();
  };
  // The first record has its 7 back, taken from the data on the table.
  EXPECT_EQ(gridMajor(records[0]), 7);
  EXPECT_EQ(gridMajor(records[1]), 5); // the same rectangle: its data went with the first
  EXPECT_EQ(gridMajor(records[2]), 5);
  EXPECT_EQ(OdDbViewportTableRecord::cast(records[0].openObjectOrThrow())->visualStyle(),
            f.drawing.layerZeroId);
}

TEST(ViewportTable, ActiveRecordUcsTurnsFollowersToPlanView) {
  ViewFixture f;
  OdDbObjectId followerId;
  {
    // A block of its own closes the follower before the active record changes, since it is the
    // engine that opens and turns it afterwards.
    const OdDbViewportTableRecordPtr follower = f.viewport(u"Saved");
    follower->setUcsFollowModeOn(true);
    follower->setViewDirection(OdGeVector3d(1, 1, 1));
    follower->setCenterPoint(OdGePoint2d(3, 4));
    followerId = follower->objectId();
  }
  {
    const OdDbViewportTableRecordPtr active = f.viewport(u"*Active");
    // The active record's coordinate system becomes the drawing's when the record is closed at the
    // end of this block. The header variables below show the new origin, X direction and
    // elevation.
    active->setUcs(OdGePoint3d(1, 0, 0), OdGeVector3d(0, 1, 0), OdGeVector3d(0, 0, 1));
    active->setElevation(2.0);
  }
  EXPECT_EQ(f.database->getUCSORG(), OdGePoint3d(1, 0, 0));
  EXPECT_EQ(f.database->getUCSXDIR(), OdGeVector3d(0, 1, 0));
  EXPECT_EQ(f.database->getELEVATION(), 2.0);
  const OdDbViewportTableRecordPtr follower =
      OdDbViewportTableRecord::cast(followerId.openObjectOrThrow());
  // The plan direction is the cross product of the new axes: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  // The follower's own direction (1, 1, 1) is gone.
  EXPECT_EQ(follower->viewDirection(), OdGeVector3d(1, 0, 0));
  // Zoomed to the extents: without graphics (and nothing drawn) the limits 12 × 9.
  EXPECT_EQ(follower->centerPoint(), OdGePoint2d(6, 4.5));
  EXPECT_EQ(follower->target(), OdGePoint3d(0, 0, 0));
}

TEST(ViewportTable, ConstructorAndDefaults) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  // The centre lies at half the height, 4.5, but not at half the width.
  EXPECT_EQ(record->height(), 9.0);
  EXPECT_DOUBLE_EQ(record->width(), 17.756756755652958);
  EXPECT_EQ(record->centerPoint(), OdGePoint2d(10.42990654205607, 4.5));
  EXPECT_EQ(record->snapIncrements(), OdGeVector2d(0.5, 0.5));
  EXPECT_EQ(record->circleSides(), 100);
  EXPECT_EQ(viewportImpl(record)->m_gridDisplay, 3);
  EXPECT_TRUE(record->isUcsSavedWithViewport());
  // The metric view is the other one scaled by 297 / 9 = 33: the width 17.7567... becomes
  // 585.9729... and the centre (10.4299..., 4.5) becomes (344.1869..., 148.5).
  record->setDefaults(true);
  EXPECT_EQ(record->height(), 297.0);
  EXPECT_DOUBLE_EQ(record->width(), 585.9729729365476);
  EXPECT_EQ(record->centerPoint(), OdGePoint2d(344.1869158878504, 148.5));
  EXPECT_EQ(record->gridIncrements(), OdGeVector2d(10, 10));
  EXPECT_EQ(record->ambientLightColor().colorIndex(), 250);
  // Switching back must restore the first set in full, with nothing left of the metric one.
  record->setDefaults(false);
  EXPECT_EQ(record->height(), 9.0);
  EXPECT_DOUBLE_EQ(record->width(), 17.756756755652958);
}

TEST(ViewportTable, CornerChecks) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  // The setter throws when a corner lies outside the unit square, here with y = 1.2. Reading a
  // file is more lenient, as the rest of the test shows.
  EXPECT_EQ(odTestCodeOf([&] { record->setLowerLeftCorner(OdGePoint2d(0.5, 1.2)); }),
            eInvalidInput);
  const auto in = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  in->writeSubclassMarker(OdString(u"AcDbSymbolTableRecord"));
  in->writeSubclassMarker(OdString(u"AcDbViewportTableRecord"));
  // Both corners have x = 0.5, so the rectangle has no width. The read still succeeds and replaces
  // both corners by the unit square.
  in->writePoint2d(10, OdGePoint2d(0.5, 0.5));
  in->writePoint2d(11, OdGePoint2d(0.5, 1.0));
  in->rewind();
  ASSERT_EQ(record->readDxfFields(in), eOk);
  EXPECT_EQ(record->lowerLeftCorner(), OdGePoint2d(0, 0));
  EXPECT_EQ(record->upperRightCorner(), OdGePoint2d(1, 1));
}

TEST(ViewportCorners, ImpossibleCornersBecomeTheUnitSquare) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  OdDbViewportTableRecordImpl* impl = viewportImpl(record);
  struct Case {
    OdGePoint2d lowerLeft, upperRight;
    bool valid;
  };
  // Valid corners lie within 0 to 1 and the upper right is strictly greater in x and in y. Equal
  // coordinates fail, as in (0, 0.5) to (1, 0.5), which has no height.
  const Case cases[] = {
      {{0, 0}, {1, 1}, true},          {{0.5, 0}, {1, 0.5}, true}, {{0.5, 0.5}, {0.5, 1}, false},
      {{0, 0.5}, {1, 0.5}, false},     {{-0.1, 0}, {1, 1}, false}, {{0, 0}, {1.1, 1}, false},
      {{0.75, 0.2}, {0.25, 1}, false},
  };
  const auto filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  const OdDbFilerControllerPtr controller = OdRxObjectImpl<OdDbFilerController>::createObject();
  OdTestAuditInfo audit;
  // The audit reaches validateCorners() through the filer's controller. With no controller set the
  // corners are repaired in the same way, but nothing is reported.
  controller->setAuditInfo(&audit);
  for (const bool audited : {false, true}) {
    filer->setController(audited ? controller.get() : nullptr);
    for (const Case& c : cases) {
      // The list is emptied for each case, but the two counters keep running, so their values are
      // noted here and differences are checked below.
      audit.m_errors.clear();
      const OdInt32 found = audit.errorsFound();
      const OdInt32 fixed = audit.errorsFixed();
      // Written straight to the members, because the public setters refuse such corners.
      impl->m_lowerLeft = c.lowerLeft;
      impl->m_upperRight = c.upperRight;
      impl->validateCorners(record.get(), filer.get());
      const OdGePoint2d lowerLeft = c.valid ? c.lowerLeft : OdGePoint2d(0, 0);
      const OdGePoint2d upperRight = c.valid ? c.upperRight : OdGePoint2d(1, 1);
      EXPECT_EQ(impl->m_lowerLeft, lowerLeft) << c.lowerLeft.x << "," << c.lowerLeft.y;
      EXPECT_EQ(impl->m_upperRight, upperRight) << c.upperRight.x << "," << c.upperRight.y;
      const bool reported = audited && !c.valid;
      // An assertion, since the lines below read the first error.
      ASSERT_EQ(audit.m_errors.size(), reported ? 1u : 0u);
      EXPECT_EQ(audit.errorsFound() - found, reported ? 1 : 0);
      EXPECT_EQ(audit.errorsFixed() - fixed, reported ? 1 : 0);
      if (reported) {
        EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Not within (0,0)..(1,1)"));
        EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to (0,0)..(1,1)"));
        // Only the fixed text up to the opening bracket is compared, which is 27 characters long.
        EXPECT_EQ(audit.m_errors[0].value.leftPart(27), OdString(u"Tilemode Viewport corners ("));
      }
    }
  }
  // Detached before the locals go: the audit was declared last, so it is destroyed while filer and
  // controller still exist.
  filer->setController(nullptr);
}

TEST(ViewportTable, DxfAspectRatioAndIconBits) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  // Group 41 is width over height here, so a height of 10 and a ratio of 2 give a width of 20.
  // Group 74 packs three switches as bits, 1 + 2 + 4 = 7.
  const auto in =
      dxfInput(f.database, u"AcDbViewportTableRecord", {{40, 10.0}, {41, 2.0}}, {{74, 7}});
  ASSERT_EQ(record->readDxfFields(in), eOk);
  EXPECT_EQ(record->width(), 20.0);
  EXPECT_TRUE(record->iconEnabled());
  EXPECT_TRUE(record->iconAtOrigin());
  EXPECT_TRUE(viewportImpl(record)->m_ucsIconFlag4);

  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  record->writeDxfFields(out);
  EXPECT_EQ(group(out, 41)->reals[0], 2.0);
  EXPECT_EQ(group(out, 74)->integer, 7);
  out->clear();
  record->writeDxfFieldsR12(out);
  // The R12 form has no place for the third switch, so 7 is written as 3.
  EXPECT_EQ(group(out, 74)->integer, 3);
  // Planted directly, since setHeight() refuses 0. The ratio is then written as 0 instead of
  // dividing by zero.
  viewImpl(record)->m_viewHeight = 0.0;
  out->clear();
  record->writeDxfFields(out);
  EXPECT_EQ(group(out, 41)->reals[0], 0.0);
}

TEST(ViewportTable, RoundTripKeyIgnoresTheLocale) {
  // Copied into a string because a later setlocale() call may overwrite the buffer behind the
  // returned pointer.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const OdString key = oddbViewportRoundTripKey(OdGePoint2d(0, 0), OdGePoint2d(1, 1));
  // Restored before the check, so that a failure does not leave the other tests running under a
  // changed locale.
  std::setlocale(LC_NUMERIC, previous.c_str());
  // The key holds the four corner values with three decimals, each followed by an underscore. With
  // a decimal comma in them, a key made under one locale would not be found under another.
  EXPECT_EQ(key, OdString(u"VTR_0.000_0.000_1.000_1.000_"));
}

TEST(ViewportTable, ActiveViewportAndRepeatedNames) {
  ViewFixture f;
  const OdDbObjectId tableId = f.database->getViewportTableId();
  const OdDbObjectId other = f.drawing.record<OdDbViewportTableRecord>(tableId, u"Saved");
  const OdDbObjectId first = f.drawing.record<OdDbViewportTableRecord>(tableId, u"*Active");
  const OdDbObjectId second = f.drawing.record<OdDbViewportTableRecord>(tableId, u"*Active");
  const OdDbObjectId upper = f.drawing.record<OdDbViewportTableRecord>(tableId, u"*ACTIVE");
  // Repeated names give separate records in this table, with the same spelling or in another case.
  EXPECT_NE(first, second);
  EXPECT_NE(second, upper);
  const OdDbViewportTablePtr table = f.table<OdDbViewportTable>(tableId);
  // Among several records of that name the one added first is the active one, although a record
  // named "Saved" stands before it.
  EXPECT_EQ(table->getActiveViewportId(), first);
  // The choice among equal names can be moved to another record, including the one spelled in
  // capitals.
  table->setActiveViewportId(upper);
  EXPECT_EQ(table->getActiveViewportId(), upper);
  // The id exists in the drawing but belongs to a layer, so this table cannot find it.
  EXPECT_EQ(odTestCodeOf([&] { table->setActiveViewportId(f.drawing.layerZeroId); }), eKeyNotFound);
  const OdDbViewportTableRecordPtr empty = OdDbViewportTableRecord::createObject();
  // Names may repeat but may not be missing.
  EXPECT_EQ(odTestCodeOf([&] { table->add(empty); }), eEmptyRecordName);
  EXPECT_FALSE(other.isNull());
}

TEST(ViewportTable, RenameKeepsRepeatedNamesAndCopyTakesTheDraftingAids) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr saved = f.viewport(u"Saved");
  const OdDbViewportTableRecordPtr active = f.viewport(u"*Active");
  // Another record already has this name. The rename goes through all the same, as adding does.
  saved->setName(OdString(u"*Active"));
  EXPECT_EQ(saved->getName(), OdString(u"*Active"));

  active->setLowerLeftCorner(OdGePoint2d(0.25, 0.25));
  active->setSnapBase(OdGePoint2d(3, 4));
  active->setCircleSides(500);
  active->setWidth(42.0);
  active->setUcsPerViewport(false);
  // The copied values differ from the defaults, so those found in the target must have come
  // across: the corner, the snap base, the circle sides, the width and the switch for the
  // coordinate system.
  saved->copyFromObject(active);
  EXPECT_EQ(saved->lowerLeftCorner(), OdGePoint2d(0.25, 0.25));
  EXPECT_EQ(saved->snapBase(), OdGePoint2d(3, 4));
  EXPECT_EQ(saved->circleSides(), 500);
  EXPECT_EQ(saved->width(), 42.0);
  EXPECT_FALSE(saved->isUcsSavedWithViewport());
}

TEST(ViewportTable, AuditOfSnapSpacingInAMetricDrawing) {
  ViewFixture f;
  f.database->setMEASUREMENT(1);
  OdDbViewportTableRecordPtr record = f.viewport();
  record->setSnapIncrements(OdGeVector2d(0, 0));
  // Beyond the range that the audit allows for a coordinate, although the setter takes it.
  record->setCenterPoint(OdGePoint2d(2e100, 0));
  const OdDbObjectId id = record->objectId();
  // Closed and reopened, so the audit works on a record opened afresh.
  record.release();
  record = OdDbViewportTableRecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  record->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 3);
  // The spacing put back depends on the drawing's units: 10 by 10 in this metric drawing.
  EXPECT_EQ(record->snapIncrements(), OdGeVector2d(10, 10));
  // The repaired view is zoomed to the extents: here the middle of the limits.
  const OdGePoint2d middle = (f.database->getLIMMIN() + f.database->getLIMMAX().asVector()) / 2.0;
  EXPECT_EQ(record->centerPoint(), middle);
}

// --- UCS, dimension style, font, application and VX tables ---

TEST(UcsTable, RecordFieldsAndFiling) {
  ViewFixture f;
  const OdDbUCSTableRecordPtr ucs = f.add<OdDbUCSTableRecord>(f.database->getUCSTableId(), u"U");
  EXPECT_EQ(ucs->origin(), OdGePoint3d());
  EXPECT_EQ(ucs->xAxis(), OdGeVector3d::kXAxis);
  // An orthographic type that was never set answers with the record's own origin, which is still
  // (0, 0, 0) here.
  EXPECT_EQ(ucs->orthographicOrigin(2), OdGePoint3d());
  ucs->setOrigin(OdGePoint3d(1, 0, 0));
  ucs->setOrthographicOrigin(1, OdGePoint3d(0, 1, 0));
  ucs->setOrthographicOrigin(3, OdGePoint3d(0, 0, 1));
  EXPECT_EQ(ucs->orthographicOrigin(3), OdGePoint3d(0, 0, 1));
  // Type 2 was never set and now follows the record's new origin, while types 1 and 3 keep points
  // of their own.
  EXPECT_EQ(ucs->orthographicOrigin(2), OdGePoint3d(1, 0, 0));

  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database);
  ucs->writeDxfFields(out);
  EXPECT_FALSE(hasGroup(out, 79));
  EXPECT_FALSE(hasGroup(out, 146));
  EXPECT_FALSE(hasGroup(out, 346));
  out->clear();
  // The same filer is raised by one release and the record written again, so the version is the
  // only difference between the two checks. Group 346 is absent both times.
  out->setDwgVersion(OdDb::kAC1015);
  ucs->writeDxfFields(out);
  EXPECT_TRUE(hasGroup(out, 79));
  EXPECT_TRUE(hasGroup(out, 146));
  EXPECT_FALSE(hasGroup(out, 346));

  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database);
  ucs->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbUCSTableRecordPtr copy = OdDbUCSTableRecord::createObject();
  ASSERT_EQ(copy->readDwgFields(dwg), eOk);
  // The AC1014 data does not carry the orthographic origins. The copy has lost the point (0, 0, 1)
  // for type 3 and falls back on its own origin.
  EXPECT_EQ(copy->orthographicOrigin(3), OdGePoint3d(1, 0, 0));
}

TEST(DimStyleTable, StyleListFiling) {
  ViewFixture f;
  const OdDbDimStyleTablePtr table = f.table<OdDbDimStyleTable>(f.database->getDimStyleTableId());
  const auto in = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  in->writeSubclassMarker(OdString(u"AcDbDimStyleTable"));
  // The count says 2 and three ids follow. The three are kept, so the reader goes by the 340
  // groups and not by the count.
  in->writeInt16(71, 2);
  for (int i = 0; i < 3; ++i)
    in->writeObjectId(340, f.drawing.layerZeroId);
  in->rewind();
  ASSERT_EQ(table->readDxfFields(in), eOk);
  auto* impl = static_cast<OdDbDimStyleTableImpl*>(OdDbSymbolTableImpl::getImpl(table));
  EXPECT_EQ(impl->m_extra.length(), 3u);

  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  table->writeDwgFields(dwg);
  // The list of three is not written out: the DWG data ends with a count of 0, and the DXF data
  // below ends with the bare subclass marker.
  EXPECT_EQ(dwg->values().back().kind, Kind::UInt8);
  EXPECT_EQ(dwg->values().back().integer, 0);
  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  table->writeDxfFields(out);
  EXPECT_EQ(out->items().back().groupCode, 100);
  EXPECT_EQ(out->items().back().text, OdString(u"AcDbDimStyleTable"));

  // Emptied so that the records added next account for the whole list. Adding a style appends its
  // id, in order.
  impl->m_extra.clear();
  const OdDbObjectId a = f.drawing.record<OdDbDimStyleTableRecord>(table->objectId(), u"A");
  const OdDbObjectId b = f.drawing.record<OdDbDimStyleTableRecord>(table->objectId(), u"B");
  ASSERT_EQ(impl->m_extra.length(), 2u);
  EXPECT_EQ(impl->m_extra[0], a);
  EXPECT_EQ(impl->m_extra[1], b);
  // A view record is refused by this table.
  EXPECT_NE(odTestCodeOf([&] { table->add(OdDbViewTableRecord::createObject()); }), eOk);
}

TEST(FontTable, AlternateFontRecord) {
  ViewFixture f;
  const OdDbFontTablePtr table = oddbOpenFontTable(f.database);
  ASSERT_FALSE(table.isNull());
  // Takes the file name from the host's FONTALT setting, "simplex.shx" at this point.
  table->addFontAltRecord();
  EXPECT_TRUE(table->has(OdString(u"simplex.shx")));
  // The record is there already, so a second call fails instead of adding a duplicate. The count
  // below confirms that there is still one.
  EXPECT_NE(odTestCodeOf([&] { table->addFontAltRecord(); }), eOk);
  const OdDbSymbolTableIteratorPtr count = table->newIterator();
  int records = 0;
  for (; !count->done(); count->step())
    ++records;
  EXPECT_EQ(records, 1);

  // With no alternate font named the call does nothing and does not fail, and the table keeps its
  // one record.
  f.scope.host().setFONTALT(OdString());
  table->addFontAltRecord();
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(table)->m_items.length(), 1u);
  // Puts back the name on which the first half of the test relied.
  f.scope.host().setFONTALT(OdString(u"simplex.shx"));
}

TEST(RegAppTable, AcadRecordIsKeptFirst) {
  ViewFixture f;
  const OdDbObjectId tableId = f.database->getRegAppTableId();
  // Together with "ACAD", which the drawing already has, the table now holds four entries with
  // indexes 0 to 3.
  const OdDbObjectId a = f.drawing.record<OdDbRegAppTableRecord>(tableId, u"A");
  f.drawing.record<OdDbRegAppTableRecord>(tableId, u"B");
  f.drawing.record<OdDbRegAppTableRecord>(tableId, u"C");
  auto* impl = static_cast<OdDbRegAppTableImpl*>(
      OdDbSymbolTableImpl::getImpl(f.table<OdDbSymbolTable>(tableId, OdDb::kForRead)));
  // "ACAD" at entry 3 after a swap with A.
  std::swap(impl->m_items[0], impl->m_items[3]);
  // The swap went behind the table's back, so the order by name can no longer be relied on and
  // lookups must not use it.
  impl->m_sorted = false;
  ASSERT_EQ(impl->indexOfId(f.drawing.acadId), 3);
  OdTestAuditInfo audit;
  audit.setFixMode(true);
  // In fix mode the wrong place is reported and put right in one call, which is why the index is 0
  // afterwards.
  impl->checkAcadRegApp(&audit);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"RegApp ACAD has invalid index 3"));
  EXPECT_EQ(impl->indexOfId(f.drawing.acadId), 0);

  // Erasing "ACAD" is refused; another application goes.
  OdDbObjectPtr acad = f.drawing.acadId.openObjectOrThrow(OdDb::kForWrite);
  EXPECT_EQ(acad->erase(), eObjectCantBeErased);
  EXPECT_FALSE(acad->isErased());
  // Lets go of the refused record before the next one is erased.
  acad.release();
  EXPECT_EQ(a.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
}

TEST(RegAppTable, MissingAcadIsCreatedSilently) {
  ViewFixture f;
  // A second application table without "ACAD".
  const OdDbObjectId tableId = f.drawing.add(OdDbRegAppTable::createObject());
  // The table has one entry and no "ACAD", a state that the drawing's own application table does
  // not offer.
  f.drawing.record<OdDbRegAppTableRecord>(tableId, u"A");
  auto* impl = static_cast<OdDbRegAppTableImpl*>(
      OdDbSymbolTableImpl::getImpl(f.table<OdDbSymbolTable>(tableId, OdDb::kForRead)));
  // Reported without fixing when an audit that does not fix asks.
  OdTestAuditInfo report;
  impl->checkAcadRegApp(&report);
  ASSERT_EQ(report.m_errors.size(), 1u);
  EXPECT_EQ(report.m_errors[0].value, OdString(u"RegApp ACAD missing"));
  // The report has not created the record.
  EXPECT_TRUE(impl->getIdByName(OdString(u"ACAD"), false).isNull());

  // Without an audit the same check creates the record and reports nothing. It is placed in front
  // of "A", giving index 0 of two.
  impl->checkAcadRegApp(nullptr);
  const OdDbObjectId acad = impl->getIdByName(OdString(u"ACAD"), false);
  ASSERT_FALSE(acad.isNull());
  EXPECT_EQ(impl->indexOfId(acad), 0);
  EXPECT_EQ(impl->m_items.length(), 2u);
}

TEST(VXTable, AddRulesAndRecordFields) {
  ViewFixture f;
  const OdDbVXTablePtr table =
      f.table<OdDbVXTable>(OdDbDatabaseImpl::getImpl(f.database)->m_vxTableId);
  const OdDbVXTableRecordPtr first = OdDbVXTableRecord::createObject();
  // Three unnamed records go in one after another: the first keeps its empty name, the second is
  // named "1" and the third is left empty again. All three are in the table.
  table->add(first);
  const OdDbVXTableRecordPtr second = OdDbVXTableRecord::createObject();
  table->add(second);
  const OdDbVXTableRecordPtr third = OdDbVXTableRecord::createObject();
  table->add(third);
  EXPECT_TRUE(first->getName().isEmpty());
  EXPECT_EQ(second->getName(), OdString(u"1"));
  EXPECT_TRUE(third->getName().isEmpty());
  EXPECT_EQ(OdDbSymbolTableImpl::getImpl(table)->m_items.length(), 3u);

  // A name with wildcard characters is taken here without an error.
  first->setName(OdString(u"any*name?"));
  first->setNextRecordId(second->objectId());
  first->setIsOn(true);
  const auto out = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  first->writeDxfFields(out);
  // Group 290 holds the on switch and group 348 the link to the next record, from which the chain
  // of VX records is built.
  EXPECT_TRUE(group(out, 290)->integer != 0);
  EXPECT_EQ(group(out, 348)->id, second->objectId());
}

// Both lists of the layout hold the viewports, so that they count as up to date.
void setViewportLists(const OdDbLayoutPtr& layout, const OdDbObjectIdArray& viewports) {
  OdDbLayoutImpl* impl = OdDbLayoutImpl::getImpl(layout);
  impl->m_viewportIds = viewports;
  impl->m_activationIds = viewports;
}

// The layout of paper space with `count` viewports in its list.
OdDbObjectIdArray paperSpaceViewports(ViewFixture& f, int count) {
  const OdDbLayoutPtr layout = OdDbLayout::createObject();
  const OdDbObjectId layoutId = f.drawing.add(layout);
  // Block and layout refer to each other. This call sets one direction and the next statement the
  // other, so either can be reached from its partner.
  layout->setBlockTableRecordId(f.drawing.paperSpaceId);
  OdDbBlockTableRecord::cast(f.drawing.paperSpaceId.openObjectOrThrow(OdDb::kForWrite))
      ->setLayoutId(layoutId);
  OdDbObjectIdArray viewports;
  // Owned by paper space, so that the layout lists them (a viewport off its list is off).
  for (int index = 0; index < count; ++index)
    viewports.append(f.drawing.add(OdDbViewport::createObject(), f.drawing.paperSpaceId));
  // Filled last, when the ids of the viewports are known. They are returned in the same order,
  // which the chain of VX records is later compared with.
  setViewportLists(layout, viewports);
  return viewports;
}

TEST(VXTable, RebuildFromTheLayoutsViewports) {
  ViewFixture f;
  OdDbObjectIdArray viewports = paperSpaceViewports(f, 3);
  // One viewport in the middle is off, so the test can tell a copied state from a constant.
  OdDbViewport::cast(viewports[1].openObjectOrThrow(OdDb::kForWrite))->setOff();
  oddbUpdateVXTable(f.database);

  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(f.database);
  std::vector<OdDbObjectId> chain;
  // Follows the links from the first record in the database until an id is null.
  for (OdDbObjectId id = impl->m_vxFirstRecordId; !id.isNull();) {
    chain.push_back(id);
    // Stops the walk if the links form a ring, which would otherwise never end.
    ASSERT_LE(chain.size(), 3u);
    id = OdDbVXTableRecord::cast(id.openObjectOrThrow())->nextRecordId();
  }
  ASSERT_EQ(chain.size(), 3u);
  for (int index = 0; index < 3; ++index) {
    const OdDbVXTableRecordPtr record = OdDbVXTableRecord::cast(chain[index].openObjectOrThrow());
    // The chain has the order of the layout's list, and each pair refers to each other: the record
    // names its viewport and the viewport names its record.
    EXPECT_EQ(record->viewportId(), viewports[index]);
    EXPECT_EQ(record->isOn(), index != 1);
    EXPECT_EQ(OdDbViewport::cast(viewports[index].openObjectOrThrow())->vxRecordId(), chain[index]);
  }

  // One viewport fewer: the last record goes.
  const OdDbObjectId layoutId =
      OdDbBlockTableRecord::cast(f.drawing.paperSpaceId.openObjectOrThrow())->getLayoutId();
  // The viewport is only taken off the layout's list and still exists. The list is what decides
  // how many records are needed.
  viewports.removeAt(viewports.length() - 1);
  setViewportLists(OdDbLayout::cast(layoutId.openObjectOrThrow(OdDb::kForWrite)), viewports);
  oddbUpdateVXTable(f.database);
  // The two records in front are kept and used again. The second now ends the chain, since a link
  // to the erased record would lead nowhere.
  EXPECT_TRUE(chain[2].isErased());
  EXPECT_FALSE(chain[0].isErased());
  EXPECT_TRUE(OdDbVXTableRecord::cast(chain[1].openObjectOrThrow())->nextRecordId().isNull());
}

TEST(VXTable, ReadRecordSwitchesItsViewport) {
  ViewFixture f;
  const OdDbObjectIdArray viewports = paperSpaceViewports(f, 1);
  const OdDbVXTableRecordPtr record = OdDbVXTableRecord::createObject();
  // The record is given a viewport but is never switched on, and this is the state that gets
  // written.
  record->setViewportId(viewports[0]);
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, f.database);
  record->writeDwgFields(filer);
  filer->rewind();
  const OdDbVXTableRecordPtr read = OdDbVXTableRecord::createObject();
  // Reading has an effect outside the record: it passes its off state on to the viewport it names.
  ASSERT_EQ(read->readDwgFields(filer), eOk);
  EXPECT_FALSE(OdDbViewport::cast(viewports[0].openObjectOrThrow())->isOn());
}

// --- filer controller ---

TEST(FilerReferenceCollection, MarksAndQueues) {
  ViewFixture f;
  const OdDbObjectId owned =
      f.drawing.record<OdDbLayerTableRecord>(f.database->getLayerTableId(), u"L1");
  const OdDbObjectId other =
      f.drawing.record<OdDbLayerTableRecord>(f.database->getLayerTableId(), u"L2");
  const OdDbObjectId erased =
      f.drawing.record<OdDbLayerTableRecord>(f.database->getLayerTableId(), u"L3");
  erased.openObjectOrThrow(OdDb::kForWrite)->erase();
  const OdDbFilerControllerPtr controller = OdRxObjectImpl<OdDbFilerController>::createObject();

  // The first ownership reference queues the object and marks it as written. The second finds that
  // mark and adds nothing, so an object is queued once even when two owners name it.
  controller->addReference(owned, OdDb::kHardOwnershipRef);
  controller->addReference(owned, OdDb::kSoftOwnershipRef);
  EXPECT_EQ(controller->typedIds().size(), 1u);
  EXPECT_TRUE(owned.stub()->hasFlag(OdDbStub::kWritten));

  // While the queue is off the object is not collected, and it stays out when the same reference
  // is added again with the queue on. The count remains 1 through both calls.
  controller->setOwnedQueueOff(true);
  controller->addReference(other, OdDb::kSoftOwnershipRef);
  controller->setOwnedQueueOff(false);
  controller->addReference(other, OdDb::kSoftOwnershipRef);
  EXPECT_EQ(controller->typedIds().size(), 1u);

  // A hard pointer marks its target even when that object is erased, but puts nothing in the
  // queue.
  controller->addReference(erased, OdDb::kHardPointerRef);
  EXPECT_TRUE(erased.stub()->hasFlag(OdDbStub::kHardPointerTarget));
  controller->addReference(erased, OdDb::kHardOwnershipRef);
  // An erased object is not written, even if an owner declares it.
  EXPECT_FALSE(erased.stub()->hasFlag(OdDbStub::kWritten));
  const OdUInt32 flags = other.stub()->flags();
  // A soft pointer leaves no mark at all, so the target's flags are the same before and after.
  controller->addReference(other, OdDb::kSoftPointerRef);
  EXPECT_EQ(other.stub()->flags(), flags);
  EXPECT_EQ(controller->typedIds().size(), 1u);
}

// --- protocol extensions ---

TEST(ViewProtocolExtension, SetViewThenGetters) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  const OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record);
  ASSERT_FALSE(pe.isNull());
  ASSERT_FALSE(OdDbAbstractViewportData::cast(record).isNull());
  struct Row {
    OdGePoint3d target;
    OdGeVector3d direction;
    OdGeVector3d up;
    OdGeVector2d offset;
  };
  // In each row the up vector is perpendicular to the direction, as in (1, 1, 1) and (-1, -1, 2),
  // whose dot product is 0. The getters can then return both vectors as they were given.
  const Row rows[] = {
      {OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), OdGeVector2d()},
      {OdGePoint3d(1, 2, 3), OdGeVector3d(1, 1, 1).normal(), OdGeVector3d(-1, -1, 2).normal(),
       OdGeVector2d(3, -4)},
      {OdGePoint3d(-5, 0, 7), OdGeVector3d(0, -1, 0), OdGeVector3d(1, 0, 0), OdGeVector2d(0.5, 0)},
  };
  for (const Row& row : rows) {
    // The record stores its view in its own terms, with a twist angle and a centre point, so
    // reading back direction, up and offset tests the conversion both ways.
    pe->setView(record, row.target, row.direction, row.up, 40.0, 30.0, false, row.offset);
    expectNear(pe->target(record), row.target, 1e-9);
    expectNear(pe->direction(record), row.direction, 1e-9);
    expectNear(pe->upVector(record), row.up, 1e-9);
    EXPECT_EQ(pe->fieldWidth(record), 40.0);
    EXPECT_EQ(pe->fieldHeight(record), 30.0);
    EXPECT_NEAR(pe->viewOffset(record).x, row.offset.x, 1e-12);
    const OdGeMatrix3d toWorld = pe->eyeToWorld(record);
    // The origin of eye space is the target itself. The offset of (3, -4) in the second row does
    // not shift it.
    expectNear(OdGePoint3d().transformBy(toWorld), row.target, 1e-9);
  }
  // A field width of 0 is refused. The offset is left to its default in this call.
  EXPECT_EQ(odTestCodeOf([&] {
              pe->setView(record, OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, 0.0,
                          1.0, false);
            }),
            eInvalidInput);
}

TEST(ViewProtocolExtension, WholeViewCopyDropsCoincidentBackClip) {
  ViewFixture f;
  const OdDbViewTableRecordPtr source = f.view();
  source->setFrontClipDistance(5.0);
  // The back clip lies 1e-12 behind the front one, too close to count as a separate plane. The
  // copy sets it to 0 and leaves the front clip at 5.
  source->setBackClipDistance(5.0 + 1e-12);
  source->setRenderMode(2);
  const OdDbViewportTableRecordPtr target = f.viewport();
  target->setLowerLeftCorner(OdGePoint2d(0.25, 0.25));
  OdAbstractViewPE::cast(target)->setView(target, source);
  EXPECT_EQ(target->frontClipDistance(), 5.0);
  EXPECT_EQ(target->backClipDistance(), 0.0);
  EXPECT_EQ(target->renderMode(), 2);
  // A view record has no corners to give.
  EXPECT_EQ(target->lowerLeftCorner(), OdGePoint2d(0.25, 0.25));
}

// A graphics view as far as the whole-view copy sees it: a parallel camera, and an extension
// whose class carries the graphics-view extension's name.
struct GsCamera {
  OdGePoint3d target;
  OdGeVector3d direction = OdGeVector3d::kZAxis;
  OdGeVector3d up = OdGeVector3d::kYAxis;
};

class FakeGsViewPE : public OdAbstractViewPE {
public:
  // The class comes from outside because the copy recognises a graphics view by the name of the
  // extension's class. The test registers that name and passes its descriptor in.
  explicit FakeGsViewPE(OdRxClass* descriptor) : m_pDescriptor(descriptor) {}
  OdRxClass* getRxClass() const override { return m_pDescriptor; }
  // Defined further down, after FakeGsView, because it reads a member of that class.
  static const GsCamera& camera(const OdRxObject* object);

  OdGePoint2d lowerLeftCorner(const OdRxObject*) const override { return OdGePoint2d(0, 0); }
  OdGePoint2d upperRightCorner(const OdRxObject*) const override { return OdGePoint2d(1, 1); }
  // The setters here are empty since the view is only ever the source of a copy.
  void setViewport(OdRxObject*, const OdGePoint2d&, const OdGePoint2d&) const override {}
  OdGePoint3d target(const OdRxObject* o) const override { return camera(o).target; }
  OdGeVector3d direction(const OdRxObject* o) const override { return camera(o).direction; }
  OdGeVector3d upVector(const OdRxObject* o) const override { return camera(o).up; }
  double fieldWidth(const OdRxObject*) const override { return 10.0; }
  double fieldHeight(const OdRxObject*) const override { return 10.0; }
  bool isPerspective(const OdRxObject*) const override { return false; }
  OdGeVector2d viewOffset(const OdRxObject*) const override { return OdGeVector2d(); }
  double viewTwist(const OdRxObject*) const override { return 0.0; }
  using OdAbstractViewPE::setView;
  // An override hides the other overloads of the name, so the using declaration above brings the
  // base's whole-view copy back into reach.
  void setView(OdRxObject*, const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double,
               double, bool, const OdGeVector2d&) const override {}
  void setLensLength(OdRxObject*, double) const override {}
  double lensLength(const OdRxObject*) const override { return 50.0; }
  bool isFrontClipOn(const OdRxObject*) const override { return false; }
  void setFrontClipOn(OdRxObject*, bool) const override {}
  bool isBackClipOn(const OdRxObject*) const override { return false; }
  void setBackClipOn(OdRxObject*, bool) const override {}
  bool isFrontClipAtEyeOn(const OdRxObject*) const override { return true; }
  void setFrontClipAtEyeOn(OdRxObject*, bool) const override {}
  double frontClipDistance(const OdRxObject*) const override { return 0.0; }
  void setFrontClipDistance(OdRxObject*, double) const override {}
  double backClipDistance(const OdRxObject*) const override { return 0.0; }
  void setBackClipDistance(OdRxObject*, double) const override {}
  void setRenderMode(OdRxObject*, OdUInt8) const override {}
  OdUInt8 renderMode(const OdRxObject*) const override { return 0; }
  void setVisualStyle(OdRxObject*, const OdDbObjectId&) const override {}
  OdDbObjectId visualStyle(const OdRxObject*) const override { return OdDbObjectId(); }
  void setBackground(OdRxObject*, const OdDbObjectId&) const override {}
  OdDbObjectId background(const OdRxObject*) const override { return OdDbObjectId(); }
  bool isUcsDefined(const OdRxObject*) const override { return false; }
  OdInt32 isUcsOrthographic(const OdRxObject*, const OdDbDatabase*) const override { return 0; }
  using OdAbstractViewPE::setUcs;
  void setUcs(OdRxObject*, const OdGePoint3d&, const OdGeVector3d&,
              const OdGeVector3d&) const override {}
  void setUcs(OdRxObject*, const OdDbObjectId&) const override {}
  void setUcs(OdRxObject*, OdInt32, const OdDbDatabase*) const override {}
  OdDbObjectId ucsName(const OdRxObject*) const override { return OdDbObjectId(); }
  void getUcs(const OdRxObject*, OdGePoint3d&, OdGeVector3d&, OdGeVector3d&) const override {}
  double elevation(const OdRxObject*) const override { return 0.0; }
  void setElevation(OdRxObject*, double) const override {}
  // No extents are offered, so a caller has to manage without them.
  bool viewExtents(const OdRxObject*, OdGeBoundBlock3d&) const override { return false; }
  OdDbObjectId layoutId(const OdRxObject*) const override { return OdDbObjectId(); }

private:
  OdRxClass* m_pDescriptor;
};

class FakeGsView : public OdRxObject {
public:
  // Hands out the extension given by the test when asked for the view protocol and leaves other
  // protocols to the base class.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    if (protocolClass == OdAbstractViewPE::classDescriptor())
      return OdRxObjectPtr(m_pExtension);
    return OdRxObject::queryProtocol(protocolClass);
  }
  GsCamera m_camera;
  // Not owned: the test points it at an object on its stack, which has to outlive the uses of the
  // view.
  OdRxObject* m_pExtension = nullptr;
};

const GsCamera& FakeGsViewPE::camera(const OdRxObject* object) {
  // The cast is unchecked. It holds because this extension is only attached to FakeGsView objects.
  return static_cast<const FakeGsView*>(object)->m_camera;
}

TEST(ViewProtocolExtension, CopyFromAGraphicsViewKeepsTheReferencePoint) {
  ViewFixture f;
  OdRxClass* descriptor = odrxRegisterNewClass(OdString(u"OdAbstractViewPeForGsView"),
                                               OdAbstractViewPE::classDescriptor());
  {
    // The inner block ends the life of the extension before the class it reports is unregistered
    // below.
    OdStaticRxObject<FakeGsViewPE> extension(descriptor);
    const OdSmartPtr<FakeGsView> view = OdRxObjectImpl<FakeGsView>::createObject();
    view->m_pExtension = &extension;
    const OdDbViewportTableRecordPtr record = f.viewport();
    record->setCenterPoint(OdGePoint2d(2, 3));
    struct Row {
      OdGePoint3d source;
      OdGePoint3d target;
      OdGePoint2d centre;
    };
    // With the direction unchanged, the record's reference point stays at (0, 0) in the view
    // plane. The source's (10, 20) becomes the centre, and only its height 5 reaches the target. A
    // shift of 1e-12 counts as none, so the second row takes the source's target as it is.
    const Row rows[] = {
        {OdGePoint3d(10, 20, 5), OdGePoint3d(0, 0, 5), OdGePoint2d(10, 20)},
        {OdGePoint3d(1e-12, 0, 0), OdGePoint3d(1e-12, 0, 0), OdGePoint2d(0, 0)},
    };
    for (const Row& row : rows) {
      view->m_camera.target = row.source;
      OdAbstractViewPE::cast(record)->setView(record, view.get());
      EXPECT_EQ(record->target(), row.target);
      EXPECT_EQ(record->centerPoint(), row.centre);
    }
    // Another direction: the graphics view's offset (none) is taken as it is.
    view->m_camera.direction = OdGeVector3d(1, 0, 0);
    view->m_camera.up = OdGeVector3d::kZAxis;
    view->m_camera.target = OdGePoint3d(7, 8, 9);
    OdAbstractViewPE::cast(record)->setView(record, view.get());
    // The reference point is kept only while the direction is the same. With a new one the target
    // moves to (7, 8, 9) and the centre to (0, 0).
    EXPECT_EQ(record->target(), OdGePoint3d(7, 8, 9));
    EXPECT_EQ(record->centerPoint(), OdGePoint2d(0, 0));
  }
  odrxUnregisterClass(descriptor);
}

TEST(ViewProtocolExtension, ZoomExtents) {
  ViewFixture f;
  const OdDbViewportTableRecordPtr record = f.viewport();
  const OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record);
  const OdGeBoundBlock3d box(OdGePoint3d(-10, -5, -1), OdGePoint3d(10, 5, 1));
  struct Row {
    double factor;
    double width;
  };
  // The box is 20 wide, so the factor 1.1 gives 22. The other factor is just above 1 and adds
  // about 2e-10, which is within the tolerance of 1e-9.
  for (const Row& row : {Row{1.00000000001, 20.0}, Row{1.1, 22.0}}) {
    ASSERT_TRUE(pe->zoomExtents(record, &box, row.factor));
    EXPECT_NEAR(pe->fieldWidth(record), row.width, 1e-9);
  }
  record->setPerspectiveEnabled(true);
  ASSERT_TRUE(pe->zoomExtents(record, &box, 1.1));
  const double width = pe->fieldWidth(record);
  // For perspective the test asks only for a usable number, since the width then depends on the
  // camera as well as on the box.
  EXPECT_TRUE(std::isfinite(width));

  // A lens of 0 gives no camera: nothing changes.
  record->setLensLength(0.0);
  const OdGePoint3d before = pe->target(record);
  // The refusal must come before any change, so the width and target noted above are compared with
  // what the record holds now.
  EXPECT_FALSE(pe->zoomExtents(record, &box, 1.0));
  EXPECT_EQ(pe->fieldWidth(record), width);
  EXPECT_EQ(pe->target(record), before);
}

TEST(ViewProtocolExtension, ViewRecordDraftingAidsAreFixed) {
  ViewFixture f;
  const OdDbViewTableRecordPtr view = f.view();
  const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(view);
  ASSERT_FALSE(data.isNull());
  // A view record has no place for drafting aids. The setters accept the values without an error
  // and drop them, and the getters below answer 100, 5 and (1, 1) regardless.
  data->setCircleSides(view, 7);
  data->setGridMajor(view, 9);
  data->setSnapIncrement(view, OdGeVector2d(3, 3));
  EXPECT_EQ(data->circleSides(view), 100);
  EXPECT_EQ(data->gridMajor(view), 5);
  EXPECT_EQ(data->snapIncrement(view), OdGeVector2d(1, 1));
  EXPECT_EQ(data->upperRightCorner(view), OdGePoint2d(1, 1));
  OdGeBoundBlock3d extents;
  // A view record cannot give extents, and says so by its result instead of throwing.
  EXPECT_FALSE(data->viewExtents(view, extents));

  // Drafting aids copy from a viewport record to another.
  const OdDbViewportTableRecordPtr from = f.viewport();
  from->setGridMajor(8);
  from->setSnapEnabled(true);
  const OdDbViewportTableRecordPtr to = f.viewport();
  OdDbAbstractViewportData::cast(to)->setProps(to, from);
  EXPECT_EQ(to->gridMajor(), 8);
  EXPECT_TRUE(to->snapEnabled());
  // The source has to be something that offers viewport data. A database does not, and the call
  // throws instead of copying nothing in silence.
  EXPECT_EQ(odTestCodeOf([&] { data->setProps(view, f.database); }), eNotThatKindOfClass);
}

} // namespace
