// Where legacy materials sit in a drawing: their "RM_SDB" references, the finish links of entities
// and layers, and the rewrite of a material into its reference.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/text/OdDbText.h"
#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdFormat.h"

#include <array>
#include <string>

namespace {

// Finds legacy materials through extended data and rewrites them. One reader takes a material's
// name from its reference, the other takes the reference an object points at from its finish link;
// both step through the items by expected group code and treat a broken sequence as "nothing
// there". odaveReassignMaterial uses the link reader to collect objects, then edits them in a
// second pass. writeToDatabase uses the name search to keep a name from being held by two
// references before it changes the drawing.
constexpr const OdChar* kFinish = u"AVE_FINISH";

template <std::size_t N>
OdString formatted(const OdChar* format, const std::array<OdFormatArg, N>& args) {
  std::u16string out;
  odFormatWide(out, format, args);
  return OdString(out.c_str());
}

} // namespace

OdString odaveMaterialRecordName(const OdDbObjectId& referenceId) {
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(referenceId.openObjectOrNull());
  if (reference.isNull())
    return OdString();
  OdResBufPtr item = reference->getXData(u"AVE_MATERIAL");
  if (item.isNull())
    return OdString();
  try {
    // The list starts at the application name, so the opening 1002 is item 2 and the 1000 string
    // after it is item 3, the name.
    odaveNextItem(item, 1002);
    odaveNextItem(item, 1000);
    return item->getString();
  } catch (const OdError_InvalidResBuf&) {
    return OdString();
  }
}

// Opens the references one by one and compares the names in their records, not their NAME
// attributes. A reference without a readable record yields an empty text, so an empty name would
// match it; callers should rule that out first, as writeToDatabase does.
OdDbObjectId odaveFindMaterialReference(OdDbDatabase* database, const OdString& name) {
  OdArray<OdDbObjectId> references;
  odaveFindMaterialReferences(database, references);
  for (const OdDbObjectId& id : references)
    if (odrxCompareNoCase(odaveMaterialRecordName(id).wideChars(), name.wideChars()) == 0)
      return id;
  return OdDbObjectId();
}

bool odaveReadFinishLink(const OdDbObjectId& objectId, OdDbObjectId& materialReferenceId) {
  // Cleared first, so the result is null whenever the function returns false.
  materialReferenceId = OdDbObjectId();
  const OdDbObjectPtr object = objectId.openObjectOrNull();
  if (object.isNull())
    return false;
  OdResBufPtr item = object->getXData(kFinish);
  if (item.isNull())
    return false;
  try {
    odaveNextItem(item, 1002);
    odaveNextItem(item, 1070);
    odaveNextItem(item, 1005);
    // The link holds a handle, which is looked up in the object's own database; one that leads to
    // no object counts as no link.
    materialReferenceId = item->getObjectId(object->database());
  } catch (const OdError_InvalidResBuf&) {
    return false;
  }
  return !materialReferenceId.isNull();
}

void odaveRemoveFinishLink(const OdDbObjectId& objectId) {
  const OdDbObjectPtr object = objectId.openObjectOrThrow(OdDb::kForWrite);
  if (object->getXData(kFinish).isNull())
    return;
  // A list holding just the application name is how extended data of that application is deleted;
  // other applications' data stays.
  const OdResBufPtr empty = OdResBuf::newRbFromWideChars(1001, kFinish);
  object->setXData(empty.get());
}

void odaveReassignMaterial(OdDbDatabase* database, const OdDbObjectId& materialReferenceId,
                           const OdDbObjectId& materialId) {
  auto linked = [&materialReferenceId](const OdDbObjectId& id) {
    OdDbObjectId reference;
    return odaveReadFinishLink(id, reference) && reference == materialReferenceId;
  };
  // Ids are gathered first and edited afterwards, so nothing is opened for write while the tables
  // and blocks are being walked. The inner scope also drops the table pointer before the edits
  // start.
  OdArray<OdDbObjectId> entities;
  {
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow());
    // Walks all block records, so entities inside block definitions and paper space are covered as
    // well as model space.
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
      if (block.isNull())
        continue;
      for (OdDbObjectIteratorPtr entity = block->newIterator(); !entity->done(); entity->step())
        if (linked(entity->objectId()))
          entities.append(entity->objectId());
    }
  }
  for (const OdDbObjectId& id : entities) {
    odaveRemoveFinishLink(id);
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow(OdDb::kForWrite));
    if (!entity.isNull())
      entity->setMaterialId(materialId, false);
  }
  OdArray<OdDbObjectId> layers;
  {
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow());
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
      if (linked(it->getRecordId()))
        layers.append(it->getRecordId());
  }
  for (const OdDbObjectId& id : layers) {
    odaveRemoveFinishLink(id);
    OdDbLayerTableRecord::castChecked(id.openObjectOrThrow(OdDb::kForWrite))
        ->setMaterialId(materialId);
  }
}

OdResult OdAveMaterial::writeToDatabase(OdDbDatabase* database, const OdDbHandle& handle) {
  OdAveMaterialImpl& data = *m_impl;
  if (!database)
    database = data.m_blockReferenceId.database();
  if (!database)
    return eNoDatabase;
  // A reference in another database is forgotten, so the material gets a new one in the target.
  // This has to precede the name check, which compares against the stored id.
  if (!data.m_blockReferenceId.isNull() && data.m_blockReferenceId.database() != database)
    data.m_blockReferenceId = OdDbObjectId();
  if (data.m_name.isEmpty())
    return eInvalidKey;
  // The material's own reference may hold the name, which lets a material be written again; the
  // same name on another reference, even in other letter case, is refused.
  const OdDbObjectId holder = odaveFindMaterialReference(database, data.m_name);
  if (!holder.isNull() && holder != data.m_blockReferenceId)
    return eInvalidKey;
  // The handle matters only here. The new id is kept, so a later write updates the same reference.
  if (data.m_blockReferenceId.isNull())
    data.m_blockReferenceId = odaveNewMaterialReference(database, handle);
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(data.m_blockReferenceId.openObjectOrThrow(OdDb::kForWrite));
  if (reference.isNull())
    return eInvalidInput;
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    const OdDbAttributePtr attribute = OdDbAttribute::cast(it->entity(OdDb::kForWrite).get());
    if (attribute.isNull())
      continue;
    const OdString tag = attribute->tag();
    // Attributes with other tags keep their text. With the default data COLOR becomes
    // "-1.0000,-1.0000,-1.0000", and SURF1 gets "0.70" for Ka, "1.00" for Kd, "0.20" for Ks and
    // "0.50" for roughness.
    if (odrxCompareNoCase(tag.wideChars(), u"NAME") == 0)
      attribute->setTextString(data.m_name);
    else if (odrxCompareNoCase(tag.wideChars(), u"COLOR") == 0)
      attribute->setTextString(
          formatted(u"%.4f,%.4f,%.4f", odFormatArgs(data.m_diffuseColor[0], data.m_diffuseColor[1],
                                                    data.m_diffuseColor[2])));
    else if (odrxCompareNoCase(tag.wideChars(), u"SURF1") == 0)
      attribute->setTextString(formatted(
          u"(11 \"Ka\" \"%.2f\")(11 \"Kd\" \"%.2f\")(11 \"Ks\" \"%.2f\")(11 \"roughness\" "
          u"\"%.2f\")",
          odFormatArgs(data.m_ambientFactor, data.m_diffuseFactor, data.m_specularFactor,
                       data.m_roughness)));
  }
  const OdResBufPtr record = odaveMaterialRecord(*this);
  // The name search reads this record, so a changed name can be found only after this step.
  reference->setXData(record.get());
  return eOk;
}
