// Cloning and undo on a drawing read from a file: model space wblock-cloned into a new drawing
// takes along exactly the records its entities use, and a step of changes undone gives every
// object back its image.

#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/entities/solids/OdDbModelerGeometry.h"

#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDbProxy.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

using namespace dwg_test;

constexpr const char* kDrawing = "libredwg/example_2000.dwg";

// Records every id an object files, and the references it reports.
class IdCollector : public OdIdFiler {
public:
  using OdIdFiler::addReference;
  explicit IdCollector(OdDbDatabase* database) : OdIdFiler(database) {}
  void writeSoftOwnershipId(const OdDbObjectId& id) override { ids.push_back(id); }
  void writeHardOwnershipId(const OdDbObjectId& id) override { ids.push_back(id); }
  void writeSoftPointerId(const OdDbObjectId& id) override { ids.push_back(id); }
  void writeHardPointerId(const OdDbObjectId& id) override { ids.push_back(id); }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType) override { ids.push_back(id); }
  std::vector<OdDbObjectId> ids;
};

OdDbObjectIdArray modelSpaceEntities(OdDbDatabase* database) {
  OdDbObjectIdArray ids;
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    ids.append(it->objectId());
  return ids;
}

std::vector<OdDbObjectId> records(const OdDbObjectId& tableId) {
  std::vector<OdDbObjectId> ids;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    ids.push_back(it->getRecordId());
  return ids;
}

std::vector<OdUInt8> imageOf(const OdDbObjectId& id) {
  const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead, /*openErased=*/true);
  const OdSmartPtr<OdDbDwgCopyFiler> filer = OdDbDwgCopyFiler::createObject(id.database());
  object->dwgOut(filer.get());
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(filer->tell()));
  filer->rewind();
  filer->readBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return bytes;
}

// The entities whose write-block alone is refused (208: it takes along a proxy whose flags
// forbid cloning), and the others.
std::pair<OdDbObjectIdArray, OdDbObjectIdArray>
splitByCloning(CorpusScope& scope, OdDbDatabase* source, const OdDbObjectIdArray& ids) {
  std::pair<OdDbObjectIdArray, OdDbObjectIdArray> split;
  for (const OdDbObjectId& id : ids) {
    const OdDbDatabasePtr scratch = scope.host().createDatabase(true);
    const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
    OdDbObjectIdArray one;
    one.append(id);
    const OdResult code = odTestCodeOf([&] {
      source->wblockCloneObjects(one, scratch->getModelSpaceId(), *map, OdDb::kDrcIgnore);
    });
    EXPECT_TRUE(code == eOk || code == eNotAllowedForThisProxy) << int(code);
    (code == eNotAllowedForThisProxy ? split.first : split.second).append(id);
  }
  return split;
}

TEST(DwgCorpusClone, ModelSpaceWblockClonedIntoANewDrawing) {
  CorpusScope scope;
  const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(kDrawing));
  const OdDbDatabasePtr destination = scope.host().createDatabase(true);
  // A write-block of selected objects refuses a proxy whose flags forbid cloning, in the
  // drawing a proxy of an arc dimension and the dimension associations it reaches; the other
  // entities go, the regions and solids as themselves.
  const auto [refused, entities] = splitByCloning(scope, source.get(), modelSpaceEntities(source));
  EXPECT_FALSE(refused.isEmpty());
  const auto standIns = [](const OdDbObjectIdArray& ids) {
    int count = 0;
    for (const OdDbObjectId& id : ids)
      if (const OdDbProxyEntityPtr proxy = OdDbProxyEntity::cast(id.openObjectOrThrow()))
        count +=
            oddbDwgClassMap()->isMember(OdDbObjectImpl::getImpl(proxy.get())->proxyOriginalClass());
    return count;
  };
  EXPECT_EQ(standIns(refused), 0);
  EXPECT_EQ(standIns(entities), 0);
  EXPECT_TRUE(std::any_of(entities.begin(), entities.end(), [](const OdDbObjectId& id) {
    return dynamic_cast<const OdDbModelerEntity*>(id.openObjectOrThrow().get()) != nullptr;
  }));
  ASSERT_GT(entities.length(), 5u);
  const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
  source->wblockCloneObjects(entities, destination->getModelSpaceId(), *map, OdDb::kDrcIgnore);

  OdDbIdPair pair;
  int copies = 0;
  for (OdDbIdMappingIterPtr it = map->newIterator(); !it->done(); it->next()) {
    it->getPair(pair);
    if (!pair.isCloned())
      continue;
    ++copies;
    const OdDbObjectPtr copy = pair.value().openObjectOrThrow();
    const OdSmartPtr<IdCollector> collector =
        OdRxObjectImpl<IdCollector>::createObject(destination.get());
    copy->dwgOut(collector.get());
    for (const OdDbObjectId& id : collector->ids) {
      EXPECT_TRUE(id.isNull() || id.database() == destination.get())
          << copy->getRxClass()->name().ansiChars() << " holds "
          << id.getHandle().toHexString().ansiChars() << " of the source";
    }
  }
  EXPECT_GE(copies, int(entities.length()));

  // The layers and linetypes the copies use are the destination's, once each by name.
  const auto unique = [](const OdDbObjectId& tableId) {
    std::map<std::u16string, int> names;
    for (const OdDbObjectId& id : records(tableId))
      ++names[std::u16string(
          OdDbSymbolTableRecord::cast(id.openObjectOrThrow())->getName().wideChars())];
    for (const auto& [name, count] : names)
      EXPECT_EQ(count, 1);
  };
  for (const OdDbObjectId& copyId : modelSpaceEntities(destination)) {
    const OdDbEntityPtr copy = OdDbEntity::cast(copyId.openObjectOrThrow());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy->layerId().database(), destination.get());
    EXPECT_EQ(copy->linetypeId().database(), destination.get());
  }
  unique(destination->getLayerTableId());
  unique(destination->getLinetypeTableId());

  // Once more into the same drawing: the records are there already.
  const std::size_t layers = records(destination->getLayerTableId()).size();
  const std::size_t linetypes = records(destination->getLinetypeTableId()).size();
  const OdDbIdMappingPtr again = OdDbIdMapping::createObject();
  source->wblockCloneObjects(entities, destination->getModelSpaceId(), *again, OdDb::kDrcIgnore);
  EXPECT_EQ(records(destination->getLayerTableId()).size(), layers);
  EXPECT_EQ(records(destination->getLinetypeTableId()).size(), linetypes);
}

TEST(DwgCorpusUndo, AStepOfChangesIsUndoneAndRedone) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(kDrawing));
  database->suspendUndoRecording(false);
  std::vector<OdDbObjectId> touched = records(database->getLayerTableId());
  for (const OdDbObjectId& id : modelSpaceEntities(database)) {
    if (!OdDbLine::cast(id.openObjectOrThrow()).isNull())
      touched.push_back(id);
  }
  ASSERT_GT(touched.size(), records(database->getLayerTableId()).size()) << "lines to erase";
  std::map<OdDbStub*, std::vector<OdUInt8>> before;
  for (const OdDbObjectId& id : touched)
    before[id.stub()] = imageOf(id);

  database->startUndoRecord();
  for (const OdDbObjectId& id : touched) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    if (const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(object))
      layer->setColorIndex(layer->colorIndex() % 200 + 3);
    else
      ASSERT_EQ(object->erase(true), eOk);
  }
  std::map<OdDbStub*, std::vector<OdUInt8>> after;
  for (const OdDbObjectId& id : touched)
    after[id.stub()] = imageOf(id);

  database->undo();
  for (const OdDbObjectId& id : touched) {
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(imageOf(id), before[id.stub()]) << id.getHandle().toHexString().ansiChars();
  }
  database->redo();
  for (const OdDbObjectId& id : touched)
    EXPECT_EQ(imageOf(id), after[id.stub()]) << id.getHandle().toHexString().ansiChars();
}

} // namespace
