// Textures and maps the material tests file.

#pragma once

#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"

namespace material_test {

// A map of procedural source holding the texture.
inline OdGiMaterialMapValue proceduralMap(const OdRxObjectPtr& texture) {
  OdGiMaterialMapValue map;
  map.m_source = OdGiMaterialMapValue::kSourceProcedural;
  map.setTexture(texture);
  return map;
}

// A wood texture whose colours and reals all differ from the defaults: own colours RGB
// 200, 100, 50 at 0.5 and 1, 2, 3 at 0.25; reals 1.5, 2.5 and 3.5.
inline OdSmartPtr<OdGiWoodTexture> woodTexture() {
  const OdSmartPtr<OdGiWoodTexture> texture = OdGiWoodTexture::createObject();
  OdGiMaterialColorValue first;
  first.m_method = 1;
  first.m_factor = 0.5;
  first.m_color.setRGB(200, 100, 50);
  OdGiMaterialColorValue second;
  second.m_method = 1;
  second.m_factor = 0.25;
  second.m_color.setRGB(1, 2, 3);
  texture->setColor1(first);
  texture->setColor2(second);
  texture->setParameter1(1.5);
  texture->setParameter2(2.5);
  texture->setParameter3(3.5);
  return texture;
}

} // namespace material_test
