// Legacy render data through the file readers and writers: a drawing with old lights, materials
// and finish links saved as R14 DWG and DXF and reopened converts with both commands, and the
// result survives 2004 saves; corpus drawings without legacy data give no lights, and one given an
// old light hands it to the view set-up through the module.

#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/OdAveModuleImpl.h"
#include "modules/testsupport/OdScriptedUserIO.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/render/OdDbLight.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/EdCommandStack.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replaces the progress meter of the example host with the runtime's default one while reading and
// writing drawings.
struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// Lets the loader find the module by name in this table. The table is handed over as a bare
// pointer without a length, so the null entry has to stay last.
const OdRxStaticModuleEntry kModules[] = {
    {OdAveModuleImpl::kModuleName, &OdAveModuleImpl::createModule},
    {nullptr, nullptr},
};

// An "AVE_RENDER" light record: name, target, intensity, colour, flags, shadow, falloff, delta.
OdResBufPtr lightRecord(const OdChar* name, const OdGePoint3d& target, OdInt16 shadow) {
  // The items are told apart by their order as well as their group codes (two 1070 and two 1040
  // items follow each other), so they must not be rearranged. The record stops after the delta,
  // with both braces still open, and the tests expect a light from it all the same.
  const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AVE_RENDER");
  const OdResBufPtr items[] = {
      OdResBuf::newRbFromWideChars(1002, u"{"),
      OdResBuf::newRbInt16(1070, 1),
      OdResBuf::newRbFromWideChars(1000, name),
      OdResBuf::newRbPoint(1011, target),
      OdResBuf::newRbDouble(1041, 2.0),
      OdResBuf::newRbPoint(1010, OdGePoint3d(1.0, 0.5, 0.0)),
      OdResBuf::newRbFromWideChars(1002, u"{"),
      OdResBuf::newRbInt16(1070, 1 | 128),
      OdResBuf::newRbInt16(1070, shadow),
      OdResBuf::newRbDouble(1040, 0.5),
      OdResBuf::newRbDouble(1040, 0.1),
  };
  // Appends at the tail, since each buffer links just to the next one. The returned head keeps the
  // whole chain reachable.
  OdResBufPtr last = head;
  for (const OdResBufPtr& item : items) {
    last->setNext(item.get());
    last = item;
  }
  return head;
}

// Sets up what both tests need: a render engine shared by the suite, a static module table in
// place for the length of a test, and helpers that build old data and read back the converted
// result.
class LegacyRenderCorpus : public ::testing::Test {
protected:
  // GoogleTest calls this once before the first test of the suite, so the tests share one engine
  // scope instead of starting it anew.
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  void SetUp() override {
    // The module table is global to the process, so the previous one is remembered here and put
    // back in TearDown.
    m_previous = odrxStaticModuleTable();
    odrxSetStaticModuleTable(kModules);
  }
  void TearDown() override {
    // Unloads while the table that names the module is still installed, then restores the old
    // table; the next test starts without the module.
    odrxGetDynamicLinker()->unloadModule(OdAveModuleImpl::kModuleName);
    odrxSetStaticModuleTable(m_previous);
  }

  // Returns the block of that name and makes an empty one when it is absent, so several references
  // can share a block. The block name matters to the tests, as it decides which kind of light a
  // reference becomes.
  OdDbObjectId block(OdDbDatabase* database, const OdChar* name) {
    const OdDbObjectId found = oddbSymbolTableGetAt(database->getBlockTableId(), name);
    if (!found.isNull())
      return found;
    const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
    record->setName(name);
    return oddbSymbolTableAdd(database->getBlockTableId(), record.get());
  }

  OdDbObjectId insert(OdDbDatabase* database, const OdChar* blockName, const OdGePoint3d& position,
                      const OdResBufPtr& xdata) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(database);
    reference->setBlockTableRecord(block(database, blockName));
    reference->setPosition(position);
    const OdDbObjectId id =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
            ->appendEntity(reference.get());
    // Attached after the append, when the reference already belongs to the database that holds the
    // registered application names. Callers therefore register the applications before they insert
    // anything.
    reference->setXData(xdata.get());
    return id;
  }

  // Ties an object to an old material by the id of that material's block reference. The chained
  // calls rely on setNext returning the buffer just attached, so the items end up in the order
  // written.
  static void link(const OdDbObjectId& objectId, const OdDbObjectId& referenceId) {
    const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AVE_FINISH");
    head->setNext(OdResBuf::newRbFromWideChars(1002, u"{").get())
        ->setNext(OdResBuf::newRbInt16(1070, 0).get())
        ->setNext(OdResBuf::newRbObjectId(1005, referenceId).get());
    objectId.openObjectOrThrow(OdDb::kForWrite)->setXData(head.get());
  }

  // Sends the drawing through a real writer and reader in memory. The result is a separate
  // database: object ids of the source mean nothing in it, while handles carry over.
  OdDbDatabasePtr reopened(OdDbDatabase* database, OdDb::SaveType type, OdDb::DwgVersion version) {
    const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(4096);
    database->writeDrawing(stream.get(), type, version);
    // Writing leaves the stream at its end; without the rewind the reader would start there.
    stream->rewind();
    return host.readDrawingStream(stream.get());
  }

  // Gives each command a fresh user and context, so no input state passes from one run to the
  // next. The context points to the user, which is why the user is declared first and destroyed
  // last.
  void run(OdDbDatabase* database, const OdChar* command) {
    OdStaticRxObject<OdScriptedUserIO> user;
    OdStaticRxObject<OdTestDbCommandContext> context(database, &user);
    odedRegCmds()->executeCommand(command, &context);
  }

  // Lists the lights in the order of model space, which the tests rely on when they index the
  // result. The returned pointers keep the lights open for as long as the vector lives.
  static std::vector<OdDbLightPtr> lights(OdDbDatabase* database) {
    std::vector<OdDbLightPtr> found;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (OdDbLightPtr light = OdDbLight::cast(it->entity().get()); !light.isNull())
        found.push_back(light);
    return found;
  }

  // Returns the names in dictionary order, so two lists can be compared directly. A drawing
  // without a material dictionary makes this throw instead of returning an empty list.
  static std::vector<std::u16string> materialNames(OdDbDatabase* database) {
    std::vector<std::u16string> names;
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(database->getMaterialDictionaryId(false).openObjectOrThrow());
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->isDone();
         it->advance())
      names.push_back(it->entryName().wideChars());
    return names;
  }

  // As a fixture member the host outlives the drawings, which are local to the test bodies and are
  // destroyed first.
  OdStaticRxObject<QuietHost> host;

private:
  static inline ExRenderEngineScope* s_engine = nullptr;
  const OdRxStaticModuleEntry* m_previous = nullptr;
};

// Builds one source drawing and takes a fresh R14 copy of it for DWG and for DXF. The commands run
// on the copies, so the second format starts from unconverted data again.
TEST_F(LegacyRenderCorpus, FixtureConvertsAfterR14Saves) {
  // Must come first: the legacy classes are registered by the module, and objects such as
  // OdAveMaterial cannot be created before that.
  ASSERT_FALSE(odrxGetDynamicLinker()->loadModule(OdAveModuleImpl::kModuleName).isNull());
  const OdDbDatabasePtr source = host.createDatabase();
  odaveRegisterApps(source.get());
  // The three blocks stand for a point, a distant and a spot light, and their shadow values differ
  // as well. The order of insertion is the order in which the converted lights are checked below.
  insert(source.get(), u"overhead", OdGePoint3d(1.0, 1.0, 1.0),
         lightRecord(u"Lamp", OdGePoint3d(), 300));
  insert(source.get(), u"direct", OdGePoint3d(0.0, 0.0, 5.0),
         lightRecord(u"Sun", OdGePoint3d(1.0, 2.0, 0.0), -512));
  insert(source.get(), u"sh_spot", OdGePoint3d(2.0, 0.0, 3.0),
         lightRecord(u"Spot", OdGePoint3d(1.0, 2.0, 0.0), 512));
  const OdAveMaterialPtr oak = OdAveMaterial::createObject();
  // The colon and the slash are chosen on purpose: in the new material dictionary the entry is
  // expected as "Wood_Oak_1", while the old material keeps its name.
  oak->impl().m_name = u"Wood:Oak/1";
  oak->impl().m_diffuseMap.m_fileName = u"oak.tga";
  ASSERT_EQ(oak->writeToDatabase(source.get()), eOk);
  const OdAveMaterialPtr glass = OdAveMaterial::createObject();
  glass->impl().m_name = u"Glass";
  ASSERT_EQ(glass->writeToDatabase(source.get()), eOk);
  // A procedural material that no object is linked to. It is read back as an old material later
  // but gets no entry in the new dictionary.
  const OdAveGraniteMaterialPtr stone = OdAveGraniteMaterial::createObject();
  stone->impl().m_name = u"Stone";
  ASSERT_EQ(stone->writeToDatabase(source.get()), eOk);
  OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(source.get());
  line->setEndPoint(OdGePoint3d(1.0, 0.0, 0.0));
  const OdDbObjectId lineHandleSource =
      OdDbBlockTableRecord::cast(source->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(line.get());
  // Drops the test's own pointer to the line, so that link() can open the line for writing through
  // its id.
  line.release();
  // Covers both ways of assigning a finish: directly on an entity and through a layer.
  link(lineHandleSource, oak->blockReferenceId());
  link(source->getLayerZeroId(), glass->blockReferenceId());
  // The line is found again by handle in the reopened drawings, because its object id is valid in
  // the source database alone.
  const OdDbHandle lineHandle = lineHandleSource.getHandle();

  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    SCOPED_TRACE(type);
    const OdDbDatabasePtr drawing = reopened(source.get(), type, OdDb::kAC1014);
    ASSERT_FALSE(drawing.isNull());
    run(drawing.get(), u"CONVERTOLDLIGHTS");
    std::vector<OdDbLightPtr> made = lights(drawing.get());
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->lightType(), OdDbLight::kPointLight);
    // The record's shadow value was 300, and the converted light has a map size of 128.
    EXPECT_EQ(made[0]->shadowParameters().m_mapSize, 128);
    EXPECT_EQ(made[1]->lightType(), OdDbLight::kDistantLight);
    EXPECT_EQ(made[2]->lightType(), OdDbLight::kSpotLight);
    // The hotspot is twice the falloff less the delta: 2 * (0.5 - 0.1) = 0.8.
    EXPECT_DOUBLE_EQ(made[2]->hotspotAngle(), 0.8);
    // Releases the converted lights, so that they are not held open while the following calls work
    // on the drawing.
    made.clear();
    // Once converted, the old light references must no longer be found as legacy lights.
    OdRxObjectPtrArray old;
    odaveLoadLights(drawing.get(), old);
    EXPECT_TRUE(old.isEmpty());

    // A drawing has default materials before the conversion, so the test measures the growth and
    // not a fixed total.
    const std::size_t defaults = materialNames(drawing.get()).size();
    run(drawing.get(), u"CONVERTOLDMATERIALS");
    const std::vector<std::u16string> names = materialNames(drawing.get());
    // Three old materials go in but two entries are added: oak and glass are converted, while the
    // granite one is not.
    ASSERT_EQ(names.size(), defaults + 2);
    const OdDbObjectId oakMaterial =
        OdDbDictionary::cast(drawing->getMaterialDictionaryId().openObjectOrThrow())
            ->getEntryId(u"Wood_Oak_1");
    ASSERT_FALSE(oakMaterial.isNull());
    const OdDbObjectId lineId = drawing->getObjectIdByHandle(lineHandle);
    const OdDbEntityPtr entity = OdDbEntity::cast(lineId.openObjectOrThrow());
    EXPECT_EQ(entity->materialId(), oakMaterial);
    // The new material replaces the old link, so the finish record has to be gone from the line
    // and from the layer.
    EXPECT_TRUE(entity->getXData(u"AVE_FINISH").isNull());
    EXPECT_TRUE(drawing->getLayerZeroId().openObjectOrThrow()->getXData(u"AVE_FINISH").isNull());
    OdRxObjectPtrArray materials;
    // Unlike the old lights, the old materials stay in the drawing. The converted ones carry the
    // handle of their new material as a hexadecimal string, which is compared with the dictionary
    // entry found above.
    odaveLoadMaterials(drawing.get(), materials);
    ASSERT_EQ(materials.length(), 3u);
    for (const OdRxObjectPtr& object : materials) {
      const OdAveMaterialPtr material = OdAveMaterial::cast(object.get());
      if (material->name() == OdString(u"Wood:Oak/1"))
        EXPECT_EQ(material->impl().m_newMaterialHandle, oakMaterial.getHandle().toHexString());
      else if (material->name() == OdString(u"Stone"))
        EXPECT_EQ(material->type(), OdAveMaterial::kGranite);
      else
        EXPECT_FALSE(material->impl().m_newMaterialHandle.isEmpty());
    }

    // A second run of both changes nothing.
    run(drawing.get(), u"CONVERTOLDLIGHTS");
    // With the links already replaced, this run must neither add materials nor rename those made
    // before, hence the comparison with the full list of names.
    run(drawing.get(), u"CONVERTOLDMATERIALS");
    EXPECT_EQ(lights(drawing.get()).size(), 3u);
    EXPECT_EQ(materialNames(drawing.get()), names);
    EXPECT_FALSE(entity->materialId().openObjectOrNull().isNull());

    // Entities file their material from release 2007.
    const OdDbDatabasePtr r2007 = reopened(drawing.get(), OdDb::kDwg, OdDb::kAC1021);
    // Compares handles, since the two ids belong to different databases.
    EXPECT_EQ(OdDbEntity::cast(r2007->getObjectIdByHandle(lineHandle).openObjectOrThrow())
                  ->materialId()
                  .getHandle(),
              oakMaterial.getHandle());
    // Both saves start from the converted drawing, not from each other's result. The line's
    // material is left out here, as the 2004 format does not file it.
    for (const OdDb::SaveType again : {OdDb::kDwg, OdDb::kDxf}) {
      const OdDbDatabasePtr saved = reopened(drawing.get(), again, OdDb::kAC1018);
      EXPECT_EQ(materialNames(saved.get()), names);
      const std::vector<OdDbLightPtr> kept = lights(saved.get());
      ASSERT_EQ(kept.size(), 3u);
      EXPECT_EQ(kept[0]->name(), OdString(u"Lamp"));
      // The full falloff angle is twice the recorded value: 2 * 0.5 = 1.0.
      EXPECT_DOUBLE_EQ(kept[2]->falloffAngle(), 1.0);
    }
  }
}

// Looks at the path used when a view is set up: first drawings that have nothing to offer, then
// one of them with a single old light added.
TEST_F(LegacyRenderCorpus, ViewSetUpGetsTheOldLights) {
  for (const char* file :
       {"libredwg/example_2000.dwg", "acadsharp/sample_AC1015.dwg", "libredwg/r14/Leader.dxf"}) {
    SCOPED_TRACE(file);
    const OdString path((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str(), 0);
    const OdDbDatabasePtr database = host.readDrawing(path);
    const OdRxIteratorPtr none = oddbCollectLegacyLights(database.get());
    // A missing iterator and one that is already done both mean that there are no lights, so
    // either is accepted.
    EXPECT_TRUE(none.isNull() || none->isDone());
  }
  const OdString path((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/example_2000.dwg").c_str(), 0);
  // Reads the drawing anew, so the inserted light is the only legacy data in it.
  const OdDbDatabasePtr database = host.readDrawing(path);
  // The application name has to be registered before insert() attaches a record under it.
  database->newRegApp(u"AVE_RENDER");
  const OdDbObjectId reference = insert(database.get(), u"overhead", OdGePoint3d(1.0, 2.0, 3.0),
                                        lightRecord(u"Lamp", OdGePoint3d(), 256));
  // The test never loads the module itself; the call reaches it through the static table that
  // SetUp installed.
  const OdRxIteratorPtr found = oddbCollectLegacyLights(database.get());
  ASSERT_FALSE(found.isNull());
  ASSERT_FALSE(found->isDone());
  const OdAveLightPtr light = OdAveLight::cast(found->object().get());
  ASSERT_FALSE(light.isNull());
  EXPECT_EQ(light->blockReferenceId(), reference);
  // The position is the insertion point of the reference; the record holds just the target.
  EXPECT_EQ(light->position(), OdGePoint3d(1.0, 2.0, 3.0));
  // Stepping past the single light ends the iteration, which also shows that the light is not
  // listed twice.
  EXPECT_FALSE(found->advance());
}

} // namespace
