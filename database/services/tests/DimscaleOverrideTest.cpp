// The DIMSCALE override of annotative dimensions and feature control frames through a save for an
// older release: each per-scale copy draws at its scale, and a copy composed back after loading
// draws at every scale again.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbAnnotativePE.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/context/OdDbScaleLayers.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dbobject_test;

// Annotative while the test says so.
class SwitchableAnnotativePE : public OdDbAnnotativeObjectPE {
public:
  bool annotative(const OdDbObject*) const override { return true; }
  OdResult setAnnotative(OdDbObject*, bool) const override { return eOk; }
};

// Annotative dimensions, feature control frames and lines with per-scale data. The block
// reference's context data stands in for the dimensions' own.
struct DimscaleFixture {
  DimscaleFixture() : database(scope.host().createDatabase(true, 0)) {
    for (OdRxClass* annotated : {OdDbDimension::classDescriptor(), OdDbFcf::classDescriptor(),
                                 OdDbLine::classDescriptor()})
      annotated->attachExtension(OdDbAnnotativeObjectPE::classDescriptor(), &annotative);
    collection = static_cast<OdDbAnnotationScaleCollection*>(
        database->objectContextManager()->getContextCollection(
            OdString(kAnnotationScalesCollectionName)));
    quarter = addScale(u"Test 1:4", 4.0);
    half = addScale(u"Test 2:1", 0.5);
    database->newRegApp(u"AcadAnnotativeDecomposition");
  }
  ~DimscaleFixture() {
    for (OdRxClass* annotated : {OdDbDimension::classDescriptor(), OdDbFcf::classDescriptor(),
                                 OdDbLine::classDescriptor()})
      annotated->attachExtension(OdDbAnnotativeObjectPE::classDescriptor(), nullptr);
    // The module's own implementations back on the annotative classes.
    oddbAttachAnnotativeObjectPE();
    database.release();
  }

  OdDbAnnotationScalePtr addScale(const OdChar* name, double drawingUnits) {
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(OdString(name));
    scale->setPaperUnits(1.0);
    scale->setDrawingUnits(drawingUnits);
    database->addObject(scale.get());
    return collection->setScaleContext(scale.get());
  }
  // The entity in model space with one context per scale, the first its default.
  template <class T>
  OdSmartPtr<T> annotativeEntity(std::initializer_list<OdDbAnnotationScale*> scales) {
    const OdSmartPtr<T> entity = T::createObject();
    entity->setDatabaseDefaults(database.get());
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(entity.get());
    OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(entity.get());
    impl->createContextDataManager();
    auto* contexts = new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName));
    impl->contextDataManager()->addSubManager(contexts);
    bool first = true;
    for (OdDbAnnotationScale* scale : scales) {
      const OdDbObjectContextDataPtr data = OdDbBlkRefObjectContextData::createObject();
      data->setContext(scale);
      data->setIsDefaultContext(first);
      first = false;
      contexts->addContextData(data.get());
    }
    return entity;
  }
  static void saveForR2007(OdDbEntity* entity) {
    OdDbEntityImpl::getImpl(entity)->decomposeForSave(entity, OdDb::kDwg, OdDb::kAC1021);
  }
  static double dimscaleOverride(const OdDbObject* object) {
    const OdResBufPtr value = oddbGetDimVarOverride(object, 40);
    return value.isNull() ? -1.0 : value->getDouble();
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdStaticRxObject<SwitchableAnnotativePE> annotative;
  OdDbAnnotationScaleCollection* collection = nullptr;
  OdDbAnnotationScalePtr quarter;
  OdDbAnnotationScalePtr half;
};

TEST(DimscaleOverride, PerScaleCopiesDrawAtTheirScale) {
  DimscaleFixture f;
  // Several scales: a block of copies, one per scale, each with 1 over its scale's factor.
  const OdDbAlignedDimensionPtr dimension =
      f.annotativeEntity<OdDbAlignedDimension>({f.quarter.get(), f.half.get()});
  const OdDbObjectId id = dimension->objectId();
  f.saveForR2007(dimension);
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(id.openObjectOrThrow(OdDb::kForRead).get());
  ASSERT_FALSE(reference.isNull());
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(
      reference->blockTableRecord().openObjectOrThrow(OdDb::kForRead).get());
  std::vector<double> dimscales;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr copy = it->entity();
    EXPECT_FALSE(OdDbAlignedDimension::cast(copy.get()).isNull());
    dimscales.push_back(f.dimscaleOverride(copy));
  }
  EXPECT_EQ(dimscales, (std::vector<double>{4.0, 0.5}));

  // One scale: the entity itself, for a feature control frame as for a dimension.
  const OdDbFcfPtr frame = f.annotativeEntity<OdDbFcf>({f.half.get()});
  f.saveForR2007(frame);
  EXPECT_EQ(f.dimscaleOverride(frame), 0.5);
  // Other entities get no DIMSCALE.
  const OdDbLinePtr line = f.annotativeEntity<OdDbLine>({f.half.get()});
  f.saveForR2007(line);
  EXPECT_EQ(f.dimscaleOverride(line), -1.0);
}

TEST(DimscaleOverride, ComposedDimensionHasNoScaleOfItsOwn) {
  DimscaleFixture f;
  // What a save leaves: a block holding the dimension on the layer of its scale, inserted by a
  // marked reference.
  OdDbBlockTableRecordPtr decomposition = OdDbBlockTableRecord::createObject();
  decomposition->setName(u"*U");
  const OdDbObjectId decompositionId =
      oddbSymbolTableAdd(f.database->getBlockTableId(), decomposition.get());
  OdDbAlignedDimensionPtr copy = OdDbAlignedDimension::createObject();
  copy->setDatabaseDefaults(f.database.get());
  decomposition->appendEntity(copy.get());
  oddbPutOnScaleLayer(copy.get(), f.half->scaleId());
  oddbSetDimscaleOverride(copy.get(), 2.0);
  copy.release();
  decomposition.release();

  const OdDbBlockReferencePtr marked = OdDbBlockReference::createObject();
  marked->setDatabaseDefaults(f.database.get());
  marked->setBlockTableRecord(decompositionId);
  OdDbBlockTableRecord::cast(f.database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(marked.get());
  const OdResBufPtr marker =
      OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnotativeDecomposition"));
  marker->setNext(OdResBuf::newRbInt16(1070, 1).get());
  marked->setXData(marker.get());
  const OdDbObjectId id = marked->objectId();

  marked->convertAfterLoad(OdDb::kDwg, OdDb::kAC1021);

  const OdDbAlignedDimensionPtr composed =
      OdDbAlignedDimension::cast(id.openObjectOrThrow(OdDb::kForRead).get());
  ASSERT_FALSE(composed.isNull());
  EXPECT_EQ(f.dimscaleOverride(composed), 0.0);
}

} // namespace
