// Block references after loading an older release: an annotative entity written as a reference
// of one block per annotation scale is composed back, and an annotative block's reference gets
// its annotation context.

#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbScaleLayers.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Sets up a drawing with two annotation scales and one simple block. The conversion runs on
// objects built in memory, through convertAfterLoad, so no file is involved.
class BlockReferenceConversionTest : public ::testing::Test {
protected:
  BlockReferenceConversionTest() {
    // The scale class and the context data classes have to be known before the first scale is
    // created below. The destructor takes them back in the reverse order.
    OdDbScale::registerClass();
    OdDbAnnotScaleObjectContextData::rxInit();
    OdDbBlkRefObjectContextData::rxInit();
    OdDbTextObjectContextData::rxInit();
    // The cast is unchecked and relies on the name standing for the annotation scale collection.
    // The pointer is borrowed from the drawing's context manager.
    collection = static_cast<OdDbAnnotationScaleCollection*>(
        drawing.database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
    fullScale = addScale(u"1:1", 1.0);
    // One paper unit to two drawing units, so contents for this scale are twice as large in the
    // drawing; the references made for it use a factor of 2.
    halfScale = addScale(u"1:2", 2.0);
    blockId = addBlock(u"B");
  }
  ~BlockReferenceConversionTest() override {
    // The members are destroyed only after this body, so the database is let go here by hand.
    // Otherwise its objects would still be around when their classes are unregistered.
    drawing.database.release();
    OdDbTextObjectContextData::rxUninit();
    OdDbBlkRefObjectContextData::rxUninit();
    OdDbAnnotScaleObjectContextData::rxUninit();
    OdDbScale::unregisterClass();
  }

  OdDbAnnotationScalePtr addScale(const OdChar* name, double drawingUnits) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    // The scale enters the database first and thereby gets an id, by which the tests later tell
    // the contexts apart.
    drawing.database->addObject(scale.get());
    return collection->setScaleContext(scale.get());
  }

  OdDbObjectId addBlock(const OdChar* name) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(name));
    // The record joins the table before it receives the line, so the line is appended to a block
    // that is already in the database.
    const OdDbObjectId id = oddbSymbolTableAdd(drawing.database->getBlockTableId(), block.get());
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(drawing.database.get());
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    block->appendEntity(line.get());
    return id;
  }

  // Enters the name in the drawing's table of applications, as the annotative test does before it
  // attaches extended data under that name.
  void addApplication(const OdChar* name) {
    const OdSmartPtr<OdDbRegAppTableRecord> application = OdDbRegAppTableRecord::createObject();
    application->setName(OdString(name));
    oddbSymbolTableAdd(drawing.database->getRegAppTableId(), application.get());
  }

  // The reference is not yet in the drawing; the caller appends it to a space or a block.
  OdDbBlockReferencePtr newReference(const OdDbObjectId& block, const OdGeScale3d& scale) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(drawing.database.get());
    reference->setBlockTableRecord(block);
    reference->setScaleFactors(scale);
    return reference;
  }

  // Gives the contexts in the order of the list, on which the tests rely when they index them. A
  // reference without a manager or without the scale list gives an empty vector, so "no contexts"
  // can be checked without a crash.
  static std::vector<OdDbBlkRefObjectContextDataPtr> contextsOf(const OdDbBlockReference* ref) {
    std::vector<OdDbBlkRefObjectContextDataPtr> contexts;
    OdDbContextDataManager* manager = OdDbBlockReferenceImpl::getImpl(ref)->contextDataManager();
    OdDbContextDataSubManager* list =
        manager ? manager->findSubManager(OdString(kAnnotationScalesCollectionName)) : nullptr;
    for (OdUInt32 index = 0; list && index < list->contextCount(); ++index)
      contexts.push_back(OdDbBlkRefObjectContextData::cast(list->dataAt(index).get()));
    return contexts;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdDbAnnotationScaleCollection* collection = nullptr;
  OdDbAnnotationScalePtr fullScale;
  OdDbAnnotationScalePtr halfScale;
  OdDbObjectId blockId;
};

// The reference to the anonymous block is expected to be replaced by one reference to the real
// block, with one context for each scale. The decomposition itself is expected to be gone
// afterwards.
TEST_F(BlockReferenceConversionTest, DecompositionIsComposedBackWithAContextPerScale) {
  // What a save for an older release leaves: an anonymous block holding the reference once per
  // scale, each on the layer made for its scale, inserted by a marked reference.
  OdDbBlockTableRecordPtr decomposition = OdDbBlockTableRecord::createObject();
  decomposition->setName(u"*U");
  const OdDbObjectId decompositionId =
      oddbSymbolTableAdd(drawing.database->getBlockTableId(), decomposition.get());
  struct Row {
    // Held by reference, which is sound because the fixture's members outlive the rows.
    const OdDbAnnotationScalePtr& scale;
    double factor;
  };
  for (const Row& row : {Row{fullScale, 1.0}, Row{halfScale, 2.0}}) {
    // The factor is the scale's size in the drawing, 1 and 2. The second one comes back below as
    // the scale factors of the second context.
    const OdDbBlockReferencePtr perScale =
        newReference(blockId, OdGeScale3d(row.factor, row.factor, row.factor));
    decomposition->appendEntity(perScale.get());
    oddbPutOnScaleLayer(perScale.get(), row.scale->scaleId());
  }
  // Lets go of the record, which the conversion has to open and erase.
  decomposition.release();
  const OdDbBlockReferencePtr marked = newReference(decompositionId, OdGeScale3d(1, 1, 1));
  OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(marked.get());
  // The position sits on the outer reference, not on those inside the block, so finding it on the
  // composed one shows that it was carried over.
  marked->setPosition(OdGePoint3d(10, 0, 0));
  // The extended data starts with the application name in group 1001, followed by the value; the
  // conversion knows the reference by this mark.
  const OdResBufPtr marker =
      OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnotativeDecomposition"));
  marker->setNext(OdResBuf::newRbInt16(1070, 1).get());
  marked->setXData(marker.get());
  const OdDbObjectId id = marked->objectId();
  // Makes sure that the mark has been accepted, so a failure further down cannot come from a
  // missing one.
  ASSERT_FALSE(marked->getXData(OdString(u"AcadAnnotativeDecomposition")).isNull());

  marked->convertAfterLoad(OdDb::kDwg, OdDb::kAC1021);

  // The object is opened anew by its id, because the conversion puts a different object behind the
  // same id. The old pointer still refers to the replaced one, as the next checks show.
  const OdDbBlockReferencePtr composed =
      OdDbBlockReference::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
  ASSERT_TRUE(composed);
  EXPECT_NE(composed.get(), marked.get());
  EXPECT_EQ(composed->blockTableRecord(), blockId);
  EXPECT_EQ(composed->layerId(), drawing.layerZeroId); // back from the scale layer
  EXPECT_TRUE(composed->position().isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_TRUE(decompositionId.isErased());
  const OdResBufPtr left = composed->getXData(OdString(u"AcadAnnotativeDecomposition"));
  // Two outcomes count as cleared: no data at all, or the application name with no value after it.
  EXPECT_TRUE(left.isNull() || left->next().isNull());
  const std::vector<OdDbBlkRefObjectContextDataPtr> contexts = contextsOf(composed.get());
  ASSERT_EQ(contexts.size(), 2u);
  // The default context is the one of scale 1:1 and comes first; 1:2 follows with its own scale
  // factors.
  EXPECT_TRUE(contexts[0]->isDefaultContext());
  EXPECT_EQ(contexts[0]->annotationScaleId(), fullScale->scaleId());
  EXPECT_FALSE(contexts[1]->isDefaultContext());
  EXPECT_EQ(contexts[1]->annotationScaleId(), halfScale->scaleId());
  EXPECT_EQ(contexts[1]->scaleFactors().sx, 2.0);
  // The composed reference should look as if it had been loaded that way and not edited.
  EXPECT_FALSE(composed->isModified());
}

// Covers three cases in a row: a first load creates the context, a second load refreshes it, and a
// reference to a block that is not annotative gets none.
TEST_F(BlockReferenceConversionTest, AnnotativeBlockReferenceGetsTheCurrentScale) {
  const OdDbObjectId annotativeId = addBlock(u"A");
  addApplication(u"AcadAnnotative");
  {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(annotativeId.openObjectOrThrow(OdDb::kForWrite).get());
    // The chain reads: application name, "AnnotativeData", an opening brace, two numbers of 1, a
    // closing brace. It is set on the block record, so the block is what makes its references
    // annotative.
    OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnotative"));
    OdResBufPtr last = xdata;
    for (OdResBufPtr item :
         {OdResBuf::newRbFromOdString(1000, OdString(u"AnnotativeData")),
          OdResBuf::newRbFromOdString(1002, OdString(u"{")), OdResBuf::newRbInt16(1070, 1),
          OdResBuf::newRbInt16(1070, 1), OdResBuf::newRbFromOdString(1002, OdString(u"}"))}) {
      // The tail moves along with each item, so the chain keeps the order of the list.
      last->setNext(item.get());
      last = item;
    }
    block->setXData(xdata.get());
  }
  // The factor 3 is unlike that of either scale, so finding it in the context proves that it was
  // taken from the reference.
  const OdDbBlockReferencePtr reference = newReference(annotativeId, OdGeScale3d(3, 3, 3));
  OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(reference.get());
  reference->setPosition(OdGePoint3d(1, 2, 0));
  reference->convertAfterLoad(OdDb::kDwg, OdDb::kAC1021);
  std::vector<OdDbBlkRefObjectContextDataPtr> contexts = contextsOf(reference.get());
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_EQ(contexts[0]->annotationScaleId(), drawing.database->getCANNOSCALE()->scaleId());
  EXPECT_TRUE(contexts[0]->isDefaultContext());
  EXPECT_EQ(contexts[0]->scaleFactors().sx, 3.0);
  EXPECT_TRUE(contexts[0]->positionInEcs().isEqualTo(OdGePoint3d(1, 2, 0)));

  // A later load refreshes the default context from the stored values.
  OdDbBlockReferenceImpl::getImpl(reference.get())->m_position = OdGePoint3d(4, 4, 0);
  // The position was changed in the implementation directly above, as a read would do it. The
  // count must stay at one: the context is updated and no second one is added.
  reference->convertAfterLoad(OdDb::kDwg, OdDb::kAC1021);
  contexts = contextsOf(reference.get());
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_TRUE(contexts[0]->positionInEcs().isEqualTo(OdGePoint3d(4, 4, 0)));

  // A plain block's reference gets none; its values come from a context on request.
  const OdDbBlockReferencePtr plain = newReference(blockId, OdGeScale3d(1, 1, 1));
  drawing.database->addObject(plain.get(), drawing.modelSpaceId);
  plain->convertAfterLoad(OdDb::kDwg, OdDb::kAC1021);
  EXPECT_TRUE(contextsOf(plain.get()).empty());
  // Uses the context refreshed above, so the plain reference is expected to take on a scale of 3
  // and the position (4, 4, 0).
  OdDbBlockReferenceImpl::getImpl(plain.get())->takeFromContextData(contexts[0].get());
  EXPECT_EQ(plain->scaleFactors().sy, 3.0);
  EXPECT_TRUE(plain->position().isEqualTo(OdGePoint3d(4, 4, 0)));
}

// Applying a context to a reference is to do two things: enter it in the reference's own list and
// make the matching scale the default in each attribute.
TEST_F(BlockReferenceConversionTest, ScaleOfADecompositionReachesTheAttributes) {
  const OdDbBlockReferencePtr reference = newReference(blockId, OdGeScale3d(1, 1, 1));
  OdDbBlockTableRecord::cast(drawing.modelSpaceId.openObjectOrThrow(OdDb::kForWrite).get())
      ->appendEntity(reference.get());
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  attribute->setDatabaseDefaults(drawing.database.get());
  // The reference is already in model space when the attribute is appended to it.
  reference->appendAttribute(attribute.get());
  // The attribute's contexts: 1:1 the default at (0, 0), 1:2 at (7, 0).
  OdDbTextImpl* textImpl = OdDbTextImpl::getImpl(attribute.get());
  // The attribute starts without contexts, so the manager and its list are built by hand. The
  // plain pointer to the list is kept because the checks read from it after the call.
  textImpl->createContextDataManager();
  auto* list = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
  textImpl->contextDataManager()->addSubManager(list);
  // The order of the pairs fixes the indexes used below: 0 is scale 1:1 and 1 is scale 1:2.
  for (const auto& [scale, x] : {std::pair{fullScale, 0.0}, std::pair{halfScale, 7.0}}) {
    const OdDbTextObjectContextDataPtr data =
        OdDbTextObjectContextData::cast(OdDbTextObjectContextData::pseudoConstructor().get());
    data->setAnnotationScaleId(scale->scaleId());
    // Only the 1:1 entry starts as the default, so the checks below can see the flag move.
    data->setIsDefaultContext(scale == fullScale);
    data->setPosition(OdGePoint2d(x, 0));
    list->addContextData(data.get());
  }
  const OdDbBlkRefObjectContextDataPtr half =
      OdDbBlkRefObjectContextData::cast(OdDbBlkRefObjectContextData::pseudoConstructor().get());
  half->setAnnotationScaleId(halfScale->scaleId());
  // No position is set here; the position checked at the end is the attribute's own, from its 1:2
  // context.
  half->setScaleFactors(OdGeScale3d(2, 2, 2));

  OdDbBlockReferenceImpl::applyScaleToAttributes(reference.get(), half.get());

  const std::vector<OdDbBlkRefObjectContextDataPtr> contexts = contextsOf(reference.get());
  ASSERT_EQ(contexts.size(), 1u);
  // Compares the pointers: the list holds the very object that was passed in, not a copy.
  EXPECT_EQ(contexts[0].get(), half.get());
  // The old default has to lose its flag as the new one gains it, so that a single default
  // remains.
  EXPECT_FALSE(OdDbObjectContextData::cast(list->dataAt(0).get())->isDefaultContext());
  EXPECT_TRUE(OdDbObjectContextData::cast(list->dataAt(1).get())->isDefaultContext());
  EXPECT_EQ(textImpl->m_position, OdGePoint2d(7, 0)); // the attribute takes its values
}

} // namespace
