/*
 * Checks how an entity's common data travels through DXF groups. One half of the tests fills in an
 * entity, lets it write itself into an in-memory filer, and compares the group codes and values
 * found there; the other half puts groups into a filer by hand and reads them into an entity. The
 * fixture supplies one drawing, to which the filers and entities of a test belong, and readBack()
 * rewinds a filer before reading, so the same filer can serve as output and then as input. What a
 * read does with a name the drawing lacks depends on the controller attached to the filer
 * beforehand: a loader postpones the work, an audit info collects the report.
 */
#include "database/entities/base/OdDbEntity.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The codes after the object's own groups (handle, owner), from the entity's marker on.
std::vector<int> entityCodes(const OdTestDxfFiler* filer) {
  // Without a group 100 the search ends at codes.end() and the result is empty, so the R12 form,
  // which has no marker, is compared through groupCodes() instead.
  std::vector<int> codes = filer->groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  return std::vector<int>(marker, codes.end());
}

// Gives the first group with the code, or null. Where a code repeats, as 310 does, the later ones
// have to be reached through items(). The pointer refers to an item held by the filer, so it
// should be used before the filer is replaced.
const OdTestFilerValue* findGroup(const OdTestDxfFiler* filer, int code) {
  for (const OdTestFilerValue& item : filer->items()) {
    if (item.groupCode == code)
      return &item;
  }
  return nullptr;
}

class EntityDxfFilingTest : public ::testing::Test {
protected:
  // Declared ahead of the drawing, so it is set up before the drawing is built and still stands
  // while the drawing is torn down.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  static OdTestEntityImpl* impl(const OdTestEntity* entity) { return entity->testImpl(); }

  // Each call gives an empty filer. The tests take a new one for each write they compare, because
  // groups from an earlier write would otherwise be counted in the next list.
  OdTestDxfFilerPtr newFiler(OdDb::DwgVersion version, OdDb::FilerType type = OdDb::kFileFiler) {
    return OdTestDxfFiler::create(type, version, drawing.database);
  }

  // Reads the groups the writer put into `filer` into the entity.
  static OdResult readBack(OdTestEntity* entity, OdTestDxfFiler* filer) {
    // Writing leaves the filer at its end, whether the entity or the test put the groups in;
    // reading has to begin again at the first one.
    filer->rewind();
    return entity->readDxfFields(filer);
  }
};

// Gives each common field a value that differs from its default, so that no group is left out and
// the complete order can be compared in one list.
TEST_F(EntityDxfFilingTest, GroupsFollowTheMarkerInTheirOrder) {
  // Switched on before setPlotStyleByName() below: the style is expected to be held by id, which
  // is what group 390 carries and what the reader is checked for.
  drawing.setNamedPlotStyles(true);
  // Paper space as the owner is what brings in group 67; an entity in model space is written
  // without it by a file filer.
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity(drawing.paperSpaceId));
  entity->setLayerId(drawing.addLayer(u"WALLS"));
  entity->setLinetypeId(drawing.continuousId);
  const OdDbDictionaryPtr materials = OdDbDictionary::cast(
      drawing.database->getMaterialDictionaryId(true).openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbMaterialPtr brick = OdDbMaterial::createObject();
  brick->setName(u"Brick");
  // The material has to be in the dictionary under this name before setMaterialByName() can find
  // it there.
  materials->setEntry(u"Brick", brick.get());
  entity->setMaterialByName(u"Brick");
  OdCmColor color;
  color.setRGB(1, 2, 3);
  // No book is named here, and the name is then filed under UNNAMED, as the text of group 430
  // below shows.
  color.setNames(u"Tint");
  entity->setColor(color);
  entity->setTransparency(OdCmPackedTransparency(0x02000040));
  entity->setVisibility(OdDb::kInvisible);
  entity->setLinetypeScale(2.0);
  entity->setLineWeight(OdDb::kLnWt025);
  entity->setPlotStyleByName(u"Thick");
  entity->setOptionA(false);

  const OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  entity->writeDxfFields(filer);
  // The colour alone gives three groups: 62 for the index, 420 for the RGB value and 430 for the
  // name. The other setters give one group each, and 100 and 67 come from the marker and the
  // owner. A new group has to be entered at its exact place, since the vectors are compared in
  // order.
  EXPECT_EQ(entityCodes(filer),
            (std::vector<int>{100, 67, 8, 6, 347, 62, 420, 430, 440, 60, 48, 370, 390, 284}));
  EXPECT_EQ(findGroup(filer, 100)->text, OdString(u"AcDbEntity"));
  EXPECT_EQ(findGroup(filer, 8)->text, OdString(u"WALLS"));
  EXPECT_EQ(findGroup(filer, 6)->text, OdString(u"Continuous"));
  EXPECT_EQ(findGroup(filer, 430)->text, OdString(u"UNNAMED$Tint"));
  // Switching option A off while option B stays as it was is filed as 2; the reader has to turn
  // that 2 back into the same option at the end of the test.
  EXPECT_EQ(findGroup(filer, 284)->integer, 2);

  // Read back into a fresh entity: every field, the colour book bound at once.
  const OdTestEntityPtr reader = drawing.open(drawing.addEntity(drawing.paperSpaceId));
  // This filer has no controller, so names are looked up during the read itself and the ids can be
  // compared straight afterwards.
  ASSERT_EQ(readBack(reader, filer), eOk);
  EXPECT_EQ(reader->layerId(), entity->layerId());
  EXPECT_EQ(reader->linetypeId(), drawing.continuousId);
  EXPECT_EQ(reader->materialId(), brick->objectId());
  EXPECT_EQ(reader->colorId(), entity->colorId());
  EXPECT_EQ(reader->transparency().value(), 0x02000040u);
  EXPECT_TRUE(reader->isInvisible());
  EXPECT_EQ(reader->linetypeScale(), 2.0);
  EXPECT_EQ(reader->lineWeight(), OdDb::kLnWt025);
  EXPECT_EQ(impl(reader)->m_plotStyleNameType, OdDb::kPlotStyleNameById);
  EXPECT_EQ(impl(reader)->m_plotStyleNameId, impl(entity)->m_plotStyleNameId);
  EXPECT_FALSE(reader->getOptionA());
}

// Writes one entity for four releases. Its three extra fields appear one by one: 370 from kAC1015,
// 440 from kAC1018 and 284 from kAC1021. Group 440 stands before 370 although it joins later, so
// the place in the list does not follow the release that introduced the group.
TEST_F(EntityDxfFilingTest, ReleaseGatesLeaveGroupsOut) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  entity->setTransparency(OdCmPackedTransparency(0x02000040));
  entity->setLineWeight(OdDb::kLnWt025);
  entity->setOptionA(false);
  struct Row {
    OdDb::DwgVersion version;
    std::vector<int> codes;
  };
  const Row rows[] = {{OdDb::kAC1014, {100, 8}},
                      {OdDb::kAC1015, {100, 8, 370}},
                      {OdDb::kAC1018, {100, 8, 440, 370}},
                      {OdDb::kAC1021, {100, 8, 440, 370, 284}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version));
    const OdTestDxfFilerPtr filer = newFiler(row.version);
    entity->writeDxfFields(filer);
    EXPECT_EQ(entityCodes(filer), row.codes);
  }
}

// For kAC1014 the standard names are written in capitals, while a linetype of the drawing's own
// keeps its spelling: Dashed stays Dashed. ByLayer and a null id both leave group 6 out.
TEST_F(EntityDxfFilingTest, LinetypeNamesBySpellingOfTheRelease) {
  const OdDbObjectId dashed = drawing.addLinetype(u"Dashed");
  struct Row {
    OdDbObjectId linetype;
    OdDb::DwgVersion version;
    const OdChar* name; // null: no group 6
  };
  const Row rows[] = {
      {drawing.continuousId, OdDb::kAC1014, u"CONTINUOUS"},
      {drawing.byBlockId, OdDb::kAC1014, u"BYBLOCK"},
      {drawing.continuousId, OdDb::kAC1500, u"Continuous"},
      {drawing.byBlockId, OdDb::kAC1027, u"ByBlock"},
      {dashed, OdDb::kAC1014, u"Dashed"},
      {drawing.byLayerId, OdDb::kAC1027, nullptr},
      {OdDbObjectId(), OdDb::kAC1027, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name ? OdString(row.name).ansiChars() : "none");
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
    // Set in the field itself, so that the null id of the last row reaches the writer as it is.
    impl(entity)->m_linetypeId = row.linetype;
    const OdTestDxfFilerPtr filer = newFiler(row.version);
    entity->writeDxfFields(filer);
    const OdTestFilerValue* group = findGroup(filer, 6);
    // Stops the test when the group's presence is not as the row wants; the condition below then
    // skips the rows that rightly have no group.
    ASSERT_EQ(group != nullptr, row.name != nullptr);
    if (group) {
      EXPECT_EQ(group->text, OdString(row.name));
    }
  }
}

TEST_F(EntityDxfFilingTest, ByLayerColourIsLeftOutUnlessDefaultsAreWritten) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // The two words differ only in their top byte, the colour method. Both leave group 62 out at
  // first, and both are written as 256 once defaults are asked for.
  for (const OdUInt32 word : {0xC0000000u, 0xC8000000u}) {
    SCOPED_TRACE(word);
    impl(entity)->m_entityColor = OdCmPackedColor(word);
    OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
    entity->writeDxfFields(filer);
    EXPECT_EQ(findGroup(filer, 62), nullptr);
    filer = newFiler(OdDb::kAC1027);
    // Must be set before writing. Besides the colour it also brings out the material (347) and the
    // shadows (284), neither of which was set on this entity.
    filer->setIncludesDefaultValues(true);
    entity->writeDxfFields(filer);
    ASSERT_NE(findGroup(filer, 62), nullptr);
    // A colour without an index of its own (257) goes as ByLayer.
    EXPECT_EQ(findGroup(filer, 62)->integer, 256);
    EXPECT_NE(findGroup(filer, 347), nullptr);
    EXPECT_NE(findGroup(filer, 284), nullptr);
  }
}

// With a loader as the controller, reading only notes that the layer and the named colour are
// wanted. The test looks at the entity once between reading and resolving, and once afterwards.
TEST_F(EntityDxfFilingTest, MissingLayerAndNamedColourAreBoundWhenLoadingEnds) {
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeString(8, u"LATE");
  filer->writeInt16(62, 5);
  filer->writeInt32(420, 0x102030);
  // The text holds the book and the colour name joined by a dollar sign; they are checked apart at
  // the end, as Book and Deep.
  filer->writeString(430, u"Book$Deep");
  const OdDbDxfLoaderPtr loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  // Attached before reading, since this is what makes the read postpone its lookups. The test
  // without a loader shows the same kind of layer group being bound at once.
  filer->setController(loader);

  OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  ASSERT_EQ(readBack(entity, filer), eOk);
  // One resolver is for the layer of group 8 and one for the named colour of group 430.
  EXPECT_EQ(loader->numLoadResolvers(), 2u);
  EXPECT_TRUE(oddbLayerIdByName(drawing.database, u"LATE").isNull());
  // The RGB value of group 420 wins over index 5 of group 62: 0x102030 under the method byte 0xC2
  // gives 0xC2102030. The colour can thus be used before its book entry is bound.
  EXPECT_EQ(entity->entityColor().color(), 0xC2102030u);
  EXPECT_TRUE(entity->colorId().isNull());
  // The id is taken before the pointer is let go, so that the entity is not held open here while
  // the resolvers run and can be opened again by id afterwards.
  const OdDbObjectId entityId = entity->objectId();
  entity.release();

  // The drawing has no layer LATE up to this call. Resolving adds it, binds the entity to it and
  // leaves the loader's list empty.
  loader->resolveLoadResolvers();
  EXPECT_EQ(loader->numLoadResolvers(), 0u);
  const OdDbObjectId late = oddbLayerIdByName(drawing.database, u"LATE");
  ASSERT_FALSE(late.isNull());
  const OdTestEntityPtr bound = drawing.open(entityId, OdDb::kForRead);
  EXPECT_EQ(bound->layerId(), late);
  ASSERT_FALSE(bound->colorId().isNull());
  EXPECT_EQ(bound->color().bookName(), OdString(u"Book"));
  EXPECT_EQ(bound->color().colorName(), OdString(u"Deep"));
}

// Reads three layer names into the same entity with no controller set: one that exists, one that
// has to be created, and an empty one, which gives layer zero.
TEST_F(EntityDxfFilingTest, WithoutALoaderResolversRunAtOnce) {
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeString(8, u"  NOW  ");
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // Added after the group was put in but before the read, which is when the name is looked up.
  const OdDbObjectId now = drawing.addLayer(u"NOW");
  ASSERT_EQ(readBack(entity, filer), eOk);
  // Found again after the spaces around the name are dropped.
  EXPECT_EQ(entity->layerId(), now);

  filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeString(8, u"FRESH");
  ASSERT_EQ(readBack(entity, filer), eOk);
  // The test adds no layer of this name, so the read itself has created it and bound the entity to
  // it.
  EXPECT_EQ(entity->layer(), OdString(u"FRESH"));

  filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeString(8, OdString());
  ASSERT_EQ(readBack(entity, filer), eOk);
  EXPECT_EQ(entity->layerId(), drawing.layerZeroId);
}

TEST_F(EntityDxfFilingTest, GroupsReadIntoTheCommonData) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeInt16(67, 1);
  filer->writeInt16(62, 257);
  filer->writeDouble(39, 4.0);
  filer->writeInt16(60, 1);
  filer->writeInt16(380, 1);
  // Of 7, binary 111, the two low bits are what is found among the shadow flags afterwards, hence
  // the 3 below.
  filer->writeUInt8(284, 7);
  // The size comes ahead of its chunks, as in the writer's own order. The chunks of 3 and 2 bytes
  // that follow add up to these 5.
  filer->writeInt32(92, 5);
  const OdUInt8 chunk[] = {1, 2, 3};
  filer->writeBinaryChunk(310, chunk, 3);
  filer->writeBinaryChunk(310, chunk, 2);
  // Neither this group nor 999 ends the read: the result is still eOk and the groups before them
  // are kept.
  filer->writeString(480, u"dropped");
  filer->writeInt16(999, 0);
  ASSERT_EQ(readBack(entity, filer), eOk);
  // The entity was added to model space, so group 67 with 1 has moved it; the second read below,
  // with 0, moves it back.
  EXPECT_EQ(entity->ownerId(), drawing.paperSpaceId);
  // 257 with a method above 0xC2 is ByLayer.
  EXPECT_TRUE(entity->color().isByLayer());
  EXPECT_EQ(impl(entity)->m_thickness, 4.0);
  EXPECT_TRUE(entity->isInvisible());
  EXPECT_EQ(impl(entity)->m_plotStyleNameType, 1);
  EXPECT_EQ(impl(entity)->m_entityFlags & OdDbEntityImpl::kShadowMask, 3);
  EXPECT_EQ(impl(entity)->m_graphicsDataSize, 5u);
  OdUInt32 size = 0;
  impl(entity)->graphicsData(size);
  EXPECT_EQ(size, 5u);

  filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeInt16(67, 0);
  ASSERT_EQ(readBack(entity, filer), eOk);
  EXPECT_EQ(entity->ownerId(), drawing.modelSpaceId);
}

// Another class's marker is not an error: the read answers eOk and leaves the layer group unused.
// The field is examined directly because layerId() answers layer zero when the field is null,
// which would hide the difference.
TEST_F(EntityDxfFilingTest, WithoutTheMarkerNothingIsRead) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbSomethingElse");
  filer->writeString(8, u"LATE");
  ASSERT_EQ(readBack(entity, filer), eOk);
  EXPECT_TRUE(impl(entity)->m_layerId.isNull());
}

// Unlike a missing layer, a missing linetype is not created: the entity falls back to ByLayer, and
// the audit info receives one entry that counts as repaired.
TEST_F(EntityDxfFilingTest, MissingLinetypeNameBecomesByLayerAndIsReported) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  filer->writeSubclassMarker(u"AcDbEntity");
  filer->writeString(6, u"NOSUCH");
  OdTestAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  // The controller is given the address of the local audit info, which therefore has to live until
  // the read is over.
  controller->setAuditInfo(&audit);
  filer->setController(controller);
  ASSERT_EQ(readBack(entity, filer), eOk);
  EXPECT_EQ(impl(entity)->m_linetypeId, drawing.byLayerId);
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"LineType name \"NOSUCH\""));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to default LineType \"ByLayer\""));
  EXPECT_EQ(audit.errorsFixed(), 1);
}

// The R12 form has methods of its own and no subclass marker. The whole list of codes is compared,
// starting with the handle in group 5.
TEST_F(EntityDxfFilingTest, R12FormHasHandleSpaceLayerLinetypeAndColour) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity(drawing.paperSpaceId));
  entity->setLinetypeId(drawing.continuousId);
  entity->setColorIndex(3);
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1009);
  entity->writeDxfFieldsR12(filer);
  EXPECT_EQ(filer->groupCodes(), (std::vector<int>{5, 67, 8, 6, 62}));
  EXPECT_EQ(findGroup(filer, 6)->text, OdString(u"CONTINUOUS"));

  // Releases before 12 have no handles; a ByLayer entity in model space has only its layer.
  const OdTestEntityPtr plain = drawing.open(drawing.addEntity());
  filer = newFiler(OdDb::DwgVersion(11));
  plain->writeDxfFieldsR12(filer);
  EXPECT_EQ(filer->groupCodes(), std::vector<int>{8});

  // Reading hands every group to the common reader.
  filer = newFiler(OdDb::kAC1009);
  // The groups stand in another order than the writer uses, 8, 62, 67 instead of 67, 8, 62, and
  // are still understood. The rewind is done by hand here because readBack() calls the reader of
  // the newer form.
  filer->writeString(8, u"0");
  filer->writeInt16(62, 4);
  filer->writeInt16(67, 1);
  filer->rewind();
  ASSERT_EQ(plain->readDxfFieldsR12(filer), eOk);
  EXPECT_EQ(plain->colorIndex(), 4);
  EXPECT_EQ(plain->ownerId(), drawing.paperSpaceId);
}

// Before a lookup is installed the class has no fixed type, so R12 writes nothing at all, while
// kAC1015 still writes the entity. Once the lookup answers 19 for the class, R12 writes it too,
// beginning with group 0 and its DXF name.
TEST_F(EntityDxfFilingTest, R12WritesOnlyEntitiesOfTheFixedObjectTypes) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1009, OdDb::kCopyFiler);
  entity->writeDxf(filer);
  EXPECT_TRUE(filer->items().empty());
  filer = newFiler(OdDb::kAC1015, OdDb::kCopyFiler);
  entity->writeDxf(filer);
  EXPECT_FALSE(filer->items().empty());

  oddbSetDwgClassTypeLookup([](const OdRxClass* objectClass) {
    return objectClass == OdTestEntity::classDescriptor() ? OdUInt16(19) : OdUInt16(0);
  });
  filer = newFiler(OdDb::kAC1009, OdDb::kCopyFiler);
  entity->writeDxf(filer);
  // The lookup is shared by the whole program. It is taken back before the assertions, since a
  // failing ASSERT leaves the test at once and would hand the lookup on to later tests.
  oddbSetDwgClassTypeLookup(nullptr);
  ASSERT_FALSE(filer->items().empty());
  EXPECT_EQ(filer->items()[0].groupCode, 0);
  EXPECT_EQ(filer->items()[0].text, OdString(u"TESTENTITY"));
}

TEST_F(EntityDxfFilingTest, ProxyGraphicsOfClassesOutsideTheModule) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  OdBinaryData& graphics = impl(entity)->m_proxyGraphics;
  graphics.resize(200);
  // Each byte holds its own position, 0 to 199, so a lost or misplaced chunk would show when the
  // data is read back.
  for (OdUInt32 i = 0; i < graphics.length(); ++i)
    graphics[i] = OdUInt8(i);
  struct Row {
    OdDb::DwgVersion version;
    int sizeCode;
  };
  for (const Row& row : {Row{OdDb::kAC1021, 92}, Row{OdDb::kAC1027, 160}}) {
    SCOPED_TRACE(row.sizeCode);
    const OdTestDxfFilerPtr filer = newFiler(row.version);
    entity->writeDxfFields(filer);
    const std::vector<int> codes = entityCodes(filer);
    // The checks below count from the end of the list, where the size and two chunks are expected,
    // so at least three codes are needed.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[codes.size() - 3], row.sizeCode);
    EXPECT_EQ(findGroup(filer, row.sizeCode)->integer, 200);
    // Chunks of 127 bytes at most.
    EXPECT_EQ(codes[codes.size() - 2], 310);
    // 200 bytes make one full chunk of 127 and a last one of 200 - 127 = 73.
    EXPECT_EQ(filer->items().back().bytes.size(), 73u);

    // Read back: the chunks become the graphics data.
    const OdTestEntityPtr reader = drawing.open(drawing.addEntity());
    ASSERT_EQ(readBack(reader, filer), eOk);
    OdUInt32 size = 0;
    const OdUInt8* bytes = impl(reader)->graphicsData(size);
    ASSERT_EQ(size, 200u);
    // The last byte lies in the second chunk, at 199 - 127 = 72, so its value shows that the
    // chunks were joined in order.
    EXPECT_EQ(bytes[199], 199);
  }
  // A class of the module's table files none.
  oddbSetDwgClassTypeLookup([](const OdRxClass*) { return OdUInt16(19); });
  const OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027);
  entity->writeDxfFields(filer);
  oddbSetDwgClassTypeLookup(nullptr);
  EXPECT_EQ(findGroup(filer, 310), nullptr);
}

// A bag filer gets group 67 for model space as well, with 0, where a file filer leaves it out. The
// layout's name in group 410 is written only for the entity on the sheet.
TEST_F(EntityDxfFilingTest, BagFilerNamesTheLayout) {
  const OdDbDictionaryPtr layouts = OdDbDictionary::cast(
      drawing.database->getLayoutDictionaryId(true).openObjectOrThrow(OdDb::kForWrite).get());
  const OdDbLayoutPtr layout = OdDbLayout::createObject();
  const OdDbObjectId layoutId = layouts->setEntry(u"Sheet 1", layout.get());
  {
    const OdDbBlockTableRecordPtr paper =
        OdDbBlockTableRecord::cast(drawing.paperSpaceId.openObjectOrThrow(OdDb::kForWrite).get());
    // Links the paper space record to the layout, which is how the entity's owner leads to the
    // name. The record is let go at the end of this block, before an entity is added to that space
    // and written.
    paper->setLayoutId(layoutId);
  }
  const OdTestEntityPtr onSheet = drawing.open(drawing.addEntity(drawing.paperSpaceId));
  OdTestDxfFilerPtr filer = newFiler(OdDb::kAC1027, OdDb::kBagFiler);
  onSheet->writeDxfFields(filer);
  ASSERT_NE(findGroup(filer, 67), nullptr);
  EXPECT_EQ(findGroup(filer, 67)->integer, 1);
  ASSERT_NE(findGroup(filer, 410), nullptr);
  EXPECT_EQ(findGroup(filer, 410)->text, OdString(u"Sheet 1"));

  const OdTestEntityPtr inModel = drawing.open(drawing.addEntity());
  filer = newFiler(OdDb::kAC1027, OdDb::kBagFiler);
  inModel->writeDxfFields(filer);
  ASSERT_NE(findGroup(filer, 67), nullptr);
  EXPECT_EQ(findGroup(filer, 67)->integer, 0);
  EXPECT_EQ(findGroup(filer, 410), nullptr);
}

} // namespace
