// Drawings read from DXF and R12 files and saved as DWG keep their anonymous blocks (the blocks
// of dimensions and tables) on the next read, with their entities; what a save cannot write is
// reported, one warning per class.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "database/services/OdDbProxy.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

// The blocks that entities of the drawing name: block references, dimensions, and the hard
// pointers of proxies (a proxy read from DXF has one to the block its group 2 names).
std::set<OdUInt64> namedBlocks(OdDbDatabase* database) {
  std::set<OdUInt64> named;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(entities->objectId().openObjectOrNull());
      OdDbObjectId id;
      if (const OdProxyStuff* stuff = oddbProxyStuff(entity)) {
        for (const OdProxyStuff::Reference& reference : stuff->m_references) {
          if (reference.kind == 1)
            named.insert(OdUInt64(reference.id.getHandle()));
        }
      } else if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity)) {
        id = reference->blockTableRecord();
      } else if (const OdDbDimensionPtr dimension = OdDbDimension::cast(entity)) {
        id =
            static_cast<const OdDbDimensionImpl*>(OdDbObjectImpl::getImpl(dimension))->dimBlockId();
      }
      if (!id.isNull())
        named.insert(OdUInt64(id.getHandle()));
    }
  }
  return named;
}

// Every block record that is not erased, by handle: its entity count. With `namedOnly`,
// anonymous blocks that no entity names are left out: a DWG read erases them.
std::map<OdUInt64, int> blockEntityCounts(OdDbDatabase* database, bool namedOnly) {
  const std::set<OdUInt64> named = namedOnly ? namedBlocks(database) : std::set<OdUInt64>();
  std::map<OdUInt64, int> counts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    if (block.isNull())
      continue;
    const OdUInt64 handle = OdUInt64(block->objectId().getHandle());
    if ((namedOnly && block->isAnonymous() && !named.count(handle) &&
         block->objectId() != database->getModelSpaceId() &&
         block->objectId() != database->getPaperSpaceId()))
      continue;
    int& count = counts[handle];
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done(); entities->step())
      ++count;
  }
  return counts;
}

std::string differences(const std::map<OdUInt64, int>& before,
                        const std::map<OdUInt64, int>& after) {
  std::ostringstream text;
  for (const auto& [handle, count] : before) {
    const auto found = after.find(handle);
    if (found == after.end())
      text << std::hex << handle << std::dec << " (" << count << " entities) gone; ";
    else if (found->second != count)
      text << std::hex << handle << std::dec << " " << count << " -> " << found->second << "; ";
  }
  return text.str();
}

// Dimensions and tables of DXF files (R12 and 2000) and of an R12 DWG file, saved as DWG: read
// back, every block record that an entity names is there with as many entities as before.
TEST(SavedBlocks, AnonymousBlocksOfDxfAndR12DrawingsSurviveADwgSave) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/2000/TS1.dxf", "libredwg/example_r12.dxf",
                           "acadsharp/sample_AC1009_binary.dxf", "libredwg/r11/ACEB10.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file).get());
    const std::map<OdUInt64, int> before = blockEntityCounts(source.get(), true);
    for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1027}) {
      SCOPED_TRACE(int(release));
      const OdStreamBufPtr written = memoryStream(std::string());
      source->writeDrawing(written, OdDb::kDwg, release);
      written->rewind();
      const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
      EXPECT_EQ(differences(before, blockEntityCounts(back.get(), false)), "");
    }
  }
}

// A dimension's "*D" block cloned twice in one run: each clone, inserted once, is a block of its
// own in DXF 2000 and 2013 files, with the entities of the original.
TEST(SavedBlocks, AnonymousBlocksClonedInARunStayApartInDxf) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg").get());
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(source->getBlockTableId().openObjectOrNull());
  OdDbObjectId dimensionBlock;
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator();
       !it->done() && dimensionBlock.isNull(); it->step()) {
    if (narrow(it->getRecord()->getName()).rfind("*D", 0) == 0)
      dimensionBlock = it->getRecordId();
  }
  ASSERT_FALSE(dimensionBlock.isNull());
  const int entities =
      blockEntityCounts(source.get(), false).at(OdUInt64(dimensionBlock.getHandle()));
  ASSERT_GT(entities, 0);
  std::set<std::string> names;
  for (int copy = 0; copy < 2; ++copy) {
    const OdDbIdMappingPtr mapping = OdDbIdMapping::createObject();
    OdDbObjectIdArray sources;
    sources.append(dimensionBlock);
    source->deepCloneObjects(sources, source->getBlockTableId(), *mapping);
    OdDbIdPair pair(dimensionBlock);
    ASSERT_TRUE(mapping->lookup(pair));
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(source.get());
    reference->setBlockTableRecord(pair.value());
    reference->setPosition(OdGePoint3d(1000.0 * (copy + 1), 0.0, 0.0));
    OdDbBlockTableRecord::cast(source->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(reference);
    names.insert(narrow(OdDbBlockTableRecord::cast(pair.value().openObjectOrThrow())->getName()));
  }
  names.insert(narrow(OdDbBlockTableRecord::cast(dimensionBlock.openObjectOrThrow())->getName()));
  EXPECT_EQ(names.size(), 3u);
  for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1027}) {
    SCOPED_TRACE(int(release));
    const OdStreamBufPtr written = memoryStream(std::string());
    source->writeDrawing(written, OdDb::kDxf, release);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
    // The model space's last two references: each inserts a "*D" block of its own.
    std::vector<OdDbObjectId> inserted;
    const OdDbBlockTableRecordPtr model =
        OdDbBlockTableRecord::cast(back->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
      if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->entity()))
        inserted.push_back(reference->blockTableRecord());
    }
    ASSERT_GE(inserted.size(), 2u);
    const OdDbObjectId first = inserted[inserted.size() - 2];
    const OdDbObjectId second = inserted.back();
    EXPECT_NE(first, second);
    const std::map<OdUInt64, int> counts = blockEntityCounts(back.get(), false);
    for (const OdDbObjectId& id : {first, second}) {
      EXPECT_EQ(
          narrow(OdDbBlockTableRecord::cast(id.openObjectOrThrow())->getName()).rfind("*D", 0), 0u);
      EXPECT_EQ(counts.at(OdUInt64(id.getHandle())), entities);
    }
  }
}

// The dimensions of an R12 DWG file, by handle: their class, their block and their definition
// point.
struct DimensionFacts {
  std::string kind;
  OdUInt64 block = 0;
  OdGePoint3d point;
};

std::map<OdUInt64, DimensionFacts> dimensionFacts(OdDbDatabase* database) {
  std::map<OdUInt64, DimensionFacts> facts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbEntityPtr entity = OdDbEntity::cast(entities->objectId().openObjectOrNull());
      DimensionFacts fact;
      if (const OdDbDimensionPtr dimension = OdDbDimension::cast(entity)) {
        const auto* impl =
            static_cast<const OdDbDimensionImpl*>(OdDbObjectImpl::getImpl(dimension));
        fact = {odTestPrintable(dimension->getRxClass()->name()),
                OdUInt64(impl->dimBlockId().getHandle()), impl->dimLinePoint()};
      } else if (const OdProxyStuff* stuff = oddbProxyStuff(entity)) {
        if (!stuff->originalClass() ||
            !stuff->originalClass()->isDerivedFrom(OdDbDimension::classDescriptor()))
          continue;
        fact.kind = odTestPrintable(stuff->originalClass()->name());
        for (const OdProxyStuff::Reference& reference : stuff->m_references) {
          if (reference.kind == 1 &&
              !OdDbBlockTableRecord::cast(reference.id.openObjectOrNull()).isNull())
            fact.block = OdUInt64(reference.id.getHandle());
        }
        for (const OdResBufPtr& group : stuff->m_dxfGroups) {
          if (group->groupCode() == 10) {
            fact.point = group->getPoint3d();
            break;
          }
        }
      } else {
        continue;
      }
      facts[OdUInt64(entity->objectId().getHandle())] = fact;
    }
  }
  return facts;
}

// Dimensions of an R12 DWG file written to DXF and DWG carry their fields: read back (as proxies,
// until the dimensions read their files) each keeps its kind (an aligned dimension stays
// aligned) and its block, and from DXF its definition point.
TEST(SavedBlocks, R12DimensionsKeepTheirKindAndBlock) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/r11/ACEB10.dwg").get());
  const std::map<OdUInt64, DimensionFacts> before = dimensionFacts(source.get());
  ASSERT_GT(before.size(), 10u);
  for (const OdDb::SaveType type : {OdDb::kDxf, OdDb::kDwg}) {
    SCOPED_TRACE(int(type));
    const OdStreamBufPtr written = memoryStream(std::string());
    source->writeDrawing(written, type, type == OdDb::kDxf ? OdDb::kAC1027 : OdDb::kAC1015);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
    const std::map<OdUInt64, DimensionFacts> after = dimensionFacts(back.get());
    int differing = 0;
    for (const auto& [handle, fact] : before) {
      const auto found = after.find(handle);
      const bool same = found != after.end() && found->second.kind == fact.kind &&
                        found->second.block == fact.block &&
                        (type == OdDb::kDwg || found->second.point.isEqualTo(fact.point));
      if (!same && differing++ < 3)
        ADD_FAILURE() << std::hex << handle << " " << fact.kind << " "
                      << (found == after.end() ? "lost" : found->second.kind);
    }
  }
}

// What a save must keep of a dimension: its class, measurement, user text and the entity count
// of its block.
struct DimensionState {
  std::string kind;
  double measurement = 0.0;
  OdString text;
  int blockEntities = -1;
  bool operator==(const DimensionState& other) const {
    return kind == other.kind && text == other.text && blockEntities == other.blockEntities &&
           std::fabs(measurement - other.measurement) <=
               1e-9 * std::max(1.0, std::fabs(measurement));
  }
};

std::map<OdUInt64, DimensionState> dimensionStates(OdDbDatabase* database) {
  std::map<OdUInt64, DimensionState> states;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbDimensionPtr dimension = OdDbDimension::cast(it->entity());
    if (dimension.isNull())
      continue;
    DimensionState state{odTestPrintable(dimension->getRxClass()->name()), dimension->measurement(),
                         dimension->dimensionText()};
    if (const OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(dimension->dimBlockId().openObjectOrNull())) {
      state.blockEntities = 0;
      for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
           entities->step())
        ++state.blockEntities;
    }
    states[OdUInt64(dimension->objectId().getHandle())] = state;
  }
  return states;
}

// TS1's dimensions saved as R12 DXF and R12 DWG read back with their class, user text and block;
// after each save the open drawing is as it was, measurements included.
TEST(SavedBlocks, DimensionsSurviveRelease12Saves) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg").get());
  const std::map<OdUInt64, DimensionState> before = dimensionStates(source.get());
  ASSERT_GE(before.size(), 6u);
  for (const OdDb::SaveType type : {OdDb::kDxf, OdDb::kDwg}) {
    SCOPED_TRACE(int(type));
    const OdStreamBufPtr written = memoryStream(std::string());
    source->writeDrawing(written, type, OdDb::kAC1009);
    EXPECT_TRUE(dimensionStates(source.get()) == before) << "the save is rolled back";
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
    const std::map<OdUInt64, DimensionState> after = dimensionStates(back.get());
    for (const auto& [handle, state] : before) {
      SCOPED_TRACE(handle);
      const auto found = after.find(handle);
      ASSERT_TRUE(found != after.end());
      EXPECT_EQ(found->second.kind, state.kind);
      // R12 files store no measurement: one is measured through "RecomputeDimBlock", which this
      // program lacks.
      EXPECT_EQ(odTestPrintable(found->second.text), odTestPrintable(state.text));
      EXPECT_EQ(found->second.blockEntities, state.blockEntities);
    }
  }
}

// The objects of the drawing that a proxy of DXF data owns, by handle.
std::set<OdUInt64> ownedByDxfProxies(OdDbDatabase* database) {
  std::set<OdUInt64> owned;
  for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
       it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (object.isNull())
      continue;
    const OdDbObjectPtr owner = object->ownerId().openObjectOrNull();
    const OdProxyStuff* stuff = owner.isNull() ? nullptr : oddbProxyStuff(owner.get());
    if (stuff && stuff->m_dataIsDxfFormat)
      owned.insert(OdUInt64(object->objectId().getHandle()));
  }
  return owned;
}

// Objects that proxies read from DXF own (the xrecords and associative actions of an evaluation
// or action graph, the parameters and grips of a dynamic block) are saved to DWG with their
// owner and read back.
TEST(SavedBlocks, WhatDxfProxiesOwnSurvivesADwgSave) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/example_2000.dxf", "acadsharp/sample_AC1018_ascii.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file).get());
    const std::set<OdUInt64> owned = ownedByDxfProxies(source.get());
    // (Materials, visual styles and lights read as objects of their own, with what they own.)
    ASSERT_GE(owned.size(), 8u);
    for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1027}) {
      SCOPED_TRACE(int(release));
      const OdStreamBufPtr written = memoryStream(std::string());
      source->writeDrawing(written, OdDb::kDwg, release);
      written->rewind();
      const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
      int missing = 0;
      for (const OdUInt64 handle : owned) {
        if (back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull().isNull())
          ++missing;
      }
      EXPECT_EQ(missing, 0);
    }
  }
}

// The groups a DXF file gave each proxy, by the proxy's handle, as text: code and value (points
// as three coordinates, ids as the handle of their object).
std::map<OdUInt64, std::string> proxyGroups(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> result;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    const OdDbObjectId id(it.stub());
    const OdDbObjectPtr object = id.isErased() ? OdDbObjectPtr() : id.openObjectOrNull();
    const OdProxyStuff* stuff = object.isNull() ? nullptr : oddbProxyStuff(object.get());
    if (!stuff || !stuff->m_dataIsDxfFormat)
      continue;
    std::ostringstream text;
    for (const OdResBufPtr& group : stuff->m_dxfGroups) {
      text << group->groupCode() << "=";
      switch (oddbDxfCodeValueType(group->groupCode())) {
      case OdDxfValueKind::Text:
      case OdDxfValueKind::SymbolName:
      case OdDxfValueKind::LayerName:
      case OdDxfValueKind::HandleText:
        text << odTestPrintable(group->getString());
        break;
      case OdDxfValueKind::Boolean:
        text << group->getBool();
        break;
      case OdDxfValueKind::Int8:
        text << int(OdUInt8(group->getInt8()));
        break;
      case OdDxfValueKind::Int16:
        text << group->getInt16();
        break;
      case OdDxfValueKind::Int32:
        text << group->getInt32();
        break;
      case OdDxfValueKind::Int64:
        text << group->getInt64();
        break;
      case OdDxfValueKind::Real:
      case OdDxfValueKind::Angle:
        text << group->getDouble();
        break;
      case OdDxfValueKind::Point: {
        const OdGePoint3d point = group->getPoint3d();
        text << point.x << "," << point.y << "," << point.z;
        break;
      }
      case OdDxfValueKind::Binary:
        text << group->getBinaryChunk().length() << " bytes";
        break;
      case OdDxfValueKind::ObjectHandle:
        text << std::hex << OdUInt64(group->getHandle()) << std::dec;
        break;
      default:
        text << std::hex << OdUInt64(group->getObjectId(database).getHandle()) << std::dec;
        break;
      }
      text << ";";
    }
    result[OdUInt64(id.getHandle())] = text.str();
  }
  return result;
}

// Proxies of classes a DXF file has and the engine lacks keep their groups through a DWG save
// and read (the groups travel in the proxy's data), at a release with and without string parts.
TEST(SavedBlocks, GroupsOfDxfProxiesSurviveADwgSave) {
  DxfEngineScope scope;
  // The drawing of code page 936 only where texts are UTF-16: read back from releases of narrow
  // texts, its texts come in another code page.
  const struct {
    const char* file;
    std::vector<OdDb::DwgVersion> releases;
  } files[] = {
      {"libredwg/2000/TS1.dxf", {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}},
      {"acadsharp/sample_AC1018_ascii.dxf", {OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021}},
      {"libredwg/2013/gh109_1.dxf", {OdDb::kAC1021}}};
  for (const auto& [file, releases] : files) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file).get());
    const std::map<OdUInt64, std::string> before = proxyGroups(source.get());
    ASSERT_FALSE(before.empty());
    for (const OdDb::DwgVersion release : releases) {
      SCOPED_TRACE(int(release));
      const OdStreamBufPtr written = memoryStream(std::string());
      source->writeDrawing(written, OdDb::kDwg, release);
      written->rewind();
      const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
      const std::map<OdUInt64, std::string> after = proxyGroups(back.get());
      int differing = 0;
      for (const auto& [handle, groups] : before) {
        const auto found = after.find(handle);
        if (found == after.end() || found->second != groups) {
          if (++differing == 1)
            ADD_FAILURE() << std::hex << handle << std::dec << ": " << groups << " became "
                          << (found == after.end() ? std::string("nothing") : found->second);
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

// A drawing of 2000 saved as R12 leaves out what R12 cannot hold, and says so once per class
// with the count.
TEST(SavedBlocks, EntitiesAnR12SaveLeavesOutAreReported) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("acadsharp/sample_AC1015.dwg").get());
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(int(type));
    scope.host().m_texts.clear();
    const OdStreamBufPtr written = memoryStream(std::string());
    source->writeDrawing(written, type, OdDb::kAC1009);
    std::map<std::string, std::string> reported;
    for (const OdString& text : scope.host().m_texts) {
      const std::string line = odTestPrintable(text);
      const std::size_t colon = line.find(": ");
      if (line.find("entities not saved") != std::string::npos)
        reported[line.substr(0, colon)] =
            line.substr(colon + 2, line.find(' ', colon + 2) - colon - 2);
    }
    // Raster images, among others; hatches and multileaders go as inserts of their geometry.
    EXPECT_EQ(reported.count("AcDbHatch"), 0u);
    EXPECT_EQ(reported.count("AcDbMLeader"), 0u);
    EXPECT_FALSE(reported.empty());
    EXPECT_EQ(reported.count("AcDbLine"), 0u);
  }
}

// The warnings of a save that name entities it left out: class name and count.
std::map<std::string, int> reportedNotSaved(const std::vector<OdString>& texts) {
  std::map<std::string, int> reported;
  for (const OdString& text : texts) {
    const std::string line = odTestPrintable(text);
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos && line.find("entities not saved") != std::string::npos)
      reported[line.substr(0, colon)] += std::atoi(line.c_str() + colon + 2);
  }
  return reported;
}

// The entities of every block of the drawing (layouts included), by handle: their class, the
// original one for a proxy.
std::map<OdUInt64, std::string> entityClasses(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> classes;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbObjectPtr entity = entities->objectId().openObjectOrNull();
      const OdRxClass* original = OdDbObjectImpl::getImpl(entity.get())->proxyOriginalClass();
      classes[OdUInt64(entity->objectId().getHandle())] =
          odTestPrintable((original ? original : entity->getRxClass())->name());
    }
  }
  return classes;
}

// Drawings of R12 and earlier releases saved as R12 DWG and DXF keep every entity, their
// sequence ends included: no warning names entities left out, and each entity is read back.
TEST(SavedBlocks, R12SavesOfEarlyDrawingsWarnOfNoLoss) {
  DxfEngineScope scope;
  for (const char* file : {"libredwg/r2.6/entities.dwg", "libredwg/r9/entities.dwg",
                           "libredwg/r10/entities.dwg", "libredwg/r11/entities-2d.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(file).get());
    const std::map<OdUInt64, std::string> before = entityClasses(source.get());
    for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
      SCOPED_TRACE(int(type));
      scope.host().m_texts.clear();
      const OdStreamBufPtr written = memoryStream(std::string());
      source->writeDrawing(written, type, OdDb::kAC1009);
      EXPECT_EQ(reportedNotSaved(scope.host().m_texts), (std::map<std::string, int>{}));
      written->rewind();
      const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
      EXPECT_EQ(entityClasses(back.get()).size(), before.size());
    }
  }
}

// Drawings of later releases (DXF and DWG, with dimensions, regions, other layouts, a shape
// whose font is missing and a proxy entity that no block holds) saved as R12 DXF: every entity is
// read back by its handle or its class is reported as left out; no report names the proxy class
// instead of the class it stands for, and the texts and attributes read back have a style.
TEST(SavedBlocks, AnR12DxfSaveWritesOrReportsEveryEntity) {
  DxfEngineScope scope;
  struct Case {
    const char* file;
    const char* reportedClass; // a class the save must report, with its count
    int count;
  };
  const Case cases[] = {
      {"libredwg/example_2000.dxf", "AcDbRegion", 2},
      {"libredwg/example_2000.dwg", "AcDbViewport", 1},            // the second layout's viewport
      {"acadsharp/sample_AC1018_ascii.dxf", "AcDbMLeader", 0},     // inserts of their drawing
      {"libredwg/r11/entities-2d.dwg", "AcDbShape", 0},            // by its number
      {"libredwg/2000/PolyLine2D.dwg", "CAcLayoutPrintConfig", 1}, // in a dictionary
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(test.file).get());
    const std::map<OdUInt64, std::string> before = entityClasses(source.get());
    scope.host().m_texts.clear();
    const OdStreamBufPtr written = memoryStream(std::string());
    source->writeDrawing(written, OdDb::kDxf, OdDb::kAC1009);
    const std::map<std::string, int> reported = reportedNotSaved(scope.host().m_texts);
    EXPECT_EQ(reported.count("AcDbProxyEntity"), 0u);
    const auto found = reported.find(test.reportedClass);
    EXPECT_EQ(found == reported.end() ? 0 : found->second, test.count);
    written->rewind();
    const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
    int lost = 0;
    for (const auto& [handle, name] : before) {
      const OdDbObjectPtr object = back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull();
      if (object.isNull() && !reported.count(name) && lost++ < 5)
        ADD_FAILURE() << std::hex << handle << " " << name << " lost without a report";
    }
    for (const auto& [handle, name] : entityClasses(back.get())) {
      const OdDbTextPtr text =
          OdDbText::cast(back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull());
      if (!text.isNull())
        EXPECT_FALSE(OdDbTextImpl::getImpl(text.get())->m_textStyleId.isNull())
            << std::hex << handle << " " << name;
    }
  }
}

// Dimensions of a DXF file of 2000 (proxies of its groups) saved as R12 DXF are DIMENSION
// records: read back, each keeps its kind and its definition point.
TEST(SavedBlocks, DxfDimensionsSavedAsR12DxfKeepTheirKind) {
  DxfEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dxf").get());
  const std::map<OdUInt64, DimensionFacts> before = dimensionFacts(source.get());
  ASSERT_GE(before.size(), 9u);
  const OdStreamBufPtr written = memoryStream(std::string());
  source->writeDrawing(written, OdDb::kDxf, OdDb::kAC1009);
  written->rewind();
  const OdDbDatabasePtr back = scope.host().readDrawingStream(written.get());
  const std::map<OdUInt64, DimensionFacts> after = dimensionFacts(back.get());
  for (const auto& [handle, fact] : before) {
    // Release 12 has no arc-length or jogged-radius dimension: a reference to a block of its
    // exploded geometry takes its handle.
    if (fact.kind == "AcDbArcDimension" || fact.kind == "AcDbRadialDimensionLarge") {
      EXPECT_FALSE(OdDbBlockReference::cast(
                       back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull().get())
                       .isNull())
          << std::hex << handle;
      continue;
    }
    const auto found = after.find(handle);
    ASSERT_NE(found, after.end()) << std::hex << handle << " " << fact.kind;
    EXPECT_EQ(found->second.kind, fact.kind) << std::hex << handle;
    EXPECT_TRUE(found->second.point.isEqualTo(fact.point)) << std::hex << handle;
    EXPECT_NE(found->second.block, 0u) << std::hex << handle;
  }
}

} // namespace
