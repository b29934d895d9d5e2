/*
 * Checks the binary filing of an entity's common data through a filer that records each value with
 * its kind. The tests write an entity, look at the kinds and values at fixed positions, then
 * rewind and read into a second entity or back into the first. A group of tests covers the
 * in-memory filer types, which carry data by type, and the file form, whose contents depend on the
 * release. Others hand the reader unusable colours, layers, linetypes and lineweights and follow
 * the repair and its report. The positions used are counts from the start of the form, so a value
 * added to the form shifts those behind it.
 */
#include "database/entities/base/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/objects/OdDbLineweights.h"
#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// The common fields an entity carries, as they read back.
struct Fields {
  OdUInt32 color = 0;
  // Kept beside the full colour word because releases before 2004 file the index alone, and the
  // two then have to be compared apart.
  OdUInt16 colorIndex = 0;
  OdDbObjectId colorId;
  OdUInt32 transparency = 0;
  double linetypeScale = 0.0;
  OdInt32 lineWeight = 0;
  OdDbObjectId layer;
  OdDbObjectId linetype;
  OdUInt8 plotStyleType = 0;
  OdDbObjectId plotStyleId;
  OdDbObjectId material;
  // Compared together with the id, since the standard materials are told apart by flags and not by
  // a reference.
  OdUInt8 materialKind = 0;
  OdUInt8 shadows = 0;
  bool invisible = false;
  // One id for each kind, 0 to 2; null where none is set.
  OdDbObjectId visualStyles[3];
};

// Takes most values from the implementation's fields and not from the public getters, because a
// getter may put a default in place of an empty field: layerId() gives layer zero for a null id.
Fields fieldsOf(const OdTestEntity* entity) {
  const OdTestEntityImpl* impl = entity->testImpl();
  Fields fields;
  fields.color = entity->entityColor().color();
  fields.colorIndex = impl->m_entityColor.colorIndex();
  fields.colorId = impl->m_colorId;
  fields.transparency = impl->m_transparency.value();
  fields.linetypeScale = impl->m_linetypeScale;
  fields.lineWeight = impl->m_lineWeight;
  fields.layer = impl->m_layerId;
  fields.linetype = impl->m_linetypeId;
  fields.plotStyleType = impl->m_plotStyleNameType;
  fields.plotStyleId = impl->m_plotStyleNameId;
  fields.material = impl->m_materialId;
  fields.materialKind = impl->materialKind();
  // Masked so that other bits of the same flags, such as the mapper cache, do not disturb the
  // comparison.
  fields.shadows = impl->m_entityFlags & OdDbEntityImpl::kShadowMask;
  fields.invisible = impl->isInvisible();
  for (int kind = 0; kind < 3; ++kind)
    fields.visualStyles[kind] = impl->visualStyleIdOf(kind);
  return fields;
}

// Holds the drawing shared by the entities and filers of one test. The scope is declared first, so
// it is in place before the drawing is built and outlives it.
class EntityDwgFilingTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  static OdTestEntityImpl* impl(const OdTestEntity* entity) { return entity->testImpl(); }

  // Neither the type nor the release has a default, as the contents of the form depend on both.
  OdTestDwgFilerPtr newFiler(OdDb::FilerType type, OdDb::DwgVersion version) {
    return OdTestDwgFiler::create(type, version, drawing.database);
  }

  // An entity with every common field set: a colour-book colour, transparency, layer, linetype,
  // scale, lineweight, plot style by id, explicit material, shadows, visual styles, invisible.
  OdTestEntityPtr fullEntity() {
    // Has to come before setPlotStyleByName() below, so that the style is held by id. It also
    // changes the drawing for entities made later in the same test.
    drawing.setNamedPlotStyles(true);
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
    OdCmColor color;
    color.setRGB(200, 100, 50);
    color.setNames(u"Rust", u"Book");
    entity->setColor(color);
    // A plain EXPECT, because this function returns a value and ASSERT can only be used where the
    // return type is void. A non-null id means that the colour is bound to its book entry and can
    // be filed by reference.
    EXPECT_FALSE(entity->colorId().isNull());
    entity->setTransparency(OdCmPackedTransparency(0x02000080));
    entity->setLayerId(drawing.addLayer(u"WALLS"));
    entity->setLinetypeId(drawing.addLinetype(u"DASHED"));
    entity->setLinetypeScale(2.5);
    entity->setLineWeight(OdDb::kLnWt025);
    EXPECT_EQ(entity->setPlotStyleByName(u"Thick"), eOk);
    // A material of its own goes by reference (the standard ones by their flags).
    const OdDbDictionaryPtr materials = OdDbDictionary::cast(
        drawing.database->getMaterialDictionaryId(true).openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbMaterialPtr brick = OdDbMaterial::createObject();
    brick->setName(u"Brick");
    // Entered in the dictionary first, since the entity looks the material up there by its name.
    materials->setEntry(u"Brick", brick.get());
    EXPECT_EQ(entity->setMaterialByName(u"Brick"), eOk);
    entity->setOptionB(false);
    // Layer records serve as the visual styles: the tests compare ids and nothing more. Kind 1 is
    // left unset, so a form that moved an id to its neighbour's place would be noticed.
    entity->setVisualStyleId(drawing.addLayer(u"VS0"), 0);
    entity->setVisualStyleId(drawing.addLayer(u"VS2"), 2);
    entity->setVisibility(OdDb::kInvisible);
    return entity;
  }
};

// Copies a filled entity into a new one within the drawing. No release is involved here, so the
// fields compared must arrive as they were.
TEST_F(EntityDwgFilingTest, InMemoryCopyCarriesEveryField) {
  const OdTestEntityPtr source = fullEntity();
  // The middle one of three bytes is marked; the copy has to bring both the size and this byte.
  impl(source)->resizeGraphicsData(3)[1] = 0x42;
  const OdTestEntityPtr copy = drawing.open(drawing.addEntity());
  copy->copyFromObject(source);
  const Fields want = fieldsOf(source);
  const Fields got = fieldsOf(copy);
  EXPECT_EQ(got.color, want.color);
  EXPECT_EQ(got.colorId, want.colorId);
  EXPECT_EQ(got.transparency, want.transparency);
  EXPECT_EQ(got.linetypeScale, want.linetypeScale);
  EXPECT_EQ(got.lineWeight, want.lineWeight);
  EXPECT_EQ(got.layer, want.layer);
  EXPECT_EQ(got.linetype, want.linetype);
  EXPECT_EQ(got.plotStyleType, want.plotStyleType);
  EXPECT_EQ(got.plotStyleId, want.plotStyleId);
  EXPECT_EQ(got.material, want.material);
  EXPECT_EQ(got.materialKind, want.materialKind);
  EXPECT_EQ(got.shadows, want.shadows);
  EXPECT_EQ(got.invisible, want.invisible);
  EXPECT_EQ(got.visualStyles[0], want.visualStyles[0]);
  EXPECT_EQ(got.visualStyles[2], want.visualStyles[2]);
  OdUInt32 size = 0;
  const OdUInt8* bytes = impl(copy)->graphicsData(size);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(bytes[1], 0x42);
}

// Writes and reads the common data once for each in-memory filer type. Graphics are left out by
// the three types that deal in ids or purging, and the links to the neighbours travel with the
// page filer alone.
TEST_F(EntityDwgFilingTest, InMemoryFormsCarryGraphicsAndLinksByFilerType) {
  const OdDbObjectId previous = drawing.addEntity();
  const OdDbObjectId next = drawing.addEntity();
  struct Row {
    OdDb::FilerType type;
    bool graphics;
    bool links;
  };
  const Row rows[] = {
      {OdDb::kCopyFiler, true, false},        {OdDb::kUndoFiler, true, false},
      {OdDb::kBagFiler, true, false},         {OdDb::kIdXlateFiler, false, false},
      {OdDb::kPageFiler, true, true},         {OdDb::kDeepCloneFiler, true, false},
      {OdDb::kIdFiler, false, false},         {OdDb::kPurgeFiler, false, false},
      {OdDb::kWblockCloneFiler, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.type));
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
    impl(entity)->resizeGraphicsData(2);
    impl(entity)->setEntityLinks(previous, next);
    // Set on purpose, so that the check below shows the writer removing the flag and not merely
    // its absence.
    impl(entity)->m_entityFlags |= OdDbEntityImpl::kMapperCached;
    const OdTestDwgFilerPtr filer = newFiler(row.type, OdDb::kCurrentVersion);
    // The class is named in the call, which bypasses an override in the test entity. The recorded
    // values are thus those of the common part, and the last one is the context-data flag.
    entity->OdDbEntity::writeDwgFields(filer);
    const std::vector<Kind> kinds = filer->kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::Bytes), row.graphics ? 1 : 0);
    // The mapper cache never travels; the context-data flag ends the form.
    for (const OdTestFilerValue& value : filer->values()) {
      if (value.kind == Kind::UInt8) {
        // Looks at each byte-sized value instead of one position, as the place of the flags
        // differs between filer types.
        EXPECT_EQ(value.integer & OdDbEntityImpl::kMapperCached, 0);
      }
    }
    EXPECT_EQ(kinds.back(), Kind::Bool);
    EXPECT_EQ(filer->values().back().integer, 0);

    const OdTestEntityPtr reader = drawing.open(drawing.addEntity());
    filer->rewind();
    ASSERT_EQ(reader->OdDbEntity::readDwgFields(filer), eOk);
    // Equal only if the reader took exactly as many values as the writer gave. This catches a
    // value read for a filer type or release that does not write it, and one that is left over.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    // The reader starts without links, so a null id is right for the types that do not carry them.
    EXPECT_EQ(OdDbEntityImpl::nextEntityOf(reader), row.links ? next : OdDbObjectId());
    OdUInt32 size = 0;
    impl(reader)->graphicsData(size);
    EXPECT_EQ(size, row.graphics ? 2u : 0u);
  }
}

// Files one filled entity for five releases and compares each field either with the source or with
// a new entity, depending on whether the release can hold it.
TEST_F(EntityDwgFilingTest, FileFormsCarryWhatTheReleaseHolds) {
  const OdTestEntityPtr source = fullEntity();
  const Fields want = fieldsOf(source);
  // The values a reader keeps when the form holds nothing for a field. They are taken after
  // fullEntity() has switched the drawing to named plot styles, so that they match the readers
  // made below.
  const Fields defaults = fieldsOf(drawing.open(drawing.addEntity()));
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    // The release kAC1018b lies between two limits: it is past kAC1018 and so holds transparency
    // and colour books, but it is not above itself and so lacks material, shadows and visual
    // styles.
    const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, version);
    source->OdDbEntity::writeDwgFields(filer);
    const OdTestEntityPtr reader = drawing.open(drawing.addEntity());
    filer->rewind();
    ASSERT_EQ(reader->OdDbEntity::readDwgFields(filer), eOk);
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    const Fields got = fieldsOf(reader);

    EXPECT_EQ(got.layer, want.layer);
    EXPECT_EQ(got.linetype, want.linetype);
    EXPECT_EQ(got.linetypeScale, want.linetypeScale);
    EXPECT_EQ(got.invisible, want.invisible);
    // The index survives in each of these releases, whatever becomes of the full colour.
    EXPECT_EQ(got.colorIndex, want.colorIndex);
    // Transparency and colour books from 2004 (24) on.
    const bool from2004 = version >= OdDb::kAC1018;
    EXPECT_EQ(got.transparency, from2004 ? want.transparency : defaults.transparency);
    EXPECT_EQ(got.colorId, from2004 ? want.colorId : defaults.colorId);
    // Where only the index was filed, the expected word is the one built from that index and not
    // the RGB value 200, 100, 50 of the source.
    EXPECT_EQ(got.color, from2004 ? want.color : OdCmColor::valueOfColorIndex(want.colorIndex));
    // Lineweight and plot style from code 22 on.
    const bool from22 = version >= OdDb::kAC1500;
    EXPECT_EQ(got.lineWeight, from22 ? want.lineWeight : defaults.lineWeight);
    EXPECT_EQ(got.plotStyleType, from22 ? want.plotStyleType : defaults.plotStyleType);
    EXPECT_EQ(got.plotStyleId, from22 ? want.plotStyleId : defaults.plotStyleId);
    // Material and shadows above 25, visual styles above 27.
    const bool above25 = version > OdDb::kAC1018b;
    EXPECT_EQ(got.material, above25 ? want.material : defaults.material);
    EXPECT_EQ(got.materialKind, above25 ? want.materialKind : defaults.materialKind);
    EXPECT_EQ(got.shadows, above25 ? want.shadows : defaults.shadows);
    const bool above27 = version > OdDb::kAC1021;
    for (int kind = 0; kind < 3; ++kind)
      EXPECT_EQ(got.visualStyles[kind], above27 ? want.visualStyles[kind] : OdDbObjectId());
  }
}

// Follows the 16-bit colour value of the 2004 form. Its low bits hold the index and its high bits
// tell the reader which values come next.
TEST_F(EntityDwgFilingTest, TrueColourFlagsOf2004) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  entity->setTransparency(OdCmPackedTransparency(0x020000FF));
  OdCmColor color;
  color.setRGB(255, 0, 0);
  entity->setColor(color);
  const OdUInt16 index = impl(entity)->m_entityColor.colorIndex();
  EXPECT_EQ(index, 1);
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1018b);
  entity->OdDbEntity::writeDwgFields(filer);
  // Mode 1,0 (model space: reactors and the extension dictionary flag only), the colour flags
  // with the index, the colour word, the transparency, then scale and layer.
  const std::vector<Kind> kinds = filer->kinds();
  // Nine values reach from the mode to the layer; what follows is left to other tests.
  const std::vector<Kind> head(kinds.begin(), kinds.begin() + 9);
  EXPECT_EQ(head, (std::vector<Kind>{Kind::Bool, Kind::Bool, Kind::Int32, Kind::Bool, Kind::Int16,
                                     Kind::Int32, Kind::Int32, Kind::Double, Kind::HardPointerId}));
  const auto& values = filer->values();
  EXPECT_EQ(values[0].integer, 1);
  EXPECT_EQ(values[1].integer, 0);
  // 0x8000 announces the colour word and 0x2000 the transparency. With index 1 this makes 0xA001.
  // The recorded value is a signed 16-bit one, which the top bit makes negative, hence the cast.
  EXPECT_EQ(OdUInt16(values[4].integer), 0x8000 | 0x2000 | index);
  // The method byte 0xC2 stands over the RGB value FF0000.
  EXPECT_EQ(OdUInt32(values[5].integer), 0xC2FF0000u);
  EXPECT_EQ(OdUInt32(values[6].integer), 0x020000FFu);
  EXPECT_EQ(values[8].id, drawing.layerZeroId);

  // A colour-book entry goes by reference.
  color.setNames(u"Red");
  entity->setColor(color);
  // Emptied first, since the positions below would otherwise still find the values of the first
  // write.
  filer->clear();
  entity->OdDbEntity::writeDwgFields(filer);
  // Now 0xC000 takes the place of 0x8000, which makes 0xE001. A reference to the book entry then
  // stands where the colour word was, and the transparency bit stays.
  EXPECT_EQ(OdUInt16(filer->values()[4].integer), 0xC000 | 0x2000 | index);
  EXPECT_EQ(filer->values()[5].kind, Kind::HardPointerId);
  EXPECT_EQ(filer->values()[5].id, entity->colorId());
}

// Three standard linetypes need no reference: ByLayer is 0,0, ByBlock is 0,1 and Continuous is
// 1,0. The pair 1,1 announces that the linetype's own id follows.
TEST_F(EntityDwgFilingTest, LinetypeAndPlotStyleFlagPairs) {
  const OdDbObjectId dashed = drawing.addLinetype(u"DASHED");
  struct Row {
    OdDbObjectId linetype;
    bool first;
    bool second;
    bool handle;
  };
  const Row rows[] = {{OdDbObjectId(), false, false, false},
                      {drawing.byLayerId, false, false, false},
                      {drawing.byBlockId, false, true, false},
                      {drawing.continuousId, true, false, false},
                      {dashed, true, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first * 2 + row.second);
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
    // Set in the field itself, so that the null id of the first row reaches the writer.
    impl(entity)->m_linetypeId = row.linetype;
    const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1018b);
    entity->OdDbEntity::writeDwgFields(filer);
    // Mode, reactors, dictionary flag, colour flags, scale, layer: the pair follows.
    const auto& values = filer->values();
    // Two values for the mode (0 and 1), reactors (2), dictionary flag (3), colour (4), scale (5)
    // and layer (6) put the pair at 7 and 8. An entity with transparency or a true colour would
    // move it further back.
    EXPECT_EQ(values[7].integer != 0, row.first);
    EXPECT_EQ(values[8].integer != 0, row.second);
    EXPECT_EQ(values[9].kind == Kind::HardPointerId, row.handle);
    const OdTestEntityPtr reader = drawing.open(drawing.addEntity());
    filer->rewind();
    reader->OdDbEntity::readDwgFields(filer);
    // A null id is written with the same pair as ByLayer, so the reader cannot tell them apart and
    // gives ByLayer for both.
    EXPECT_EQ(impl(reader)->m_linetypeId, row.linetype.isNull() ? drawing.byLayerId : row.linetype);
  }
}

TEST_F(EntityDwgFilingTest, EntityModeBitsPlaceTheOwner) {
  // A layer record takes the part of an owner that is neither of the two spaces; only its id
  // matters here.
  const OdDbObjectId other = drawing.addLayer(u"AN_OWNER");
  struct Row {
    OdDbObjectId owner;
    bool first;
    bool second;
  };
  // Model space is 1,0 and paper space 0,1. With 0,0 the owner's id has to follow, as the pair
  // does not say who it is.
  const Row rows[] = {{drawing.modelSpaceId, true, false},
                      {drawing.paperSpaceId, false, true},
                      {other, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.first * 2 + row.second);
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity(row.owner));
    const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1027);
    entity->OdDbEntity::writeDwgFields(filer);
    const auto& values = filer->values();
    EXPECT_EQ(values[0].integer != 0, row.first);
    EXPECT_EQ(values[1].integer != 0, row.second);
    // Only an owner other than the two spaces is written.
    EXPECT_EQ(values[2].kind == Kind::SoftPointerId, !row.first && !row.second);

    // Starts under the other owner, so for the two spaces the right answer can only come from what
    // was read.
    const OdTestEntityPtr reader = drawing.open(drawing.addEntity(other));
    filer->rewind();
    reader->OdDbEntity::readDwgFields(filer);
    EXPECT_EQ(reader->ownerId(), row.owner);
  }
}

// An entity a file places in paper space can be read while the block table cannot be opened yet
// (a viewport a table record loads while the block table is being read): it belongs to the paper
// space the file's header names.
TEST_F(EntityDwgFilingTest, PaperSpaceModeWhileTheBlockTableIsUnreadable) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity(drawing.paperSpaceId));
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1014);
  entity->OdDbEntity::writeDwgFields(filer);
  // This local name hides the fixture's impl() for the rest of the test.
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(drawing.database.get());
  // The id that the reader should fall back on when the block table gives no paper space.
  impl->m_filePaperSpaceId = drawing.paperSpaceId;
  // Added while the block table is still the usual one, and under layer zero, so that paper space
  // as the owner afterwards must be the work of the read.
  const OdTestEntityPtr reader = drawing.open(drawing.addEntity(drawing.layerZeroId));
  filer->rewind();
  // A block table whose fields are not read yet.
  const OdDbObjectId blockTableId = impl->m_blockTableId;
  const OdDbBlockTablePtr unread = OdDbBlockTable::createObject();
  // An empty table takes the place of the real one. The null id checked next proves that the
  // ordinary way to the paper space is closed.
  impl->m_blockTableId = drawing.database->addObject(unread.get());
  EXPECT_TRUE(drawing.database->getPaperSpaceId().isNull());
  reader->OdDbEntity::readDwgFields(filer);
  // Put back straight after the read, before the check and the end of the test use the drawing
  // again.
  impl->m_blockTableId = blockTableId;
  EXPECT_EQ(reader->ownerId(), drawing.paperSpaceId);
}

// When the previous and next entity have the handles just below and above, the 2000 form files a
// single flag, from which the reader works both out. The test then covers neighbours that do not
// fit this and an entity without a database.
TEST_F(EntityDwgFilingTest, AdjacentNeighboursOf2000AreAFlag) {
  const OdDbObjectId first = drawing.addEntity();
  const OdDbObjectId middle = drawing.addEntity();
  const OdDbObjectId last = drawing.addEntity();
  // What the flag relies on: the three handles follow one another without a gap. If adding an
  // entity used up more than one handle, the rest of the test would have no meaning.
  ASSERT_EQ(OdUInt64(middle.getHandle()), OdUInt64(first.getHandle()) + 1);
  ASSERT_EQ(OdUInt64(last.getHandle()), OdUInt64(middle.getHandle()) + 1);
  const OdTestEntityPtr entity = drawing.open(middle);
  impl(entity)->setEntityLinks(first, last);
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1015);
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  // The test controller keeps a list of the references handed to it during the read, which is
  // examined below.
  filer->setController(controller);
  entity->OdDbEntity::writeDwgFields(filer);
  // Mode, reactor count, dictionary reference, then the flag.
  EXPECT_EQ(filer->values()[4].kind, Kind::Bool);
  // Two values for the mode, the reactor count and the dictionary reference fill positions 0 to 3.
  // A 1 here means adjacent, and the colour follows at once with no ids between.
  EXPECT_EQ(filer->values()[4].integer, 1);
  EXPECT_EQ(filer->values()[5].kind, Kind::Int16);
  // The entity no longer holds its links after it has been written to a file, so they must be set
  // anew before another write that needs them.
  EXPECT_TRUE(impl(entity)->hasNoEntityLinks());

  filer->rewind();
  entity->OdDbEntity::readDwgFields(filer);
  EXPECT_EQ(OdDbEntityImpl::previousEntityOf(entity), first);
  EXPECT_EQ(OdDbEntityImpl::nextEntityOf(entity), last);
  // Both neighbours go to the loader as owned (next, then previous): a chain that an unreadable
  // entity breaks is still read from its other end.
  const auto& references = controller->references();
  // Guards the two positions below, which are counted from the end because other references may
  // come first.
  ASSERT_GE(references.size(), 2u);
  EXPECT_EQ(references[references.size() - 2].id, last);
  EXPECT_EQ(references[references.size() - 2].type, OdDb::kSoftOwnershipRef);
  EXPECT_EQ(references.back().id, first);
  EXPECT_EQ(references.back().type, OdDb::kSoftOwnershipRef);

  // Other neighbours are written as references.
  impl(entity)->setEntityLinks(last, first);
  filer->clear();
  entity->OdDbEntity::writeDwgFields(filer);
  EXPECT_EQ(filer->values()[4].integer, 0);
  EXPECT_EQ(filer->values()[5].kind, Kind::SoftPointerId);
  EXPECT_EQ(filer->values()[6].id, first);
  filer->rewind();
  entity->OdDbEntity::readDwgFields(filer);
  EXPECT_EQ(OdDbEntityImpl::previousEntityOf(entity), last);

  // An entity outside the database writes two zero longs instead.
  const OdTestEntityPtr loose = drawing.newEntity();
  filer->clear();
  loose->OdDbEntity::writeDwgFields(filer);
  // Mode, the owner among the object's fields, reactors, dictionary, then the two longs.
  EXPECT_EQ(filer->values()[5].kind, Kind::Int32);
  EXPECT_EQ(filer->values()[6].kind, Kind::Int32);
  EXPECT_EQ(filer->values()[7].kind, Kind::Int16);
  filer->rewind();
  EXPECT_EQ(loose->OdDbEntity::readDwgFields(filer), eOk);
  EXPECT_EQ(filer->readPosition(), filer->values().size());
}

// The fault is written as it is and found only while reading: the colour becomes ByLayer, index
// 256, and the audit info gets one entry that names the index.
TEST_F(EntityDwgFilingTest, BadColourIndexIsReportedAndReadAsByLayer) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // The method byte 0xC3 marks a colour given by index, and 300 lies beyond 256, the index of
  // ByLayer. For kAC1015 the index is filed without a colour word, so the reader has nothing else
  // to go by.
  impl(entity)->m_entityColor = OdCmPackedColor(0xC3000000u | 300);
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1015);
  entity->OdDbEntity::writeDwgFields(filer);
  OdTestAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  filer->setController(controller);
  filer->rewind();
  entity->OdDbEntity::readDwgFields(filer);
  EXPECT_EQ(entity->colorIndex(), 256);
  EXPECT_TRUE(entity->color().isByLayer());
  ASSERT_EQ(audit.m_errors.size(), 1u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"Color index 300"));
  EXPECT_EQ(audit.errorsFound(), 1);
  EXPECT_EQ(audit.errorsFixed(), 1);
}

TEST_F(EntityDwgFilingTest, BadLayerAndLinetypeReferencesAreRepairedWhileReading) {
  // An id for a handle that no object has. The report below shows the handle in hexadecimal, as
  // 7000.
  const OdDbObjectId missing = drawing.database->getObjectIdByHandle(OdDbHandle(0x7000), true);
  const OdDbObjectId erasedLinetype = drawing.addLinetype(u"GONE");
  {
    // Opened in a block of its own, so that the linetype is closed again, and its erasure done,
    // before the entity is written. The id stays usable but now leads to an erased object.
    const OdDbObjectPtr linetype = erasedLinetype.openObjectOrThrow(OdDb::kForWrite);
    linetype->erase();
  }
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // Both ids are put straight into the fields, and the writer files them as they are. Finding them
  // bad is left to the reader.
  impl(entity)->m_layerId = missing;
  impl(entity)->m_linetypeId = erasedLinetype;
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1027);
  entity->OdDbEntity::writeDwgFields(filer);

  // With an audit info: counted and printed.
  OdTestAuditInfo audit;
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&audit);
  filer->setController(controller);
  filer->rewind();
  entity->OdDbEntity::readDwgFields(filer);
  // The repair empties the field instead of storing layer zero; layerId() then supplies layer zero
  // on request. The linetype, in contrast, is stored as ByLayer.
  EXPECT_TRUE(impl(entity)->m_layerId.isNull());
  EXPECT_EQ(entity->layerId(), drawing.layerZeroId);
  EXPECT_EQ(impl(entity)->m_linetypeId, drawing.byLayerId);
  ASSERT_EQ(audit.m_errors.size(), 2u);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"Layer Id (7000)"));
  EXPECT_EQ(audit.m_errors[0].validation, OdString(u"Invalid"));
  EXPECT_EQ(audit.m_errors[0].defaultValue, OdString(u"Set to default Layer \"0\""));
  EXPECT_EQ(audit.m_errors[1].defaultValue, OdString(u"Set to default LineType \"ByLayer\""));
  EXPECT_EQ(audit.errorsFound(), 2);
  EXPECT_EQ(audit.errorsFixed(), 2);

  // Without one: the host's warnings, the recovering form naming the object after a line break.
  for (const bool recovering : {true, false}) {
    SCOPED_TRACE(recovering);
    // The host adds to its list, so the warnings of the first pass would be counted again in the
    // second.
    drawing.host.m_warnings.clear();
    controller->setAuditInfo(nullptr);
    controller->setRecovering(recovering);
    // The earlier read repaired the entity, but the filer still holds the bad ids, and each new
    // read meets them again.
    filer->rewind();
    entity->OdDbEntity::readDwgFields(filer);
    ASSERT_EQ(drawing.host.m_warnings.size(), 2u);
    const std::string layerWarning = drawing.host.m_warnings[0].ansiChars();
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // warning begins.
    EXPECT_EQ(layerWarning.rfind("Invalid Layer\n", 0), 0u) << layerWarning;
    EXPECT_NE(layerWarning.find("OdTestEntity("), std::string::npos) << layerWarning;
    EXPECT_EQ(std::string(drawing.host.m_warnings[1].ansiChars()).rfind("Undefined LineType\n", 0),
              0u);
  }
}

// The older form has no place for the lineweight. One is set here all the same, so that the list
// of kinds shows it being left out.
TEST_F(EntityDwgFilingTest, ReleasesUpToR14FileLayerLinetypeAndVisibilityOnly) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  entity->setLineWeight(OdDb::kLnWt050);
  entity->setVisibility(OdDb::kInvisible);
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1014);
  entity->OdDbEntity::writeDwgFields(filer);
  // Mode, reactors, dictionary, layer, ByLayer flag, the neighbours (none: not adjacent),
  // index, scale, visibility.
  EXPECT_EQ(filer->kinds(),
            (std::vector<Kind>{Kind::Bool, Kind::Bool, Kind::Int32, Kind::HardOwnershipId,
                               Kind::HardPointerId, Kind::Bool, Kind::Bool, Kind::SoftPointerId,
                               Kind::SoftPointerId, Kind::Int16, Kind::Double, Kind::Int16}));
  // The flag behind the layer: 1 means ByLayer, and no linetype id follows.
  EXPECT_EQ(filer->values()[5].integer, 1);
  // Visibility closes the form, with 1 for an invisible entity.
  EXPECT_EQ(filer->values().back().integer, 1);
}

// Checks the tables in both directions without a drawing. They are not exact opposites: several
// indexes may read as one weight, and a weight outside the table has no index.
TEST(EntityLineweights, DwgIndexTablesOfTheEntity) {
  struct Row {
    OdInt32 lineWeight;
    OdInt32 index;
  };
  // The negative weights take the indexes 29 to 31. A weight that is not listed, such as 27, gives
  // -1 and is not rounded to its neighbour 25.
  const Row written[] = {{0, 0},   {5, 1},   {25, 7},  {106, 18}, {211, 23},
                         {-1, 29}, {-2, 30}, {-3, 31}, {27, -1},  {300, -1}};
  for (const Row& row : written) {
    SCOPED_TRACE(row.lineWeight);
    EXPECT_EQ(oddbFindLineweightIndex(row.lineWeight), row.index);
  }
  // Index 28 is never given by the rows above, yet it reads as -1, just as 29 does. The others
  // without a weight, such as 24, 27, 32 and 0xFF, read as 0.
  const Row read[] = {{0, 0},   {25, 7},  {211, 23}, {0, 24}, {0, 27},  {-1, 28},
                      {-1, 29}, {-2, 30}, {-3, 31},  {0, 32}, {0, 0xFF}};
  for (const Row& row : read) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(oddbEntityLineweightOfIndex(OdUInt32(row.index)), row.lineWeight);
  }
  // The plain table has 0 at index 28, where the entity's own function gives -1, so the two cannot
  // be exchanged for each other.
  EXPECT_EQ(oddbLineweightAtIndex(28), 0);
  EXPECT_EQ(oddbLineweightAtIndex(40), 0);
}

// Joins the two tables above: weight 27 has no index, the resulting -1 becomes 0xFF in a single
// byte, and 0xFF reads back as weight 0. The original weight is lost, but the entity stays
// readable.
TEST_F(EntityDwgFilingTest, UnlistedLineweightIsWrittenAsNoIndexAndReadAsZero) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  impl(entity)->m_lineWeight = 27;
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kFileFiler, OdDb::kAC1018b);
  entity->OdDbEntity::writeDwgFields(filer);
  // The lineweight is the last value of this release's form, which is why the check can go to the
  // end of the list.
  EXPECT_EQ(filer->values().back().kind, Kind::UInt8);
  EXPECT_EQ(filer->values().back().integer, 0xFF);
  filer->rewind();
  entity->OdDbEntity::readDwgFields(filer);
  EXPECT_EQ(entity->lineWeight(), OdDb::kLnWt000);
}

} // namespace
