// Dimensions in a running engine: the typed variable accessors, the registration of the rebuild
// extension and the watcher, and the close and style changes that ask for a rebuild.

#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionRecomputePE.h"
#include "database/entities/tables/OdDbField.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace dbobject_test;

// Records the dimensions it is asked to rebuild.
class RecordingRecompute : public OdDbDimensionRecomputePE {
public:
  void updateMeasurement(OdDbDimension*) override {}
  void recomputeDimBlock(OdDbDimension* dimension, OdDbDimensionObjectContextData*) override {
    calls.push_back(dimension->objectId());
  }
  void formatMeasurement(OdDbDimension*, OdString&, double, const OdString&) override {}
  void createRecomputor(OdSmartPtr<OdDimRecomputor>&) override {}

  std::vector<OdDbObjectId> calls;
};

class DimensionFixture : public ::testing::Test {
protected:
  DimensionFixture() : database(scope.host().createDatabase(true, 0)) {
    styleId = database->getDIMSTYLE();
  }
  ~DimensionFixture() override { detach(); }

  void attach() {
    OdDbAlignedDimension::classDescriptor()->attachExtension(
        OdDbDimensionRecomputePE::classDescriptor(), &recompute);
    attached = true;
  }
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
    if (!layerId.isNull())
      EXPECT_EQ(dimension->setLayerId(layerId, true, true), eOk);
    return dimension->objectId();
  }
  OdDbAlignedDimensionPtr open(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbAlignedDimension::cast(id.openObjectOrThrow(mode));
  }
  OdDbDimStyleTableRecordPtr style(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbDimStyleTableRecord::cast(styleId.openObjectOrThrow(mode));
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectId styleId;
  OdStaticRxObject<RecordingRecompute> recompute;
  bool attached = false;
};

// --- Accessors ---

TEST_F(DimensionFixture, AccessorsGiveTheStyleValueUntilAnOverrideIsSet) {
  style(OdDb::kForWrite)->setDimscale(2.5);
  const OdDbObjectId id = addDimension();
  OdDbAlignedDimensionPtr dimension = open(id, OdDb::kForWrite);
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
  dimension.release();
  const OdDbDimStyleTableRecordPtr record = style();
  EXPECT_EQ(record->dimscale(), 2.5) << "the style is never written";
  EXPECT_EQ(record->dimtad(), 0);
  EXPECT_FALSE(record->dimsah());
  EXPECT_TRUE(record->dimpost().isEmpty());

  // The effective set as a record, and the fill settings through the getters.
  dimension = open(id);
  const OdDbDimStyleTableRecordPtr effective = OdDbDimStyleTableRecord::createObject();
  dimension->getDimstyleData(effective.get());
  EXPECT_EQ(effective->dimscale(), 4.0);
  EXPECT_EQ(effective->dimtad(), 2);
  OdCmColor fill;
  EXPECT_EQ(dimension->textFillSettings(fill), dimension->dimtfill());
  EXPECT_TRUE(fill == dimension->dimtfillclr());
  EXPECT_EQ(dimension->dimfxlValue(), dimension->dimfxl());
}

TEST_F(DimensionFixture, SettersRefuseOutOfRangeValuesExceptWhileUndoing) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  struct Case {
    const char* key;
    std::function<void()> set;
  };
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
  EXPECT_EQ(dimension->getXData(u"ACAD").isNull(), before.isNull()) << "nothing written";
  EXPECT_EQ(dimension->dimtad(), 0);
}

TEST_F(DimensionFixture, RecomputeExtensionAndWatcherAreRegisteredOnce) {
  ASSERT_NE(OdDbDimensionRecomputePE::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbDimensionRecomputePE::classDescriptor()->name(),
            OdString(u"OdDbDimensionRecomputePE"));
  ASSERT_NE(OdDbEvalWatcherPE::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbEvalWatcherPE::classDescriptor()->name(), OdString(u"OdDbEvalWatcherPE"));
  EXPECT_EQ(dbErrorCodeOf(&OdDbDimensionRecomputePE::rxInit), eExtendedError);
  EXPECT_EQ(dbErrorCodeOf(&OdDbEvalWatcherPE::registerClass), eExtendedError);
  EXPECT_EQ(dbErrorCodeOf(&OdDbDimension::registerClass), eExtendedError);

  const OdDbAlignedDimensionPtr dimension = open(addDimension());
  EXPECT_EQ(dimension->queryProtocol(OdDbDimension::classDescriptor()).get(),
            static_cast<OdRxObject*>(dimension.get()));
  EXPECT_FALSE(OdDbEvalWatcherPE::cast(dimension.get()).isNull()) << "the dimension's watcher";
  EXPECT_TRUE(dimension->recomputePE().isNull()) << "no module attached";
  attach();
  EXPECT_EQ(dimension->recomputePE().get(), static_cast<OdRxObject*>(&recompute));
}

// --- The rebuild trigger ---

TEST_F(DimensionFixture, CloseOfAChangedDimensionAsksForARebuild) {
  attach();
  const OdDbObjectId id = addDimension();
  EXPECT_EQ(recompute.calls.size(), 1u) << "the first close";
  open(id).release();
  EXPECT_EQ(recompute.calls.size(), 1u) << "read and closed: no rebuild";
  open(id, OdDb::kForWrite)->setDimtxt(0.5);
  EXPECT_EQ(recompute.calls.size(), 2u);
  EXPECT_EQ(recompute.calls.back(), id);

  // An explicit request on a dimension open for write always asks.
  open(id, OdDb::kForWrite)->recomputeDimBlock(true);
  EXPECT_GE(recompute.calls.size(), 3u);
}

TEST_F(DimensionFixture, ConstraintDimensionsAndMissingModuleAskForNothing) {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(u"*ADSK_CONSTRAINTS");
  const OdDbObjectId layerId = oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
  EXPECT_EQ(layer->getName(), OdString(u"*ADSK_CONSTRAINTS"));
  layer.release();

  // Without the module: a change and a close raise nothing and leave the block as it is.
  const OdDbObjectId plain = addDimension();
  {
    const OdDbAlignedDimensionPtr dimension = open(plain, OdDb::kForWrite);
    const OdDbObjectId block = dimension->dimBlockId();
    EXPECT_NO_THROW(dimension->setDimexe(0.3));
    EXPECT_NO_THROW(dimension->recomputeDimBlock(true));
    EXPECT_EQ(dimension->dimBlockId(), block);
  }
  attach();
  const OdDbObjectId constraint = addDimension(layerId);
  EXPECT_EQ(open(constraint)->layerId(), layerId);
  open(constraint, OdDb::kForWrite)->setDimtxt(0.5);
  open(constraint, OdDb::kForWrite)->recomputeDimBlock(true);
  EXPECT_TRUE(open(constraint)->isOnConstraintsLayer());
  EXPECT_TRUE(recompute.calls.empty());
}

TEST_F(DimensionFixture, ZeroDimscaleBecomesOneAtClose) {
  const OdDbObjectId id = addDimension();
  {
    const OdDbAlignedDimensionPtr dimension = open(id, OdDb::kForWrite);
    dimension->setDimscale(0.0);
    EXPECT_EQ(dimension->dimscale(), 0.0);
  }
  EXPECT_EQ(open(id)->dimscale(), 1.0);
}

TEST_F(DimensionFixture, AStyleVariableChangeRebuildsItsDimensionsAndARenameDoesNot) {
  attach();
  const OdDbObjectId id = addDimension();
  {
    const OdDbDimStyleTableRecordPtr record = style();
    const OdDbObjectIdArray reactors = record->getPersistentReactors();
    EXPECT_TRUE(std::find(reactors.begin(), reactors.end(), id) != reactors.end())
        << "a dimension follows its style from its first close";
  }
  recompute.calls.clear();
  style(OdDb::kForWrite)->setName(u"Renamed");
  EXPECT_TRUE(recompute.calls.empty()) << "a name is no variable";
  style(OdDb::kForWrite)->setDimasz(0.5);
  ASSERT_EQ(recompute.calls.size(), 1u);
  EXPECT_EQ(recompute.calls.front(), id);
}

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
  for (const OdResBufPtr& item : items)
    last = last->setNext(item.get());
  return head;
}

TEST_F(DimensionFixture, JogPositionSetsItsFlagsAndFollowsTheDimension) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  EXPECT_FALSE(dimension->hasJog());
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d::kOrigin);
  dimension->setJogPosition(OdGePoint3d(1, 2, 0));
  EXPECT_TRUE(dimension->jagEnabled());
  EXPECT_EQ(dimension->jagLocation(), OdGePoint3d(1, 2, 0));
  EXPECT_EQ(oddbDimXDataValue(dimension->getXData(u"ACAD_DSTYLE_DIMJAG_POSITION"), 387)->getInt16(),
            3);
  dimension->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d(11, 2, 0));

  // Flags 0: the position is set, the jog stays off.
  dimension->setXData(section(u"ACAD_DSTYLE_DIMJAG_POSITION",
                              {OdResBuf::newRbInt16(1070, 387), OdResBuf::newRbInt16(1070, 0)})
                          .get());
  dimension->setJogPosition(OdGePoint3d(5, 5, 0));
  EXPECT_FALSE(dimension->hasJog());
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d(5, 5, 0));
  EXPECT_EQ(oddbDimXDataValue(dimension->getXData(u"ACAD_DSTYLE_DIMJAG_POSITION"), 387)->getInt16(),
            2);
  dimension->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  EXPECT_EQ(dimension->jogPosition(), OdGePoint3d(5, 5, 0)) << "no jog, nothing moved";
}

TEST_F(DimensionFixture, LiveSettingsReadTheirSectionsAndDimtalnFallsBackToTheStyle) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  EXPECT_FALSE(dimension->inspectionOn());
  EXPECT_FALSE(dimension->dimtaln());
  EXPECT_EQ(oddbDimStyleJogHeightFactor(style().get()), 1.5);
  for (const OdChar* application : {u"ACAD_DSTYLE_DIMINSPECT", u"ACAD_DSTYLE_DIMRADIAL_EXTENSION",
                                    u"ACAD_DSTYLE_DIMTALN", u"ACAD_DSTYLE_DIMJAG"})
    database->newRegApp(application);
  dimension->setXData(
      section(u"ACAD_DSTYLE_DIMINSPECT",
              {OdResBuf::newRbInt16(1070, 393), OdResBuf::newRbInt16(1070, 1),
               OdResBuf::newRbInt16(1070, 394), OdResBuf::newRbInt16(1070, 6),
               OdResBuf::newRbInt16(1070, 395), OdResBuf::newRbFromOdString(1000, u"A1"),
               OdResBuf::newRbInt16(1070, 396), OdResBuf::newRbFromOdString(1000, u"100%")})
          .get());
  dimension->setXData(section(u"ACAD_DSTYLE_DIMRADIAL_EXTENSION",
                              {OdResBuf::newRbInt16(1070, 387), OdResBuf::newRbInt16(1070, 1),
                               OdResBuf::newRbInt16(1070, 390), OdResBuf::newRbDouble(1040, 0.75)})
                          .get());
  EXPECT_TRUE(dimension->inspectionOn());
  EXPECT_EQ(dimension->inspectionFlags(), 6);
  EXPECT_EQ(dimension->inspectionLabel(), OdString(u"A1"));
  EXPECT_EQ(dimension->inspectionRate(), OdString(u"100%"));
  EXPECT_TRUE(dimension->radialExtensionOn());
  EXPECT_EQ(dimension->radialExtensionStart(), 0.0);
  EXPECT_EQ(dimension->radialExtensionEnd(), 0.75);
  EXPECT_FALSE(dimension->angularExtensionOn());

  {
    const OdDbDimStyleTableRecordPtr record = style(OdDb::kForWrite);
    record->setXData(section(u"ACAD_DSTYLE_DIMTALN",
                             {OdResBuf::newRbInt16(1070, 392), OdResBuf::newRbInt16(1070, 1)})
                         .get());
    record->setXData(section(u"ACAD_DSTYLE_DIMJAG",
                             {OdResBuf::newRbInt16(1070, 388), OdResBuf::newRbDouble(1040, 2.0)})
                         .get());
  }
  EXPECT_TRUE(dimension->dimtaln()) << "the style's section";
  EXPECT_EQ(oddbDimStyleJogHeightFactor(style().get()), 2.0);
  dimension->setXData(section(u"ACAD_DSTYLE_DIMTALN",
                              {OdResBuf::newRbInt16(1070, 392), OdResBuf::newRbInt16(1070, 0)})
                          .get());
  EXPECT_FALSE(dimension->dimtaln()) << "the dimension's own section first";

  // A marker that is no 16-bit integer.
  const OdResBufPtr broken = section(
      u"ACAD_DSTYLE_DIMTALN", {OdResBuf::newRbDouble(1040, 392.0), OdResBuf::newRbInt16(1070, 1)});
  EXPECT_EQ(dbErrorCodeOf([&] { oddbDimXDataValue(broken, 392); }), eInvalidResBuf);
}

TEST_F(DimensionFixture, TextFillTravelsInExtendedDataAndComesBack) {
  const OdChar* kApplication = u"ACAD_DSTYLE_DIMTEXT_FILL";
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
  EXPECT_EQ(items(source->getXData(kApplication)), (std::vector<int>{-1001, 376, 1}));

  source->setDimtfill(2);
  source->setDimtfillclr(green);
  oddbWriteDimTextFillXData(source.get());
  const OdResBufPtr written = source->getXData(kApplication);
  EXPECT_EQ(items(written), (std::vector<int>{-1001, 376, 2, 377, -1004}));
  const OdBinaryData bytes = OdResBuf::lastInChain(written.get())->getBinaryChunk();
  ASSERT_EQ(bytes.length(), 24u);
  const OdUInt32 word = OdUInt32(bytes[8]) | (OdUInt32(bytes[9]) << 8) |
                        (OdUInt32(bytes[10]) << 16) | (OdUInt32(bytes[11]) << 24);
  EXPECT_EQ(word, green.color());
  EXPECT_EQ(bytes[0], 24);
  EXPECT_EQ(bytes[4], 1);

  // Read back into a dimension without overrides: both values, and the data is gone.
  const OdDbAlignedDimensionPtr target = open(addDimension(), OdDb::kForWrite);
  target->setXData(written.get());
  oddbReadDimTextFillXData(target.get());
  EXPECT_EQ(target->dimtfill(), 2);
  EXPECT_TRUE(target->dimtfillclr() == green);
  EXPECT_TRUE(target->getXData(kApplication).isNull());

  // A value too short for the colour: the colour stays, the data still goes.
  const OdDbAlignedDimensionPtr damaged = open(addDimension(), OdDb::kForWrite);
  const OdCmColor before = damaged->dimtfillclr();
  OdBinaryData shortValue;
  shortValue.resize(8, 0xFF);
  const OdResBufPtr chunk = OdResBuf::newRb(1004);
  chunk->setBinaryChunk(shortValue);
  damaged->setXData(
      section(kApplication, {OdResBuf::newRbInt16(1070, 376), OdResBuf::newRbInt16(1070, 2),
                             OdResBuf::newRbInt16(1070, 377), chunk})
          .get());
  oddbReadDimTextFillXData(damaged.get());
  EXPECT_EQ(damaged->dimtfill(), 2);
  EXPECT_TRUE(damaged->dimtfillclr() == before);
  EXPECT_TRUE(damaged->getXData(kApplication).isNull());
}

// --- Services of the block rebuild ---

TEST_F(DimensionFixture, TextFieldIsCopiedWithItsChildrenReplacingTheTargets) {
  const OdDbAlignedDimensionPtr dimension = open(addDimension(), OdDb::kForWrite);
  const OdDbLinePtr target = OdDbLine::createObject();
  OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(target.get());
  EXPECT_EQ(dbErrorCodeOf([&] { dimension->copyTextFieldTo(target.get()); }), eInvalidInput);

  const OdDbFieldPtr first = OdDbField::createObject();
  const OdDbFieldPtr second = OdDbField::createObject();
  const OdDbFieldPtr text = OdDbField::createObject();
  dimension->setField(u"TEXT", text.get());
  first->setEvaluatedText(u"12");
  second->setEvaluatedText(u"mm");
  OdArray<OdDbFieldPtr> children;
  children.append(first);
  children.append(second);
  text->setFieldCode(u"%<\\_FldIdx 0>% %<\\_FldIdx 1>%", 0, children);
  const OdString code = text->fieldCode();
  ASSERT_EQ(text->childCount(), 2u);

  target->setField(u"TEXT", OdDbField::createObject().get());
  dimension->copyTextFieldTo(target.get());
  const OdDbFieldPtr copied = target->openField(u"TEXT");
  ASSERT_FALSE(copied.isNull());
  EXPECT_NE(copied->objectId(), text->objectId());
  EXPECT_EQ(copied->fieldCode(), code);
  ASSERT_EQ(copied->childCount(), 2u) << "each child once";
  for (OdUInt32 index = 0; index < 2; ++index)
    EXPECT_NE(copied->childId(index), text->childId(index)) << "the children are copies";
  EXPECT_EQ(text->childCount(), 2u) << "the dimension keeps its own";
}

TEST_F(DimensionFixture, BlockIdByNameFindsLiveRecordsOnly) {
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"Frame");
  const OdDbObjectId id = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
  EXPECT_EQ(oddbGetBlockIdByName(database.get(), u"Frame"), id);
  EXPECT_EQ(oddbGetBlockIdByName(database.get(), u"*Model_Space"), database->getModelSpaceId());
  EXPECT_TRUE(oddbGetBlockIdByName(database.get(), u"Missing").isNull());
  block->erase(true);
  EXPECT_TRUE(oddbGetBlockIdByName(database.get(), u"Frame").isNull());
}

} // namespace
