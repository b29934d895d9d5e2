// Dimensions in a running engine: the typed variable accessors, the registration of the rebuild
// extension and the watcher, and the close and style changes that ask for a rebuild.

#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/testsupport/OdTestViewportTextRecorder.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Records the dimensions it is asked to rebuild.
class RecordingRecompute : public OdDbDimensionRecomputePE {
public:
  // These operations stay empty because the tests watch which dimensions are asked to rebuild, not
  // what a rebuild would draw.
  void updateMeasurement(OdDbDimension*) override {}
  void recomputeDimBlock(OdDbDimension* dimension, OdDbDimensionObjectContextData*) override {
    // Keeps the id and not the pointer: the request often comes while the dimension is closing,
    // and the test looks at the list afterwards.
    calls.push_back(dimension->objectId());
  }
  void formatMeasurement(OdDbDimension*, OdString&, double, const OdString&) override {}
  void createRecomputor(OdSmartPtr<OdDimRecomputor>&) override {}

  std::vector<OdDbObjectId> calls;
};

// Holds a database, its current dimension style and a recording extension that is not attached at
// first. A test calls attach() at the point from which rebuild requests should be counted; what
// was created earlier then leaves no entry. Dimensions are handled by id, because closing them is
// what sets off most of the behaviour under test.
class DimensionFixture : public ::testing::Test {
protected:
  DimensionFixture() : database(scope.host().createDatabase(true, 0)) {
    styleId = database->getDIMSTYLE();
  }
  // The class descriptor keeps referring to the extension, which is a member of this object. It
  // has to be detached here, before the members are destroyed.
  ~DimensionFixture() override { detach(); }

  // The extension goes on the class, not on an object, so dimensions already open or already in
  // the drawing find it as well.
  void attach() {
    OdDbAlignedDimension::classDescriptor()->attachExtension(
        OdDbDimensionRecomputePE::classDescriptor(), &recompute);
    attached = true;
  }
  // The flag makes a second call harmless and keeps the destructor from detaching an extension
  // that this fixture didn't attach. Some tests attach one of their own and remove it themselves.
  void detach() {
    if (attached)
      OdDbAlignedDimension::classDescriptor()->detachExtension(
          OdDbDimensionRecomputePE::classDescriptor());
    attached = false;
  }

  // A new aligned dimension in model space on the style, closed.
  OdDbObjectId addDimension(const OdDbObjectId& layerId = OdDbObjectId()) {
    const OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::createObject();
    dimension->setDatabaseDefaults(database.get());
    dimension->setDimensionStyle(styleId);
    dimension->setSecondExtensionOrigin(OdGePoint3d(2, 0, 0));
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(dimension.get());
    // The layer is set while the new dimension is still open, so its first close already sees it.
    // Set later, a dimension meant for the constraints layer would have asked for one rebuild as
    // an ordinary one.
    if (!layerId.isNull())
      EXPECT_EQ(dimension->setLayerId(layerId, true, true), eOk);
    // The id is taken before the local pointer goes out of scope. Letting go of that pointer
    // closes the dimension, and with the extension attached this first close records a rebuild.
    return dimension->objectId();
  }
  OdDbAlignedDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbAlignedDimension::cast(id.openObjectOrThrow(mode));
  }
  OdDbDimStyleTableRecordPtr style(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDimStyleTableRecord::cast(styleId.openObjectOrThrow(mode));
  }

  // The scope comes first because the database is created through its host; destroyed in reverse
  // order, the database goes before the engine does.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectId styleId;
  // Lives as a plain member instead of being freed by reference counting, so the test can read
  // `calls` after the engine has dropped its pointers.
  OdStaticRxObject<RecordingRecompute> recompute;
  bool attached = false;
};

// --- Accessors ---

TEST_F(DimensionFixture, AccessorsGiveTheStyleValueUntilAnOverrideIsSet) {
  // The record is a temporary, so the style is closed again at the end of this statement, before a
  // dimension is made on it.
  style(OdDb::kForWrite)->setDimscale(2.5);
  const OdDbObjectId id = addDimension();
  OdDbAlignedDimensionPtr dimension = open(id, OdDb::kForWrite);
  // No override exists yet, so the accessor passes on the 2.5 of the style.
  EXPECT_EQ(dimension->dimscale(), 2.5);
  dimension->setDimscale(4.0);
  dimension->setDimtad(2);
  dimension->setDimsah(true);
  dimension->setDimpost(u"<> mm");
  OdCmColor grey;
  grey.setColorIndex(9);
  dimension->setDimclrd(grey);
  EXPECT_EQ(dimension->dimscale(), 4.0);
  EXPECT_EQ(dimension->dimtad(), 2);
  EXPECT_TRUE(dimension->dimsah());
  EXPECT_EQ(dimension->dimpost(), OdString(u"<> mm"));
  EXPECT_TRUE(dimension->dimclrd() == grey);
  // Closes the dimension first, so the checks that follow look at the style after the overrides
  // have been through a close.
  dimension.release();
  const OdDbDimStyleTableRecordPtr record = style();
  EXPECT_EQ(record->dimscale(), 2.5) << "the style is never written";
  // The remaining checks cover one variable of each stored kind besides the real: an integer, a
  // flag and a string. All were overridden on the dimension and none may appear in the style.
  EXPECT_EQ(record->dimtad(), 0);
  EXPECT_FALSE(record->dimsah());
  EXPECT_TRUE(record->dimpost().isEmpty());

  // The effective set as a record, and the fill settings through the getters.
  dimension = open(id);
  const OdDbDimStyleTableRecordPtr effective = OdDbDimStyleTableRecord::createObject();
  // The record receives the style's values with the dimension's overrides on top, the same answer
  // the single accessors give, and it shows that the overrides survived the close.
  dimension->getDimstyleData(effective.get());
  EXPECT_EQ(effective->dimscale(), 4.0);
  EXPECT_EQ(effective->dimtad(), 2);
  OdCmColor fill;
  // textFillSettings returns the fill kind and hands the colour back through its argument; both
  // must agree with the separate accessors.
  EXPECT_EQ(dimension->textFillSettings(fill), dimension->dimtfill());
  EXPECT_TRUE(fill == dimension->dimtfillclr());
  EXPECT_EQ(dimension->dimfxlValue(), dimension->dimfxl());
}

// The drawing's header can hold values that differ from its current style. Applying it to a
// dimension must take the style and also store those differences on the dimension.
TEST_F(DimensionFixture, DatabaseStyleTakesTheCurrentStyleAndTheHeaderVariables) {
  style(OdDb::kForWrite)->setDimscale(2.5);
  // Changes the header variable and not the style, so the two now disagree: 4.0 in the header, 2.5
  // in the style.
  database->setDIMSCALE(4.0);
  const OdDbAlignedDimensionPtr dimension = OdDbAlignedDimension::createObject();
  // The dimension was never added to the drawing, which is why the database has to be passed in.
  dimension->applyDatabaseDimStyle(database.get());
  EXPECT_EQ(dimension->dimensionStyle(), database->getDIMSTYLE());
  EXPECT_EQ(dimension->dimscale(), 4.0) << "the header's value, as an override";
  EXPECT_EQ(OdDbDimensionImpl::getImpl(dimension.get())->dimensionStyleName(),
            OdString(u"Standard"));
  // No linetype is set in the header or the style, so both the plain and the effective getter give
  // a null id.
  EXPECT_TRUE(dimension->dimltype().isNull());
  EXPECT_TRUE(dimension->effectiveDimLinetype().isNull());
}

// The accessors on the dimension must apply the same checks as the free functions and report the
// variable by name.
TEST_F(DimensionFixture, SettersRefuseOutOfRangeValuesExceptWhileUndoing) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  struct Case {
    const char* key;
    std::function<void()> set;
  };
  // Each value is just past or well past an end of its range: 9 for Dimdec is one more than 8
  // places, and -1.0 for Dimscale is negative, which differs from the permitted zero.
  const std::vector<Case> cases = {
      {"Dimtad", [&] { dimension->setDimtad(7); }},
      {"Dimatfit", [&] { dimension->setDimatfit(4); }},
      {"Dimscale", [&] { dimension->setDimscale(-1.0); }},
      {"Dimdec", [&] { dimension->setDimdec(9); }},
  };
  const OdResBufPtr before = dimension->getXData(u"ACAD");
  for (const Case& c : cases) {
    try {
      c.set();
      ADD_FAILURE() << c.key << " accepted";
    } catch (const OdError_InvalidSysvarValue& error) {
      EXPECT_EQ(error.name(), OdString(c.key));
    }
  }
  // Compares only whether "ACAD" data exists before and after. A refused setter must not even
  // leave an empty section behind.
  EXPECT_EQ(dimension->getXData(u"ACAD").isNull(), before.isNull()) << "nothing written";
  EXPECT_EQ(dimension->dimtad(), 0);
}

// The engine scope has already registered these classes, so the test can look at the result and at
// what a further attempt does.
TEST_F(DimensionFixture, RecomputeExtensionAndWatcherAreRegisteredOnce) {
  ASSERT_NE(OdDbDimensionRecomputePE::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbDimensionRecomputePE::classDescriptor()->name(),
            OdString(u"OdDbDimensionRecomputePE"));
  ASSERT_NE(OdDbEvalWatcherPE::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbEvalWatcherPE::classDescriptor()->name(), OdString(u"OdDbEvalWatcherPE"));
  // Registering a class again is reported as an error, not ignored, so start-up code must run each
  // registration once. dbErrorCodeOf runs the call and gives the code of the error it throws.
  EXPECT_EQ(dbErrorCodeOf(&OdDbDimensionRecomputePE::rxInit), eExtendedError);
  EXPECT_EQ(dbErrorCodeOf(&OdDbEvalWatcherPE::registerClass), eExtendedError);
  EXPECT_EQ(dbErrorCodeOf(&OdDbDimension::registerClass), eExtendedError);

  const OdDbAlignedDimensionPtr dimension = open(addDimension());
  // Asked for a class from its own line of descent, an object answers with itself; an attached
  // extension matters only for other protocols.
  EXPECT_EQ(dimension->queryProtocol(OdDbDimension::classDescriptor()).get(),
            static_cast<OdRxObject*>(dimension.get()));
  // The watcher is there without any call to attach(), whereas the rebuild extension depends on a
  // module that supplies it.
  EXPECT_FALSE(OdDbEvalWatcherPE::cast(dimension.get()).isNull()) << "the dimension's watcher";
  EXPECT_TRUE(dimension->recomputePE().isNull()) << "no module attached";
  attach();
  // The dimension was open before the extension was attached and still finds it, so the lookup
  // isn't remembered from the earlier null answer.
  EXPECT_EQ(dimension->recomputePE().get(), static_cast<OdRxObject*>(&recompute));
}

// --- The rebuild trigger ---

TEST_F(DimensionFixture, CloseOfAChangedDimensionAsksForARebuild) {
  attach();
  const OdDbObjectId id = addDimension();
  // addDimension has appended and closed a new dimension, which counts as a change.
  EXPECT_EQ(recompute.calls.size(), 1u) << "the first close";
  open(id).release();
  EXPECT_EQ(recompute.calls.size(), 1u) << "read and closed: no rebuild";
  // The opened dimension is a temporary: it is changed, then closed at the end of the statement,
  // and the request comes from that close. By the next line the second entry is in the list.
  open(id, OdDb::kForWrite)->setDimtxt(0.5);
  EXPECT_EQ(recompute.calls.size(), 2u);
  EXPECT_EQ(recompute.calls.back(), id);

  // An explicit request on a dimension open for write always asks.
  open(id, OdDb::kForWrite)->recomputeDimBlock(true);
  // A lower bound and not an exact count, because the close after the explicit request may add an
  // entry of its own.
  EXPECT_GE(recompute.calls.size(), 3u);
}

// Two reasons for staying quiet: no extension to ask, and a dimension on the constraints layer
// even when there is one.
TEST_F(DimensionFixture, ConstraintDimensionsAndMissingModuleAskForNothing) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(u"*ADSK_CONSTRAINTS");
  const OdDbObjectId layerId = oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
  // The leading asterisk marks a reserved name; the test makes sure that it was stored unchanged,
  // since the later layer check depends on it.
  EXPECT_EQ(layer->getName(), OdString(u"*ADSK_CONSTRAINTS"));
  layer.release();

  // Without the module: a change and a close raise nothing and leave the block as it is.
  const OdDbObjectId plain = addDimension();
  {
    // The inner braces close the dimension before the extension is attached, so its change can't
    // add an entry to the list.
    const OdDbAlignedDimensionPtr dimension = open(plain, OdDb::kForWrite);
    const OdDbObjectId block = dimension->dimBlockId();
    EXPECT_NO_THROW(dimension->setDimexe(0.3));
    // An explicit request without a module must do nothing, and must not drop or replace the block
    // the dimension already has.
    EXPECT_NO_THROW(dimension->recomputeDimBlock(true));
    EXPECT_EQ(dimension->dimBlockId(), block);
  }
  attach();
  // With the extension attached, this covers the first close as well: an ordinary dimension would
  // have produced one entry here.
  const OdDbObjectId constraint = addDimension(layerId);
  EXPECT_EQ(open(constraint)->layerId(), layerId);
  open(constraint, OdDb::kForWrite)->setDimtxt(0.5);
  open(constraint, OdDb::kForWrite)->recomputeDimBlock(true);
  EXPECT_TRUE(open(constraint)->isOnConstraintsLayer());
  // The first close, a changed variable and a direct request have all passed by now, and none of
  // them reached the extension.
  EXPECT_TRUE(recompute.calls.empty());
}

// Zero passes the setter's check, since only negative scales are refused, but it doesn't survive
// in a closed dimension.
TEST_F(DimensionFixture, ZeroDimscaleBecomesOneAtClose) {
  const OdDbObjectId id = addDimension();
  {
    const OdDbAlignedDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setDimscale(0.0);
    // While the dimension is open the value reads back as set; the correction belongs to closing,
    // not to the setter.
    EXPECT_EQ(dimension->dimscale(), 0.0);
  }
  // Opened again after the inner braces closed it. The scale is now 1.0, so code that reads a
  // closed dimension doesn't meet the zero.
  EXPECT_EQ(open(id)->dimscale(), 1.0);
}

// A style finds its dimensions through its persistent reactors, and a variable change passes from
// the style to them. The test checks the link first, then a change that must not use it and one
// that must.
TEST_F(DimensionFixture, AStyleVariableChangeRebuildsItsDimensionsAndARenameDoesNot) {
  attach();
  const OdDbObjectId id = addDimension();
  {
    // Opened for reading inside braces, so the style is closed again before the statements below
    // open it for write.
    const OdDbDimStyleTableRecordPtr record = style();
    const OdDbObjectIdArray reactors = record->getPersistentReactors();
    EXPECT_TRUE(std::find(reactors.begin(), reactors.end(), id) != reactors.end())
        << "a dimension follows its style from its first close";
  }
  // Drops the entry from the dimension's first close, which leaves the list to the style's changes
  // alone.
  recompute.calls.clear();
  // The style is written and closed just as in the next change, so the close alone can't be what
  // starts a rebuild; a variable has to differ.
  style(OdDb::kForWrite)->setName(u"Renamed");
  EXPECT_TRUE(recompute.calls.empty()) << "a name is no variable";
  style(OdDb::kForWrite)->setDimasz(0.5);
  // Exactly one request for one changed variable. The dimension itself was not opened by the test,
  // so the request came through the style.
  ASSERT_EQ(recompute.calls.size(), 1u);
  EXPECT_EQ(recompute.calls.front(), id);
}

// Erasing must undo the link made at the first close. Otherwise the style would keep the id of an
// erased dimension among the objects it notifies.
TEST_F(DimensionFixture, AnErasedDimensionLeavesItsStyle) {
  const OdDbObjectId id = addDimension();
  open(id, OdDb::kForWrite)->erase(true);
  const OdDbObjectIdArray reactors = style()->getPersistentReactors();
  EXPECT_TRUE(std::find(reactors.begin(), reactors.end(), id) == reactors.end());
}

// --- Settings in extended data ---

// A section: the application's 1001 item, then the items.
OdResBufPtr section(const OdChar* application, std::initializer_list<OdResBufPtr> items) {
  const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, OdString(application));
  OdResBufPtr last = head;
  // `last` moves along while `head` stays at the 1001 item, which is what the caller gets. With an
  // empty list the result is the 1001 item alone.
  for (const OdResBufPtr& item : items)
    last = last->setNext(item.get());
  return head;
}

// The jog lives in a section of its own, where marker 387 holds flags. From the values below, 2
// records that a position is set and 1 that the jog is on.
TEST_F(DimensionFixture, JogPositionSetsItsFlagsAndFollowsTheDimension) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  EXPECT_FALSE(dimension->hasJog());
  // Without a section the position reads as the origin, so a caller has to ask hasJog() to tell a
  // missing jog from one placed at the origin.
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d::kOrigin);
  dimension->setJogPosition(OdGePoint3d(1, 2, 0));
  EXPECT_TRUE(dimension->jagEnabled());
  EXPECT_EQ(dimension->jagLocation(), OdGePoint3d(1, 2, 0));
  // On a dimension without the section, setting a position also switches the jog on: 1 + 2 = 3.
  EXPECT_EQ(oddbDimXDataValue(dimension->getXData(u"ACAD_DSTYLE_DIMJAG_POSITION"), 387)->getInt16(),
            3);
  dimension->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  // The stored point is transformed with the dimension: 1 + 10 gives 11 in x, and y stays 2.
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d(11, 2, 0));

  // Flags 0: the position is set, the jog stays off.
  dimension->setXData(section(u"ACAD_DSTYLE_DIMJAG_POSITION",
                              {OdResBuf::newRbInt16(1070, 387), OdResBuf::newRbInt16(1070, 0)})
                          .get());
  // The section now exists with flags 0, which counts as a jog switched off on purpose. The setter
  // respects that and adds just the position flag.
  dimension->setJogPosition(OdGePoint3d(5, 5, 0));
  EXPECT_FALSE(dimension->hasJog());
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d(5, 5, 0));
  // 0 with the position flag added is 2. Bit 1 stays clear, which is why hasJog() is false
  // although a position can be read.
  EXPECT_EQ(oddbDimXDataValue(dimension->getXData(u"ACAD_DSTYLE_DIMJAG_POSITION"), 387)->getInt16(),
            2);
  // The same translation as before, but with the jog off the stored point is left at (5, 5, 0).
  dimension->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d(5, 5, 0)) << "no jog, nothing moved";
}

// These settings have no dimension variable behind them; the getters read the sections each time
// they are called. A section is a list of pairs, a 1070 marker followed by its value.
TEST_F(DimensionFixture, LiveSettingsReadTheirSectionsAndDimtalnFallsBackToTheStyle) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  EXPECT_FALSE(dimension->inspectionOn());
  EXPECT_FALSE(dimension->dimtaln());
  // The factor the getter gives for a style that has no DIMJAG section.
  EXPECT_EQ(oddbDimStyleJogHeightFactor(style().get()), 1.5);
  // Extended data is kept under names from the drawing's table of registered applications, so the
  // four names are added before raw chains are stored under them.
  for (const OdChar* application : {u"ACAD_DSTYLE_DIMINSPECT", u"ACAD_DSTYLE_DIMRADIAL_EXTENSION",
                                    u"ACAD_DSTYLE_DIMTALN", u"ACAD_DSTYLE_DIMJAG"})
    database->newRegApp(application);
  // Four pairs in one section: 393 switches inspection on, 394 holds the flags, 395 the label and
  // 396 the rate. The values are a mix of integers and strings, told apart by their group.
  dimension->setXData(
      section(u"ACAD_DSTYLE_DIMINSPECT",
              {OdResBuf::newRbInt16(1070, 393), OdResBuf::newRbInt16(1070, 1),
               OdResBuf::newRbInt16(1070, 394), OdResBuf::newRbInt16(1070, 6),
               OdResBuf::newRbInt16(1070, 395), OdResBuf::newRbFromOdString(1000, u"A1"),
               OdResBuf::newRbInt16(1070, 396), OdResBuf::newRbFromOdString(1000, u"100%")})
          .get());
  // Marker 387 is also used by the jog position section. Markers have a meaning only within their
  // application, so a lookup has to start from the right section.
  dimension->setXData(section(u"ACAD_DSTYLE_DIMRADIAL_EXTENSION",
                              {OdResBuf::newRbInt16(1070, 387), OdResBuf::newRbInt16(1070, 1),
                               OdResBuf::newRbInt16(1070, 390), OdResBuf::newRbDouble(1040, 0.75)})
                          .get());
  EXPECT_TRUE(dimension->inspectionOn());
  EXPECT_EQ(dimension->inspectionFlags(), 6);
  EXPECT_EQ(dimension->inspectionLabel(), OdString(u"A1"));
  EXPECT_EQ(dimension->inspectionRate(), OdString(u"100%"));
  EXPECT_TRUE(dimension->radialExtensionOn());
  // The section has no pair for the start, and a missing pair reads as 0.0 while the end from the
  // same section is still found.
  EXPECT_EQ(dimension->radialExtensionStart(), 0.0);
  EXPECT_EQ(dimension->radialExtensionEnd(), 0.75);
  EXPECT_FALSE(dimension->angularExtensionOn());

  {
    // The braces close the style before the dimension and the later style() calls read it.
    const OdDbDimStyleTableRecordPtr record = style(OdDb::kForWrite);
    record->setXData(section(u"ACAD_DSTYLE_DIMTALN",
                             {OdResBuf::newRbInt16(1070, 392), OdResBuf::newRbInt16(1070, 1)})
                         .get());
    // Storing a second application's chain leaves the first one in place: both the DIMTALN and the
    // DIMJAG settings are read back below.
    record->setXData(section(u"ACAD_DSTYLE_DIMJAG",
                             {OdResBuf::newRbInt16(1070, 388), OdResBuf::newRbDouble(1040, 2.0)})
                         .get());
  }
  EXPECT_TRUE(dimension->dimtaln()) << "the style's section";
  EXPECT_EQ(oddbDimStyleJogHeightFactor(style().get()), 2.0);
  // A stored 0 is an answer of its own. It beats the style's 1, whereas a dimension without this
  // section would go on to ask the style.
  dimension->setXData(section(u"ACAD_DSTYLE_DIMTALN",
                              {OdResBuf::newRbInt16(1070, 392), OdResBuf::newRbInt16(1070, 0)})
                          .get());
  EXPECT_FALSE(dimension->dimtaln()) << "the dimension's own section first";

  // A marker that is no 16-bit integer.
  const OdResBufPtr broken = section(
      u"ACAD_DSTYLE_DIMTALN", {OdResBuf::newRbDouble(1040, 392.0), OdResBuf::newRbInt16(1070, 1)});
  // 392.0 would equal the marker as a number, but the lookup insists on group 1070 and throws.
  // Passing over the item would make a broken chain look like one without the setting.
  EXPECT_EQ(dbErrorCodeOf([&] { oddbDimXDataValue(broken, 392); }), eInvalidResBuf);
}

// Writes the fill overrides into a section, then reads them back into another dimension. Reading
// turns the section into ordinary overrides and removes it, so the values are not held in two
// places.
TEST_F(DimensionFixture, TextFillTravelsInExtendedDataAndComesBack) {
  const OdChar* kApplication = u"ACAD_DSTYLE_DIMTEXT_FILL";
  // Shortens a chain to integers: a 1070 item gives its value, another item its negated group
  // code. Thus -1001 is the application item and 376 a marker, and the two can't be confused.
  const auto items = [](const OdResBufPtr& chain) {
    std::vector<int> codes;
    for (OdResBufPtr item = chain; !item.isNull(); item = item->next())
      codes.push_back(item->groupCode() == 1070 ? item->getInt16() : -item->groupCode());
    return codes;
  };
  OdCmColor green;
  green.setColorIndex(3);

  const OdDbAlignedDimensionPtr source = open(addDimension(), OdDb::kForWrite);
  oddbWriteDimTextFillXData(source.get());
  EXPECT_TRUE(source->getXData(kApplication).isNull()) << "as the style: nothing written";

  source->setDimtfill(1);
  oddbWriteDimTextFillXData(source.get());
  // For a fill of 1 the section stops after the kind. The colour pair is left out because this
  // kind doesn't use it.
  EXPECT_EQ(items(source->getXData(kApplication)), (std::vector<int>{-1001, 376, 1}));

  source->setDimtfill(2);
  source->setDimtfillclr(green);
  oddbWriteDimTextFillXData(source.get());
  const OdResBufPtr written = source->getXData(kApplication);
  // With a fill of 2 the colour follows under marker 377 as a binary 1004 item, which the integer
  // list shows as -1004.
  EXPECT_EQ(items(written), (std::vector<int>{-1001, 376, 2, 377, -1004}));
  const OdBinaryData bytes = OdResBuf::lastInChain(written.get())->getBinaryChunk();
  ASSERT_EQ(bytes.length(), 24u);
  // The colour word takes bytes 8 to 11, lowest byte first. It is put together byte by byte, so
  // the check doesn't depend on the byte order of the machine.
  const OdUInt32 word = OdUInt32(bytes[8]) | (OdUInt32(bytes[9]) << 8) |
                        (OdUInt32(bytes[10]) << 16) | (OdUInt32(bytes[11]) << 24);
  EXPECT_EQ(word, green.color());
  // The first byte repeats the length of the whole chunk, 24, which was checked above.
  EXPECT_EQ(bytes[0], 24);
  EXPECT_EQ(bytes[4], 1);

  // Read back into a dimension without overrides: both values, and the data is gone.
  const OdDbAlignedDimensionPtr target = open(addDimension(), OdDb::kForWrite);
  target->setXData(written.get());
  oddbReadDimTextFillXData(target.get());
  // The target started without overrides and its style has other values, so both results can only
  // come from the section.
  EXPECT_EQ(target->dimtfill(), 2);
  EXPECT_TRUE(target->dimtfillclr() == green);
  EXPECT_TRUE(target->getXData(kApplication).isNull());

  // A value too short for the colour: the colour stays, the data still goes.
  const OdDbAlignedDimensionPtr damaged = open(addDimension(), OdDb::kForWrite);
  // Taken before the damaged data is stored, as the value the colour must still have afterwards.
  const OdCmColor before = damaged->dimtfillclr();
  OdBinaryData shortValue;
  // Eight bytes end exactly where the colour word would begin, so a reader has to test the length
  // before it takes bytes 8 to 11.
  shortValue.resize(8, 0xFF);
  const OdResBufPtr chunk = OdResBuf::newRb(1004);
  chunk->setBinaryChunk(shortValue);
  damaged->setXData(
      section(kApplication, {OdResBuf::newRbInt16(1070, 376), OdResBuf::newRbInt16(1070, 2),
                             OdResBuf::newRbInt16(1070, 377), chunk})
          .get());
  oddbReadDimTextFillXData(damaged.get());
  // The two pairs are judged separately: the fill kind in front of the damaged colour is still
  // taken over.
  EXPECT_EQ(damaged->dimtfill(), 2);
  EXPECT_TRUE(damaged->dimtfillclr() == before);
  EXPECT_TRUE(damaged->getXData(kApplication).isNull());
}

// One table drives the same round trip for seven settings: nothing written while equal to the
// style, a marker and a value once changed, and the value restored on a second dimension whose
// section then disappears.
TEST_F(DimensionFixture, RoundTripSettingsWriteWhatDiffersFromTheStyleAndReadBack) {
  const OdDbObjectId continuous = database->getLinetypeContinuousId();
  // `marker` and `valueGroup` describe the expected pair. `change` makes the source differ from
  // its style, and `changed` tests for that difference on the source's counterpart after reading.
  struct Case {
    OdDbDimXDataApp app;
    const OdChar* name;
    OdInt16 marker;
    int valueGroup;
    std::function<void(OdDbDimension*)> change;
    std::function<bool(const OdDbDimension*)> changed;
  };
  const std::vector<Case> cases = {
      {OdDbDimXDataApp::kExtEnabled, u"ACAD_DSTYLE_DIMEXT_ENABLED", 383, 1070,
       [](OdDbDimension* d) { d->setDimfxlon(true); },
       [](const OdDbDimension* d) { return d->dimfxlon(); }},
      {OdDbDimXDataApp::kExtLength, u"ACAD_DSTYLE_DIMEXT_LENGTH", 378, 1040,
       [](OdDbDimension* d) {
         // The length goes into its section only while DIMFXLON is on, so this row has to switch
         // that on as well or nothing would be written.
         d->setDimfxlon(true);
         d->setDimfxl(2.5);
       },
       [](const OdDbDimension* d) { return d->dimfxl() == 2.5; }},
      {OdDbDimXDataApp::kLinetype, u"ACAD_DSTYLE_DIM_LINETYPE", 380, 1005,
       [&](OdDbDimension* d) { d->setDimltype(continuous); },
       [&](const OdDbDimension* d) { return d->dimltype() == continuous; }},
      {OdDbDimXDataApp::kExt1Linetype, u"ACAD_DSTYLE_DIM_EXT1_LINETYPE", 381, 1005,
       [&](OdDbDimension* d) { d->setDimltex1(continuous); },
       [&](const OdDbDimension* d) { return d->dimltex1() == continuous; }},
      {OdDbDimXDataApp::kExt2Linetype, u"ACAD_DSTYLE_DIM_EXT2_LINETYPE", 382, 1005,
       [&](OdDbDimension* d) { d->setDimltex2(continuous); },
       [&](const OdDbDimension* d) { return d->dimltex2() == continuous; }},
      {OdDbDimXDataApp::kArcSymbol, u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL", 379, 1070,
       [](OdDbDimension* d) { d->setDimarcsym(2); },
       [](const OdDbDimension* d) { return d->dimarcsym() == 2; }},
      {OdDbDimXDataApp::kJogAngle, u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", 384, 1040,
       [](OdDbDimension* d) { d->setDimjogang(1.0); },
       [](const OdDbDimension* d) { return d->dimjogang() == 1.0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    // A fresh source and target for each row, so a section or an override from an earlier setting
    // can't affect the result.
    const OdDbAlignedDimensionPtr source = open(addDimension(), OdDb::kForWrite);
    oddbWriteDimXData(source.get(), c.app);
    // The write is called here although nothing differs; the absence of a section is the expected
    // result, not a failure.
    EXPECT_TRUE(source->getXData(c.name).isNull()) << "as the style: nothing written";
    c.change(source.get());
    oddbWriteDimXData(source.get(), c.app);
    const OdResBufPtr written = source->getXData(c.name);
    ASSERT_FALSE(written.isNull());
    ASSERT_FALSE(written->next().isNull());
    // The chain is the application item, then the marker, then the value. Each link is tested for
    // null before it is followed, and the value's group must fit its kind: 1070, 1040, or 1005 for
    // a handle.
    EXPECT_EQ(written->next()->groupCode(), 1070);
    EXPECT_EQ(written->next()->getInt16(), c.marker);
    ASSERT_FALSE(written->next()->next().isNull());
    EXPECT_EQ(written->next()->next()->groupCode(), c.valueGroup);

    const OdDbAlignedDimensionPtr target = open(addDimension(), OdDb::kForWrite);
    // Makes sure that the target doesn't already have the value, otherwise the check after reading
    // would prove nothing.
    EXPECT_FALSE(c.changed(target.get()));
    target->setXData(written.get());
    oddbReadDimXData(target.get(), c.app);
    EXPECT_TRUE(c.changed(target.get()));
    EXPECT_TRUE(target->getXData(c.name).isNull()) << "the data is removed";
  }

  // DIMFXL is written only while DIMFXLON is on.
  const OdDbAlignedDimensionPtr off = open(addDimension(), OdDb::kForWrite);
  // 7.0 differs from the style, so the comparison with the style would allow the write; it is the
  // switch that holds it back.
  off->setDimfxl(7.0);
  oddbWriteDimXData(off.get(), OdDbDimXDataApp::kExtLength);
  EXPECT_TRUE(off->getXData(u"ACAD_DSTYLE_DIMEXT_LENGTH").isNull());

  // A value of the wrong group changes nothing but still goes.
  const OdDbAlignedDimensionPtr wrong = open(addDimension(), OdDb::kForWrite);
  wrong->setXData(section(u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL",
                          {OdResBuf::newRbInt16(1070, 384), OdResBuf::newRbInt16(1070, 1)})
                      .get());
  // The planted pair has the correct marker 384 but an integer where a real belongs. The angle is
  // noted first so that the test can show it wasn't touched.
  const double angle = wrong->dimjogang();
  oddbReadDimXData(wrong.get(), OdDbDimXDataApp::kJogAngle);
  EXPECT_EQ(wrong->dimjogang(), angle);
  // The section goes whether or not its value could be used, so a bad one isn't met again at the
  // next read.
  EXPECT_TRUE(wrong->getXData(u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL").isNull());
}

// Arrow flips are the one setting here that needs two applications. One selector stands for both
// sections, so a single write or read call has to handle the pair together.
TEST_F(DimensionFixture, ArrowFlipsTravelInTwoSections) {
  const OdChar* kSymbol = u"ACAD_DSTYLE_DIMFLIPARROW_SYMBOL";
  const OdChar* kWhich = u"ACAD_DSTYLE_DIMFLIPARROW_WHICH_SYMBOL";
  const OdDbAlignedDimensionPtr source = open(addDimension(), OdDb::kForWrite);
  oddbWriteDimXData(source.get(), OdDbDimXDataApp::kFlipArrow);
  // With no arrow flipped, nothing is written.
  EXPECT_TRUE(source->getXData(kSymbol).isNull());
  source->setArrowFirstIsFlipped(true);
  source->setArrowSecondIsFlipped(true);
  oddbWriteDimXData(source.get(), OdDbDimXDataApp::kFlipArrow);
  const OdResBufPtr symbol = source->getXData(kSymbol);
  const OdResBufPtr which = source->getXData(kWhich);
  ASSERT_FALSE(oddbDimXDataValue(symbol, 385).isNull());
  // The first section holds 0 under marker 385 even though both arrows are flipped; which arrows
  // those are is found in the second section.
  EXPECT_EQ(oddbDimXDataValue(symbol, 385)->getInt16(), 0);
  ASSERT_FALSE(oddbDimXDataValue(which, 386).isNull());
  // 3 has both low bits set, one for each flipped arrow.
  EXPECT_EQ(oddbDimXDataValue(which, 386)->getInt16(), 3);

  const OdDbAlignedDimensionPtr target = open(addDimension(), OdDb::kForWrite);
  // Both chains must be on the target before the read, since either one alone is half of the
  // setting.
  target->setXData(symbol.get());
  target->setXData(which.get());
  oddbReadDimXData(target.get(), OdDbDimXDataApp::kFlipArrow);
  EXPECT_TRUE(target->isArrowFirstFlipped());
  EXPECT_TRUE(target->isArrowSecondFlipped());
  // One read has removed both sections, not just the one that holds the flip bits.
  EXPECT_TRUE(target->getXData(kSymbol).isNull());
  EXPECT_TRUE(target->getXData(kWhich).isNull());
}

// The same writer and reader also work on a style record. A style has no other style to compare
// with, so its values are measured against the defaults instead.
TEST_F(DimensionFixture, StyleSectionsFollowTheStylesOwnValues) {
  const OdDbDimStyleTableRecordPtr record = style(OdDb::kForWrite);
  const OdDbDimXDataApp apps[] = {OdDbDimXDataApp::kExtEnabled, OdDbDimXDataApp::kExtLength,
                                  OdDbDimXDataApp::kLinetype,   OdDbDimXDataApp::kArcSymbol,
                                  OdDbDimXDataApp::kJogAngle,   OdDbDimXDataApp::kTextFill};
  // A first pass over an unchanged style: writing must be quiet for defaults, or saving would add
  // sections to each style.
  for (const OdDbDimXDataApp app : apps)
    oddbWriteDimXData(record.get(), app);
  for (const OdChar* name : {u"ACAD_DSTYLE_DIMEXT_ENABLED", u"ACAD_DSTYLE_DIMEXT_LENGTH",
                             u"ACAD_DSTYLE_DIM_LINETYPE", u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL",
                             u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", u"ACAD_DSTYLE_DIMTEXT_FILL"})
    EXPECT_TRUE(record->getXData(name).isNull()) << "defaults write nothing";

  OdCmColor red;
  red.setColorIndex(1);
  // Switched on along with the length, because the length is written only while this is set.
  record->setDimfxlon(true);
  record->setDimfxl(3.0);
  record->setDimltype(database->getLinetypeContinuousId());
  record->setDimarcsym(1);
  record->setDimjogang(0.5);
  // Changes the fill colour but leaves the fill kind at 0. The section is then written because of
  // the colour, though the colour itself isn't part of it.
  record->setDimtfillclr(red);
  for (const OdDbDimXDataApp app : apps)
    oddbWriteDimXData(record.get(), app);
  const OdResBufPtr fill = record->getXData(u"ACAD_DSTYLE_DIMTEXT_FILL");
  ASSERT_FALSE(oddbDimXDataValue(fill, 376).isNull()) << "a colour not by block writes";
  // The pair under 376 gives the unchanged kind 0. Since the colour is missing, reading this
  // section back could not restore the red.
  EXPECT_EQ(oddbDimXDataValue(fill, 376)->getInt16(), 0);
  EXPECT_TRUE(oddbDimXDataValue(fill, 377).isNull()) << "the colour only with a fill of 2";

  // Back into the default values of a fresh record: each value returns, each section goes.
  const OdResBufPtr sections[] = {record->getXData(u"ACAD_DSTYLE_DIMEXT_ENABLED"),
                                  record->getXData(u"ACAD_DSTYLE_DIMEXT_LENGTH"),
                                  record->getXData(u"ACAD_DSTYLE_DIM_LINETYPE"),
                                  record->getXData(u"ACAD_DSTYLE_DIMARC_LENGTH_SYMBOL"),
                                  record->getXData(u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL")};
  const OdDbDimStyleTableRecordPtr copy = OdDbDimStyleTableRecord::createObject();
  copy->setName(u"Copy");
  // The copy goes into the same drawing, where the handle stored for the linetype leads to a
  // linetype record; a record outside a database has nothing to look a handle up in.
  OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrThrow(OdDb::kForWrite))
      ->add(copy.get());
  for (const OdResBufPtr& section : sections)
    copy->setXData(section.get());
  // The list includes the text fill although no such section was copied, so this also reads a
  // setting whose section is absent.
  for (const OdDbDimXDataApp app : apps)
    oddbReadDimXData(copy.get(), app);
  // These five values were at their defaults in the new record, so each of them must have come
  // from its section.
  EXPECT_TRUE(copy->dimfxlon());
  EXPECT_EQ(copy->dimfxl(), 3.0);
  EXPECT_EQ(copy->dimltype(), database->getLinetypeContinuousId());
  EXPECT_EQ(copy->dimarcsym(), 1);
  EXPECT_EQ(copy->dimjogang(), 0.5);
  EXPECT_TRUE(copy->getXData(u"ACAD_DSTYLE_DIMEXT_LENGTH").isNull());
}

// --- Services of the block rebuild ---

TEST_F(DimensionFixture, TextFieldIsCopiedWithItsChildrenReplacingTheTargets) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  const OdDbLinePtr target = OdDbLine::createObject();
  OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(target.get());
  // Without a field under "TEXT" there is nothing to copy, and the call reports that as an error
  // instead of leaving the target quietly unchanged.
  EXPECT_EQ(dbErrorCodeOf([&] { dimension->copyTextFieldTo(target.get()); }), eInvalidInput);

  const OdDbFieldPtr first = OdDbField::createObject();
  const OdDbFieldPtr second = OdDbField::createObject();
  const OdDbFieldPtr text = OdDbField::createObject();
  // The field is attached to the dimension before its code and children are set, so it already
  // belongs to the drawing when the children are given to it.
  dimension->setField(u"TEXT", text.get());
  first->setEvaluatedText(u"12");
  second->setEvaluatedText(u"mm");
  OdArray<OdDbFieldPtr> children;
  children.append(first);
  children.append(second);
  // The code refers to the children by position, _FldIdx 0 for "12" and _FldIdx 1 for "mm". A copy
  // therefore has to keep both the number and the order of the children.
  text->setFieldCode(u"%<\\_FldIdx 0>% %<\\_FldIdx 1>%", 0, children);
  const OdString code = text->fieldCode();
  ASSERT_EQ(text->childCount(), 2u);

  // Gives the target a field of its own first, so that the copy has to replace one and not merely
  // fill an empty place.
  target->setField(u"TEXT", OdDbField::createObject().get());
  dimension->copyTextFieldTo(target.get());
  const OdDbFieldPtr copied = target->openField(u"TEXT");
  ASSERT_FALSE(copied.isNull());
  // Equal code but another id: the target owns a separate field, and changing one later doesn't
  // change the other.
  EXPECT_NE(copied->objectId(), text->objectId());
  EXPECT_EQ(copied->fieldCode(), code);
  ASSERT_EQ(copied->childCount(), 2u) << "each child once";
  for (OdUInt32 index = 0; index < 2; ++index)
    EXPECT_NE(copied->childId(index), text->childId(index)) << "the children are copies";
  // A copy that moved the children instead of cloning them would leave fewer than two here.
  EXPECT_EQ(text->childCount(), 2u) << "the dimension keeps its own";
}

// Looks blocks up by name: an ordinary one, a reserved one, a missing one, and one that has been
// erased.
TEST_F(DimensionFixture, BlockIdByNameFindsLiveRecordsOnly) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"Frame");
  const OdDbObjectId id = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
  EXPECT_EQ(oddbGetBlockIdByName(database.get(), u"Frame"), id);
  EXPECT_EQ(oddbGetBlockIdByName(database.get(), u"*Model_Space"), database->getModelSpaceId());
  // An unknown name gives a null id and no error, so callers have to test the result before they
  // open it.
  EXPECT_TRUE(oddbGetBlockIdByName(database.get(), u"Missing").isNull());
  // Still open from its creation, so it can be erased directly. The record's id remains known to
  // the drawing, yet the lookup by name must no longer give it.
  block->erase(true);
  EXPECT_TRUE(oddbGetBlockIdByName(database.get(), u"Frame").isNull());
}

// --- Audit, elevation, copies and annotation scales ---

TEST_F(DimensionFixture, AuditReportsAndResetsAnglesBeyondTheLimit) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension.get());
  impl->setGroup54Value(5e10);
  // A negative value, which shows that the limit applies to the size of the angle and not just to
  // large positive ones.
  dimension->setObliqueAngle(-2e10);
  dimension->setTextRotation(1e11);
  // The reporting pass has to come first: it leaves the angles as they are, so the fixing pass
  // still finds the same three errors.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix ? "fix" : "report");
    OdTestAuditInfo info;
    info.setFixMode(fix);
    dimension->audit(&info);
    std::vector<std::string> names;
    for (const OdTestAuditInfo::Error& error : info.m_errors) {
      names.push_back(narrow(error.value));
      EXPECT_EQ(error.defaultValue, OdString(u"Set to 0"));
    }
    ASSERT_EQ(names.size(), 3u);
    // rfind with position 0 tests for a prefix. The text after the bracket holds the offending
    // number, whose format isn't part of the check. The order of the messages is fixed by the
    // audit and not by the order in which the angles were set.
    EXPECT_EQ(names[0].rfind("Dimension block rotation (", 0), 0u) << names[0];
    EXPECT_EQ(names[1].rfind("Dimension oblique angle (", 0), 0u) << names[1];
    EXPECT_EQ(names[2].rfind("Dimension text rotation (", 0), 0u) << names[2];
    EXPECT_EQ(info.errorsFound(), 3);
    // Errors found are counted in both modes, errors fixed only when fixing is on.
    EXPECT_EQ(info.numErrorsFixed(), fix ? 3 : 0);
    EXPECT_EQ(dimension->textRotation(), fix ? 0.0 : 1e11);
    EXPECT_EQ(dimension->obliqueAngle(), fix ? 0.0 : -2e10);
    EXPECT_EQ(impl->group54Value(), fix ? 0.0 : 5e10);
  }
}

// Two kinds of wrong reference, each to an existing object of the wrong type. A test for a null or
// erased id alone would miss both.
TEST_F(DimensionFixture, AuditRepointsABadStyleAndABadTextStyle) {
  // Joins what was found and what was done into one line per error, so that a whole report can be
  // compared at once.
  const auto values = [](const OdTestAuditInfo& info) {
    std::vector<std::string> lines;
    for (const OdTestAuditInfo::Error& error : info.m_errors)
      lines.push_back(narrow(error.value) + " | " + narrow(error.defaultValue));
    return lines;
  };
  // A style id that names no dimension style: the table's first style takes its place.
  const OdDbAlignedDimensionPtr dangling = open(addDimension(), OdDb::kForWrite);
  // Written through the implementation object, so the id of a block table record gets in where a
  // dimension style belongs.
  OdDbDimensionImpl::getImpl(dangling.get())->setDimStyleId(database->getModelSpaceId());
  OdTestAuditInfo styleAudit;
  styleAudit.setFixMode(true);
  dangling->audit(&styleAudit);
  ASSERT_EQ(values(styleAudit).size(), 1u);
  EXPECT_EQ(values(styleAudit)[0].rfind("DimensionStyle (", 0), 0u) << values(styleAudit)[0];
  EXPECT_EQ(dangling->dimensionStyle(), styleId) << "the table's first style";
  EXPECT_EQ(styleAudit.errorsFixed(), 1);

  // A text style override that names no text style: the standard one as an override.
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  // The false turns off the setter's check, which would otherwise refuse a layer as text style.
  oddbSetDimtxsty(dimension.get(), database->getLayerZeroId(), false);
  OdTestAuditInfo report;
  report.setFixMode(false);
  // In report mode the message already says "Set to Default", but the value must stay; the text
  // describes the remedy, not something that has happened.
  dimension->audit(&report);
  EXPECT_EQ(values(report),
            (std::vector<std::string>{"Dimension TextStyleTableRecord | Set to Default"}));
  EXPECT_EQ(dimension->dimtxsty(), database->getLayerZeroId()) << "reported only";
  OdTestAuditInfo fix;
  fix.setFixMode(true);
  dimension->audit(&fix);
  EXPECT_EQ(fix.errorsFixed(), 1);
  EXPECT_EQ(dimension->dimtxsty(), database->getTextStyleStandardId());

  // A last reporting pass over both dimensions, to show that the repairs hold and that the audit
  // doesn't object to its own results.
  OdTestAuditInfo again;
  again.setFixMode(false);
  dimension->audit(&again);
  dangling->audit(&again);
  EXPECT_EQ(again.errorsFound(), 0) << "nothing left to repair";
}

// Flattening a dimension to an elevation has to move the points that lie in its plane and leave
// alone those with another role. Which of the definition points belong to the plane depends on the
// kind of dimension.
TEST_F(DimensionFixture, MoveToElevationMovesEachKindsPlanePoints) {
  struct Case {
    OdRxClass* kind;
    std::vector<int> moved; // which of the kind points 0..2 follow
  };
  const Case cases[] = {
      {OdDbAlignedDimension::classDescriptor(), {0, 1}},
      {OdDbRotatedDimension::classDescriptor(), {0, 1}},
      {OdDbOrdinateDimension::classDescriptor(), {0, 1}},
      {OdDb3PointAngularDimension::classDescriptor(), {0, 1, 2}},
      {OdDb2LineAngularDimension::classDescriptor(), {0, 1, 2}},
      {OdDbRadialDimension::classDescriptor(), {2}},
      {OdDbDiametricDimension::classDescriptor(), {2}},
  };
  // A plane tilted about x: world z of a plane point depends on its plane z.
  const OdGeVector3d normal = OdGeVector3d(0, 1, 1).normal();
  const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
  // The inverse is passed in beside the matrix and also serves the test, which measures results in
  // plane coordinates.
  const OdGeMatrix3d toPlane = toWorld.inverse();
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.kind->name()));
    const OdDbDimensionPtr dimension = OdDbDimension::cast(c.kind->createInstance());
    OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension.get());
    impl->setNormal(normal);
    // (1, 2, 5) is given in plane coordinates and turned into a world point, so all the points
    // start at a plane z of 5 and a point that wasn't moved is easy to tell.
    const OdGePoint3d start = OdGePoint3d(1, 2, 5).transformBy(toWorld);
    impl->setDimLinePoint(start);
    for (int i = 0; i < 3; ++i)
      impl->setDefinitionPoint(i, start);
    // The text position is already kept in plane coordinates, so it is set without the transform.
    // It is compared exactly below: its z simply becomes 2.
    impl->setTextPosition(OdGePoint3d(4, 5, 5));
    impl->moveToElevation(2.0, toPlane, toWorld);
    const auto planeZ = [&](const OdGePoint3d& point) {
      // transformBy changes the point it is called on, so a copy is made first.
      return OdGePoint3d(point).transformBy(toPlane).z;
    };
    EXPECT_NEAR(planeZ(impl->dimLinePoint()), 2.0, 1e-12);
    EXPECT_EQ(impl->textPosition(), OdGePoint3d(4, 5, 2));
    for (int i = 0; i < 3; ++i) {
      const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
      // The points outside the list must still be at 5. For a radial dimension, for instance,
      // point 2 comes to 2.0 while points 0 and 1 stay where they were.
      EXPECT_NEAR(planeZ(impl->definitionPoint(i)), moved ? 2.0 : 5.0, 1e-12) << i;
    }
  }
}

// Only the dimension is in the list to be cloned, not the block with its graphics, so the clone
// begins with a reference to a block that belongs to the source.
TEST_F(DimensionFixture, DeepCloneWithoutItsBlockBuildsOneOfItsOwn) {
  attach();
  const OdDbObjectId source = addDimension();
  {
    const OdDbAlignedDimensionPtr dimension = open(source, OdDb::kForWrite);
    // Asking for the block for write gives the dimension one that it owns; the check after it
    // confirms the starting point. The braces then close the dimension before it is cloned.
    dimension->dimBlock(OdDb::kForWrite);
    ASSERT_TRUE(dimension->dimBlockOwn());
  }
  // Forgets the requests made so far, so that an entry for the new id can be put down to the
  // cloning.
  recompute.calls.clear();
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  OdDbObjectIdArray ids;
  ids.append(source);
  database->deepCloneObjects(ids, database->getModelSpaceId(), *map);
  // The pair is filled with the source id as key; after the lookup its value is the id of the
  // clone.
  OdDbIdPair pair(source);
  ASSERT_TRUE(map->lookup(pair));
  const OdDbAlignedDimensionPtr copy = open(pair.value());
  // The copy points to the block without owning it. Had it kept the owner flag, two dimensions
  // would claim the same block and a rebuild of one would redraw the other.
  EXPECT_FALSE(copy->dimBlockOwn()) << "the block was not cloned with it";
  EXPECT_EQ(copy->dimBlockId(), open(source)->dimBlockId()) << "shares the block until rebuilt";
  EXPECT_NE(std::find(recompute.calls.begin(), recompute.calls.end(), pair.value()),
            recompute.calls.end())
      << "the copy asked for a block of its own at its close";
}

// Cloning into another drawing with clashing names kept as they are would tie the dimension to a
// block that merely shares the name, with quite different contents.
TEST_F(DimensionFixture, WriteBlockCloneBesideABlockOfTheSameNameGetsNoBlock) {
  // A dimension whose block has a plain name; the destination already has a block of that name.
  const OdDbObjectId source = addDimension();
  OdDbBlockTableRecordPtr named = OdDbBlockTableRecord::createObject();
  named->setName(u"DIMMARK");
  const OdDbObjectId namedId =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
          ->add(named.get());
  // The record is let go before its id is given to the dimension, so nothing holds it open during
  // the cloning.
  named.release();
  open(source, OdDb::kForWrite)->setDimBlockId(namedId, true);

  const OdDbDatabasePtr destination = scope.host().createDatabase(true, 0);
  OdDbBlockTableRecordPtr clash = OdDbBlockTableRecord::createObject();
  clash->setName(u"DIMMARK");
  OdDbSymbolTable::cast(destination->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
      ->add(clash.get());
  clash.release();

  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  OdDbObjectIdArray ids;
  ids.append(source);
  // kDrcIgnore keeps the destination's record when two names meet, so "DIMMARK" there remains the
  // destination's own block.
  database->wblockCloneObjects(ids, destination->getModelSpaceId(), *map, OdDb::kDrcIgnore);
  OdDbIdPair pair(source);
  ASSERT_TRUE(map->lookup(pair));
  const OdDbDimensionPtr copy = OdDbDimension::cast(pair.value().openObjectOrThrow());
  // A null id with the owner flag set means that the dimension has no graphics yet and will own
  // the block made for it.
  EXPECT_TRUE(copy->dimBlockId().isNull()) << "builds its own rather than share the clash";
  EXPECT_TRUE(copy->dimBlockOwn());
}

// Records the current annotation scale of each rebuild; the rebuild numbered `throwAt` throws.
class ScaleRecordingRecompute : public RecordingRecompute {
public:
  void recomputeDimBlock(OdDbDimension* dimension, OdDbDimensionObjectContextData* data) override {
    // The scale is asked for at the moment of the call, which is what shows whether the caller
    // made it current before the rebuild. `collection` must be set before the extension can be
    // called.
    const OdDbObjectContextPtr current = collection->currentContext(nullptr);
    scales.push_back(current.isNull() ? OdString() : current->getName());
    withData.push_back(data != nullptr);
    // Tested after the scale was recorded, so the call that throws still appears in the list.
    // Counting starts at 1, and the initial -1 matches no call.
    if (int(scales.size()) == throwAt)
      throw OdError(eInvalidInput);
    RecordingRecompute::recomputeDimBlock(dimension, data);
  }
  OdDbObjectContextCollection* collection = nullptr;
  std::vector<OdString> scales;
  std::vector<bool> withData;
  int throwAt = -1;
};

// An annotative dimension is rebuilt once for each of its scales, with that scale made current for
// the time being. The user's current scale must come back afterwards, also when a rebuild throws
// halfway.
TEST_F(DimensionFixture, PerScaleRebuildRestoresTheCurrentScaleOnEveryExit) {
  OdDbObjectContextCollection* collection = database->objectContextManager()->getContextCollection(
      OdString(kAnnotationScalesCollectionName));
  ASSERT_NE(collection, nullptr);
  // The scale that has to be current again after each rebuild below.
  const OdDbObjectContextPtr remembered = collection->currentContext(nullptr);
  ASSERT_FALSE(remembered.isNull());
  const OdDbAnnotationScalePtr half = OdDbAnnotationScale::createObject();
  half->setName(u"1:2");
  half->setPaperUnits(1.0);
  half->setDrawingUnits(2.0);
  ASSERT_EQ(collection->addContext(half.get()), eOk);
  const OdDbObjectContextPtr halfContext = collection->getContext(OdString(u"1:2"));
  ASSERT_FALSE(halfContext.isNull());

  OdStaticRxObject<ScaleRecordingRecompute> extension;
  // Set before the extension is attached, because its first call already goes through this
  // pointer.
  extension.collection = collection;
  OdDbAlignedDimension::classDescriptor()->attachExtension(
      OdDbDimensionRecomputePE::classDescriptor(), &extension);
  // Detaches when the test ends, also after an ASSERT that returns early. It is declared after the
  // extension and before the dimension, so at the end the dimension closes first, then the
  // extension is detached and then destroyed.
  struct Detach {
    ~Detach() {
      OdDbAlignedDimension::classDescriptor()->detachExtension(
          OdDbDimensionRecomputePE::classDescriptor());
    }
  } detach;

  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension.get());
  // The parts that hold data per scale are put together by hand here: the manager on the
  // dimension, then a sub-manager under the name of the annotation scale collection.
  impl->createContextDataManager();
  OdDbContextDataManager* manager = impl->contextDataManager();
  ASSERT_NE(manager, nullptr);
  manager->addSubManager(new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName)));
  OdDbContextDataSubManager* contexts = impl->annotationScaleContexts();
  ASSERT_NE(contexts, nullptr);
  // "1:2" is added first and the current scale second; the rebuild below follows this order.
  for (const OdDbObjectContextPtr& context : {halfContext, remembered}) {
    const OdDbObjectContextDataPtr data = OdDbAlignedDimensionObjectContextData::createObject();
    data->setContext(context.get());
    contexts->addContextData(data.get());
  }
  ASSERT_EQ(contexts->contextCount(), 2u);
  // Creating and closing the dimension has already left an entry from a rebuild without scale
  // data, so both lists are emptied.
  extension.scales.clear();
  extension.withData.clear();

  // Every scale rebuilt while current, with its data; the current scale afterwards as before.
  dimension->recomputeDimBlock(true);
  // Two scales, two calls, each under its own scale. The second is the one that was current
  // anyway, and it isn't skipped.
  EXPECT_EQ(extension.scales, (std::vector<OdString>{u"1:2", remembered->getName()}));
  EXPECT_EQ(extension.withData, (std::vector<bool>{true, true}));
  EXPECT_EQ(collection->currentContext(nullptr)->getName(), remembered->getName());

  // A rebuild that throws while "1:2" is current: the scale is restored all the same.
  extension.scales.clear();
  extension.throwAt = 1;
  // The error must reach the caller; restoring the scale must not swallow it.
  EXPECT_THROW(dimension->recomputeDimBlock(true), OdError);
  // A single entry: after the failure the remaining scale isn't attempted.
  EXPECT_EQ(extension.scales, (std::vector<OdString>{u"1:2"}));
  EXPECT_EQ(collection->currentContext(nullptr)->getName(), remembered->getName());
  // Turns the failure off again, since the dimension is still open and its close may ask for a
  // rebuild.
  extension.throwAt = -1;
  contexts->removeAllContextData(true);
}

// An annotative dimension keeps some values per scale. The accessors must read and write those of
// the current scale, and touch the entity's own values only at the default scale.
TEST_F(DimensionFixture, FitVariablesTextPositionAndLineLocationFollowTheCurrentScale) {
  OdDbObjectContextCollection* collection = database->objectContextManager()->getContextCollection(
      OdString(kAnnotationScalesCollectionName));
  ASSERT_NE(collection, nullptr);
  const OdDbObjectContextPtr unit = collection->currentContext(nullptr);
  const OdDbAnnotationScalePtr half = OdDbAnnotationScale::createObject();
  half->setName(u"1:2");
  half->setDrawingUnits(2.0);
  ASSERT_EQ(collection->addContext(half.get()), eOk);
  const OdDbObjectContextPtr halfContext = collection->getContext(OdString(u"1:2"));

  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  // Both points are set before the data for the scales are made, because copyFromObject takes its
  // starting values from the dimension.
  dimension->setDimensionLineLocation(OdGePoint3d(1, 3, 0));
  dimension->setTextPosition(OdGePoint3d(1, 4, 0));
  OdDbDimensionImpl* impl = OdDbDimensionImpl::getImpl(dimension.get());
  impl->createContextDataManager();
  impl->contextDataManager()->addSubManager(
      new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName)));
  OdDbContextDataSubManager* contexts = impl->annotationScaleContexts();
  std::vector<OdDbAlignedDimensionObjectContextDataPtr> data;
  for (const OdDbObjectContextPtr& context : {unit, halfContext}) {
    const OdDbAlignedDimensionObjectContextDataPtr item =
        OdDbAlignedDimensionObjectContextData::createObject();
    item->copyFromObject(dimension.get());
    item->setContext(context.get());
    // True for the first round only, while the list is still empty, so the current scale becomes
    // the default one. From here on data[0] belongs to the default scale and data[1] to "1:2".
    item->setIsDefaultContext(data.empty());
    contexts->addContextData(item.get());
    data.push_back(item);
  }
  // Kept as the value the entity must still show after the opposite has been set at the other
  // scale.
  const bool entityTix = dimension->dimtix();

  // At the non-default scale: the scale's values, range-checked, leave the entity's alone.
  ASSERT_EQ(collection->setCurrentContext(halfContext.get()), eOk);
  // The range checks must hold on this path as well: 4 and -1 are refused although they would go
  // into the scale's data and not into the overrides.
  for (const auto& [name, set] : std::vector<std::pair<std::string, std::function<void()>>>{
           {"Dimatfit", [&] { dimension->setDimatfit(4); }},
           {"Dimtmove", [&] { dimension->setDimtmove(-1); }}}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(set(), OdError_InvalidSysvarValue);
  }
  // The refused 4 has left no mark that this scale has a value of its own.
  EXPECT_FALSE(data[1]->hasOverride(OdDbDimensionObjectContextData::kDimatfit));
  // Uses the opposite of the entity's value, so that a setter without effect, or one that wrote to
  // the entity, is noticed.
  dimension->setDimtix(!entityTix);
  dimension->setDimatfit(1);
  EXPECT_EQ(dimension->dimtix(), !entityTix);
  EXPECT_EQ(dimension->dimatfit(), 1);
  dimension->setTextPosition(OdGePoint3d(7, 8, 0));
  // Marks the text as placed by hand, again for this scale alone; at the default scale the default
  // position is still in use below.
  dimension->useSetTextPosition();
  dimension->setDimensionLineLocation(OdGePoint3d(5, 6, 0));
  EXPECT_TRUE(dimension->textPosition().isEqualTo(OdGePoint3d(7, 8, 0)));
  EXPECT_FALSE(dimension->isUsingDefaultTextPosition());
  EXPECT_TRUE(dimension->dimensionLineLocation().isEqualTo(OdGePoint3d(5, 6, 0)));
  // The block comes from the scale's data too, since each scale has its own graphics.
  EXPECT_EQ(dimension->dimBlockId(), data[1]->blockId());

  // Back at the default scale: the entity's own values.
  ASSERT_EQ(collection->setCurrentContext(unit.get()), eOk);
  // Changing the current scale is enough to bring the entity's values back. None of the writes
  // made at "1:2" went into them.
  EXPECT_EQ(dimension->dimtix(), entityTix);
  EXPECT_NE(dimension->dimatfit(), 1);
  EXPECT_TRUE(dimension->textPosition().isEqualTo(OdGePoint3d(1, 4, 0)));
  EXPECT_TRUE(dimension->isUsingDefaultTextPosition());
  EXPECT_TRUE(dimension->dimensionLineLocation().isEqualTo(OdGePoint3d(1, 3, 0)));
  // A setter there writes the entity and the default scale's data alike.
  dimension->setDimtmove(2);
  EXPECT_EQ(dimension->dimtmove(), 2);
  // Reads the override straight from the dimension's extended data, without regard to scales, and
  // so proves that the entity itself was written.
  EXPECT_EQ(oddbDimtmove(styleId, dimension.get()), 2);
  EXPECT_EQ(data[0]->dimtmove(), 2);
  // The default scale's data must follow the entity, otherwise the two would disagree the next
  // time the data for that scale are used.
  EXPECT_TRUE(data[0]->hasOverride(OdDbDimensionObjectContextData::kDimtmove));
  contexts->removeAllContextData(true);
}

// What the recompute extension was asked to build for a dimension outside the database.
class CopyRecordingRecompute : public RecordingRecompute {
public:
  void recomputeDimBlock(OdDbDimension* dimension, OdDbDimensionObjectContextData*) override {
    ++copies;
    lineColour = dimension->dimclrd();
    textColour = dimension->dimclrt();
    dimtad = dimension->dimtad();
    dimsah = dimension->dimsah();
    dimatfit = dimension->dimatfit();
    textHeightOnScreen = dimension->dimscale() * dimension->dimtxt();
    text = dimension->dimensionText();
    defaultPosition = dimension->isUsingDefaultTextPosition();
    arrowBlock = dimension->dimblk();
  }
  // The start values differ from the expected ones, for instance dimsah true where false is
  // expected, so a field that was not filled in makes the test fail.
  int copies = 0;
  OdCmColor lineColour;
  OdCmColor textColour;
  OdInt16 dimtad = 0;
  bool dimsah = true;
  OdInt16 dimatfit = 0;
  double textHeightOnScreen = 0.0;
  OdString text;
  bool defaultPosition = false;
  OdDbObjectId arrowBlock;
};

// A dimension on the constraints layer isn't drawn from its own block. Each draw makes an altered
// copy, with fixed colours, arrowheads and a text size that depends on the view, and has the
// extension build that one.
TEST_F(DimensionFixture, ConstraintDimensionsDrawAGreyCopyWithTwelvePixelText) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(u"*ADSK_CONSTRAINTS");
  const OdDbObjectId layerId = oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
  layer.release();
  // Created while no extension is attached, so the count of copies below starts with the drawing.
  const OdDbObjectId id = addDimension(layerId);
  {
    const OdDbAlignedDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setDimensionText(u"d1=<>");
    dimension->setTextPosition(OdGePoint3d(1, 1, 0));
    // Puts the text at a place chosen by hand, so the test can see the copy return to the default
    // position.
    dimension->useSetTextPosition();
  }

  OdStaticRxObject<CopyRecordingRecompute> extension;
  OdDbAlignedDimension::classDescriptor()->attachExtension(
      OdDbDimensionRecomputePE::classDescriptor(), &extension);
  // Removes the extension on the way out, also when an ASSERT ends the test early, before the
  // extension itself is destroyed.
  struct Detach {
    ~Detach() {
      OdDbAlignedDimension::classDescriptor()->detachExtension(
          OdDbDimensionRecomputePE::classDescriptor());
    }
  } detach;

  // Open for reading is enough, because the changes for display are made on the copy.
  const OdDbAlignedDimensionPtr dimension = open(id);
  // A viewport of one pixel per drawing unit.
  OdTestViewportTextRecorder recorder(database.get(), OdGeMatrix3d::kIdentity);
  // With one pixel per unit, a height of 12 pixels comes to 12 drawing units, the figure compared
  // below.
  recorder.draw(dimension.get());
  ASSERT_EQ(extension.copies, 1);
  OdCmColor grey;
  grey.setRGB(186, 186, 186);
  // Overrides keep a colour by its index.
  EXPECT_EQ(extension.lineColour.colorIndex(), grey.colorIndex());
  EXPECT_EQ(extension.textColour.colorIndex(), grey.colorIndex());
  EXPECT_EQ(extension.dimtad, 1);
  EXPECT_FALSE(extension.dimsah);
  EXPECT_EQ(extension.dimatfit, 2);
  // Text height times overall scale, the size as drawn. Checking the product leaves open how the
  // copy shares it between the two variables.
  EXPECT_NEAR(extension.textHeightOnScreen, 12.0, 1e-9);
  // The font is put in front as a formatting code, and the text given on the dimension, "d1=<>",
  // follows unchanged.
  EXPECT_EQ(extension.text, OdString(u"\\Fsimplex.shx;d1=<>"));
  EXPECT_TRUE(extension.defaultPosition);
  EXPECT_EQ(extension.arrowBlock, oddbFindOrCreateArrowBlock(u"_ClosedBlank", database.get()));

  // The dimension itself is untouched and does not explode.
  EXPECT_EQ(dimension->dimensionText(), OdString(u"d1=<>"));
  // Index 0 means by block. If the grey were reduced to that, the colour checks above could pass
  // on a copy whose colours had not been set.
  EXPECT_NE(grey.colorIndex(), 0);
  EXPECT_NE(dimension->dimclrd().colorIndex(), grey.colorIndex());
  OdRxObjectPtrArray pieces;
  // Exploding is refused and the list of pieces stays empty, so the grey display copy can't end up
  // in the drawing as separate entities.
  EXPECT_EQ(dimension->explode(pieces), eInvalidInput);
  EXPECT_EQ(pieces.length(), 0u);
}

} // namespace
