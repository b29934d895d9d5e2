// The DWG record of a material: colour values, maps with their mappers and procedural textures,
// the value trees of generic textures, the extended values from 2007 on and, for copies, undo
// and clones, the advanced values.

#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "runtime/objects/OdError.h"

namespace {

OdDbMaterialImpl* materialImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMaterialImpl*>(impl);
}

// The extended values exist from 2007 on.
constexpr int kExtendedFrom = 26;
// The kind written for a map of source 2 without a procedural texture: a reader takes it as no
// texture and reads nothing more.
constexpr OdInt16 kNoProceduralTexture = -1;
// Value trees read from a filer nest no deeper.
constexpr int kMaxTreeDepth = 64;

// The one test that splits the record into two layouts. It decides the maps written, the V tiling
// byte, generic textures and the advanced values, so writer and reader must ask it at the same
// places.
bool isFileFiler(const OdDbDwgFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

void dwgOutMapper(OdDbDwgFiler* filer, const OdGiMapperSettings& mapper) {
  filer->writeUInt8(OdUInt8(mapper.m_projection));
  filer->writeUInt8(OdUInt8(mapper.m_uTiling));
  // A file record has room for one tiling byte, which serves both directions; other filers get U
  // and V separately.
  if (!isFileFiler(filer))
    filer->writeUInt8(OdUInt8(mapper.m_vTiling));
  filer->writeUInt8(OdUInt8(mapper.m_autoTransform));
  // Sixteen doubles, row by row; the reader fills the matrix in the same order.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      filer->writeDouble(mapper.m_transform(row, column));
}

void dwgInMapper(OdDbDwgFiler* filer, OdGiMapperSettings& mapper) {
  mapper.m_projection = filer->readUInt8();
  mapper.m_uTiling = filer->readUInt8();
  // From a file V repeats U: a byte of 2 gives 2 for both. Reading a second byte there would shift
  // every field after it.
  mapper.m_vTiling = isFileFiler(filer) ? mapper.m_uTiling : filer->readUInt8();
  mapper.m_autoTransform = filer->readUInt8();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      mapper.m_transform(row, column) = filer->readDouble();
}

// Writes the type first and then a value whose shape follows from it; a table calls this method
// again for each element. readTree relies on exactly this order.
void writeTree(OdDbDwgFiler* filer, const OdGiVariant& value) {
  filer->writeInt16(OdInt16(value.type()));
  switch (value.type()) {
  case OdGiVariant::kBoolean:
    filer->writeBool(value.asBoolean());
    break;
  case OdGiVariant::kInt:
    filer->writeInt16(OdInt16(value.asInt()));
    break;
  case OdGiVariant::kDouble:
    filer->writeDouble(value.asDouble());
    break;
  case OdGiVariant::kColor:
    // The packed colour is turned into an OdCmColor so that it is written in the same encoding
    // that dwgInColor reads back.
    oddbMaterialColorOfWord(value.asColor().color()).dwgOutColor(filer);
    break;
  case OdGiVariant::kString:
    filer->writeString(value.asString());
    break;
  case OdGiVariant::kTable: {
    // Empty elements are left out, name and value, and not counted.
    OdInt16 count = 0;
    // A first pass only counts, because the count stands before the elements. Its test must match
    // the one in the second pass: with three elements, one of them undefined, 2 is written and two
    // pairs follow. A mismatch would make the reader lose its place.
    for (OdInt32 i = 0; i < value.itemCount(); ++i) {
      OdString name;
      const OdGiVariantPtr item = value.itemAt(i, name);
      if (!item.isNull() && item->type() != OdGiVariant::kUndefined)
        ++count;
    }
    filer->writeInt16(count);
    for (OdInt32 i = 0; i < value.itemCount(); ++i) {
      OdString name;
      const OdGiVariantPtr item = value.itemAt(i, name);
      if (item.isNull() || item->type() == OdGiVariant::kUndefined)
        continue;
      // The name goes before the subtree, as the reader needs it to set the finished element in
      // its table.
      filer->writeString(name);
      writeTree(filer, *item);
    }
    break;
  }
  // Other types leave only their type number, and the reader in turn reads nothing after it.
  default:
    break;
  }
}

void readTree(OdDbDwgFiler* filer, OdGiVariant& value, int depth) {
  // The root has depth 0, so levels up to 64 are read and a table element at 65 throws. The limit
  // keeps a damaged or endlessly nested record from using up the stack.
  if (depth > kMaxTreeDepth)
    throw OdError(eObjectImproperlyRead);
  switch (filer->readInt16()) {
  case OdGiVariant::kBoolean:
    value.set(filer->readBool());
    break;
  case OdGiVariant::kInt:
    // Stored as 16 bits and widened, so that the variant again holds the integer type.
    value.set(OdInt32(filer->readInt16()));
    break;
  case OdGiVariant::kDouble:
    value.set(filer->readDouble());
    break;
  case OdGiVariant::kColor: {
    OdCmColor color;
    color.dwgInColor(filer);
    value.set(OdCmPackedColor(color.color()));
    break;
  }
  case OdGiVariant::kString:
    value.set(filer->readString());
    break;
  case OdGiVariant::kTable: {
    // Each element holds at least a name and a type.
    const OdUInt32 count = filer->checkedCount(filer->readInt16(), 2);
    // The count has already been checked with a minimum size of 2 per element, so a false number
    // is caught before the loop runs.
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdString name = filer->readString();
      OdGiVariant item;
      // Each element is read into a fresh variant one level deeper and added only when complete.
      readTree(filer, item, depth + 1);
      value.setItem(name, item);
    }
    break;
  }
  // No bytes are consumed and the value stays as the caller passed it.
  default:
    break;
  }
}

// The two colour values of a wood or marble texture.
void writeTextureColors(OdDbDwgFiler* filer, const OdGiMaterialColorValue& first,
                        const OdGiMaterialColorValue& second) {
  OdDbMaterialImpl::dwgOutColor(filer, first);
  OdDbMaterialImpl::dwgOutColor(filer, second);
}

// The first colour starts as true black, the second from the word the first left.
void readTextureColors(OdDbDwgFiler* filer, OdGiMaterialColorValue& first,
                       OdGiMaterialColorValue& second) {
  first = OdGiMaterialColorValue();
  OdDbMaterialImpl::dwgInColor(filer, first);
  second = OdGiMaterialColorValue();
  // This start value shows only when the second colour is not an own colour: no word is then read,
  // and it keeps that of the first. It must therefore stand between the two reads.
  second.m_color = first.m_color;
  OdDbMaterialImpl::dwgInColor(filer, second);
}

// Writes the kind as a 16-bit number followed by the parameters of that kind. Where no texture can
// be written, the number alone goes out, so that the record stays readable.
void writeProcedural(OdDbDwgFiler* filer, const OdRxObject* texture) {
  const OdSmartPtr<OdGiProceduralTexture> procedural = OdGiProceduralTexture::cast(texture);
  // A missing texture and an object that is not a procedural texture both end here.
  if (procedural.isNull()) {
    filer->writeInt16(kNoProceduralTexture);
    return;
  }
  const OdGiProceduralTexture::Type kind = procedural->type();
  // A file record carries no generic definition (its reader takes none).
  if (kind == OdGiProceduralTexture::kGeneric && isFileFiler(filer)) {
    filer->writeInt16(kNoProceduralTexture);
    return;
  }
  filer->writeInt16(OdInt16(kind));
  // The branch is chosen by class while the number written comes from type(); the two must agree,
  // since the reader chooses by the number alone.
  if (const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::cast(texture)) {
    writeTextureColors(filer, wood->color1(), wood->color2());
    filer->writeDouble(wood->parameter1());
    filer->writeDouble(wood->parameter2());
    filer->writeDouble(wood->parameter3());
  } else if (const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::cast(texture)) {
    writeTextureColors(filer, marble->color1(), marble->color2());
    filer->writeDouble(marble->parameter1());
    filer->writeDouble(marble->parameter2());
  } else if (const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::cast(texture)) {
    writeTree(filer, *generic->definition());
  }
}

// Returns the new texture, or null for the no-texture mark and for unknown kinds. In those cases
// nothing is read beyond the kind.
OdRxObjectPtr readProcedural(OdDbDwgFiler* filer) {
  switch (filer->readInt16()) {
  case OdGiProceduralTexture::kWood: {
    const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::createObject();
    OdGiMaterialColorValue first;
    OdGiMaterialColorValue second;
    readTextureColors(filer, first, second);
    wood->setColor1(first);
    wood->setColor2(second);
    // The order of the reads is the layout: wood has three parameters after its colours, marble
    // two.
    wood->setParameter1(filer->readDouble());
    wood->setParameter2(filer->readDouble());
    wood->setParameter3(filer->readDouble());
    return wood;
  }
  case OdGiProceduralTexture::kMarble: {
    const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
    OdGiMaterialColorValue first;
    OdGiMaterialColorValue second;
    readTextureColors(filer, first, second);
    marble->setColor1(first);
    marble->setColor2(second);
    marble->setParameter1(filer->readDouble());
    marble->setParameter2(filer->readDouble());
    return marble;
  }
  case OdGiProceduralTexture::kGeneric: {
    // In a file the kind stands alone with no definition after it, so the reader must stop here
    // and not try to read a tree.
    if (isFileFiler(filer))
      return OdRxObjectPtr();
    const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::createObject();
    OdGiVariant definition;
    readTree(filer, definition, 0);
    generic->setDefinition(definition);
    return generic;
  }
  default:
    return OdRxObjectPtr();
  }
}

} // namespace

// A method byte, a factor and, for an own colour only, the colour word. Readers depend on the
// method to know whether the word follows.
void OdDbMaterialImpl::dwgOutColor(OdDbDwgFiler* filer, const OdGiMaterialColorValue& color) {
  // The narrowed byte is kept and tested below, so that writer and reader decide on the same
  // value: a method of 257 would be written as 1 and also treated as 1.
  const OdUInt8 method = OdUInt8(color.m_method);
  filer->writeUInt8(method);
  filer->writeDouble(color.m_factor);
  if (method == OdGiMaterialColorValue::kOwnColor)
    filer->writeInt32(OdInt32(color.m_color.color()));
}

// Changes the colour in place, so the caller decides what it holds when the record brings no word.
void OdDbMaterialImpl::dwgInColor(OdDbDwgFiler* filer, OdGiMaterialColorValue& color) {
  color.m_method = filer->readUInt8();
  color.m_factor = filer->readDouble();
  // Any other method keeps the colour it had.
  if (color.m_method == OdGiMaterialColorValue::kOwnColor)
    color.m_color.setColor(OdUInt32(filer->readInt32()));
}

// The blend factor, the mapper and the source byte are always present; what follows them depends
// on the source.
void OdDbMaterialImpl::dwgOutMap(OdDbDwgFiler* filer, const OdGiMaterialMapValue& map) {
  filer->writeDouble(map.m_blendFactor);
  dwgOutMapper(filer, map.m_mapper);
  // What follows goes by the byte written, as its reader goes by the byte read.
  const OdUInt8 source = OdUInt8(map.m_source);
  filer->writeUInt8(source);
  if (source == OdGiMaterialMapValue::kSourceFile)
    filer->writeString(map.m_fileName);
  else if (source == OdGiMaterialMapValue::kSourceProcedural)
    writeProcedural(filer, map.m_texture.get());
}

void OdDbMaterialImpl::dwgInMap(OdDbDwgFiler* filer, OdGiMaterialMapValue& map) {
  map.m_blendFactor = filer->readDouble();
  dwgInMapper(filer, map.m_mapper);
  map.m_source = filer->readUInt8();
  // Only the part belonging to the source is replaced. A map read into an object already in use
  // keeps its earlier file name or texture when the new source does not need it.
  if (map.m_source == OdGiMaterialMapValue::kSourceFile)
    map.m_fileName = filer->readString();
  else if (map.m_source == OdGiMaterialMapValue::kSourceProcedural)
    map.setTexture(readProcedural(filer));
}

// Gives code outside this file's unnamed namespace access to the tree writer, in the same format
// that generic textures use.
void OdDbMaterialImpl::dwgOutVariant(OdDbDwgFiler* filer, const OdGiVariant& value) {
  writeTree(filer, value);
}

void OdDbMaterialImpl::dwgInVariant(OdDbDwgFiler* filer, OdGiVariant& value) {
  // Starts at depth 0, so a tree read this way gets the full nesting allowance.
  readTree(filer, value, 0);
}

// Writes name, description, colours and maps in a fixed order, then the extended values if the
// version has them, then the advanced ones for filers other than files. readDwgFields mirrors it
// field by field, so a change here needs the same change there.
void OdDbMaterial::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  // Taken through name() and not from m_name, so a material in a dictionary is written with its
  // current key.
  const OdString materialName = name();
  OdDbObject::writeDwgFields(filer);
  const bool copy = !isFileFiler(filer);
  // Other filers carry the live maps. They are written as they are, not assigned to the filed
  // maps first: the undo record a save writes of a converted material would undo the conversion.
  const OdGiMaterialMapValue* maps = copy ? impl->m_liveMaps : impl->m_filedMaps;
  using C = OdDbMaterialImpl;
  filer->writeString(materialName);
  filer->writeString(impl->m_description);
  C::dwgOutColor(filer, impl->m_ambient);
  C::dwgOutColor(filer, impl->m_diffuseColor);
  C::dwgOutMap(filer, maps[C::kDiffuse]);
  C::dwgOutColor(filer, impl->m_specularColor);
  C::dwgOutMap(filer, maps[C::kSpecular]);
  filer->writeDouble(impl->m_glossFactor);
  C::dwgOutMap(filer, maps[C::kReflection]);
  filer->writeDouble(impl->m_opacityFactor);
  C::dwgOutMap(filer, maps[C::kOpacity]);
  C::dwgOutMap(filer, maps[C::kBump]);
  filer->writeDouble(impl->m_refractionIndex);
  C::dwgOutMap(filer, maps[C::kRefraction]);
  // The reader makes the same version test; if only one side were changed, the advanced values
  // that follow in a copy would be read from the wrong place.
  if (filer->dwgVersion() >= kExtendedFrom) {
    filer->writeDouble(impl->m_extendedRealA);
    filer->writeDouble(impl->m_extendedRealB);
    filer->writeDouble(impl->m_extendedRealC);
    filer->writeInt32(impl->m_extendedIntA);
    filer->writeInt32(impl->m_extendedIntB);
    filer->writeInt32(impl->m_extendedIntC);
  }
  // The file record ends here, so advanced values reach copies, undo and clones through this
  // method but not a drawing file.
  if (!copy)
    return;
  filer->writeBool(impl->m_hasAdvancedData);
  filer->writeDouble(impl->m_advancedRealA);
  filer->writeDouble(impl->m_advancedRealB);
  filer->writeDouble(impl->m_advancedRealC);
  filer->writeDouble(impl->m_advancedRealD);
  filer->writeBool(impl->m_advancedFlagA);
  // The three advanced integers travel as 16-bit numbers, so values from -32768 to 32767 come back
  // unchanged.
  filer->writeInt16(OdInt16(impl->m_advancedIntA));
  filer->writeDouble(impl->m_advancedRealE);
  filer->writeBool(impl->m_advancedFlagB);
  filer->writeInt16(OdInt16(impl->m_advancedIntB));
  filer->writeInt16(OdInt16(impl->m_advancedIntC));
}

OdResult OdDbMaterial::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult base = OdDbObject::readDwgFields(filer);
  // A failed base read ends the method before any material field has been changed.
  if (base != eOk)
    return base;
  OdDbMaterialImpl* impl = materialImpl(m_pImpl);
  using C = OdDbMaterialImpl;
  impl->m_name = filer->readString();
  impl->m_description = filer->readString();
  C::dwgInColor(filer, impl->m_ambient);
  C::dwgInColor(filer, impl->m_diffuseColor);
  // Maps are always read into the filed copies, whichever copy the writer used.
  C::dwgInMap(filer, impl->m_filedMaps[C::kDiffuse]);
  C::dwgInColor(filer, impl->m_specularColor);
  C::dwgInMap(filer, impl->m_filedMaps[C::kSpecular]);
  impl->m_glossFactor = filer->readDouble();
  C::dwgInMap(filer, impl->m_filedMaps[C::kReflection]);
  impl->m_opacityFactor = filer->readDouble();
  C::dwgInMap(filer, impl->m_filedMaps[C::kOpacity]);
  C::dwgInMap(filer, impl->m_filedMaps[C::kBump]);
  impl->m_refractionIndex = filer->readDouble();
  C::dwgInMap(filer, impl->m_filedMaps[C::kRefraction]);
  // For an older version nothing is read and the six fields keep the values they had.
  if (filer->dwgVersion() >= kExtendedFrom) {
    impl->m_extendedRealA = filer->readDouble();
    impl->m_extendedRealB = filer->readDouble();
    impl->m_extendedRealC = filer->readDouble();
    impl->m_extendedIntA = filer->readInt32();
    impl->m_extendedIntB = filer->readInt32();
    impl->m_extendedIntC = filer->readInt32();
  }
  // After a file read the live maps and the advanced values are still as they were; only the filed
  // maps are new at this point.
  if (isFileFiler(filer))
    return eOk;
  impl->m_hasAdvancedData = filer->readBool();
  impl->m_advancedRealA = filer->readDouble();
  impl->m_advancedRealB = filer->readDouble();
  impl->m_advancedRealC = filer->readDouble();
  impl->m_advancedRealD = filer->readDouble();
  impl->m_advancedFlagA = filer->readBool();
  impl->m_advancedIntA = filer->readInt16();
  impl->m_advancedRealE = filer->readDouble();
  impl->m_advancedFlagB = filer->readBool();
  impl->m_advancedIntB = filer->readInt16();
  impl->m_advancedIntC = filer->readInt16();
  // The record of a copy or an undo step carried live maps, but they were read into the filed
  // ones. This brings them back to the live side; without it the accessors would go on showing the
  // maps from before the undo.
  impl->takeFiledMaps();
  return eOk;
}
