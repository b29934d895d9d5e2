/*
 * Registers the material traits class and moves material channels between callers and the taker's
 * m_data. Each channel travels as a whole, its value together with its map, and every getter
 * mirrors the setter of the same channel. Nothing is converted or checked on the way, so a getter
 * returns what was last set, or the record's initial value.
 */
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"

#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiMaterialTraits, OdGiDrawableTraits, odrxGiMaterialTraitsClass)

void OdGiMaterialTraitsTaker::diffuse(OdGiMaterialColor& color, OdGiMaterialMapValue& map) const {
  // Both output arguments are overwritten, so nothing the caller had in them survives.
  color = m_data.m_diffuse;
  map = m_data.m_diffuseMap;
}

void OdGiMaterialTraitsTaker::specular(OdGiMaterialColor& color, OdGiMaterialMapValue& map,
                                       double& glossFactor) const {
  color = m_data.m_specular;
  map = m_data.m_specularMap;
  // The gloss factor belongs to the specular channel and has no accessor of its own here.
  glossFactor = m_data.m_glossFactor;
}

void OdGiMaterialTraitsTaker::opacity(double& percentage, OdGiMaterialMapValue& map) const {
  percentage = m_data.m_opacityPercentage;
  map = m_data.m_opacityMap;
}

void OdGiMaterialTraitsTaker::refraction(double& index, OdGiMaterialMapValue& map) const {
  index = m_data.m_refractionIndex;
  map = m_data.m_refractionMap;
}

void OdGiMaterialTraitsTaker::setDiffuse(const OdGiMaterialColor& color,
                                         const OdGiMaterialMapValue& map) {
  // Colour and map are replaced together: to change only one, read the pair with diffuse() and
  // pass the other back.
  m_data.m_diffuse = color;
  m_data.m_diffuseMap = map;
}

void OdGiMaterialTraitsTaker::setSpecular(const OdGiMaterialColor& color,
                                          const OdGiMaterialMapValue& map, double glossFactor) {
  m_data.m_specular = color;
  m_data.m_specularMap = map;
  m_data.m_glossFactor = glossFactor;
}

void OdGiMaterialTraitsTaker::setOpacity(double percentage, const OdGiMaterialMapValue& map) {
  // The number is stored unscaled and unclamped, so 0.3 reads back as 0.3.
  m_data.m_opacityPercentage = percentage;
  m_data.m_opacityMap = map;
}

void OdGiMaterialTraitsTaker::setRefraction(double index, const OdGiMaterialMapValue& map) {
  m_data.m_refractionIndex = index;
  m_data.m_refractionMap = map;
}

void OdGiMaterialTraitsTaker::setNormalMap(const OdGiMaterialMapValue& map, OdUInt32 method,
                                           double strength) {
  // Method and strength are replaced along with the map, so a caller that swaps only the map must
  // pass the current two again.
  m_data.m_normalMap = map;
  m_data.m_normalMapMethod = method;
  m_data.m_normalMapStrength = strength;
}

void OdGiMaterialTraitsTaker::normalMap(OdGiMaterialMapValue& map, OdUInt32& method,
                                        double& strength) const {
  map = m_data.m_normalMap;
  method = m_data.m_normalMapMethod;
  strength = m_data.m_normalMapStrength;
}
