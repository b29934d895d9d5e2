/*
 * Checks how an entity moves to a layer made for its annotation scale, and when it moves back. The
 * tests build a small drawing with one plain layer and one or two scales, then call
 * oddbPutOnScaleLayer on entities of that layer. The first two look at the resulting layer's name,
 * records and reuse; the other three call restoreFromScaleLayer and check whether the entity
 * returns to its old layer. The outcome there depends on the block that owns the entity and on the
 * database's recompose list.
 */
#include "database/entities/context/OdDbScaleLayers.h"

#include "database/core/contexts/OdDbAnnoScaleInfo.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScaleLayerTest : public ::testing::Test {
protected:
  // The class must be registered before addScale creates its first scale.
  ScaleLayerTest() { OdDbScale::registerClass(); }
  ~ScaleLayerTest() override {
    // The database can hold scale objects, so it is released while OdDbScale is still registered.
    // Left to the member destructors, it would go only after unregisterClass().
    drawing.database.release();
    OdDbScale::unregisterClass();
  }

  // Adds a new scale object on each call, so two calls with 100.0 give two different ids with the
  // same ratio 1:100.
  OdDbObjectId addScale(double drawingUnits) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    return drawing.database->addObject(scale.get());
  }

  OdTestEntityPtr entityOn(const OdDbObjectId& layerId) {
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
    entity->setLayerId(layerId);
    return entity;
  }

  // Declared before the drawing, so it is constructed first and destroyed last.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

TEST_F(ScaleLayerTest, EntityGoesOntoTheLayerOfItsScale) {
  const OdDbObjectId walls = drawing.addLayer(u"A");
  const OdDbObjectId hundred = addScale(100.0);
  const OdTestEntityPtr first = entityOn(walls);
  oddbPutOnScaleLayer(first.get(), hundred);
  // Layer name, then the drawing units for one paper unit: layer A at 1:100 gives "A @ 100".
  EXPECT_EQ(first->layer(), OdString(u"A @ 100"));
  const OdDbObjectId scaleLayer = first->layerId();
  OdDbObjectId cameFrom;
  // The scale layer records both its scale and the layer it was derived from; the way back depends
  // on the second.
  EXPECT_EQ(oddbReadAnnoScaleInfo(scaleLayer, &cameFrom), hundred);
  EXPECT_EQ(cameFrom, walls);
  // The call creates the record if it is absent, so the group codes below are what prove that it
  // was filled.
  const OdDbXrecordPtr info =
      OdDbXrecord::cast(scaleLayer.openObjectOrThrow()
                            ->openOrCreateExtensionXrecord(u"ASDK_XREC_ANNO_SCALE_INFO")
                            .get());
  std::vector<int> infoCodes;
  for (OdResBufPtr item = info->getResBufChain(); item; item = item->next())
    infoCodes.push_back(item->groupCode());
  EXPECT_EQ(infoCodes, (std::vector<int>{70, 340, 340, 70}));

  const OdDbObjectPtr layer = scaleLayer.openObjectOrThrow();
  const OdResBufPtr xdata = layer->getXData(u"AcadAnnotativeDecomposition");
  std::vector<int> codes;
  for (OdResBufPtr item = xdata; item; item = item->next())
    codes.push_back(item->groupCode());
  // In extended data 1001 names the application, 1000 is a string, 1002 a brace and 1070 a 16-bit
  // integer.
  EXPECT_EQ(codes, (std::vector<int>{1001, 1000, 1002, 1070, 1070, 1002}));

  // A second entity of the same layer and scale reuses the layer; one already there stays.
  const OdTestEntityPtr second = entityOn(walls);
  oddbPutOnScaleLayer(second.get(), hundred);
  EXPECT_EQ(second->layerId(), scaleLayer);
  // Repeating the call must not derive a further layer from the scale layer itself.
  oddbPutOnScaleLayer(second.get(), hundred);
  EXPECT_EQ(second->layerId(), scaleLayer);
}

// Two scales with equal ratios compete for "A @ 100". The second call numbers both layers, so the
// first entity's layer is renamed too.
TEST_F(ScaleLayerTest, TakenNameIsNumbered) {
  const OdDbObjectId walls = drawing.addLayer(u"A");
  const OdDbObjectId hundred = addScale(100.0);
  const OdDbObjectId otherHundred = addScale(100.0);
  const OdTestEntityPtr first = entityOn(walls);
  oddbPutOnScaleLayer(first.get(), hundred);
  const OdTestEntityPtr second = entityOn(walls);
  oddbPutOnScaleLayer(second.get(), otherHundred);
  EXPECT_EQ(first->layer(), OdString(u"A @ 100 (1)"));
  EXPECT_EQ(second->layer(), OdString(u"A @ 100 (2)"));
  const OdTestEntityPtr third = entityOn(walls);
  // The layer is found by its scale object and not by ratio or name, otherwise layer (1) would
  // match as well.
  oddbPutOnScaleLayer(third.get(), otherHundred);
  EXPECT_EQ(third->layerId(), second->layerId());
}

TEST_F(ScaleLayerTest, LoadingPutsTheEntityBack) {
  const OdDbObjectId walls = drawing.addLayer(u"A");
  const OdTestEntityPtr entity = entityOn(walls);
  oddbPutOnScaleLayer(entity.get(), addScale(100.0));
  ASSERT_NE(entity->layerId(), walls);
  // Follows the stored source layer back to A.
  entity->testImpl()->restoreFromScaleLayer(entity.get());
  EXPECT_EQ(entity->layerId(), walls);
  // A layer without the mark is left alone.
  entity->testImpl()->restoreFromScaleLayer(entity.get());
  EXPECT_EQ(entity->layerId(), walls);
}

TEST_F(ScaleLayerTest, DecompositionBlockKeepsItsLayers) {
  const OdDbObjectId walls = drawing.addLayer(u"A");
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  // The name "*U" makes the block anonymous, which the assertion below confirms before the test
  // relies on it.
  block->setName(u"*U");
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
  ASSERT_TRUE(block->isAnonymous());
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity(blockId));
  entity->setLayerId(walls);
  oddbPutOnScaleLayer(entity.get(), addScale(100.0));
  const OdDbObjectId scaleLayer = entity->layerId();
  // No reference inserts the block yet.
  entity->testImpl()->restoreFromScaleLayer(entity.get());
  // With nothing inserting the block, its role cannot be told yet, so the entity stays where it
  // is.
  EXPECT_EQ(entity->layerId(), scaleLayer);

  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  space->appendEntity(reference.get());
  reference->setBlockTableRecord(blockId);
  // The application name is registered before extended data refers to it.
  drawing.database->newRegApp(u"AcadAnnotativeDecomposition");
  OdResBufPtr marker = OdResBuf::newRbFromOdString(1001, u"AcadAnnotativeDecomposition");
  marker->setNext(OdResBuf::newRbFromOdString(1000, u"AnnotativeData"));
  // This marker identifies the reference as one that inserts decomposed annotation, whose contents
  // keep their scale layers.
  reference->setXData(marker);
  reference.release(); // closed, as after loading
  space.release();
  entity->testImpl()->restoreFromScaleLayer(entity.get());
  EXPECT_EQ(entity->layerId(), scaleLayer);
}

// An entity the save listed for recompose was decomposed itself: it goes back to its layer even
// while no reference inserts its anonymous block yet (R14 loads register references later).
TEST_F(ScaleLayerTest, ListedEntityOfAnAnonymousBlockGoesBack) {
  const OdDbObjectId walls = drawing.addLayer(u"A");
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"*U");
  const OdDbObjectId blockId = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity(blockId));
  entity->setLayerId(walls);
  oddbPutOnScaleLayer(entity.get(), addScale(100.0));
  ASSERT_NE(entity->layerId(), walls);
  OdDbDatabaseImpl* databaseImpl = OdDbDatabaseImpl::getImpl(drawing.database);
  // The id is listed first and then written out, so that the restore below can find the entity in
  // the recompose data.
  databaseImpl->addRecomposeId(entity->objectId());
  databaseImpl->writeRecomposeData();
  entity->testImpl()->restoreFromScaleLayer(entity.get());
  EXPECT_EQ(entity->layerId(), walls);
}

} // namespace
