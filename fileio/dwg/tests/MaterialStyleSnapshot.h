#pragma once
// The materials and visual styles of a drawing as text, field by field, for the corpus reads and
// the round trips of the DWG and DXF tests.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"
#include "runtime/text/OdAnsiString.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace dwg_test {

inline std::string narrowText(const OdString& text) {
  return std::string(OdAnsiString(text, CP_ASCII).chars());
}

// How reals are written: every digit by default; the tests of DXF files, whose reals have 16
// decimal places, compare them at 14 (kDxfReals).
inline const char* g_realFormat = "%.17g";
inline constexpr const char* kDxfReals = "%.14f";

inline std::string exact(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, g_realFormat, value);
  return buffer;
}

// Reals written in the format while it lives.
class RealFormat {
public:
  explicit RealFormat(const char* format) : m_previous(g_realFormat) { g_realFormat = format; }
  ~RealFormat() { g_realFormat = m_previous; }
  RealFormat(const RealFormat&) = delete;
  RealFormat& operator=(const RealFormat&) = delete;

private:
  const char* m_previous;
};

// The colour of an index that a colour word gives, as files of 2000 and older keep colours.
inline OdUInt32 indexColorOf(OdUInt32 word) {
  return OdCmColor::valueOfColorIndex(OdCmColor::colorIndexOfValue(word));
}

// With `indexColors` colours as indexColorOf gives them.
inline std::string variantText(const OdGiVariant& value, bool indexColors = false) {
  switch (value.type()) {
  case OdGiVariant::kBoolean:
    return value.asBoolean() ? "true" : "false";
  case OdGiVariant::kInt:
    return std::to_string(value.asInt());
  case OdGiVariant::kDouble:
    return exact(value.asDouble());
  case OdGiVariant::kColor: {
    const OdUInt32 word = value.asColor().color();
    return "color " + std::to_string(indexColors ? indexColorOf(word) : word);
  }
  case OdGiVariant::kString:
    return "'" + narrowText(value.asString()) + "'";
  case OdGiVariant::kTable: {
    std::string text = "{";
    for (OdInt32 i = 0; i < value.itemCount(); ++i) {
      OdString name;
      const OdGiVariantPtr item = value.itemAt(i, name);
      text +=
          narrowText(name) + "=" + (item.isNull() ? "null" : variantText(*item, indexColors)) + ";";
    }
    return text + "}";
  }
  default:
    return "empty";
  }
}

// The colour word only where the colour is the material's own (method 1): another is not part
// of the material and not filed.
inline std::string colorText(const OdGiMaterialColorValue& color) {
  return std::to_string(color.m_method) + "/" + exact(color.m_factor) +
         (color.m_method == 1 ? "/" + std::to_string(color.m_color.color()) : std::string());
}

inline std::string textureText(const OdRxObject* texture, bool indexColors) {
  if (!texture)
    return "none";
  if (const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::cast(texture))
    return "wood " + colorText(wood->color1()) + " " + colorText(wood->color2()) + " " +
           exact(wood->parameter1()) + " " + exact(wood->parameter2()) + " " +
           exact(wood->parameter3());
  if (const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::cast(texture))
    return "marble " + colorText(marble->color1()) + " " + colorText(marble->color2()) + " " +
           exact(marble->parameter1()) + " " + exact(marble->parameter2());
  if (const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::cast(texture))
    return "generic " + variantText(*generic->definition(), indexColors);
  return narrowText(texture->getRxClass()->name());
}

inline std::string mapText(const OdGiMaterialMapValue& map, bool indexColors) {
  std::string text = std::to_string(map.m_source) + " '" + narrowText(map.m_fileName) + "' " +
                     exact(map.m_blendFactor) + " " + std::to_string(map.m_mapper.m_projection) +
                     "/" + std::to_string(map.m_mapper.m_uTiling) + "/" +
                     std::to_string(map.m_mapper.m_vTiling) + "/" +
                     std::to_string(map.m_mapper.m_autoTransform) + " [";
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      text += exact(map.m_mapper.m_transform(row, column)) + " ";
  return text + "] " + textureText(map.m_texture.get(), indexColors);
}

// With `indexColors` the colours of generic texture definitions as indices, as DXF files of 2000
// and older keep them.
inline std::string materialText(const OdDbMaterial* material, bool indexColors = false) {
  std::ostringstream text;
  OdGiMaterialColorValue color;
  OdGiMaterialMapValue map;
  double value = 0.0;
  text << "description '" << narrowText(material->description()) << "'\n";
  material->ambient(color);
  text << "ambient " << colorText(color) << "\n";
  material->diffuse(color, map);
  text << "diffuse " << colorText(color) << " " << mapText(map, indexColors) << "\n";
  material->specular(color, map, value);
  text << "specular " << colorText(color) << " " << mapText(map, indexColors) << " gloss "
       << exact(value) << "\n";
  material->reflection(map);
  text << "reflection " << mapText(map, indexColors) << "\n";
  material->opacity(value, map);
  text << "opacity " << exact(value) << " " << mapText(map, indexColors) << "\n";
  material->bump(map);
  text << "bump " << mapText(map, indexColors) << "\n";
  material->refraction(value, map);
  text << "refraction " << exact(value) << " " << mapText(map, indexColors) << "\n";
  text << "extended " << exact(material->extendedRealA()) << " " << exact(material->extendedRealB())
       << " " << exact(material->extendedRealC()) << " " << material->extendedIntA() << " "
       << material->extendedIntB() << " " << material->extendedIntC() << "\n";
  text << "advanced " << material->hasAdvancedData() << " " << exact(material->advancedRealA())
       << " " << exact(material->advancedRealB()) << " " << exact(material->advancedRealC()) << " "
       << exact(material->advancedRealD()) << " " << material->advancedFlagA() << " "
       << material->advancedIntA() << " " << exact(material->advancedRealE()) << " "
       << material->advancedFlagB() << " " << material->advancedIntB() << " "
       << material->advancedIntC() << "\n";
  return text.str();
}

// With `indexColors` the colours of the properties 0 to 27 as the colour of their index, as
// files of 2000 and older keep them.
inline std::string visualStyleText(const OdDbVisualStyle* style, bool indexColors = false) {
  std::ostringstream text;
  text << "'" << narrowText(style->description()) << "' type " << style->type() << " internal "
       << style->internalFlag() << "\n";
  const OdGiVisualStyle& data = style->visualStyle();
  for (OdInt32 index = 0; index < OdGiVisualStyle::kPropertyCount; ++index) {
    OdGiVisualStyle::Operation operation = OdGiVisualStyle::kInherit;
    OdGiVariantPtr value = data.property(index, &operation);
    text << index << ": " << variantText(*value, indexColors && index < 28) << " op "
         << int(operation) << "\n";
  }
  return text.str();
}

// The entries of a named-objects dictionary by key, as text; "proxy" for an entry of another
// class.
template <class T, class Describe>
std::map<std::string, std::string> entriesSnapshot(OdDbDatabase* database, const OdChar* name,
                                                   const Describe& describe) {
  std::map<std::string, std::string> entries;
  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForRead);
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(named->openEntryByName(name));
  if (dictionary.isNull())
    return entries;
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance()) {
    const OdSmartPtr<T> object = T::cast(it->openedObject());
    entries[narrowText(it->entryName())] = object.isNull() ? "proxy" : describe(object.get());
  }
  return entries;
}

inline std::map<std::string, std::string> materialsSnapshot(OdDbDatabase* database,
                                                            bool indexColors = false) {
  return entriesSnapshot<OdDbMaterial>(
      database, u"ACAD_MATERIAL",
      [indexColors](const OdDbMaterial* material) { return materialText(material, indexColors); });
}

inline std::map<std::string, std::string> visualStylesSnapshot(OdDbDatabase* database,
                                                               bool indexColors = false) {
  return entriesSnapshot<OdDbVisualStyle>(
      database, u"ACAD_VISUALSTYLE",
      [indexColors](const OdDbVisualStyle* style) { return visualStyleText(style, indexColors); });
}

} // namespace dwg_test
