// Cloning and undo on a drawing read from a file: model space wblock-cloned into a new drawing
// takes along exactly the records its entities use, and a step of changes undone gives every
// object back its image.

#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/render/OdDbLight.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/tables/OdDbTable.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "database/services/OdDbDwgClassMap.h"
#include "database/services/OdDbProxy.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "runtime/streams/MemoryStream.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

using namespace dwg_test;

// Used by the first clone test and the first undo test. Between them they need its model space to
// hold more than five entities that can be cloned, at least one modeler entity, exactly one light
// and at least one line; another drawing must meet all of this.
constexpr const char* kDrawing = "libredwg/example_2000.dwg";

// Records every id an object files, and the references it reports.
class IdCollector : public OdIdFiler {
public:
  using OdIdFiler::addReference;
  explicit IdCollector(OdDbDatabase* database) : OdIdFiler(database) {}
  // The five overrides append to one list whatever the kind of reference. Null ids and repeats
  // stay in it, so whoever reads the list must allow for null.
  void writeSoftOwnershipId(const OdDbObjectId& id) override { ids.push_back(id); }
  void writeHardOwnershipId(const OdDbObjectId& id) override { ids.push_back(id); }
  void writeSoftPointerId(const OdDbObjectId& id) override { ids.push_back(id); }
  void writeHardPointerId(const OdDbObjectId& id) override { ids.push_back(id); }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType) override { ids.push_back(id); }
  std::vector<OdDbObjectId> ids;
};

// The ids are gathered before anything is done with them, so callers can erase, move or clone
// entities while they walk the list without disturbing a running block iterator. A model space
// that does not open throws.
OdDbObjectIdArray modelSpaceEntities(OdDbDatabase* database) {
  OdDbObjectIdArray ids;
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
    ids.append(it->objectId());
  return ids;
}

// Works through the symbol table base class, so the same function serves layers and linetypes. The
// size of the result is what the tests compare to see whether a clone added records.
std::vector<OdDbObjectId> records(const OdDbObjectId& tableId) {
  std::vector<OdDbObjectId> ids;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    ids.push_back(it->getRecordId());
  return ids;
}

// The image is what the object's own dwgOut files into memory, so two equal images mean the same
// filed state. Erased objects are opened too, because the undo test takes images of lines it has
// just erased.
std::vector<OdUInt8> imageOf(const OdDbObjectId& id) {
  const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead, /*openErased=*/true);
  const OdSmartPtr<OdDbDwgCopyFiler> filer = OdDbDwgCopyFiler::createObject(id.database());
  object->dwgOut(filer.get());
  // The position after writing is the number of bytes filed, so it has to be taken before the
  // rewind moves it back to the start.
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
    // A fresh drawing for each entity keeps the trials apart: records brought in by one clone
    // cannot change the outcome of the next.
    const OdDbDatabasePtr scratch = scope.host().createDatabase(true);
    const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
    OdDbObjectIdArray one;
    one.append(id);
    const OdResult code = odTestCodeOf([&] {
      source->wblockCloneObjects(one, scratch->getModelSpaceId(), *map, OdDb::kDrcIgnore);
    });
    // Any third code fails the test but does not stop it, and the entity then still lands in the
    // second list, with those that can be cloned.
    EXPECT_TRUE(code == eOk || code == eNotAllowedForThisProxy) << int(code);
    (code == eNotAllowedForThisProxy ? split.first : split.second).append(id);
  }
  return split;
}

// Clones model space in one call, looks through the ids the copies file for any that still lead to
// the source, and then clones the same entities again to see that layers and linetypes are reused
// by name.
TEST(DwgCorpusClone, ModelSpaceWblockClonedIntoANewDrawing) {
  CorpusScope scope;
  const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(kDrawing));
  const OdDbDatabasePtr destination = scope.host().createDatabase(true);
  // A write-block of selected objects would refuse a proxy whose flags forbid cloning; the
  // drawing's light, whose class row forbids it, reads as a light now, so every entity goes,
  // the regions, solids and the light as themselves.
  const auto [refused, entities] = splitByCloning(scope, source.get(), modelSpaceEntities(source));
  EXPECT_TRUE(refused.isEmpty());
  // Counts proxies whose original class is a member of the class map; isMember adds 1 or 0.
  // Proxies of classes outside the map are not counted.
  const auto standIns = [](const OdDbObjectIdArray& ids) {
    int count = 0;
    for (const OdDbObjectId& id : ids)
      if (const OdDbProxyEntityPtr proxy = OdDbProxyEntity::cast(id.openObjectOrThrow()))
        count +=
            oddbDwgClassMap()->isMember(OdDbObjectImpl::getImpl(proxy.get())->proxyOriginalClass());
    return count;
  };
  // Adds something only when the emptiness check above has failed, which does not end the test: it
  // then tells whether a refused entity is a proxy of a mapped class.
  EXPECT_EQ(standIns(refused), 0);
  EXPECT_EQ(standIns(entities), 0);
  // Makes sure the clone below really includes a modeler entity; without one, the checks on the
  // copies would say nothing about that kind of object.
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
    // Pairs not marked as cloned are left out, so that the checks below look only at new copies.
    if (!pair.isCloned())
      continue;
    ++copies;
    const OdDbObjectPtr copy = pair.value().openObjectOrThrow();
    const OdSmartPtr<IdCollector> collector =
        OdRxObjectImpl<IdCollector>::createObject(destination.get());
    // The copy reports its own ids: dwgOut runs against the collector, which belongs to the
    // destination and keeps the ids.
    copy->dwgOut(collector.get());
    for (const OdDbObjectId& id : collector->ids) {
      // Null is a legitimate value for an unused reference. Any other id must belong to the
      // destination, since one of the source would tie the new drawing to an object outside it.
      EXPECT_TRUE(id.isNull() || id.database() == destination.get())
          << copy->getRxClass()->name().ansiChars() << " holds "
          << id.getHandle().toHexString().ansiChars() << " of the source";
    }
  }
  // A lower bound, not an equality, because records and owned objects cloned along with the
  // entities are counted here too.
  EXPECT_GE(copies, int(entities.length()));
  const OdDbObjectIdArray copied = modelSpaceEntities(destination);
  // The source's light must arrive as a light; had it become a proxy, the cast would give null and
  // the count would be 0.
  EXPECT_EQ(std::count_if(copied.begin(), copied.end(),
                          [](const OdDbObjectId& id) {
                            return !OdDbLight::cast(id.openObjectOrThrow()).isNull();
                          }),
            1);

  // The layers and linetypes the copies use are the destination's, once each by name.
  const auto unique = [](const OdDbObjectId& tableId) {
    // Names are compared character by character, so two that differ only in case count as two
    // names. A record cloned although its name was already there would give a count of 2.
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
  // Both sizes are taken before the second clone, which needs a new id mapping so that the pairs
  // of the first do not enter into it.
  const std::size_t linetypes = records(destination->getLinetypeTableId()).size();
  const OdDbIdMappingPtr again = OdDbIdMapping::createObject();
  source->wblockCloneObjects(entities, destination->getModelSpaceId(), *again, OdDb::kDrcIgnore);
  // With kDrcIgnore, a record whose name the destination already has is to be used as it is, so
  // neither table may grow although the entities are copied a second time.
  EXPECT_EQ(records(destination->getLayerTableId()).size(), layers);
  EXPECT_EQ(records(destination->getLinetypeTableId()).size(), linetypes);
}

TEST(DwgCorpusUndo, AStepOfChangesIsUndoneAndRedone) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(kDrawing));
  // Passing false lifts the suspension. It has to come before the changes, as the test relies on
  // their being recorded.
  database->suspendUndoRecording(false);
  // Layers come first and lines are added after them, so that one undo step mixes changed
  // properties with erased objects.
  std::vector<OdDbObjectId> touched = records(database->getLayerTableId());
  for (const OdDbObjectId& id : modelSpaceEntities(database)) {
    if (!OdDbLine::cast(id.openObjectOrThrow()).isNull())
      touched.push_back(id);
  }
  ASSERT_GT(touched.size(), records(database->getLayerTableId()).size()) << "lines to erase";
  // Keyed by stub, which stays the same for an object while it is erased, restored and erased
  // again.
  std::map<OdDbStub*, std::vector<OdUInt8>> before;
  for (const OdDbObjectId& id : touched)
    before[id.stub()] = imageOf(id);

  database->startUndoRecord();
  for (const OdDbObjectId& id : touched) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    // The new index always differs from a non-negative old one and lies between 3 and 202: 7
    // becomes 10, and 255 becomes 255 % 200 + 3 = 58. An unchanged colour would leave nothing for
    // the undo to prove.
    if (const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(object))
      layer->setColorIndex(layer->colorIndex() % 200 + 3);
    else
      ASSERT_EQ(object->erase(true), eOk);
  }
  // Taken before the undo, as this is the state the redo has to bring back.
  std::map<OdDbStub*, std::vector<OdUInt8>> after;
  for (const OdDbObjectId& id : touched)
    after[id.stub()] = imageOf(id);

  database->undo();
  for (const OdDbObjectId& id : touched) {
    // Checked apart from the image, because imageOf opens erased objects as well and would return
    // bytes for a line that is still erased.
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(imageOf(id), before[id.stub()]) << id.getHandle().toHexString().ansiChars();
  }
  database->redo();
  for (const OdDbObjectId& id : touched)
    EXPECT_EQ(imageOf(id), after[id.stub()]) << id.getHandle().toHexString().ansiChars();
}

// What the entity draws, each primitive's points moved back by the offset.
std::vector<std::vector<OdGePoint3d>> drawnPoints(const OdDbObjectId& id,
                                                  const OdGeVector3d& offset) {
  // Declared before the vectorizer, which is given its address, so that it outlives it. Its
  // database is the one the id belongs to, so a copy is drawn in the context of its own drawing.
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(id.database());
  OdTestVectorizer vectorizer(&context);
  vectorizer.drawPass(id.openObjectOrThrow().get());
  std::vector<std::vector<OdGePoint3d>> drawn;
  for (const OdTestSimplifiedPrimitive& primitive : vectorizer.simplifier().primitives()) {
    drawn.emplace_back();
    // Taking the offset away lets a moved copy be compared directly with the unmoved table: with
    // an offset of (1000, 500, 0), a point drawn at (1010, 505, 0) is kept as (10, 5, 0).
    for (const OdGePoint3d& point : primitive.points)
      drawn.back().push_back(point - offset);
  }
  return drawn;
}

// Primitives and points are compared by position in their lists, so the same lines drawn in
// another order fail. A size mismatch leaves only this function, not the calling test, and keeps
// the loops from reading past the shorter list.
void expectSameDrawing(const std::vector<std::vector<OdGePoint3d>>& drawn,
                       const std::vector<std::vector<OdGePoint3d>>& expected) {
  ASSERT_EQ(drawn.size(), expected.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    ASSERT_EQ(drawn[i].size(), expected[i].size()) << i;
    for (std::size_t k = 0; k < drawn[i].size(); ++k)
      EXPECT_TRUE(drawn[i][k].isEqualTo(expected[i][k], OdGeTol(1e-6))) << i << ", " << k;
  }
}

// Without points the extents stay as constructed. The callers therefore first require more than
// ten primitives.
OdGeExtents3d extentsOf(const std::vector<std::vector<OdGePoint3d>>& drawn) {
  OdGeExtents3d extents;
  for (const std::vector<OdGePoint3d>& points : drawn)
    for (const OdGePoint3d& point : points)
      extents.addPoint(point);
  return extents;
}

// A table copied within its drawing (and moved) or into another drawing draws its lines and
// texts at the copy's place, over the extents the table draws at its own, and draws the same
// after a DWG 2000 save and read of the drawing the copy is in.
TEST(DwgCorpusClone, CopiedTablesDrawTheirCells) {
  CorpusScope scope;
  for (const char* file : {"libredwg/2000/TS1.dwg", "acadsharp/sample_AC1018.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file));
    OdDbObjectIdArray tables;
    for (const OdDbObjectId& id : modelSpaceEntities(source))
      if (!OdDbTable::cast(id.openObjectOrThrow()).isNull())
        tables.append(id);
    ASSERT_FALSE(tables.isEmpty());
    const auto original = drawnPoints(tables[0], OdGeVector3d());
    ASSERT_GT(original.size(), 10u);
    for (const bool wblock : {false, true}) {
      SCOPED_TRACE(wblock ? "wblock clone" : "deep clone");
      // For the deep clone the destination is the source itself, so the save and read at the end
      // of the loop serve both cases.
      const OdDbDatabasePtr destination =
          wblock ? scope.host().createDatabase(true) : OdDbDatabasePtr(source);
      const OdDbIdMappingPtr map = OdDbIdMapping::createObject();
      OdDbObjectIdArray one;
      one.append(tables[0]);
      if (wblock)
        source->wblockCloneObjects(one, destination->getModelSpaceId(), *map, OdDb::kDrcIgnore);
      else
        source->deepCloneObjects(one, source->getModelSpaceId(), *map);
      // The pair goes in with only its key, the table's id; a successful lookup fills in the
      // value, the id of the copy.
      OdDbIdPair pair(tables[0]);
      ASSERT_TRUE(map->lookup(pair) && pair.isCloned());
      const OdDbObjectId copyId = pair.value();
      // The copy draws where the table does; the copy within the drawing draws moved too.
      const OdGeExtents3d expected = extentsOf(original);
      // The tolerance is 2 % of the diagonal of the table's extents: a table 400 wide and 300 high
      // has a diagonal of 500 and may be off by 10. The extents are compared loosely; the exact
      // comparison is the one after the save.
      const double tolerance = 0.02 * (expected.maxPoint() - expected.minPoint()).length();
      std::vector<std::vector<OdGePoint3d>> copied;
      // Leaves the drawn points in copied, with the offset removed, for the comparison after the
      // save. The deep clone calls it twice, and the second call, made after the move, is the one
      // that counts there.
      const auto expectDrawnAt = [&](const OdGeVector3d& offset) {
        EXPECT_FALSE(OdDbTable::cast(copyId.openObjectOrThrow())->blockTableRecord().isNull());
        copied = drawnPoints(copyId, offset);
        ASSERT_GT(copied.size(), 10u);
        const OdGeExtents3d extents = extentsOf(copied);
        EXPECT_TRUE(extents.minPoint().isEqualTo(expected.minPoint(), OdGeTol(tolerance)));
        EXPECT_TRUE(extents.maxPoint().isEqualTo(expected.maxPoint(), OdGeTol(tolerance)));
      };
      expectDrawnAt(OdGeVector3d());
      OdGeVector3d offset;
      if (!wblock) {
        // The offset is kept beyond this block because the copy read back is drawn with it as
        // well. For the wblock clone it stays zero.
        offset = OdGeVector3d(1000.0, 500.0, 0.0);
        OdDbTablePtr copy = OdDbTable::cast(copyId.openObjectOrThrow(OdDb::kForWrite));
        ASSERT_EQ(copy->transformBy(OdGeMatrix3d::translation(offset)), eOk);
        // Gives up the pointer opened for write before expectDrawnAt opens the table again to draw
        // it.
        copy.release();
        expectDrawnAt(offset);
      }

      const OdStreamBufPtr written = OdMemoryStream::createWithPageSize(4096);
      destination->writeDrawing(written, OdDb::kDwg, OdDb::kAC1015);
      // Writing leaves the stream at its end, so it has to go back to the start before the read.
      written->rewind();
      const OdDbDatabasePtr back = scope.host().readDrawingStream(written);
      // The copy is found again by its handle, which the file keeps; its object id belongs to the
      // drawing in memory and means nothing in the one read back.
      expectSameDrawing(drawnPoints(back->getObjectIdByHandle(copyId.getHandle()), offset), copied);
    }
  }
}

// The copy-filer image of every object of the drawing that is not erased, by handle.
std::map<OdUInt64, std::vector<OdUInt8>> everyImage(OdDbDatabase* database) {
  std::map<OdUInt64, std::vector<OdUInt8>> images;
  for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
       it.next()) {
    const OdDbObjectId id(it.stub());
    // An erased object gets no entry, so erasing or restoring one shows up as a handle that only
    // one of two maps has.
    if (id.isErased())
      continue;
    std::vector<OdUInt8> image;
    // An object that cannot be filed is left out instead of ending the walk. It is then reported
    // only if the other map has an image of it.
    if (odTestCodeOf([&] { image = imageOf(id); }) == eOk)
      images[OdUInt64(id.getHandle())] = image;
  }
  return images;
}

// The handles and classes of the objects whose images differ, or that one side lacks.
std::string differingHandles(OdDbDatabase* database,
                             const std::map<OdUInt64, std::vector<OdUInt8>>& expected) {
  // Takes the images as they are now, so the call has to follow directly on the undo or redo being
  // checked. The result is empty when nothing differs; otherwise the failure message lists the
  // objects concerned.
  const auto images = everyImage(database);
  std::string text;
  for (const auto& [handle, image] : expected) {
    const auto found = images.find(handle);
    if (found == images.end() || found->second != image) {
      // An object that does not open reads "(missing)"; one that opens but has another image is
      // named by its class.
      const OdDbObjectPtr object =
          database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
      text += " " + std::string(OdDbHandle(handle).toHexString().ansiChars()) + " " +
              (object.isNull() ? "(missing)" : object->getRxClass()->name().ansiChars());
    }
  }
  // The loop above goes only through the expected handles, so objects that have appeared since
  // need this second pass.
  for (const auto& [handle, image] : images)
    if (!expected.count(handle))
      text += " " + std::string(OdDbHandle(handle).toHexString().ansiChars()) + "(added)";
  return text;
}

// Every model-space entity moved in one step: undone, every object of the drawing has its image
// from before again; redone, its image from after.
TEST(DwgCorpusUndo, MovesOfEveryEntityAreUndoneAndRedone) {
  CorpusScope scope;
  for (const char* file : {"acadsharp/sample_AC1018.dwg", "libredwg/2000/TS1.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    database->suspendUndoRecording(false);
    // Covers the whole drawing rather than just the entities moved, because a move reaches
    // further, for instance to the attributes a block reference owns, and those must come back
    // too.
    const auto before = everyImage(database);
    database->startUndoRecord();
    const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(10.0, 5.0, 0.0));
    for (const OdDbObjectId& id : modelSpaceEntities(database)) {
      // Objects that are not entities are skipped by the cast. The result of transformBy is not
      // looked at: the test compares images, whatever each entity made of the move.
      if (const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite)))
        entity->transformBy(move);
    }
    const auto after = everyImage(database);
    database->undo();
    EXPECT_EQ(differingHandles(database, before), "");
    database->redo();
    EXPECT_EQ(differingHandles(database, after), "");
  }
}

// The multi-line attribute of a moved block reference: saved, it is moved with the reference;
// the move undone, a save writes it where a save before the move did.
TEST(DwgCorpusUndo, MovedMultilineAttributeSavesWhereItWasOnceUndone) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
  database->suspendUndoRecording(false);
  // The attribute belongs to the block reference with handle 0x79c, which is the object moved
  // below.
  const OdDbHandle attributeHandle(0x79d);
  // The attribute's position and its text's place in a 2004 file of the drawing (the position
  // as the file holds it, before the read aligns the attribute to its text).
  const auto saved = [&] {
    // Each call saves the drawing as it stands at that moment and reads it into a new one, so the
    // values come from what was written and not from the objects in memory.
    const OdStreamBufPtr written = OdMemoryStream::createWithPageSize(4096);
    database->writeDrawing(written, OdDb::kDwg, OdDb::kAC1018b);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written);
    const OdDbAttributePtr attribute =
        OdDbAttribute::cast(back->getObjectIdByHandle(attributeHandle).openObjectOrThrow());
    EXPECT_TRUE(attribute->isMTextAttribute());
    const OdDbAttributeImpl* impl = OdDbAttributeImpl::getImpl(attribute.get());
    // The loaded position means something only while this flag is set, so it is checked before the
    // position is returned.
    EXPECT_TRUE(impl->m_bLoadedPositionValid);
    return std::make_pair(impl->m_loadedPosition, attribute->getMTextAttribute()->location());
  };
  // The text's place is the one the file's multi-line record gives.
  const auto before = saved();
  EXPECT_TRUE(before.second.isEqualTo(OdGePoint3d(977.2814835151885, 28.7508142234822, 0)));
  database->startUndoRecord();
  const OdGeVector3d offset(10.0, 5.0, 0.0);
  // Only the reference is transformed, never the attribute, so any change in the saved attribute
  // comes from the reference passing its move on.
  OdDbEntity::cast(
      database->getObjectIdByHandle(OdDbHandle(0x79c)).openObjectOrThrow(OdDb::kForWrite))
      ->transformBy(OdGeMatrix3d::translation(offset));
  const auto moved = saved();
  // The position is allowed 0.1, far less than the smaller step of 5, so an attribute left behind
  // still fails. The text's place is held to 1e-9: from about (977.28, 28.75) it must come to
  // (987.28, 33.75).
  EXPECT_TRUE(moved.first.isEqualTo(before.first + offset, OdGeTol(0.1)));
  EXPECT_TRUE(moved.second.isEqualTo(before.second + offset, OdGeTol(1e-9)));
  database->undo();
  const auto undone = saved();
  // Both values are compared with the first save, not with the moved one less the offset, so the
  // undo has to restore the position itself.
  EXPECT_EQ(undone.first, before.first);
  EXPECT_EQ(undone.second, before.second);
}

} // namespace
