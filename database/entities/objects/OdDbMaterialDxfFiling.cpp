// The DXF groups of a material ("AcDbMaterial"), the DXF forms of its procedural textures and of
// the value trees of generic textures, which the channel xrecords of the round trip share.

#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "runtime/objects/OdError.h"

namespace {

using C = OdDbMaterialImpl;

// Writes and reads a material's groups in two dialects, chosen by the filer type. A file is read
// by group code and leaves most defaults out, while other filers also carry textures and the
// advanced values as blocks read by position, so their write and read orders must stay in step.
// Reading fills the filed maps, and for a non-file filer these are then passed on to the live
// maps; writing takes the filed maps for a file and the live ones otherwise. A texture is created
// when its kind group 277 arrives, and the colour and real groups of a file then change that
// object in place.
const OdChar kSubclass[] = u"AcDbMaterial";
// The extended values and the diffuse map's procedural texture exist from 2007 on.
constexpr int kExtendedFrom = 26;
// Value trees read from a filer nest no deeper.
constexpr int kMaxTreeDepth = 64;

// The cast is unchecked, so the caller must pass the implementation object of a material.
OdDbMaterialImpl* materialImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMaterialImpl*>(impl);
}

bool isFileFiler(const OdDbDxfFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

// The groups of a channel's map.
struct MapGroups {
  int blend;
  int source;
  int fileName;
  int projection;
  int tiling;
  int autoTransform;
  int transform;
  // The source value a map may leave out. The table gives 1 for the first five channels and 0 for
  // the refraction map.
  OdInt16 defaultSource;
};
// One row per channel, in the order of the Channel enum, because the channel number is the index.
// Code 170, for instance, is found in row 1 as the sixth entry, so it is the auto transform of the
// specular map. A code must stay unique across the rows, since the search takes the first match.
constexpr MapGroups kMapGroups[C::kChannelCount] = {
    {42, 72, 3, 73, 74, 75, 43, 1},       {46, 77, 4, 78, 79, 170, 47, 1},
    {48, 171, 6, 172, 173, 174, 49, 1},   {141, 175, 7, 176, 177, 178, 142, 1},
    {143, 179, 8, 270, 271, 272, 144, 1}, {146, 273, 9, 274, 275, 276, 147, 0}};

// The channel whose map a group belongs to, and what the group is; -1 for another group.
enum class MapPart { kBlend, kSource, kFileName, kProjection, kTiling, kAutoTransform, kTransform };
// Searches the table row by row. On -1 the part is left as the caller set it, so it may be used
// after a match only.
int channelOfGroup(int code, MapPart& part) {
  for (int channel = 0; channel < C::kChannelCount; ++channel) {
    const MapGroups& groups = kMapGroups[channel];
    const std::pair<int, MapPart> entries[] = {
        {groups.blend, MapPart::kBlend},        {groups.source, MapPart::kSource},
        {groups.fileName, MapPart::kFileName},  {groups.projection, MapPart::kProjection},
        {groups.tiling, MapPart::kTiling},      {groups.autoTransform, MapPart::kAutoTransform},
        {groups.transform, MapPart::kTransform}};
    for (const auto& [groupCode, groupPart] : entries) {
      if (groupCode == code) {
        part = groupPart;
        return channel;
      }
    }
  }
  return -1;
}

// --- writing ---

void writeColorValue(OdDbDxfFiler* filer, const OdGiMaterialColorValue& color, int methodCode,
                     int factorCode, int colorCode) {
  filer->writeInt16UnlessDefault(methodCode, OdInt16(color.m_method), 0);
  filer->writeDoubleUnlessDefault(factorCode, color.m_factor, 1.0);
  // The colour word goes out for the own-colour method alone. With another method the reader meets
  // no colour group and keeps the colour the value already had.
  if (color.m_method == OdGiMaterialColorValue::kOwnColor)
    filer->writeInt32(colorCode, OdInt32(color.m_color.color()));
}

void writeTiling(OdDbDxfFiler* filer, int code, const OdGiMapperSettings& mapper) {
  if (isFileFiler(filer)) {
    // A different V tiling goes to the channel's tiling xrecord.
    filer->writeInt16UnlessDefault(code, OdInt16(mapper.m_uTiling), 1);
  } else if (mapper.m_uTiling != mapper.m_vTiling) {
    // Both values go out unconditionally when they differ. With U 1 and V 2, leaving out the
    // default 1 would send a single group of 2, and the reader would take it for both directions.
    filer->writeInt16(code, OdInt16(mapper.m_uTiling));
    filer->writeInt16(code, OdInt16(mapper.m_vTiling));
  } else {
    filer->writeInt16UnlessDefault(code, OdInt16(mapper.m_uTiling), 1);
    filer->writeInt16UnlessDefault(code, OdInt16(mapper.m_vTiling), 1);
  }
}

// Writes the sixteen entries row by row under one code, the order readTransform expects. An
// identity is left out whole, since a partial matrix would be read back as the identity anyway.
void writeTransform(OdDbDxfFiler* filer, int code, const OdGeMatrix3d& transform) {
  if (transform.isEqualTo(OdGeMatrix3d::kIdentity))
    return;
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      filer->writeDouble(code, transform(row, column));
}

// Writes a channel's map with the codes of its table row. From 2007 on the diffuse map states its
// source even at the default; the other channels, and older versions, leave the default out.
void writeMap(OdDbDxfFiler* filer, const OdGiMaterialMapValue& map, int channel) {
  const MapGroups& groups = kMapGroups[channel];
  filer->writeDoubleUnlessDefault(groups.blend, map.m_blendFactor, 1.0);
  if (channel == C::kDiffuse && filer->dwgVersion() >= kExtendedFrom)
    filer->writeInt16(groups.source, OdInt16(map.m_source));
  else
    filer->writeInt16UnlessDefault(groups.source, OdInt16(map.m_source), groups.defaultSource);
  filer->writeStringUnlessEmpty(groups.fileName, map.m_fileName);
  const OdGiMapperSettings& mapper = map.m_mapper;
  filer->writeInt16UnlessDefault(groups.projection, OdInt16(mapper.m_projection), 1);
  writeTiling(filer, groups.tiling, mapper);
  filer->writeInt16UnlessDefault(groups.autoTransform, OdInt16(mapper.m_autoTransform), 1);
  writeTransform(filer, groups.transform, mapper.m_transform);
  // The diffuse map's texture in files from 2007 on; every channel's for other filers.
  if (channel == C::kDiffuse ? filer->dwgVersion() >= kExtendedFrom : !isFileFiler(filer))
    C::dxfOutProcedural(filer, map.m_texture.get(), channel);
}

// Other filers read the texture's groups by position: they are always written there. A file
// leaves out the groups at their defaults, but writes the method group before a factor group,
// so that the factor is read in place (466 would otherwise be a marble's first real).
void writeTextureColor(OdDbDxfFiler* filer, const OdGiMaterialColorValue& color, bool marble,
                       int methodCode, int factorCode, int colorCode) {
  // Concerns the method group alone. In a file with method 0 and factor 0.5, this yields a wood's
  // 278 with 0 followed by 460 with 0.5, so the reader finds the factor right behind its method.
  const bool all = !isFileFiler(filer) || color.m_factor != 0.0 || filer->includesDefaultValues();
  if (marble) {
    if (all)
      filer->writeUInt8(methodCode, OdUInt8(color.m_method));
    else
      filer->writeUInt8UnlessDefault(methodCode, OdUInt8(color.m_method), 0);
  } else if (all) {
    filer->writeUInt16(methodCode, OdUInt16(color.m_method));
  } else {
    filer->writeUInt16UnlessDefault(methodCode, OdUInt16(color.m_method), 0);
  }
  if (!isFileFiler(filer)) {
    filer->writeDouble(factorCode, color.m_factor);
    filer->writeInt32(colorCode, OdInt32(color.m_color.color()));
  } else {
    filer->writeDoubleUnlessDefault(factorCode, color.m_factor, 0.0);
    filer->writeInt32UnlessDefault(colorCode, OdInt32(color.m_color.color()), 0);
  }
}

// A file leaves out 0.0; another filer needs the group even then, because its reader counts groups
// instead of looking at their codes.
void writeTextureReal(OdDbDxfFiler* filer, int code, double value) {
  if (isFileFiler(filer))
    filer->writeDoubleUnlessDefault(code, value, 0.0);
  else
    filer->writeDouble(code, value);
}

// Writes a value as one group, or a table as pairs of a 300 name and the item's own tree, closed
// by 292. A table with a = 5 and b = "x" becomes 300 a, 271 5, 300 b, 301 x, 292 false. An
// undefined value writes nothing, so a caller that needs an end mark must write it.
void writeTree(OdDbDxfFiler* filer, const OdGiVariant& value) {
  switch (value.type()) {
  case OdGiVariant::kBoolean:
    filer->writeBool(291, value.asBoolean());
    break;
  case OdGiVariant::kInt:
    filer->writeInt16(271, OdInt16(value.asInt()));
    break;
  case OdGiVariant::kDouble:
    filer->writeDouble(469, value.asDouble());
    break;
  case OdGiVariant::kColor:
    oddbMaterialColorOfWord(value.asColor().color()).dxfOutColor(filer, 0);
    // Must follow the colour: readTree drops the group after a colour without checking its code,
    // and without this one it would lose the next item's name or the end of the table.
    filer->writeBool(291, false);
    break;
  case OdGiVariant::kString:
    filer->writeString(301, value.asString());
    break;
  case OdGiVariant::kTable:
    for (OdInt32 i = 0; i < value.itemCount(); ++i) {
      OdString name;
      const OdGiVariantPtr item = value.itemAt(i, name);
      // The name of an undefined item must not go out alone. With a undefined and b = 5, the
      // groups 300 a, 300 b, 271 5 would be read as a table named a that holds b.
      if (item.isNull() || item->type() == OdGiVariant::kUndefined)
        continue;
      filer->writeString(300, name);
      writeTree(filer, *item);
    }
    filer->writeBool(292, false);
    break;
  default:
    break;
  }
}

// --- reading ---

void readTree(OdDbDxfFiler* filer, OdGiVariant& value, int depth) {
  if (depth > kMaxTreeDepth)
    throw OdError(eObjectImproperlyRead);
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 62:
    case 420:
    case 430: {
      // The colour reader fetches its groups itself, so the first one has to be put back for it.
      filer->pushBackItem();
      OdCmColor color;
      color.dxfInColor(filer, 0);
      value.set(OdCmPackedColor(color.color()));
      // The false written after a colour.
      if (!filer->atSubclassDataEnd())
        filer->nextItem();
      return;
    }
    case 271:
      value.set(OdInt32(filer->readInt16()));
      return;
    case 291:
      value.set(filer->readBool());
      return;
    case 301:
      value.set(filer->readStringValue());
      return;
    case 469:
      value.set(filer->readDouble());
      return;
    // The value is not touched here: a table closed before its first item leaves it as the caller
    // passed it, which is how an undefined definition comes back undefined.
    case 292:
      // The end of a table.
      return;
    case 300: {
      const OdString name = filer->readStringValue();
      OdGiVariant item;
      readTree(filer, item, depth + 1);
      value.setItem(name, item);
      break;
    }
    default:
      break;
    }
  }
}

// A matrix from the current group on: each entry from a group of the same code; the identity,
// with the interrupting group pushed back, when one is missing.
void readTransform(OdDbDxfFiler* filer, int code, OdGeMatrix3d& transform) {
  // Entries are gathered here first, so a matrix cut short never leaves the target half filled.
  double entries[16];
  entries[0] = filer->readDouble();
  for (int i = 1; i < 16; ++i) {
    if (filer->atSubclassDataEnd()) {
      transform.setToIdentity();
      return;
    }
    if (filer->nextItem() != code) {
      // The group belongs to something else; putting it back lets the caller's loop handle it.
      filer->pushBackItem();
      transform.setToIdentity();
      return;
    }
    entries[i] = filer->readDouble();
  }
  // Entries came row by row: row 2, column 3 is entry 2 * 4 + 3 = 11.
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      transform(row, column) = entries[row * 4 + column];
}

// The next group when it has the code (its value read by the caller), else pushed back.
bool nextIs(OdDbDxfFiler* filer, int code) {
  // Checked first so that the look ahead does not run past the end of the subclass data.
  if (filer->atSubclassDataEnd())
    return false;
  if (filer->nextItem() == code)
    return true;
  filer->pushBackItem();
  return false;
}

// The positional colour of a procedural texture written by another filer.
OdGiMaterialColorValue readPositionalColor(OdDbDxfFiler* filer) {
  OdGiMaterialColorValue color;
  if (filer->atSubclassDataEnd())
    return color;
  filer->nextItem();
  color.m_method = filer->readUInt16();
  if (filer->atSubclassDataEnd())
    return color;
  filer->nextItem();
  color.m_factor = filer->readDouble();
  if (filer->atSubclassDataEnd())
    return color;
  filer->nextItem();
  color.m_color.setColor(filer->readUInt32());
  return color;
}

double readPositionalReal(OdDbDxfFiler* filer) {
  if (filer->atSubclassDataEnd())
    return 0.0;
  filer->nextItem();
  return filer->readDouble();
}

// The diffuse map's wood or marble texture that a file's colour and real groups fill.
template <class Texture>
OdSmartPtr<Texture> diffuseTexture(OdDbMaterialImpl* impl) {
  const OdRxObjectPtr& texture = impl->m_filedMaps[C::kDiffuse].m_texture;
  if (texture.isNull())
    throw OdError(eNullObjectPointer);
  return Texture::castChecked(texture.get());
}

// A colour group of the diffuse texture (278 to 281): from 2007 on the method, then the factor
// and the colour of the groups that follow.
void readDiffuseTextureColor(OdDbDxfFiler* filer, OdDbMaterialImpl* impl, int code) {
  const bool marble = code >= 280;
  const bool second = code == 279 || code == 281;
  OdGiMaterialColorValue color;
  OdSmartPtr<OdGiWoodTexture> wood;
  OdSmartPtr<OdGiMarbleTexture> marbleTexture;
  if (marble) {
    marbleTexture = diffuseTexture<OdGiMarbleTexture>(impl);
    color = second ? marbleTexture->color2() : marbleTexture->color1();
  } else {
    wood = diffuseTexture<OdGiWoodTexture>(impl);
    color = second ? wood->color2() : wood->color1();
  }
  if (filer->dwgVersion() >= kExtendedFrom) {
    color.m_method = marble ? filer->readUInt8() : filer->readUInt16();
    // The codes pair up as 278 with 460 and 95, 279 with 461 and 96, 280 with 465 and 97, 281 with
    // 466 and 98.
    const int factorCode = marble ? (second ? 466 : 465) : (second ? 461 : 460);
    const int colorCode = marble ? (second ? 98 : 97) : (second ? 96 : 95);
    // The factor has to be taken here, directly behind the method. A 466 left for the main loop
    // would go to the marble's first real instead.
    if (nextIs(filer, factorCode))
      color.m_factor = filer->readDouble();
    if (nextIs(filer, colorCode))
      color.m_color.setColor(filer->readUInt32());
  }
  if (marble)
    second ? marbleTexture->setColor2(color) : marbleTexture->setColor1(color);
  else
    second ? wood->setColor2(color) : wood->setColor1(color);
}

// A factor or colour group of the diffuse texture met without its method group (a method 0
// is left out); nothing without a texture of its kind.
void readDiffuseTextureColorPart(OdDbDxfFiler* filer, OdDbMaterialImpl* impl, int code) {
  const OdRxObjectPtr& texture = impl->m_filedMaps[C::kDiffuse].m_texture;
  const bool factor = code >= 460;
  const bool marble = code == 465 || code == 97 || code == 98;
  const bool second = code == 461 || code == 96 || code == 98;
  // Works on a copy of the present colour and replaces one part, so the method and the other part
  // survive when the result is set.
  const auto apply = [&](OdGiMaterialColorValue color) {
    if (factor)
      color.m_factor = filer->readDouble();
    else
      color.m_color.setColor(filer->readUInt32());
    return color;
  };
  if (marble) {
    if (const OdSmartPtr<OdGiMarbleTexture> marbleTexture = OdGiMarbleTexture::cast(texture))
      second ? marbleTexture->setColor2(apply(marbleTexture->color2()))
             : marbleTexture->setColor1(apply(marbleTexture->color1()));
  } else if (const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::cast(texture)) {
    second ? wood->setColor2(apply(wood->color2())) : wood->setColor1(apply(wood->color1()));
  }
}

// A real group of the diffuse texture (462 to 464 wood, 466 and 467 marble).
void readDiffuseTextureReal(OdDbDxfFiler* filer, OdDbMaterialImpl* impl, int code) {
  const double value = filer->readDouble();
  if (code >= 466) {
    const OdSmartPtr<OdGiMarbleTexture> marble = diffuseTexture<OdGiMarbleTexture>(impl);
    code == 466 ? marble->setParameter1(value) : marble->setParameter2(value);
    return;
  }
  const OdSmartPtr<OdGiWoodTexture> wood = diffuseTexture<OdGiWoodTexture>(impl);
  if (code == 462)
    wood->setParameter1(value);
  else if (code == 463)
    wood->setParameter2(value);
  else
    wood->setParameter3(value);
}

// The advanced block of other filers, by position from the pushed-back 291.
void readAdvancedBlock(OdDbDxfFiler* filer, OdDbMaterialImpl* impl) {
  // Steps to the next group and yields true, or yields false at the end of the data, in which case
  // the remaining fields keep their values.
  const auto next = [filer] { return !filer->atSubclassDataEnd() && (filer->nextItem(), true); };
  if (next())
    impl->m_hasAdvancedData = filer->readBool();
  if (next())
    impl->m_advancedRealA = filer->readDouble();
  if (next())
    impl->m_advancedRealB = filer->readDouble();
  if (next())
    impl->m_advancedRealC = filer->readDouble();
  if (next())
    impl->m_advancedRealD = filer->readDouble();
  if (next())
    impl->m_advancedFlagA = filer->readBool();
  if (next())
    impl->m_advancedIntA = filer->readInt16();
  if (next())
    impl->m_advancedRealE = filer->readDouble();
  if (next())
    impl->m_advancedFlagB = filer->readBool();
  if (next())
    impl->m_advancedIntB = filer->readInt16();
  if (next())
    impl->m_advancedIntC = filer->readInt16();
}

} // namespace

// Setting a word that is no valid colour throws; the error is caught and the colour replaced by a
// new default one, so a bad word in a value tree does not stop the filing.
OdCmColor oddbMaterialColorOfWord(OdUInt32 word) {
  OdCmColor color;
  try {
    color.setColor(word);
  } catch (const OdError&) {
    color = OdCmColor();
  }
  return color;
}

void OdDbMaterialImpl::dxfOutVariant(OdDbDxfFiler* filer, const OdGiVariant& value) {
  writeTree(filer, value);
}

// Starts at depth 0, so the nesting limit counts from the value passed in.
void OdDbMaterialImpl::dxfInVariant(OdDbDxfFiler* filer, OdGiVariant& value) {
  readTree(filer, value, 0);
}

// Writes nothing for a null or non-procedural texture. The kind must come before the colours and
// reals, because the reader creates the texture from it, and the order of the groups after it is
// the one dxfInProcedural reads by position.
void OdDbMaterialImpl::dxfOutProcedural(OdDbDxfFiler* filer, const OdRxObject* texture,
                                        int channel) {
  const OdSmartPtr<OdGiProceduralTexture> procedural = OdGiProceduralTexture::cast(texture);
  if (procedural.isNull())
    return;
  const bool file = isFileFiler(filer);
  // Another filer can carry a texture for any channel, so the block opens with 292 and the channel
  // index. The index and the kind share code 277 and are told apart by order: for a wood texture
  // on the bump map the first 277 holds 4 and the second the kind.
  if (!file) {
    filer->writeBool(292, true);
    filer->writeInt16(277, OdInt16(channel));
  }
  filer->writeInt16UnlessDefault(277, OdInt16(procedural->type()), -1);
  if (const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::cast(texture)) {
    writeTextureColor(filer, wood->color1(), false, 278, 460, 95);
    writeTextureColor(filer, wood->color2(), false, 279, 461, 96);
    writeTextureReal(filer, 462, wood->parameter1());
    writeTextureReal(filer, 463, wood->parameter2());
    writeTextureReal(filer, 464, wood->parameter3());
  } else if (const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::cast(texture)) {
    writeTextureColor(filer, marble->color1(), true, 280, 465, 97);
    writeTextureColor(filer, marble->color2(), true, 281, 466, 98);
    writeTextureReal(filer, 466, marble->parameter1());
    writeTextureReal(filer, 467, marble->parameter2());
  } else if (const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::cast(texture)) {
    // A file's reader takes no definition here (a file keeps it in the channel's container). An
    // empty definition goes out as an empty table, which ends the reader's tree.
    const OdGiVariantPtr definition = generic->definition();
    if (!file && definition->type() == OdGiVariant::kUndefined)
      filer->writeBool(292, false);
    else if (!file)
      writeTree(filer, *definition);
  }
}

// In a file the current group must already be the 277 with the kind; for another filer it is the
// channel index, and the kind is one group further. A file's texture starts with default colours
// and is filled by the later groups of the main loop, while another filer's is read complete here.
void OdDbMaterialImpl::dxfInProcedural(OdDbDxfFiler* filer, OdGiMaterialMapValue& map) {
  const bool file = isFileFiler(filer);
  if (!file) {
    if (filer->atSubclassDataEnd())
      return;
    filer->nextItem();
  }
  const OdInt16 kind = filer->readInt16();
  // Leaves the texture the map already has.
  if (!file && kind == -1)
    return;
  // A file leaves out the colour groups at their defaults: method 0, factor 0.0.
  OdGiMaterialColorValue fileDefault;
  fileDefault.m_factor = 0.0;
  OdRxObjectPtr texture;
  if (kind == OdGiProceduralTexture::kWood) {
    const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::createObject();
    if (file) {
      wood->setColor1(fileDefault);
      wood->setColor2(fileDefault);
    } else {
      // The calls must stay separate statements in this order, since each one advances the filer.
      wood->setColor1(readPositionalColor(filer));
      wood->setColor2(readPositionalColor(filer));
      wood->setParameter1(readPositionalReal(filer));
      wood->setParameter2(readPositionalReal(filer));
      wood->setParameter3(readPositionalReal(filer));
    }
    texture = wood;
  } else if (kind == OdGiProceduralTexture::kMarble) {
    const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
    if (file) {
      marble->setColor1(fileDefault);
      marble->setColor2(fileDefault);
    } else {
      marble->setColor1(readPositionalColor(filer));
      marble->setColor2(readPositionalColor(filer));
      marble->setParameter1(readPositionalReal(filer));
      marble->setParameter2(readPositionalReal(filer));
    }
    texture = marble;
  } else if (kind == OdGiProceduralTexture::kGeneric && !file) {
    const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::createObject();
    // Stays undefined when the tree holds just the closing 292.
    OdGiVariant definition;
    readTree(filer, definition, 0);
    generic->setDefinition(definition);
    texture = generic;
  }
  // For a kind not handled above, and for a generic texture in a file, the texture is still null
  // here, so the map is given null.
  map.setTexture(texture);
}

// Writes the groups in a fixed order, with each map between the plain values of its channel. The
// values from 2007 on depend on the filer's version, whereas the advanced values depend on the
// filer being no file.
void OdDbMaterial::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  const OdString materialName = name();
  OdDbObject::writeDxfFields(filer);
  const bool copy = !isFileFiler(filer);
  // Other filers carry the live maps, written as they are (see writeDwgFields).
  const OdGiMaterialMapValue* maps = copy ? impl->m_liveMaps : impl->m_filedMaps;
  const bool extended = filer->dwgVersion() >= kExtendedFrom;
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeString(1, materialName);
  filer->writeStringUnlessEmpty(2, impl->m_description);
  writeColorValue(filer, impl->m_ambient, 70, 40, 90);
  writeColorValue(filer, impl->m_diffuseColor, 71, 41, 91);
  writeMap(filer, maps[C::kDiffuse], C::kDiffuse);
  filer->writeDoubleUnlessDefault(44, impl->m_glossFactor, 0.5);
  writeColorValue(filer, impl->m_specularColor, 76, 45, 92);
  writeMap(filer, maps[C::kSpecular], C::kSpecular);
  writeMap(filer, maps[C::kReflection], C::kReflection);
  filer->writeDoubleUnlessDefault(140, impl->m_opacityFactor, 1.0);
  writeMap(filer, maps[C::kOpacity], C::kOpacity);
  writeMap(filer, maps[C::kBump], C::kBump);
  filer->writeDoubleUnlessDefault(145, impl->m_refractionIndex, 1.0);
  writeMap(filer, maps[C::kRefraction], C::kRefraction);
  if (extended) {
    filer->writeDoubleUnlessDefault(148, impl->m_extendedRealA, 0.0);
    filer->writeDoubleUnlessDefault(149, impl->m_extendedRealB, 0.0);
    filer->writeDoubleUnlessDefault(468, impl->m_extendedRealC, 0.0);
    filer->writeInt32UnlessDefault(93, impl->m_extendedIntA, 0);
    // Always: the file's default (0) is not the object's (127), so neither can be left out.
    filer->writeInt32(94, impl->m_extendedIntB);
    filer->writeInt8UnlessDefault(282, OdInt8(impl->m_extendedIntC), 0);
  }
  if (!copy)
    return;
  // Written even when false, because the reader finds the block by this group. The order below is
  // the contract with readAdvancedBlock; a value added, dropped or moved on one side must change
  // on the other as well.
  filer->writeBool(291, impl->m_hasAdvancedData);
  filer->writeDouble(460, impl->m_advancedRealA);
  filer->writeDouble(461, impl->m_advancedRealB);
  filer->writeDouble(462, impl->m_advancedRealC);
  filer->writeDouble(463, impl->m_advancedRealD);
  filer->writeBool(290, impl->m_advancedFlagA);
  filer->writeInt16(270, OdInt16(impl->m_advancedIntA));
  filer->writeDouble(464, impl->m_advancedRealE);
  filer->writeBool(293, impl->m_advancedFlagB);
  filer->writeInt16(272, OdInt16(impl->m_advancedIntB));
  filer->writeInt16(273, OdInt16(impl->m_advancedIntC));
}

// Dispatches each group in three steps: the plain colours, then the maps through the table, then
// the remaining codes. The three sets share no code, so their order is free. Groups that are
// missing leave their fields at the values they had before the call.
OdResult OdDbMaterial::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult base = OdDbObject::readDxfFields(filer);
  if (base != eOk)
    return base;
  // Without the material's marker nothing is read, the object stays as it is and the result is
  // still success.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbMaterialImpl* impl = materialImpl(m_pImpl);
  const bool file = isFileFiler(filer);
  // Finds which of the three colours a code belongs to; null sends the group on to the maps.
  // Whether it is a method, factor or colour word is decided by the caller.
  const auto colorValue = [impl](int code) -> OdGiMaterialColorValue* {
    switch (code) {
    case 70:
    case 40:
    case 90:
      return &impl->m_ambient;
    case 71:
    case 41:
    case 91:
      return &impl->m_diffuseColor;
    case 76:
    case 45:
    case 92:
      return &impl->m_specularColor;
    default:
      return nullptr;
    }
  };
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (OdGiMaterialColorValue* color = colorValue(code)) {
      if (code == 70 || code == 71 || code == 76)
        color->m_method = OdUInt32(filer->readInt16());
      else if (code == 40 || code == 41 || code == 45)
        color->m_factor = filer->readDouble();
      else
        color->m_color.setColor(filer->readUInt32());
      continue;
    }
    MapPart part = MapPart::kBlend;
    const int channel = channelOfGroup(code, part);
    if (channel >= 0) {
      OdGiMaterialMapValue& map = impl->m_filedMaps[channel];
      switch (part) {
      case MapPart::kBlend:
        map.m_blendFactor = filer->readDouble();
        break;
      case MapPart::kSource:
        map.m_source = OdUInt32(filer->readInt16());
        break;
      case MapPart::kFileName:
        map.m_fileName = filer->readStringValue();
        break;
      case MapPart::kProjection:
        map.m_mapper.m_projection = filer->readInt16();
        break;
      case MapPart::kTiling:
        map.m_mapper.m_uTiling = filer->readInt16();
        // One group sets both directions. Another filer may send a second group of the same code
        // for V: 4 then 2 gives U 4 and V 2, a lone 4 gives 4 for both.
        map.m_mapper.m_vTiling = map.m_mapper.m_uTiling;
        if (!file && nextIs(filer, code))
          map.m_mapper.m_vTiling = filer->readInt16();
        break;
      case MapPart::kAutoTransform:
        map.m_mapper.m_autoTransform = filer->readInt16();
        break;
      case MapPart::kTransform:
        readTransform(filer, code, map.m_mapper.m_transform);
        break;
      }
      continue;
    }
    switch (code) {
    case 1:
      impl->m_name = filer->readStringValue();
      break;
    case 2:
      impl->m_description = filer->readStringValue();
      break;
    case 44:
      impl->m_glossFactor = filer->readDouble();
      break;
    case 140:
      impl->m_opacityFactor = filer->readDouble();
      break;
    case 145:
      impl->m_refractionIndex = filer->readDouble();
      break;
    case 148:
      impl->m_extendedRealA = filer->readDouble();
      break;
    case 149:
      impl->m_extendedRealB = filer->readDouble();
      break;
    case 468:
      impl->m_extendedRealC = filer->readDouble();
      break;
    case 93:
      impl->m_extendedIntA = filer->readInt32();
      break;
    case 94:
      impl->m_extendedIntB = filer->readInt32();
      break;
    case 282:
      impl->m_extendedIntC = filer->readInt8();
      break;
    // In a file this creates the diffuse map's texture, so it must come before groups 278 to 281
    // and the reals. In another filer's texture block both 277 groups are consumed under 292
    // below.
    case 277:
      C::dxfInProcedural(filer, impl->m_filedMaps[C::kDiffuse]);
      break;
    case 278:
    case 279:
    case 280:
    case 281:
      readDiffuseTextureColor(filer, impl, code);
      break;
    case 462:
    case 463:
    case 464:
    case 466:
    case 467:
      readDiffuseTextureReal(filer, impl, code);
      break;
    case 460:
    case 461:
    case 465:
    case 95:
    case 96:
    case 97:
    case 98:
      // Other filers send these parts inside a block read by position, so one met here is ignored.
      if (file)
        readDiffuseTextureColorPart(filer, impl, code);
      break;
    case 291:
      if (!file) {
        // Put back so that the block reader can take the flag as its first value like the others.
        filer->pushBackItem();
        readAdvancedBlock(filer, impl);
      }
      break;
    case 292:
      if (!file && !filer->atSubclassDataEnd()) {
        filer->nextItem();
        const OdInt16 index = filer->readInt16();
        // The index comes from the data and selects an array element, so a value outside 0 to 5
        // must not get through.
        if (index >= 0 && index < C::kChannelCount)
          C::dxfInProcedural(filer, impl->m_filedMaps[index]);
      }
      break;
    default:
      break;
    }
  }
  // For another filer the live maps follow at once. For a file they wait, since the channel
  // xrecords still have to be read back into the filed maps by composeForLoad.
  if (!file)
    impl->takeFiledMaps();
  return eOk;
}
