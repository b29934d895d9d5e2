// Writing legacy materials into a drawing: the "RM_SDB" block with its attribute definitions made
// on first use, the attribute texts of a material, and the refused writes.

#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/tests/LegacyRenderFixture.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/text/OdDbText.h"

#include <map>
#include <string>

using namespace legacyrender_test;

namespace {

// Materials are written through writeToDatabase() and then looked at from three sides: the
// definitions in the block, the attributes on the reference and the record read back. The drawing
// is given a text style table first, because the attribute definitions are expected to use its
// style.
class LegacyMaterialBlock : public LegacyRenderDrawing {
protected:
  LegacyMaterialBlock() {
    m_module = loadModule();
    m_standard = drawing.addTextStyleTable();
  }

  // Collects the attribute texts of a reference by tag. A repeated tag would overwrite the earlier
  // one, so the size of the map also shows that the tags differ.
  static std::map<std::u16string, OdString> texts(const OdDbObjectId& referenceId) {
    std::map<std::u16string, OdString> found;
    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::cast(referenceId.openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
      const OdDbAttributePtr attribute = OdDbAttribute::cast(it->entity().get());
      found[attribute->tag().wideChars()] = attribute->textString();
    }
    return found;
  }

  OdAveModulePtr m_module;
  // The style id that each attribute definition must carry.
  OdDbObjectId m_standard;
};

TEST_F(LegacyMaterialBlock, FirstWriteMakesTheBlock) {
  const OdAveMaterialPtr material = OdAveMaterial::createObject();
  OdAveMaterialImpl& data = material->impl();
  data.m_name = u"Brick";
  data.m_diffuseColor[0] = 0.5;
  data.m_diffuseColor[1] = 0.25;
  data.m_diffuseColor[2] = 1.0;
  // The overload with a database makes the block if needed and a new reference, whose id the
  // material then remembers.
  EXPECT_EQ(material->writeToDatabase(drawing.database.get()), eOk);
  const OdDbObjectId referenceId = material->blockReferenceId();
  ASSERT_FALSE(referenceId.isNull());

  const OdDbObjectId blockId = oddbSymbolTableGetAt(drawing.database->getBlockTableId(), u"RM_SDB");
  ASSERT_FALSE(blockId.isNull());
  OdUInt32 count = 0;
  // The row table is the source for the definitions, and the loop below expects them in the block
  // in the same order.
  const OdAveAttributeRow* rows = odaveMaterialAttributes(count);
  ASSERT_EQ(count, 23u);
  OdUInt32 definitions = 0;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::cast(it->entity().get());
    // The cast gives null for other entities, so the block may hold nothing but attribute
    // definitions.
    ASSERT_FALSE(definition.isNull());
    // Checked before the row is read; a surplus definition would index past the end of the table.
    ASSERT_LT(definitions, count);
    const OdAveAttributeRow& row = rows[definitions++];
    EXPECT_EQ(definition->tag(), OdString(row.tag));
    EXPECT_EQ(definition->prompt(), OdString(row.prompt));
    EXPECT_EQ(definition->textString(), OdString(row.defaultText));
    EXPECT_TRUE(definition->isInvisible());
    // Colour index 256 means by layer.
    EXPECT_EQ(definition->colorIndex(), 256);
    EXPECT_EQ(definition->layerId(), drawing.layerZeroId);
    EXPECT_EQ(definition->textStyle(), m_standard);
    EXPECT_EQ(definition->height(), 0.2);
    EXPECT_EQ(definition->horizontalMode(), OdDb::kTextCenter);
  }
  // The loop would also pass with too few definitions, hence the count at the end.
  EXPECT_EQ(definitions, 23u);
  EXPECT_EQ(OdString(rows[4].defaultText), OdString(u"(\"nullsurf\" \"\")"));

  // Not const, because operator[] is used below. It would add an empty text for a missing tag, so
  // the size is checked first.
  std::map<std::u16string, OdString> attributes = texts(referenceId);
  EXPECT_EQ(attributes.size(), 23u);
  EXPECT_EQ(attributes[u"NAME"], OdString(u"Brick"));
  // Colour components are written with four decimals and commas, the surface factors in the next
  // check with two.
  EXPECT_EQ(attributes[u"COLOR"], OdString(u"0.5000,0.2500,1.0000"));
  EXPECT_EQ(attributes[u"SURF1"], OdString(u"(11 \"Ka\" \"0.70\")(11 \"Kd\" \"1.00\")(11 \"Ks\" "
                                           u"\"0.20\")(11 \"roughness\" \"0.50\")"));
  EXPECT_EQ(attributes[u"TCCOORD"], OdString(u"0.0 0.0 1.0 0.0 0.0 1.0 1.0 1.0"));
  const OdAveMaterialPtr read = odaveReadMaterial(referenceId);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->name(), OdString(u"Brick"));
  // The lookup ignores letter case, which the refusal of "brick" in the next test relies on as
  // well.
  EXPECT_EQ(odaveFindMaterialReference(drawing.database.get(), u"BRICK"), referenceId);

  // The applications the fixture left out are registered too.
  const OdDbSymbolTablePtr apps =
      OdDbSymbolTable::cast(drawing.database->getRegAppTableId().openObjectOrThrow());
  EXPECT_TRUE(apps->has(u"AVE_ENTITY_MATERIAL"));
  EXPECT_TRUE(apps->has(u"AVE_GLOBAL"));
}

TEST_F(LegacyMaterialBlock, RefusedWrites) {
  const OdAveMaterialPtr first = OdAveMaterial::createObject();
  first->impl().m_name = u"Brick";
  // A failed first write must end the test, because the later steps use the reference it makes.
  ASSERT_EQ(first->writeToDatabase(drawing.database.get()), eOk);
  const OdResBufPtr before =
      first->blockReferenceId().openObjectOrThrow()->getXData(u"AVE_MATERIAL");

  // A name that differs only in letter case counts as taken. The refused material gets no
  // reference.
  const OdAveMaterialPtr same = OdAveMaterial::createObject();
  same->impl().m_name = u"brick";
  EXPECT_EQ(same->writeToDatabase(drawing.database.get()), eInvalidKey);
  EXPECT_TRUE(same->blockReferenceId().isNull());
  const OdAveMaterialPtr unnamed = OdAveMaterial::createObject();
  EXPECT_EQ(unnamed->writeToDatabase(drawing.database.get()), eInvalidKey);
  // Without a database argument the material needs a reference of its own. That is checked before
  // the name, since this one has no name either and the error is a different one.
  EXPECT_EQ(unnamed->writeToDatabase(), eNoDatabase);
  const OdAveMaterialPtr notAReference = OdAveMaterial::createObject();
  notAReference->impl().m_name = u"Tile";
  // A layer id stands in for the reference, so the write finds an object of the wrong class.
  notAReference->impl().m_blockReferenceId = drawing.layerZeroId;
  EXPECT_EQ(notAReference->writeToDatabase(), eInvalidInput);

  // Rewriting the material in its own reference is allowed.
  first->impl().m_roughness = 0.25;
  // The check for a taken name must leave out the material's own reference, or no material could
  // be saved twice.
  EXPECT_EQ(first->writeToDatabase(), eOk);
  const OdResBufPtr after =
      first->blockReferenceId().openObjectOrThrow()->getXData(u"AVE_MATERIAL");
  // Comparing the chains shows that the record on the reference was really replaced, and reading
  // it back shows the new value.
  EXPECT_FALSE(sameChain(after.get(), before.get()));
  EXPECT_EQ(odaveReadMaterial(first->blockReferenceId())->roughness(), 0.25);
}

} // namespace
