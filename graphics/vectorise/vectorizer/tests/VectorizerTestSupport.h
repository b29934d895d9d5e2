#pragma once
// Drawables for the vectoriser tests: entity-like drawables that set their traits and draw a
// line, layers that report their states, and compounds that draw others.

#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/traits/OdGiLayerTraitsTaker.h"

#include <functional>
#include <vector>

namespace vectorizer_test {

// Layer flags as the layer record reports them.
inline constexpr OdUInt32 kLayerZero = 0x8000;
inline constexpr OdUInt32 kFrozen = 0x10000;
inline constexpr OdUInt32 kOff = 0x20000;
inline constexpr OdUInt32 kPlottable = 0x40000;

inline OdTestDrawablePtr newLayer(OdUInt32 flags, OdUInt32 color = 0xC3000003u,
                                  OdInt32 lineweight = 25) {
  const OdTestDrawablePtr layer = odTestNewDrawable();
  layer->m_setAttributes = [=](OdGiDrawableTraits* traits) {
    if (const OdGiLayerTraitsPtr layerTraits = OdGiLayerTraits::cast(traits)) {
      layerTraits->setColor(OdCmPackedColor(color));
      layerTraits->setLineweight(OdDb::LineWeight(lineweight));
    }
    return flags;
  };
  return layer;
}

// An entity-like drawable: sets its layer and the traits of `setTraits`, then draws a line.
inline OdTestDrawablePtr newEntity(OdDbStub* layer,
                                   std::function<void(OdGiSubEntityTraits&)> setTraits = {},
                                   OdUInt32 flags = OdGiDrawable::kDrawableIsEntity) {
  const OdTestDrawablePtr entity = odTestNewDrawable();
  entity->m_setAttributes = [=](OdGiDrawableTraits* traits) {
    if (const OdGiSubEntityTraitsPtr subTraits = OdGiSubEntityTraits::cast(traits)) {
      subTraits->setLayer(layer);
      if (setTraits)
        setTraits(*subTraits);
    }
    return flags;
  };
  entity->m_worldDraw = [](OdGiWorldDraw* draw) {
    const OdGePoint3d line[2] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)};
    draw->geometry().polyline(2, line);
    return true;
  };
  return entity;
}

// A drawable that answers the flags and draws each of the others.
inline OdTestDrawablePtr newContainer(OdUInt32 flags, std::vector<OdGiDrawablePtr> contents,
                                      std::function<void(OdGiSubEntityTraits&)> setTraits = {}) {
  const OdTestDrawablePtr container = odTestNewDrawable();
  container->m_setAttributes = [=](OdGiDrawableTraits* traits) {
    if (setTraits)
      if (const OdGiSubEntityTraitsPtr subTraits = OdGiSubEntityTraits::cast(traits))
        setTraits(*subTraits);
    return flags;
  };
  container->m_worldDraw = [contents](OdGiWorldDraw* draw) {
    for (const OdGiDrawablePtr& content : contents)
      draw->geometry().draw(content.get());
    return true;
  };
  return container;
}

} // namespace vectorizer_test
