/*
 * Checks the common properties of an entity: layer, linetype, colour, material, plot style, visual
 * style, visibility, shadow options, material mapper and links. The tests set a property through
 * the public entity and then often read the implementation's field directly, because several
 * getters fill in a missing reference as they read. A logging container stands in for sub-entities
 * and shows which values are passed down. Refusals come in two forms, a returned code or a thrown
 * one, and odTestCodeOf turns the thrown kind into a code that can be compared.
 */
#include "database/entities/base/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/symboltables/PlotStyleRef.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiMapper.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each test gets its own scope and drawing. The scope is declared first, so it is built before the
// drawing and destroyed after it.
class EntityPropertiesTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  OdDbDatabaseImpl* dbImpl() const { return OdDbDatabaseImpl::getImpl(drawing.database); }
  static OdTestEntityImpl* impl(const OdTestEntity* entity) { return entity->testImpl(); }

  // A resident entity opened for write, with a logging container.
  OdTestEntityPtr residentEntity(OdTestEntityContainer* container = nullptr) {
    const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
    impl(entity)->m_pContainer = container;
    return entity;
  }

  // Opens the plot style name dictionary for write. Pass false to look at what is already there
  // without having this call create it.
  OdDbDictionaryPtr plotStyleNames(bool create = true) {
    return OdDbDictionary::cast(drawing.database->getPlotStyleNameDictionaryId(create)
                                    .openObjectOrNull(OdDb::kForWrite)
                                    .get());
  }
};

// An entity that belongs to no database has nothing to resolve its references against, so the ids
// stay null and the plot style name stays empty. The raw defaults are checked first, then what the
// getters make of them: the stored lineweight -1, for example, reads as kLnWtByLayer.
TEST_F(EntityPropertiesTest, NewEntityHasTheDefaultsAndNoReferencesOutsideADatabase) {
  const OdTestEntityPtr entity = drawing.newEntity();
  const OdTestEntityImpl* data = impl(entity);
  EXPECT_EQ(data->m_entityColor.color(), 0xC0000000u);
  EXPECT_EQ(data->m_lineWeight, -1);
  EXPECT_EQ(data->m_linetypeScale, 1.0);
  EXPECT_EQ(data->m_plotStyleNameType, 0);
  EXPECT_EQ(data->m_entityFlags, 0);
  EXPECT_EQ(data->m_transparency.value(), 0u);
  EXPECT_TRUE(data->hasFlag(OdDbObjectImpl::kModifiedGraphics));
  EXPECT_TRUE(entity->isModified());

  EXPECT_TRUE(entity->layerId().isNull());
  EXPECT_TRUE(entity->linetypeId().isNull());
  EXPECT_TRUE(entity->materialId().isNull());
  EXPECT_EQ(entity->colorIndex(), 256);
  EXPECT_TRUE(entity->color().isByLayer());
  EXPECT_EQ(entity->lineWeight(), OdDb::kLnWtByLayer);
  EXPECT_EQ(entity->visibility(), OdDb::kVisible);
  EXPECT_TRUE(entity->getOptionA());
  EXPECT_TRUE(entity->getOptionB());
  EXPECT_TRUE(entity->plotStyleName().isEmpty());
}

// A null reference is resolved on first read and the result is stored in the entity, so a getter
// changes the object.
TEST_F(EntityPropertiesTest, UnsetReferencesResolveToTheDatabaseDefaultsAndAreKept) {
  const OdTestEntityPtr entity = residentEntity();
  // Reads the field and not layerId(), because the getter on the next line is what fills it.
  EXPECT_TRUE(impl(entity)->m_layerId.isNull());
  EXPECT_EQ(entity->layerId(), drawing.layerZeroId);
  EXPECT_EQ(impl(entity)->m_layerId, drawing.layerZeroId);
  EXPECT_EQ(entity->linetypeId(), drawing.byLayerId);
  EXPECT_EQ(impl(entity)->m_linetypeId, drawing.byLayerId);
  EXPECT_EQ(entity->layer(), OdString(u"0"));
  EXPECT_EQ(entity->linetype(), OdString(u"ByLayer"));

  // The material resolves by its kind; kind 3 without an id is none.
  const OdDbObjectId byLayerMaterial = drawing.database->getMaterialByLayerId();
  ASSERT_FALSE(byLayerMaterial.isNull());
  EXPECT_EQ(entity->materialId(), byLayerMaterial);
  // The id kept by the previous call has to be cleared, otherwise it would be returned again and
  // the new kind would not be consulted.
  impl(entity)->m_materialId = OdDbObjectId();
  impl(entity)->setMaterialKind(OdDbEntityImpl::kMaterialByBlock);
  EXPECT_EQ(entity->materialId(), drawing.database->getMaterialByBlockId());
  impl(entity)->m_materialId = OdDbObjectId();
  impl(entity)->setMaterialKind(OdDbEntityImpl::kMaterialNone);
  EXPECT_TRUE(entity->materialId().isNull());
}

// Setters need the entity open for write and getters need it open at least for read. Both gates
// throw instead of returning a code.
TEST_F(EntityPropertiesTest, GettersAndSettersPassTheirGates) {
  const OdDbObjectId id = drawing.addEntity();
  {
    const OdTestEntityPtr entity = drawing.open(id, OdDb::kForRead);
    EXPECT_EQ(odTestCodeOf([&] { entity->setLinetypeScale(2.0); }), eNotOpenedForWrite);
    EXPECT_EQ(odTestCodeOf([&] { entity->setColorIndex(1); }), eNotOpenedForWrite);
    EXPECT_EQ(odTestCodeOf([&] { entity->setOptionA(false); }), eNotOpenedForWrite);
  }
  OdTestEntity* closed = nullptr;
  {
    const OdTestEntityPtr entity = drawing.open(id, OdDb::kForRead);
    // Keeps the raw pointer past the smart pointer, whose end closes the entity. That gives a
    // valid object that is no longer open, which the read gate must reject.
    closed = entity.get();
  }
  // The stub still holds the closed object.
  EXPECT_EQ(odTestCodeOf([&] { closed->linetypeScale(); }), eNotOpenedForRead);
  EXPECT_EQ(odTestCodeOf([&] { closed->layerId(); }), eNotOpenedForRead);
}

// Current drawing settings are copied from the header into an entity that is not yet in a
// database, which also ties the entity to that database.
TEST_F(EntityPropertiesTest, SetDatabaseDefaultsTakesTheCurrentValues) {
  const OdDbObjectId walls = drawing.addLayer(u"WALLS");
  const OdDbObjectId dashed = drawing.addLinetype(u"DASHED");
  OdDbHeaderBlock& header = dbImpl()->m_header;
  header.m_CLAYER = walls;
  header.m_CELTYPE = dashed;
  OdCmColor red;
  red.setColorIndex(1);
  header.m_CECOLOR = red;
  header.m_CELTSCALE = 2.5;
  header.m_CELWEIGHT = 35;
  header.m_CSHADOW = 3;
  header.m_CEPSNTYPE = 1;

  OdTestEntityContainer container;
  const OdTestEntityPtr entity = drawing.newEntity();
  impl(entity)->m_pContainer = &container;
  // Hidden beforehand to show that the defaults make the entity visible again. The false keeps
  // this call out of the container's log, which is compared in full below.
  entity->setVisibility(OdDb::kInvisible, false);
  entity->setDatabaseDefaults(drawing.database);
  EXPECT_EQ(entity->database(), drawing.database.get());
  EXPECT_EQ(entity->layerId(), walls);
  EXPECT_EQ(entity->linetypeId(), dashed);
  EXPECT_EQ(entity->colorIndex(), 1);
  EXPECT_EQ(entity->linetypeScale(), 2.5);
  EXPECT_EQ(entity->lineWeight(), OdDb::kLnWt035);
  EXPECT_EQ(impl(entity)->m_entityFlags & OdDbEntityImpl::kShadowMask, 3);
  EXPECT_EQ(impl(entity)->m_plotStyleNameType, 1);
  EXPECT_FALSE(entity->isInvisible());
  // The colour reaches the sub-entities, then the defaults as a whole.
  EXPECT_EQ(container.m_log, (std::vector<std::string>{"setColor", "setDatabaseDefaults"}));

  container.m_log.clear();
  // A null database now means the one the entity already has. With the second argument false, the
  // container gets the colour but not the closing setDatabaseDefaults call.
  entity->setDatabaseDefaults(nullptr, false);
  EXPECT_EQ(container.m_log, std::vector<std::string>{"setColor"});

  EXPECT_EQ(odTestCodeOf([&] { drawing.newEntity()->setDatabaseDefaults(nullptr); }), eNoDatabase);
  OdTestEntityDatabase other;
  // The entity is already tied to the first drawing, so defaults from a second one are refused and
  // not adopted.
  EXPECT_EQ(odTestCodeOf([&] { entity->setDatabaseDefaults(other.database); }), eWrongDatabase);
}

TEST_F(EntityPropertiesTest, HiddenLayersAreRefusedBeforeTheWriteGate) {
  const OdDbObjectId hidden = drawing.addLayer(u"*HIDDEN");
  const OdDbObjectId walls = drawing.addLayer(u"WALLS");
  const OdDbObjectId id = drawing.addEntity();
  {
    const OdTestEntityPtr reader = drawing.open(id, OdDb::kForRead);
    // The entity is open for read only, yet the answer is the returned layer code and not a thrown
    // eNotOpenedForWrite. The layer is therefore checked before the write gate.
    EXPECT_EQ(reader->setLayerId(hidden), eHiddenLayerNotAllowed);
  }
  const OdTestEntityPtr entity = drawing.open(id);
  EXPECT_EQ(entity->setLayerId(hidden), eHiddenLayerNotAllowed);
  // The field must still be null. Calling layerId() here would store layer 0 and hide whether the
  // refused call had written anything.
  EXPECT_TRUE(impl(entity)->m_layerId.isNull());
  EXPECT_EQ(entity->setLayerId(hidden, true, /*allowHiddenLayer=*/true), eOk);
  EXPECT_EQ(entity->layerId(), hidden);
  // Leaving a hidden layer is refused too.
  EXPECT_EQ(entity->setLayerId(walls), eHiddenLayerNotAllowed);
  EXPECT_EQ(entity->layerId(), hidden);
  // The last argument permits the move off the hidden layer. The lower-case name finds WALLS, so
  // the lookup ignores case.
  EXPECT_EQ(entity->setLayerByName(u"walls", true, true), eOk);
  EXPECT_EQ(entity->layerId(), walls);
}

// A missing layer name gives eKeyNotFound, while a missing linetype or material gives
// eInvalidSymbolTableName. Callers that tell these cases apart depend on the difference.
TEST_F(EntityPropertiesTest, ByNameSettersThrowForWhatIsMissing) {
  const OdTestEntityPtr entity = residentEntity();
  EXPECT_EQ(odTestCodeOf([&] { entity->setLayerByName(u"NONE"); }), eKeyNotFound);
  EXPECT_EQ(odTestCodeOf([&] { entity->setLinetypeByName(u"NONE"); }), eInvalidSymbolTableName);
  EXPECT_EQ(odTestCodeOf([&] { entity->setMaterialByName(u"NONE"); }), eInvalidSymbolTableName);
  // The material dictionary was made with the standard materials.
  EXPECT_EQ(entity->setMaterialByName(u"Global"), eOk);
  EXPECT_EQ(entity->materialId(), drawing.database->getMaterialGlobalId());
  // With an explicit id stored, the kind is kMaterialNone. The same kind means no material only
  // when the id is null as well.
  EXPECT_EQ(impl(entity)->materialKind(), OdDbEntityImpl::kMaterialNone);
  EXPECT_EQ(entity->setLinetypeByName(u"continuous"), eOk);
  EXPECT_EQ(entity->linetypeId(), drawing.continuousId);

  // An entity outside a database has no tables to search, so even names that exist in the drawing
  // fail with eNoDatabase.
  const OdTestEntityPtr loose = drawing.newEntity();
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { loose->setLayerByName(u"0"); }, [&] { loose->setLinetypeByName(u"ByLayer"); },
           [&] { loose->setMaterialByName(u"Global"); },
           [&] { loose->setPlotStyleByName(u"Normal"); }})
    EXPECT_EQ(odTestCodeOf(call), eNoDatabase);
}

// Setting a reference by id ties a loose entity to the database that id comes from. A null
// material id is accepted too and means by layer.
TEST_F(EntityPropertiesTest, ReferenceSettersAdoptTheIdsDatabase) {
  const OdTestEntityPtr entity = drawing.newEntity();
  EXPECT_EQ(entity->setLinetypeId(drawing.continuousId), eOk);
  EXPECT_EQ(entity->database(), drawing.database.get());
  EXPECT_EQ(entity->setMaterialId(OdDbObjectId()), eOk);
  EXPECT_EQ(impl(entity)->materialKind(), OdDbEntityImpl::kMaterialByLayer);
}

TEST_F(EntityPropertiesTest, PlotStyleByNameFindsDictionaryEntriesThenByLayerAndByBlock) {
  // Must come first: in colour-dependent mode the setters below would answer
  // ePlotStyleIsInColorDependentMode.
  drawing.setNamedPlotStyles(true);
  const OdTestEntityPtr entity = residentEntity();
  EXPECT_EQ(entity->setPlotStyleByName(u"bYlAyEr"), eOk);
  EXPECT_EQ(impl(entity)->m_plotStyleNameType, OdDb::kPlotStyleNameByLayer);
  EXPECT_EQ(entity->plotStyleName(), OdString(u"ByLayer"));
  EXPECT_EQ(entity->setPlotStyleByName(u"BYBLOCK"), eOk);
  EXPECT_EQ(impl(entity)->m_plotStyleNameType, OdDb::kPlotStyleNameByBlock);
  EXPECT_EQ(entity->plotStyleName(), OdString(u"ByBlock"));

  // The default entry of a new dictionary, then a name it lacks: a new place holder.
  EXPECT_EQ(entity->setPlotStyleByName(u"Normal"), eOk);
  // Passing false shows that the dictionary exists by now without this lookup having made it.
  const OdDbDictionaryPtr names = plotStyleNames(false);
  ASSERT_FALSE(names.isNull());
  EXPECT_EQ(impl(entity)->m_plotStyleNameId, names->getEntryId(u"Normal"));
  EXPECT_EQ(entity->plotStyleName(), OdString(u"Normal"));
  // A name that is not in the dictionary is no error here: the setter adds a place holder under it
  // and refers to that entry by id.
  EXPECT_EQ(entity->setPlotStyleByName(u"Thick"), eOk);
  const OdDbObjectId thick = names->getEntryId(u"Thick");
  ASSERT_FALSE(thick.isNull());
  EXPECT_FALSE(OdTestPlaceHolder::cast(thick.openObjectOrNull().get()).isNull());
  OdDbObjectId found;
  EXPECT_EQ(entity->getPlotStyleNameId(found), OdDb::kPlotStyleNameById);
  EXPECT_EQ(found, thick);
  EXPECT_EQ(entity->plotStyleName(), OdString(u"Thick"));

  // Type 3 with a null id names the dictionary's default entry.
  impl(entity)->m_plotStyleNameId = OdDbObjectId();
  EXPECT_EQ(entity->plotStyleName(), OdString(u"Normal"));
}

// While the drawing uses colour-dependent plot styles, both setters return a refusal and leave the
// stored type at 0.
TEST_F(EntityPropertiesTest, ColorDependentModeRefusesPlotStyleSetters) {
  const OdTestEntityPtr entity = residentEntity();
  EXPECT_EQ(entity->setPlotStyleByName(u"ByLayer"), ePlotStyleIsInColorDependentMode);
  EXPECT_EQ(entity->setPlotStyleName(OdDb::kPlotStyleNameByBlock),
            ePlotStyleIsInColorDependentMode);
  EXPECT_EQ(impl(entity)->m_plotStyleNameType, 0);
  // Outside a database the type is simply kept.
  const OdTestEntityPtr loose = drawing.newEntity();
  EXPECT_EQ(loose->setPlotStyleName(OdDb::kPlotStyleNameByBlock), eOk);
  EXPECT_EQ(impl(loose)->m_plotStyleNameType, 1);
}

TEST_F(EntityPropertiesTest, PlotStyleNamesFollowTheColourIndexOrTheDictionary) {
  struct Row {
    OdUInt16 index;
    const OdChar* name;
  };
  // Index 0 is by block, 1 to 255 give Color_ and the number, and from 256 on the name is ByLayer.
  // The last two rows guard against cutting the index down to eight bits: 257 and 0x8001 would
  // both become 1 and give Color_1.
  const Row rows[] = {{1, u"Color_1"},     {0, u"ByBlock"},   {256, u"ByLayer"},
                      {255, u"Color_255"}, {257, u"ByLayer"}, {0x8001, u"ByLayer"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    EXPECT_EQ(oddbGetPlotStyleName(drawing.database, OdDbObjectId(), row.index),
              OdString(row.name));
  }
  const OdTestEntityPtr entity = residentEntity();
  entity->setColorIndex(1);
  EXPECT_EQ(entity->plotStyleName(), OdString(u"Color_1"));
  EXPECT_TRUE(oddbGetPlotStyleName(nullptr, OdDbObjectId(), 1).isEmpty());

  // In named mode the colour index no longer matters: index 1 with a null id gives the
  // dictionary's default entry Normal, not Color_1.
  drawing.setNamedPlotStyles(true);
  EXPECT_EQ(oddbGetPlotStyleName(drawing.database, OdDbObjectId(), 1), OdString(u"Normal"));
  impl(entity)->m_plotStyleNameType = OdDb::kPlotStyleNameById;
  EXPECT_EQ(entity->plotStyleName(), OdString(u"Normal"));

  OdDbObjectId id;
  EXPECT_EQ(oddbSetPlotStyleName(drawing.database, u"Normal", id), eOk);
  // eKeyNotFound reports that the name was missing, yet the entry is created and its id handed
  // back, as the next lookup by that id shows.
  EXPECT_EQ(oddbSetPlotStyleName(drawing.database, u"Added", id), eKeyNotFound);
  EXPECT_EQ(oddbGetPlotStyleName(drawing.database, id, 1), OdString(u"Added"));
  EXPECT_EQ(oddbSetPlotStyleName(nullptr, u"Added", id), eNoDatabase);
  // The mode is tested last, since switching back makes the setter refuse even a name that is now
  // in the dictionary.
  drawing.setNamedPlotStyles(false);
  EXPECT_EQ(oddbSetPlotStyleName(drawing.database, u"Added", id), ePlotStyleIsInColorDependentMode);
}

TEST_F(EntityPropertiesTest, VisualStyleKindOutsideTheRangeIsRefused) {
  const OdTestEntityPtr entity = residentEntity();
  // A layer's id serves as the style, so this test relies on setVisualStyleId storing an id
  // without checking the class behind it.
  const OdDbObjectId style = drawing.addLayer(u"STANDS_FOR_A_STYLE");
  // Kinds run from 0 to 2, so 3 and -1 lie just outside on either side. The loop afterwards
  // confirms that neither refused call reached one of the three slots.
  EXPECT_EQ(entity->setVisualStyleId(style, 3), eInvalidIndex);
  EXPECT_EQ(entity->setVisualStyleId(style, -1), eInvalidIndex);
  for (OdInt32 kind = 0; kind < 3; ++kind)
    EXPECT_TRUE(entity->visualStyleId(kind).isNull());
  EXPECT_EQ(entity->setVisualStyleId(style, 2), eOk);
  EXPECT_EQ(entity->visualStyleId(2), style);
  // A null id takes the style away again.
  EXPECT_EQ(entity->setVisualStyleId(OdDbObjectId(), 2), eOk);
  EXPECT_TRUE(entity->visualStyleId(2).isNull());
}

TEST_F(EntityPropertiesTest, VisibilityIsInvisibleOnlyForOne) {
  const OdTestEntityPtr entity = residentEntity();
  // Values other than 1, such as 2 and -1, count as visible. The closing 1 shows that an entity
  // can be hidden again after such a value.
  for (const OdInt32 value : {1, 0, 2, -1, 1}) {
    SCOPED_TRACE(value);
    entity->setVisibility(OdDb::Visibility(value));
    EXPECT_EQ(entity->isInvisible(), value == 1);
    EXPECT_EQ(entity->visibility(), value == 1 ? OdDb::kInvisible : OdDb::kVisible);
  }
}

// The stored bits are inverted: a set bit means the option is off. Turning A off gives 0x2,
// turning B off as well gives 0x3, and turning A back on leaves 0x1.
TEST_F(EntityPropertiesTest, ShadowOptionsClearTheirBits) {
  const OdTestEntityPtr entity = residentEntity();
  entity->setOptionA(false);
  EXPECT_EQ(impl(entity)->m_entityFlags & OdDbEntityImpl::kShadowMask, 0x2);
  EXPECT_FALSE(entity->getOptionA());
  EXPECT_TRUE(entity->getOptionB());
  entity->setOptionB(false);
  entity->setOptionA(true);
  EXPECT_EQ(impl(entity)->m_entityFlags & OdDbEntityImpl::kShadowMask, 0x1);
  EXPECT_FALSE(entity->getOptionB());
}

// A colour with a name is also kept as an entry in the drawing's colour dictionary, and the entity
// then refers to that entry.
TEST_F(EntityPropertiesTest, NamedColoursBindTheirColourBookEntry) {
  const OdTestEntityPtr entity = residentEntity();
  OdCmColor named;
  named.setRGB(10, 20, 30);
  named.setNames(u"Sky");
  EXPECT_EQ(entity->setColor(named), eOk);
  const OdDbDictionaryPtr colours =
      OdDbDictionary::cast(drawing.database->getColorDictionaryId().openObjectOrNull().get());
  ASSERT_FALSE(colours.isNull());
  // The key is the book name, a dollar sign and the colour name. A colour without a book uses
  // UNNAMED in the first place, while the booked one below becomes Book$Blue.
  const OdDbObjectId entry = colours->getEntryId(u"UNNAMED$Sky");
  ASSERT_FALSE(entry.isNull());
  EXPECT_EQ(entity->colorId(), entry);
  EXPECT_EQ(entity->color().colorName(), OdString(u"Sky"));
  EXPECT_EQ(entity->entityColor().color(), named.color());

  OdCmColor booked = named;
  booked.setNames(u"Blue", u"Book");
  entity->setColor(booked);
  EXPECT_FALSE(colours->getEntryId(u"Book$Blue").isNull());
  EXPECT_EQ(entity->color().bookName(), OdString(u"Book"));

  // An index drops the entry; an unnamed colour has none.
  entity->setColorIndex(3);
  EXPECT_TRUE(entity->colorId().isNull());
  EXPECT_EQ(entity->colorIndex(), 3);
  // Choosing the entry by id also brings its colour value into the entity, replacing index 3 set
  // just before.
  entity->setColorObjectId(entry);
  EXPECT_EQ(impl(entity)->m_entityColor.color(), named.color());
  EXPECT_EQ(odTestCodeOf([&] { entity->setColorObjectId(drawing.layerZeroId); }),
            eNotThatKindOfClass);
  // 300 lies outside the accepted indices and throws. The check after it shows that the previous
  // colour is still in place.
  EXPECT_EQ(odTestCodeOf([&] { entity->setColorIndex(300); }), eInvalidInput);
  EXPECT_EQ(entity->colorIndex(), named.colorIndex());
}

TEST_F(EntityPropertiesTest, SetPropertiesFromCopiesTheResolvedLinetype) {
  const OdTestEntityPtr source = residentEntity();
  source->setColorIndex(5);
  source->setLinetypeScale(3.0);
  source->setLineWeight(OdDb::kLnWt050);
  source->setOptionA(false);
  impl(source)->m_thickness = 7.0;
  // Cleared so that the target must receive the linetype the source resolves to, the by-layer one,
  // and not the null id.
  impl(source)->m_linetypeId = OdDbObjectId();

  OdTestEntityContainer container;
  const OdTestEntityPtr target = drawing.newEntity();
  impl(target)->m_pContainer = &container;
  // The target starts outside a database and takes over the source's. Its container gets one
  // setPropertiesFrom call, not one call for each property.
  target->setPropertiesFrom(source);
  EXPECT_EQ(target->database(), drawing.database.get());
  EXPECT_EQ(impl(target)->m_linetypeId, drawing.byLayerId);
  EXPECT_EQ(target->colorIndex(), 5);
  EXPECT_EQ(target->linetypeScale(), 3.0);
  EXPECT_EQ(target->lineWeight(), OdDb::kLnWt050);
  EXPECT_FALSE(target->getOptionA());
  EXPECT_EQ(impl(target)->m_thickness, 7.0);
  EXPECT_EQ(container.m_log, std::vector<std::string>{"setPropertiesFrom"});
  EXPECT_EQ(odTestCodeOf([&] { target->setPropertiesFrom(nullptr); }), eNullObjectPointer);
}

// The subents argument alone decides whether a value is passed down to the container. To cover
// another setter, add a row.
TEST_F(EntityPropertiesTest, SettersHandTheirValueToSubEntitiesOnlyWhenAsked) {
  OdTestEntityContainer container;
  const OdTestEntityPtr entity = residentEntity(&container);
  const OdGiMapper mapper;
  struct Row {
    const char* name;
    std::function<void(bool)> set;
  };
  // The names must equal what the container writes to its log, because the expected entry is taken
  // from the row itself.
  const Row rows[] = {
      {"setColorIndex", [&](bool subents) { entity->setColorIndex(2, subents); }},
      {"setColor", [&](bool subents) { entity->setColor(OdCmColor(), subents); }},
      {"setTransparency",
       [&](bool subents) { entity->setTransparency(OdCmPackedTransparency(0x020000FF), subents); }},
      {"setLayer", [&](bool subents) { entity->setLayerId(drawing.layerZeroId, subents); }},
      {"setLinetype", [&](bool subents) { entity->setLinetypeId(drawing.byBlockId, subents); }},
      {"setMaterial", [&](bool subents) { entity->setMaterialId(OdDbObjectId(), subents); }},
      {"setVisualStyle",
       [&](bool subents) { entity->setVisualStyleId(OdDbObjectId(), 1, subents); }},
      {"setMaterialMapper", [&](bool subents) { entity->setMaterialMapper(&mapper, subents); }},
      {"setLinetypeScale", [&](bool subents) { entity->setLinetypeScale(2.0, subents); }},
      {"setVisibility", [&](bool subents) { entity->setVisibility(OdDb::kVisible, subents); }},
      {"setLineWeight", [&](bool subents) { entity->setLineWeight(OdDb::kLnWt013, subents); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    container.m_log.clear();
    row.set(false);
    // The entity has a container during the false call as well, so an empty log means that the
    // setter held the value back.
    EXPECT_TRUE(container.m_log.empty());
    row.set(true);
    EXPECT_EQ(container.m_log, std::vector<std::string>{row.name});
  }
}

// The mapper is stored as extended data under one application name, with a second one only when
// the two tilings differ. A decoded copy is cached, so the test has to drop that copy to make the
// entity read the stored data.
TEST_F(EntityPropertiesTest, MaterialMapperLivesInTheExtendedData) {
  const OdTestEntityPtr entity = residentEntity();
  OdGiMapper mapper;
  mapper.m_projection = 2;
  mapper.m_uTiling = 3;
  mapper.m_vTiling = 3;
  mapper.m_autoTransform = 4;
  mapper.m_transform.setCoordSystem(OdGePoint3d(1, 2, 3), OdGeVector3d(2, 0, 0),
                                    OdGeVector3d(0, 3, 0), OdGeVector3d(0, 0, 4));
  EXPECT_EQ(entity->setMaterialMapper(&mapper), eOk);
  const OdResBufPtr chain = entity->getXData(u"ACAD_MATERIAL_MAPPER");
  ASSERT_FALSE(chain.isNull());
  std::vector<int> codes;
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next())
    codes.push_back(item->groupCode());
  // After the application name come three integers and four points. The second tiling is not among
  // them, because here it equals the first.
  EXPECT_EQ(codes, (std::vector<int>{1001, 1070, 1070, 1070, 1011, 1011, 1011, 1011}));
  // Five steps from the start reach the second point. Axes are stored as end points and not as
  // directions: origin (1, 2, 3) plus x axis (2, 0, 0) gives (3, 2, 3).
  EXPECT_EQ(chain->next()->next()->next()->next()->next()->getPoint3d(), OdGePoint3d(3, 2, 3));
  EXPECT_TRUE(entity->getXData(u"ACAD_MATERIAL_MAPPER_2").isNull());

  // Read back from the extended data once the cache is gone.
  impl(entity)->m_entityFlags &= OdUInt8(~OdDbEntityImpl::kMapperCached);
  impl(entity)->setMaterialMapperRecord(nullptr);
  ASSERT_NE(entity->materialMapper(), nullptr);
  EXPECT_EQ(*entity->materialMapper(), mapper);

  // Different tilings keep the second application; equal ones remove it again.
  mapper.m_vTiling = 5;
  entity->setMaterialMapper(&mapper);
  const OdResBufPtr tiling = entity->getXData(u"ACAD_MATERIAL_MAPPER_2");
  ASSERT_FALSE(tiling.isNull());
  // The second application holds both tilings in order, u as 3 and then v as 5.
  EXPECT_EQ(tiling->next()->getInt16(), 3);
  EXPECT_EQ(tiling->next()->next()->getInt16(), 5);
  impl(entity)->m_entityFlags &= OdUInt8(~OdDbEntityImpl::kMapperCached);
  EXPECT_EQ(entity->materialMapper()->m_vTiling, 5);
  mapper.m_vTiling = 3;
  // With both tilings at 3 again the second application must disappear, otherwise a later read
  // would still find the old 5 there.
  entity->setMaterialMapper(&mapper);
  EXPECT_TRUE(entity->getXData(u"ACAD_MATERIAL_MAPPER_2").isNull());

  // Null removes the mapper together with its extended data.
  entity->setMaterialMapper(nullptr);
  EXPECT_TRUE(entity->getXData(u"ACAD_MATERIAL_MAPPER").isNull());
  EXPECT_EQ(entity->materialMapper(), nullptr);
  // A change of the entity drops the cache.
  entity->setLinetypeScale(2.0);
  // Even an unrelated setter clears the cached flag, so the next read goes back to the extended
  // data.
  EXPECT_EQ(impl(entity)->m_entityFlags & OdDbEntityImpl::kMapperCached, 0);
}

// Extended data can also be written directly, so its layout may not match. Reading must then yield
// null, without an exception or a half-filled mapper.
TEST_F(EntityPropertiesTest, BrokenMapperDataGivesNoMapper) {
  const OdTestEntityPtr entity = residentEntity();
  drawing.database->newRegApp(u"ACAD_MATERIAL_MAPPER");
  OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, u"ACAD_MATERIAL_MAPPER");
  OdResBufPtr tail = chain;
  // One integer more than the three found in a chain written by setMaterialMapper, followed by a
  // string where points belong. The tail moves along so that each item is appended to the end.
  for (const int code : {1070, 1070, 1070, 1070})
    tail = tail->setNext(OdResBuf::newRbInt16(code, 1));
  tail = tail->setNext(OdResBuf::newRbFromOdString(1000, u"not a point"));
  entity->setXData(chain);
  EXPECT_EQ(entity->materialMapper(), nullptr);
}

TEST_F(EntityPropertiesTest, EntityLinksComeAndGoAsAPair) {
  const OdTestEntityPtr entity = residentEntity();
  OdTestEntityImpl* data = impl(entity);
  EXPECT_TRUE(data->hasNoEntityLinks());
  // A single non-null id is enough to count as having links. The missing side simply reads as
  // null.
  data->setEntityLinks(drawing.layerZeroId, OdDbObjectId());
  EXPECT_FALSE(data->hasNoEntityLinks());
  EXPECT_EQ(OdDbEntityImpl::previousEntityOf(entity), drawing.layerZeroId);
  EXPECT_TRUE(OdDbEntityImpl::nextEntityOf(entity).isNull());
  EXPECT_TRUE(OdDbEntityImpl::previousEntityOf(nullptr).isNull());
  // Taking the links returns them and removes them from the entity in one step.
  const std::optional<OdDbEntityLinks> links = data->takeEntityLinks();
  ASSERT_TRUE(links);
  EXPECT_EQ(links->previous, drawing.layerZeroId);
  EXPECT_TRUE(data->hasNoEntityLinks());
  data->setEntityLinks(drawing.byLayerId, drawing.byBlockId);
  // Setting two null ids removes the pair, the same state as an entity that never had links.
  data->setEntityLinks(OdDbObjectId(), OdDbObjectId());
  EXPECT_TRUE(data->hasNoEntityLinks());
}

// cast answers null for an object of another class and for a null pointer, while castChecked
// throws for the wrong class.
TEST_F(EntityPropertiesTest, TypedPointerHelpersCastAndCreate) {
  const OdTestEntityPtr created = OdTestEntity::createInstance();
  ASSERT_FALSE(created.isNull());
  EXPECT_FALSE(OdDbEntity::cast(created.get()).isNull());
  const OdDbObjectPtr dictionary = OdDbDictionary::createInstance();
  EXPECT_TRUE(OdDbEntity::cast(dictionary.get()).isNull());
  EXPECT_TRUE(OdDbEntity::cast(nullptr).isNull());
  EXPECT_EQ(odTestCodeOf([&] { OdDbEntity::castChecked(dictionary.get()); }), eNotThatKindOfClass);
  // The abstract base creates nothing.
  EXPECT_TRUE(OdDbEntity::createInstance().isNull());
  // Creating an instance needs a registered class and throws otherwise. The class is registered
  // again at the end, because registration is shared state and not part of this test's own
  // objects.
  OdTestEntity::unregisterClass();
  EXPECT_EQ(odTestCodeOf([] { OdTestEntity::createInstance(); }), eNotInitializedYet);
  OdTestEntity::registerClass();
}

} // namespace
