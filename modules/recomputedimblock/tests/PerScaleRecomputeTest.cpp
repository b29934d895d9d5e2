// Annotative dimensions: one close rebuilds the block of every annotation scale from that scale's
// own data (DIMSCALE = 1 / scale, the scale's fit overrides and text position), and the entity
// follows the block of its current scale.

#include "modules/recomputedimblock/tests/RecomputeTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbObjectContext.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/text/OdDbMText.h"

#include <set>
#include <vector>

namespace {

using namespace recompute_test;

class PerScaleRecompute : public DrawingFixture {
protected:
  PerScaleRecompute() {
    collection = database->objectContextManager()->getContextCollection(
        OdString(kAnnotationScalesCollectionName));
    unitScale = collection->currentContext(nullptr);
  }

  // Adds the scale 1:`drawingUnits` to the drawing's collection.
  OdDbObjectContextPtr addScale(const OdChar* name, double drawingUnits) {
    const OdDbAnnotationScalePtr scale = OdDbAnnotationScale::createObject();
    scale->setName(name);
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    EXPECT_EQ(collection->addContext(scale.get()), eOk);
    return collection->getContext(OdString(name));
  }

  // Gives the dimension one data object per scale, copied from it; the first is the default.
  std::vector<OdDbDimensionObjectContextDataPtr>
  makeAnnotative(OdDbDimension* dimension, const std::vector<OdDbObjectContextPtr>& scales) {
    OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(dimension);
    impl->createContextDataManager();
    impl->contextDataManager()->addSubManager(
        new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName)));
    std::vector<OdDbDimensionObjectContextDataPtr> data;
    for (const OdDbObjectContextPtr& scale : scales) {
      const OdDbAlignedDimensionObjectContextDataPtr item =
          OdDbAlignedDimensionObjectContextData::createObject();
      item->copyFromObject(dimension);
      item->setContext(scale.get());
      item->setIsDefaultContext(data.empty());
      impl->annotationScaleContexts()->addContextData(item.get());
      data.push_back(item);
    }
    return data;
  }

  template <class T>
  static std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& blockId) {
    std::vector<OdSmartPtr<T>> found;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForRead));
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
      OdSmartPtr<T> entity = T::cast(it->objectId().openObjectOrThrow(OdDb::kForRead).get());
      if (!entity.isNull())
        found.push_back(entity);
    }
    return found;
  }

  OdDbObjectContextCollection* collection = nullptr;
  OdDbObjectContextPtr unitScale;
};

TEST_F(PerScaleRecompute, EveryScaleIsRebuiltFromItsOwnData) {
  const OdDbObjectContextPtr half = addScale(u"1:2", 2.0);
  const OdDbObjectContextPtr quarter = addScale(u"1:4", 4.0);
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  const double exe = OdDbDimension::cast(id.openObjectOrThrow())->dimexe();
  std::vector<OdDbDimensionObjectContextDataPtr> data;
  {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
    data = makeAnnotative(dimension.get(), {unitScale, half, quarter});
    // The quarter scale moves its text; its DIMTMOVE 2 keeps the line where it is.
    data[2]->setTextPosition(OdGePoint2d(50, 80));
    data[2]->setDefaultTextPosition(false);
    data[2]->setDimtmove(2);
    data[2]->setOverride(OdDbDimensionObjectContextData::kDimtmove);
    dimension->recomputeDimBlock(true);
  }

  // Three blocks of their own; the entity follows its current (unit) scale.
  std::set<OdDbObjectId> blocks;
  for (const OdDbDimensionObjectContextDataPtr& item : data) {
    ASSERT_TRUE(item->blockId().isValid());
    blocks.insert(item->blockId());
  }
  EXPECT_EQ(blocks.size(), 3u);
  EXPECT_EQ(OdDbDimension::cast(id.openObjectOrThrow())->dimBlockId(), data[0]->blockId());
  EXPECT_EQ(collection->currentContext(nullptr)->getName(), unitScale->getName());

  // Extension lines run DIMEXE × (1 / scale) beyond the dimension line; texts as high.
  const double factors[] = {1.0, 2.0, 4.0};
  const double height = entitiesOf<OdDbMText>(data[0]->blockId())[0]->textHeight();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto lines = entitiesOf<OdDbLine>(data[i]->blockId());
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines[0]->endPoint().y, 20.0 + exe * factors[i], 1e-9);
    const auto texts = entitiesOf<OdDbMText>(data[i]->blockId());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->textHeight(), height * factors[i], 1e-9);
  }
  // Only the quarter scale's text stands where that scale put it.
  EXPECT_NEAR(entitiesOf<OdDbMText>(data[2]->blockId())[0]->location().y, 80.0, 1e-9);
  EXPECT_LT(entitiesOf<OdDbMText>(data[1]->blockId())[0]->location().y, 40.0);

  // A second close keeps every scale's block and its entities' handles.
  const auto before = entitiesOf<OdDbEntity>(data[1]->blockId());
  std::vector<OdDbHandle> handles;
  for (const auto& entity : before)
    handles.push_back(entity->objectId().getHandle());
  OdDbDimension::cast(id.openObjectOrThrow(OdDb::kForWrite))->recomputeDimBlock(true);
  std::set<OdDbObjectId> again;
  for (const OdDbDimensionObjectContextDataPtr& item : data)
    again.insert(item->blockId());
  EXPECT_EQ(again, blocks);
  std::vector<OdDbHandle> after;
  for (const auto& entity : entitiesOf<OdDbEntity>(data[1]->blockId()))
    after.push_back(entity->objectId().getHandle());
  EXPECT_EQ(after, handles);
}

TEST_F(PerScaleRecompute, AScalesFitOverridesApplyToItsBlockOnly) {
  const OdDbObjectContextPtr half = addScale(u"1:2", 2.0);
  // A short dimension whose text does not fit between its extension lines.
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(0.5, 0, 0), OdGePoint3d(0, 5, 0)).get());
  std::vector<OdDbDimensionObjectContextDataPtr> data;
  {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
    data = makeAnnotative(dimension.get(), {unitScale, half});
    data[1]->setDimtix(true);
    data[1]->setOverride(OdDbDimensionObjectContextData::kDimtix);
    dimension->recomputeDimBlock(true);
  }
  const auto textX = [&](int i) {
    const auto texts = entitiesOf<OdDbMText>(data[i]->blockId());
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? 0.0 : texts[0]->location().x;
  };
  EXPECT_GT(textX(0), 0.5) << "outside, beyond the second extension line";
  EXPECT_NEAR(textX(1), 0.25, 1e-9) << "DIMTIX of the scale keeps it between the lines";
}

// A scale of 0 from a damaged file would put the block at infinity (DIMSCALE = 1 / 0): it lays
// out at scale 1.
// A dimension without a block, another scale current: every scale gets a block of its own with
// its geometry, and the entity takes the current scale's.
TEST_F(PerScaleRecompute, ScalesOfADimensionWithoutABlockGetBlocksOfTheirOwn) {
  const OdDbObjectContextPtr half = addScale(u"1:2", 2.0);
  const OdDbObjectContextPtr quarter = addScale(u"1:4", 4.0);
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  ASSERT_EQ(collection->setCurrentContext(half.get()), eOk);
  std::vector<OdDbDimensionObjectContextDataPtr> data;
  {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
    OdDbDimensionImpl::getImpl(dimension.get())->setDimBlockId(OdDbObjectId());
    data = makeAnnotative(dimension.get(), {unitScale, half, quarter});
    for (const OdDbDimensionObjectContextDataPtr& item : data)
      item->setBlockId(OdDbObjectId());
    dimension->recomputeDimBlock(true);
  }
  std::set<OdDbObjectId> blocks;
  for (const OdDbDimensionObjectContextDataPtr& item : data) {
    ASSERT_TRUE(item->blockId().isValid());
    EXPECT_FALSE(entitiesOf<OdDbLine>(item->blockId()).empty());
    blocks.insert(item->blockId());
  }
  EXPECT_EQ(blocks.size(), 3u);
  EXPECT_EQ(OdDbDimension::cast(id.openObjectOrThrow())->dimBlockId(), data[1]->blockId());
  ASSERT_EQ(collection->setCurrentContext(unitScale.get()), eOk);
}

TEST_F(PerScaleRecompute, AScaleOfZeroLaysOutAtScaleOne) {
  const OdDbObjectContextPtr half = addScale(u"1:2", 2.0);
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  const double exe = OdDbDimension::cast(id.openObjectOrThrow())->dimexe();
  std::vector<OdDbDimensionObjectContextDataPtr> data;
  {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow(OdDb::kForWrite));
    data = makeAnnotative(dimension.get(), {unitScale, half});
    OdDbScale::cast(data[1]->annotationScaleId().openObjectOrThrow(OdDb::kForWrite))
        ->setDrawingUnits(0.0);
    double scale = -1.0;
    ASSERT_EQ(data[1]->getScale(scale), eOk);
    ASSERT_EQ(scale, 0.0);
    dimension->recomputeDimBlock(true);
  }
  const auto lines = entitiesOf<OdDbLine>(data[1]->blockId());
  ASSERT_FALSE(lines.empty());
  EXPECT_NEAR(lines[0]->endPoint().y, 20.0 + exe, 1e-9);
}

} // namespace

namespace {

using namespace recompute_test;

// A dimension stored without its block gets one when it is first drawn.
TEST_F(DrawingFixture, ADimensionWithoutABlockIsRebuiltWhenFirstDrawn) {
  const OdDbObjectId id =
      add(newRotated(OdGePoint3d(0, 0, 0), OdGePoint3d(100, 0, 0), OdGePoint3d(0, 20, 0)).get());
  {
    // As a file without group 2 leaves it: no block id, nothing marked modified.
    const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow());
    OdDbDimensionImpl::getImpl(dimension.get())->setDimBlockId(OdDbObjectId());
    ASSERT_TRUE(dimension->dimBlockId().isNull());
  }
  OdRxObjectPtrArray exploded;
  {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow());
    ASSERT_EQ(dimension->explode(exploded), eOk);
  }
  // Lines, arrowheads and the text of the rebuilt block; no points.
  EXPECT_GE(exploded.length(), 5u);
  int texts = 0;
  for (const OdRxObjectPtr& entity : exploded)
    texts += OdDbMText::cast(entity.get()).isNull() ? 0 : 1;
  EXPECT_EQ(texts, 1);
  const OdDbDimensionPtr dimension = OdDbDimension::cast(id.openObjectOrThrow());
  EXPECT_TRUE(dimension->dimBlockId().isValid());
  EXPECT_DOUBLE_EQ(dimension->measurement(), 100.0);
}

} // namespace
