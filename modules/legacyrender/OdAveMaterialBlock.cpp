// The material block "RM_SDB": its 23 attribute definitions, the application names of legacy
// render data, and new material references.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "runtime/objects/OdError.h"

namespace {

// Creates material references, building the block they refer to on first need.
// odaveNewMaterialReference drives the rest: it looks the block up by name, fills a new one from
// the attribute table when the lookup finds nothing, then inserts a reference. The definitions
// must be in the block before the insertion, which makes one attribute for each definition it
// meets there. A block that already exists is used as it stands, so its own definitions, not this
// table, decide which attributes a new reference gets.
constexpr OdAveAttributeRow kMaterialAttributes[] = {
    {u"NAME", u"Name", u"", 1, 256},
    {u"ACADCOLOR", u"ACAD Color Index", u"", 1, 256},
    {u"COLOR", u"RGB Color", u"-1.0000,-1.0000,-1.0000", 1, 256},
    {u"OPACITY", u"Opacity", u"1.0,1.0,1.0", 1, 256},
    {u"SURFACE", u"Surface Shader", u"(\"nullsurf\" \"\")", 1, 256},
    {u"SURF1", u"Surface Parameters 1", u"", 1, 256},
    {u"SURF2", u"Surface Parameters 2", u"", 1, 256},
    {u"SURF3", u"Surface Parameters 3", u"", 1, 256},
    {u"SURF4", u"Surface Parameters 4", u"", 1, 256},
    {u"SHADINGRATE", u"Shading Rate", u"-1.0", 1, 256},
    {u"DISPLACEMENT", u"Displacement Shader", u"(\"nulldisp\" \"\")", 1, 256},
    {u"DISP1", u"Displacement Parameters 1", u"", 1, 256},
    {u"DISP2", u"Displacement Parameters 2", u"", 1, 256},
    {u"DISP3", u"Displacement Parameters 3", u"", 1, 256},
    {u"DISP4", u"Displacement Parameters 4", u"", 1, 256},
    {u"DBOUND", u"Displacement Bounds", u"0.0", 1, 256},
    {u"SMOOTH", u"Smooth Surface", u"0", 1, 256},
    {u"ATMOSPHERE", u"Atmosphere Shader", u"(\"\" \"\")", 1, 256},
    {u"ATMO1", u"Atmosphere Parameters 1", u"", 1, 256},
    {u"ATMO2", u"Atmosphere Parameters 2", u"", 1, 256},
    {u"ATMO3", u"Atmosphere Parameters 3", u"", 1, 256},
    {u"ATMO4", u"Atmosphere Parameters 4", u"", 1, 256},
    {u"TCCOORD", u"Texture Map Coordinates", u"0.0 0.0 1.0 0.0 0.0 1.0 1.0 1.0", 1, 256},
};

constexpr const OdChar* kApplications[] = {u"AVE_ENTITY_MATERIAL", u"AVE_FINISH", u"AVE_GLOBAL",
                                           u"AVE_MATERIAL", u"AVE_RENDER"};

} // namespace

const OdAveAttributeRow* odaveMaterialAttributes(OdUInt32& count) {
  // The count comes from the array itself, so a row added to the table reaches the block without a
  // change here.
  count = static_cast<OdUInt32>(std::size(kMaterialAttributes));
  return kMaterialAttributes;
}

void odaveRegisterApps(OdDbDatabase* database) {
  for (const OdChar* name : kApplications)
    database->newRegApp(name);
}

void odaveAddAttributeDefinitions(OdDbBlockTableRecord* block, const OdAveAttributeRow* rows,
                                  OdUInt32 count, const OdDbObjectId& layerId,
                                  const OdDbObjectId& textStyleId) {
  // Stays 0.2 when the style does not open or its size is 0; a style of size 2.5 gives 2.5.
  double height = 0.2;
  if (const OdDbTextStyleTableRecordPtr style =
          OdDbTextStyleTableRecord::cast(textStyleId.openObjectOrNull());
      !style.isNull() && style->textSize() > 0.0)
    height = style->textSize();
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdAveAttributeRow& row = rows[i];
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::createObject();
    block->appendEntity(definition.get());
    definition->setTag(row.tag);
    definition->setPrompt(row.prompt);
    definition->setTextString(row.defaultText);
    definition->setInvisible(row.invisible != 0);
    // Index 256 means "by layer", and the whole material table uses it, so those definitions take
    // the colour of the layer set below.
    definition->setColorIndex(row.colorIndex, true);
    definition->setLayerId(layerId);
    // With a null style id the definition keeps the style it was created with.
    if (!textStyleId.isNull())
      definition->setTextStyle(textStyleId);
    definition->setHeight(height);
    definition->setHorizontalMode(OdDb::kTextCenter);
  }
}

OdDbObjectId odaveInsertBlock(const OdDbObjectId& blockId, const OdDbObjectId& layerId,
                              OdUInt16 colorIndex, const OdDbHandle& handle,
                              const OdDbObjectId& ownerId) {
  // Must come first: the database is taken from the block id.
  if (blockId.isNull())
    return OdDbObjectId();
  OdDbDatabase* database = blockId.database();
  const OdDbObjectId owner = ownerId.isNull() ? database->getModelSpaceId() : ownerId;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // A requested handle is claimed before the append, so the reference enters the space already
  // carrying it. With a null handle the append below is the first step that places it.
  if (!handle.isNull())
    database->addObject(reference.get(), owner, handle);
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(owner.openObjectOrThrow(OdDb::kForWrite));
  // An owner that is not a block record is an error for the caller, unlike a null block id, which
  // quietly gives a null result.
  if (space.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdDbObjectId referenceId = space->appendEntity(reference.get());
  reference->setBlockTableRecord(blockId);
  if (!layerId.isNull())
    reference->setLayerId(layerId);
  // 256 stands for "no colour asked for" and leaves the new reference's colour untouched.
  if (colorIndex != 256)
    reference->setColorIndex(colorIndex);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrThrow());
  // Attributes follow the order of the definitions in the block; its other entities are passed
  // over. A block freshly built from the material table gives 23 attributes.
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbAttributeDefinitionPtr definition = OdDbAttributeDefinition::cast(it->entity().get());
    if (definition.isNull())
      continue;
    const OdDbAttributePtr attribute = OdDbAttribute::createObject();
    reference->appendAttribute(attribute.get());
    // The identity matrix takes over the definition's placement without moving it.
    attribute->setFromDefinition(definition.get(), OdGeMatrix3d());
  }
  return referenceId;
}

OdDbObjectId odaveNewMaterialReference(OdDbDatabase* database, const OdDbHandle& handle) {
  // Done even when the block already exists: extended data needs its application name registered,
  // and writeToDatabase attaches the material record to the reference made here.
  odaveRegisterApps(database);
  OdSmartPtr<OdDbBlockTable> table =
      OdDbBlockTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  OdDbObjectId blockId = table->getAt(u"RM_SDB");
  if (blockId.isNull()) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"RM_SDB");
    // The block joins the table before it is filled, so the definitions are appended to a record
    // that already belongs to the database.
    blockId = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
    OdUInt32 count = 0;
    const OdAveAttributeRow* rows = odaveMaterialAttributes(count);
    odaveAddAttributeDefinitions(block.get(), rows, count, database->getLayerZeroId(),
                                 database->getTextStyleStandardId());
  }
  // Lets go of the table, open for write until now, before the insertion opens other records.
  table.release();
  // The null layer and colour 256 leave both properties of the reference alone, and the null owner
  // selects model space.
  return odaveInsertBlock(blockId, OdDbObjectId(), 256, handle, OdDbObjectId());
}
