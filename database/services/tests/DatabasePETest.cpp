/*
 * Checks the extensions through which callers handle a database, its layers and its layouts as
 * untyped runtime objects. The fixture creates a database and obtains the database extension by
 * casting the database itself; layer and layout records yield their own extensions by the same
 * kind of cast. The object to work on is passed with the call, and an object of the wrong class is
 * answered with eNotThatKindOfClass. Most expectations compare an extension's answer with what the
 * typed database or record gives for the same question.
 */
#include "database/services/OdDbModuleExtensions.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "database/services/tests/DbEngineScope.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGsDeviceRect.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "runtime/containers/RxIterator.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace dbobject_test;

// Gives each test a new database of its own, so views, linetypes or settings changed by one test
// are not seen by the next.
class DatabasePE : public ::testing::Test {
protected:
  DatabasePE() {
    // The true asks for default contents. The tests count on them: layer 0, the standard
    // linetypes, the Model layout and two paper layouts.
    database = scope.host().createDatabase(true, 0);
    // The cast yields a null pointer if no such extension is registered, which the first test
    // asserts against before using it.
    pe = OdDbBaseDatabasePE::cast(database.get());
  }
  // Adds a view centred on the origin of its own plane, so its extent depends only on target,
  // width and height. The view table is open for write just until the method returns, which lets
  // the extension read it afterwards.
  OdDbObjectId addView(const OdChar* name, bool paperSpace, const OdGePoint3d& target, double width,
                       double height) {
    const OdDbSymbolTablePtr views =
        OdDbSymbolTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
    view->setName(OdString(name));
    view->setTarget(target);
    view->setCenterPoint(OdGePoint2d());
    view->setWidth(width);
    view->setHeight(height);
    view->setIsPaperspaceView(paperSpace);
    return views->add(view.get());
  }

  // Declared first so that it is built before the database and destroyed after the database and
  // extension pointers.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbBaseDatabasePEPtr pe;
};

TEST_F(DatabasePE, LayoutViewsOfTheModelLayout) {
  ASSERT_FALSE(pe.isNull());
  // The model layout is reached through the model space block, independently of the extension's
  // own search by name.
  const OdDbObjectId modelLayout =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow())->getLayoutId();
  OdArray<OdString> names;
  OdArray<OdGePoint3d> corners;
  // A paper space view does not belong to the model layout, so both arrays must stay empty.
  addView(u"PAPER", true, OdGePoint3d(), 1.0, 1.0);
  pe->getLayoutViews(database.get(), modelLayout, names, corners);
  EXPECT_TRUE(names.isEmpty());
  EXPECT_TRUE(corners.isEmpty());

  // Each name comes with two corners, the upper right first. With target (5, 2, 7), width 10 and
  // height 4 the half sizes are 5 and 2, giving (10, 4) and (0, 0). The target's height of 7 is
  // dropped.
  addView(u"FRONT", false, OdGePoint3d(5, 2, 7), 10.0, 4.0);
  pe->getLayoutViews(database.get(), modelLayout, names, corners);
  ASSERT_EQ(names.length(), 1u);
  EXPECT_EQ(names[0], OdString(u"FRONT"));
  ASSERT_EQ(corners.length(), 2u);
  EXPECT_TRUE(corners[0].isEqualTo(OdGePoint3d(10, 4, 0)));
  EXPECT_TRUE(corners[1].isEqualTo(OdGePoint3d(0, 0, 0)));
}

TEST_F(DatabasePE, LayoutsByName) {
  std::set<OdString> listed;
  // The iterator returns untyped objects, so each is cast to a layout to get its name. As the set
  // merges equal names, a size of 3 also means that three different names were found.
  for (OdSmartPtr<OdRxIterator> it = pe->newLayoutIterator(database.get()); !it->isDone();
       it->advance())
    listed.insert(OdDbLayout::cast(it->object().get())->getLayoutName());
  EXPECT_TRUE(listed.contains(OdString(u"Model")));
  EXPECT_EQ(listed.size(), 3u);

  const OdDbObjectId model = pe->findLayoutIdNamed(database.get(), OdString(u"Model"));
  EXPECT_FALSE(model.isNull());
  EXPECT_EQ(pe->modelLayout(database.get())->getRxClass(), OdDbLayout::classDescriptor());
  // A missing name is treated differently by the two calls: the search returns null, while making
  // it the current layout raises an error.
  EXPECT_TRUE(pe->findLayoutNamed(database.get(), OdString(u"Absent")).isNull());
  EXPECT_EQ(dbErrorCodeOf([&] { pe->setCurrentLayout(database.get(), OdString(u"Absent")); }),
            eSettingActiveLayoutFailed);
  pe->setCurrentLayout(database.get(), OdString(u"Layout1"));
  EXPECT_EQ(OdDbLayout::cast(pe->currentLayout(database.get()).get())->getLayoutName(),
            OdString(u"Layout1"));
}

TEST_F(DatabasePE, HeaderValuesTransactionsAndErrors) {
  // The extension must report the database's own header values, so they are compared with the
  // typed getters and no fixed numbers are needed.
  EXPECT_EQ(pe->getMeasurement(database.get()), database->getMEASUREMENT());
  EXPECT_EQ(pe->getUnits(database.get()), database->getINSUNITS());
  EXPECT_EQ(pe->getCodePage(database.get()), OdInt32(database->getDWGCODEPAGE()));
  EXPECT_EQ(pe->getVersionGuid(database.get()), database->getVERSIONGUID());
  EXPECT_NE(pe->unitsFormatter(database.get()), nullptr);
  EXPECT_TRUE(pe->viewportTableView(database.get()).isNull());
  // Ending a transaction is an error when none is open. The start and end that follow must balance
  // without one.
  EXPECT_EQ(dbErrorCodeOf([&] { pe->endTransaction(database.get()); }), eNoActiveTransactions);
  pe->startTransaction(database.get());
  pe->endTransaction(database.get());
  EXPECT_EQ(dbErrorCodeOf([&] { pe->unsupportedOperation(); }), eNotImplementedYet);
  // A layer record is a valid runtime object but no database, so even a simple query must refuse
  // it.
  const OdRxObjectPtr other = OdDbLayerTableRecord::createObject();
  EXPECT_EQ(dbErrorCodeOf([&] { pe->getUnits(other.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(pe->openObject(database->getLayerZeroId())->getRxClass(),
            OdDbLayerTableRecord::classDescriptor());
  OdGiTextStyle style;
  EXPECT_FALSE(pe->getTextStyleData(OdDbObjectId(), style));
}

TEST_F(DatabasePE, LinetypeData) {
  // The same structure is reused for every query in this test, so data left over from an earlier
  // linetype would show up in a later check.
  OdGiLinetype linetype;
  ASSERT_TRUE(pe->getLinetypeData(database->getLinetypeByLayerId(), linetype));
  // The mask picks out the two bits that tell the special linetypes apart: 2 for by layer, 1 for
  // by block, and 0 for an ordinary record such as the continuous one below.
  EXPECT_EQ(linetype.m_flags & 0x3, 0x2u);
  ASSERT_TRUE(pe->getLinetypeData(database->getLinetypeByBlockId(), linetype));
  EXPECT_EQ(linetype.m_flags & 0x3, 0x1u);

  // A pattern without dashes has length 0 whatever the record stores.
  const OdDbObjectId continuous = database->getLinetypeContinuousId();
  // The record is opened through a temporary that closes it at the end of the statement, before
  // the extension reads it.
  OdDbLinetypeTableRecord::cast(continuous.openObjectOrThrow(OdDb::kForWrite))
      ->setPatternLength(3.0);
  ASSERT_TRUE(pe->getLinetypeData(continuous, linetype));
  EXPECT_EQ(linetype.m_flags & 0x3, 0u);
  EXPECT_EQ(linetype.m_patternLength, 0.0);
  EXPECT_TRUE(linetype.m_dashes.isEmpty());

  // A dashed pattern keeps its dashes; an erased record gives false and a cleared output.
  const OdDbSymbolTablePtr linetypes =
      OdDbSymbolTable::cast(database->getLinetypeTableId().openObjectOrThrow(OdDb::kForWrite));
  const OdDbLinetypeTableRecordPtr dashed = OdDbLinetypeTableRecord::createObject();
  dashed->setName(OdString(u"DASHED"));
  dashed->setNumDashes(2);
  // A positive length is drawn and a negative one is a gap. The pattern length counts both without
  // sign: 0.5 + 0.25 = 0.75.
  dashed->setDashLengthAt(0, 0.5);
  dashed->setDashLengthAt(1, -0.25);
  dashed->setPatternLength(0.75);
  const OdDbObjectId dashedId = linetypes->add(dashed.get());
  // The pointer to the new record is still held, so it must give up write access before the
  // extension can open the record for reading.
  dashed->downgradeToRead();
  ASSERT_TRUE(pe->getLinetypeData(dashedId, linetype));
  ASSERT_EQ(linetype.m_dashes.length(), 2u);
  EXPECT_DOUBLE_EQ(linetype.m_patternLength, 0.75);
  EXPECT_DOUBLE_EQ(linetype.m_dashes[1].m_length, -0.25);
  // The id passed is null. The structure still holds the dashed pattern at this point, so a zero
  // length and no dashes show that a failed call clears its output.
  EXPECT_FALSE(pe->getLinetypeData(OdDbObjectId(), linetype));
  EXPECT_EQ(linetype.m_patternLength, 0.0);
  EXPECT_TRUE(linetype.m_dashes.isEmpty());
}

TEST_F(DatabasePE, LayersThroughTheirExtension) {
  // Opened without asking for write access, which is what the switches below start from.
  const OdDbLayerTableRecordPtr layer =
      OdDbLayerTableRecord::cast(database->getLayerZeroId().openObjectOrThrow());
  const OdDbBaseLayerPEPtr layerPE = OdDbBaseLayerPE::cast(layer.get());
  ASSERT_FALSE(layerPE.isNull());
  EXPECT_EQ(layerPE->getName(layer.get()), OdString(u"0"));
  EXPECT_FALSE(layerPE->isFrozen(layer.get()));
  // A record open for read is switched and left open for read.
  layerPE->setFrozen(layer.get(), true);
  layerPE->setOff(layer.get(), true);
  EXPECT_FALSE(layer->isWriteEnabled());
  EXPECT_TRUE(layerPE->isFrozen(layer.get()));
  EXPECT_TRUE(layerPE->isOff(layer.get()));
  // Null and a wrong object are answered differently: a null layer has an empty name, while a
  // linetype record passed as a layer raises eNotThatKindOfClass.
  EXPECT_TRUE(layerPE->getName(nullptr).isEmpty());
  OdGiLinetype linetype;
  EXPECT_TRUE(layerPE->getLinetypeData(layer.get(), linetype));
  EXPECT_TRUE(linetype.m_dashes.isEmpty());
  const OdRxObjectPtr other = OdDbLinetypeTableRecord::createObject();
  EXPECT_EQ(dbErrorCodeOf([&] { layerPE->getName(other.get()); }), eNotThatKindOfClass);

  int layers = 0;
  for (OdSmartPtr<OdRxIterator> it = pe->newLayerIterator(database.get()); !it->isDone();
       it->advance())
    ++layers;
  // Nothing in this test adds a layer, so the iterator meets layer 0 alone.
  EXPECT_EQ(layers, 1);
}

} // namespace

namespace {

TEST_F(DatabasePE, LayoutsThroughTheirExtension) {
  const OdDbLayoutPtr model = OdDbLayout::cast(pe->modelLayout(database.get()).get());
  const OdDbLayoutPtr paper =
      OdDbLayout::cast(pe->findLayoutNamed(database.get(), OdString(u"Layout1")).get());
  ASSERT_FALSE(model.isNull());
  ASSERT_FALSE(paper.isNull());
  // The extension is taken from the model layout but also answers for the paper one, since the
  // layout in question is an argument of each call.
  const OdDbBaseLayoutPEPtr layoutPE = OdDbBaseLayoutPE::cast(model.get());
  ASSERT_FALSE(layoutPE.isNull());
  EXPECT_EQ(layoutPE->getName(model.get()), OdString(u"Model"));
  EXPECT_TRUE(layoutPE->isModelLayout(model.get()));
  EXPECT_FALSE(layoutPE->isModelLayout(paper.get()));
  EXPECT_EQ(layoutPE->getBlockTableRecordId(model.get()), database->getModelSpaceId());
  // A layout given as the object answers with its own id.
  EXPECT_EQ(layoutPE->getBlockLayoutId(paper.get()), paper->objectId());
  for (const OdDbLayoutPtr& layout : {model, paper}) {
    // The two pairs start from different values, so if neither call filled its outputs the
    // comparison would fail with 0 against 1.
    double width = 0, height = 0, paperWidth = 1, paperHeight = 1;
    layoutPE->getPlotPaperSize(layout.get(), width, height);
    layoutPE->getPaperSize(layout.get(), paperWidth, paperHeight);
    EXPECT_EQ(width, paperWidth);
    EXPECT_EQ(height, paperHeight);
    double left = 0, bottom = 0, right = 0, top = 0;
    // The margins come back in the order left, bottom, right, top. Keep that order in mind when
    // comparing them with the extension's single getters.
    layout->paperMargins(left, bottom, right, top);
    EXPECT_EQ(layoutPE->getLeftMargin(layout.get()), left);
    EXPECT_EQ(layoutPE->getTopMargin(layout.get()), top);
    EXPECT_EQ(layoutPE->getPlotRotation(layout.get()), OdInt32(layout->plotRotation()));
  }
  // A layout without viewports counts as one whose overall viewport was erased.
  if (paper->getFirstViewportId().isNull())
    EXPECT_TRUE(layoutPE->isOverallViewportErased(paper.get()));
  const OdRxObjectPtr other = OdDbLayerTableRecord::createObject();
  EXPECT_EQ(dbErrorCodeOf([&] { layoutPE->getName(other.get()); }), eNotThatKindOfClass);
}

} // namespace

namespace {

TEST_F(DatabasePE, ContextsTextIteratorsAndTheBridgeOperationsWithoutTheBridge) {
  const OdSmartPtr<OdGiDefaultContext> context = pe->createGiContext(database.get());
  // The extension returns the general context type. The cast gives null unless the context is the
  // kind that is tied to a database.
  const OdSmartPtr<OdGiContextForDbDatabase> dbContext = OdGiContextForDbDatabase::cast(context);
  ASSERT_FALSE(dbContext.isNull());
  EXPECT_EQ(dbContext->getDatabase(), database.get());

  // Percent codes are decoded unless raw; the length ends the text.
  const OdChar text[] = u"%%d1";
  // A length of -1 means the text runs to its terminating zero. Decoded, "%%d" is a single symbol,
  // so the first character is no longer a percent sign.
  EXPECT_NE(pe->createTextIterator(database.get(), text, -1, false, nullptr)->nextChar(), u'%');
  // Raw with length 1: the first '%' is returned as it stands, and the next call gives 0 although
  // more text follows in the array.
  const auto raw = pe->createTextIterator(database.get(), text, 1, true, nullptr);
  EXPECT_EQ(raw->nextChar(), u'%');
  EXPECT_EQ(raw->nextChar(), 0);

  // Without the bridge's module the layout-view operations are not initialised.
  OdGsDeviceRect rect;
  // The calls take different arguments, so each is wrapped in a function without any and one loop
  // can expect the same error from all four.
  const std::function<void()> bridged[] = {
      [&] { pe->setupActiveLayoutViews(nullptr, database.get()); },
      [&] { pe->setupLayoutViews(nullptr, database.get(), OdDbObjectId()); },
      [&] { pe->setupPlotView(rect, nullptr, database.get()); },
      [&] { pe->zoomToExtents(rect, nullptr, database.get(), false); },
  };
  for (const auto& call : bridged)
    EXPECT_EQ(dbErrorCodeOf(call), eNotInitializedYet);
  const OdRxObjectPtr other = OdDbLayerTableRecord::createObject();
  // The class of the object is checked before the bridge is needed: a layer record gives
  // eNotThatKindOfClass here and not eNotInitializedYet.
  EXPECT_EQ(dbErrorCodeOf([&] { pe->setupPlotView(rect, nullptr, other.get()); }),
            eNotThatKindOfClass);
}

TEST_F(DatabasePE, PlotStyleTablesLoadOnlyWhilePlottingWithStyles) {
  const OdSmartPtr<OdGiContextForDbDatabase> context =
      OdGiContextForDbDatabase::cast(pe->createGiContext(database.get()));
  // The object lives on the stack and is not freed by reference counting. It is a drawing context
  // without a database, which the loader cannot use.
  OdStaticRxObject<OdTestGiContext> plain;
  EXPECT_EQ(dbErrorCodeOf([&] { pe->loadPlotStyleTable(&plain, database.get()); }),
            eNotThatKindOfClass);

  // A sheet the host cannot find, while plotting with styles and while not: nothing changes,
  // nothing is raised.
  {
    // The layout is opened for write in a block of its own, so that it is closed again before
    // loadPlotStyleTable has to read it.
    const OdDbObjectPtr layout =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get())
            ->getLayoutId()
            .openObjectOrThrow(OdDb::kForWrite);
    OdDbPlotSettings::cast(layout.get())->setPlotWithStyles(true);
  }
  // The layout's setting stays on for both passes, so only the context's plot generation differs
  // between them.
  for (bool plotting : {false, true}) {
    context->setPlotGeneration(plotting);
    pe->loadPlotStyleTable(context.get(), database.get());
    EXPECT_EQ(context->plotStyleTable(), nullptr);
  }
}

} // namespace
