// CONVERTOLDMATERIALS: every standard legacy material becomes a material object; entities and
// layers linked to it move to the new material and its record notes the new handle.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/services/OdDbCommandContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "modules/legacyrender/OdAveMaterial.h"
#include "modules/legacyrender/OdAveModuleImpl.h"
#include "modules/legacyrender/OdAveObjectIterator.h"
#include "runtime/objects/OdError.h"

// Works on a copy and assigns it only at the end, so a refused name comes back unchanged. A
// backtick refuses the whole name; the characters of kReplaced each become an underscore, as
// "Brick/Red" becomes "Brick_Red". Two different names can therefore end up equal: "A/B" and "A|B"
// both give "A_B".
bool odaveCleanMaterialName(OdString& name) {
  constexpr OdChar kRefused = u'`';
  constexpr OdChar kReplaced[] = {u'/', u'|', u'\\', u'?', u'*', u'"',
                                  u';', u':', u',',  u'=', u'\''};
  std::u16string text(name.wideChars());
  if (text.find(kRefused) != std::u16string::npos)
    return false;
  for (OdChar& c : text)
    for (OdChar replaced : kReplaced)
      if (c == replaced)
        c = u'_';
  name = OdString(text.c_str());
  return true;
}

// An inherited colour is marked kOwnColorNone but its bytes are still filled in. The legacy
// components (-1, 0.5, 0.5) arrive here as inherited with the bytes 0, 128 and 128.
OdGiMaterialColor odaveMakeMaterialColor(OdUInt32 rgb, double factor, bool inherited) {
  OdGiMaterialColorValue value;
  value.m_method = inherited ? OdGiMaterialColor::kOwnColorNone : OdGiMaterialColor::kOwnColor;
  value.m_factor = factor;
  value.m_color.setColorMethod(OdCmPackedColor::kByColor);
  value.m_color.setRGB(static_cast<OdUInt8>(rgb & 0xFF), static_cast<OdUInt8>((rgb >> 8) & 0xFF),
                       static_cast<OdUInt8>((rgb >> 16) & 0xFF));
  return value;
}

// Builds a map value that is valid even without a bitmap: a null pointer or an empty file name
// returns source none, blend factor 1.0 and projection 2. The parameter invert reverses the
// meaning of both the projection and the scale flag of the bitmap; the calls in convertMaterial
// all pass false.
OdGiMaterialMapValue odaveMakeMaterialMap(const OdAveBitmap* bitmap, bool invert,
                                          bool keepProjection) {
  OdGiMaterialMapValue value;
  value.m_source = OdGiMaterialMapValue::kSourceNone;
  value.m_blendFactor = 1.0;
  value.m_mapper.m_projection = 2;
  if (!bitmap || bitmap->m_fileName.isEmpty())
    return value;
  value.m_source = OdGiMaterialMapValue::kSourceFile;
  value.m_fileName = bitmap->m_fileName;
  value.m_blendFactor = bitmap->blendFactor();
  // The table swaps kinds 1 and 2 and keeps 0 and 3. A kind outside 0 to 3 must not index it and
  // gets 1 instead.
  constexpr OdInt32 kTiling[] = {0, 2, 1, 3};
  const OdInt32 kind = bitmap->tilingKind();
  const OdInt32 tiling = kind >= 0 && kind <= 3 ? kTiling[kind] : 1;
  value.m_mapper.m_uTiling = tiling;
  value.m_mapper.m_vTiling = tiling;
  // Comparing two bools with != is an exclusive or: the flag is taken as it stands when invert is
  // false and negated when it is true.
  const bool projection = bitmap->projectionFlag() != invert;
  // With keepProjection the value 2 set at the top stands, whatever the flag says.
  if (!keepProjection)
    value.m_mapper.m_projection = projection ? 2 : 1;
  const bool scale = bitmap->scaleFlag() != invert;
  value.m_mapper.m_autoTransform = scale ? 2 : 1;
  double xScale = bitmap->scaleU();
  double yScale = bitmap->scaleV();
  bool identity = false;
  // With the scale flag on, the stored scales are used as reciprocals, so 4.0 becomes 0.25; with
  // it off they go into the matrix as they are. A zero on either axis has no reciprocal, so the
  // transform is then left as constructed and the offsets are not applied either.
  if (scale) {
    if (xScale == 0.0 || yScale == 0.0)
      identity = true;
    else {
      xScale = 1.0 / xScale;
      yScale = 1.0 / yScale;
    }
  }
  if (!identity)
    value.m_mapper.m_transform.setCoordSystem(
        OdGePoint3d(bitmap->offsetU(), bitmap->offsetV(), 0.0), OdGeVector3d(xScale, 0.0, 0.0),
        OdGeVector3d(0.0, yScale, 0.0), OdGeVector3d(0.0, 0.0, 1.0));
  return value;
}

namespace {

// Whether the handle text names a material that is in the drawing and not erased.
bool liveMaterial(OdDbDatabase* database, const OdString& handle) {
  if (handle.isEmpty())
    return false;
  // The cast makes a handle that belongs to some other kind of object count as no material.
  const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle::parseHex(handle.wideChars()));
  return !OdDbMaterial::cast(id.openObjectOrNull()).isNull();
}

// Converts one material or leaves it untouched. All the tests that can skip it come before the new
// object is created, so a skipped material changes neither its record nor the entities linked to
// it. Only the new material gets the cleaned name; the old one keeps its own.
void convertMaterial(OdDbDatabase* database, OdAveMaterial& old) {
  OdString name = old.name();
  if (!odaveCleanMaterialName(name))
    return;
  // A material converted before keeps its material; a name held by another material is never
  // taken over, since entities and layers may use it.
  if (liveMaterial(database, old.impl().m_newMaterialHandle))
    return;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
      database->getMaterialDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
  if (dictionary.isNull())
    throw OdError(eNotThatKindOfClass);
  if (dictionary->hasEntryNamed(name))
    return;
  const OdDbMaterialPtr material = OdDbMaterial::createObject();
  material->setName(name);
  material->setDescription(old.description());
  material->setAmbient(
      odaveMakeMaterialColor(old.ambientColor(), old.ambientFactor(), old.ambientInherited()));
  material->setDiffuse(
      odaveMakeMaterialColor(old.diffuseColor(), old.diffuseFactor(), old.diffuseInherited()),
      odaveMakeMaterialMap(&old.diffuseMap(), false, false));
  // The last argument is the complement of the roughness: 0.25 is passed as 0.75. This is the one
  // map that keeps its default projection.
  material->setSpecular(
      odaveMakeMaterialColor(old.specularColor(), old.specularFactor(), old.specularInherited()),
      odaveMakeMaterialMap(&old.specularMap(), false, true), 1.0 - old.roughness());
  material->setBump(odaveMakeMaterialMap(&old.bumpMap(), false, false));
  const OdAveBitmap& opacityMap = old.opacityMap();
  // Transparency counts only when the opacity map names a file: 0.3 then gives an opacity of 0.7,
  // and without a file the opacity is 1.0.
  material->setOpacity(opacityMap.m_fileName.isEmpty() ? 1.0 : 1.0 - old.transparency(),
                       odaveMakeMaterialMap(&opacityMap, false, false));
  // The legacy values supply no map for refraction or reflection, so both get the empty one.
  material->setRefraction(old.refractionIndex(), odaveMakeMaterialMap(nullptr, false, false));
  material->setReflection(odaveMakeMaterialMap(nullptr, false, false));
  material->setExtendedIntB(127);
  material->setExtendedIntA(1);
  // The entry has to be made first, because the id it returns is what the relinking and the stored
  // handle below are built from.
  const OdDbObjectId materialId = dictionary->setEntry(name, material.get());
  material->createExtensionDictionary();
  odaveReassignMaterial(database, old.blockReferenceId(), materialId);
  // This handle is what liveMaterial looks up, so once it is written to the record a later run
  // skips this material for as long as the new one exists.
  old.setNewMaterialHandle(materialId.getHandle().toHexString());
  old.writeToDatabase();
}

} // namespace

void convertOldMaterials(OdEdCommandContext* context) {
  const OdDbCommandContextPtr databaseContext = OdDbCommandContext::castChecked(context);
  OdDbDatabase* database = databaseContext->database();
  for (const OdRxIteratorPtr materials = odaveMaterialIterator(database); !materials->isDone();
       materials->advance()) {
    const OdAveMaterialPtr material = OdAveMaterial::cast(materials->object().get());
    // Granite, marble and wood materials are passed over. A record whose procedural block could
    // not be read comes out of odaveReadMaterial as a standard material and does not count as one
    // of them.
    if (!material.isNull() && material->type() == OdAveMaterial::kStandard)
      convertMaterial(database, *material);
  }
}
