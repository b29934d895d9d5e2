#pragma once
// A block of short diagonal polylines on a grid of 40 columns: cell i spans 2.5 × 4 world units,
// its polyline runs from (0.3, 0.7) to (1.9, 2.9) inside it, so that at two pixels to the unit
// the ends fall between pixel halves. The block lists its entities in order, also those appended
// to m_entities after it was made.

#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"

#include <functional>
#include <vector>

class OdTestGsGridBlock {
public:
  static constexpr int kColumns = 40;

  OdTestGsGridBlock() = default;
  // The block lists this object's entities: it stays where it was made.
  OdTestGsGridBlock(const OdTestGsGridBlock&) = delete;
  OdTestGsGridBlock& operator=(const OdTestGsGridBlock&) = delete;

  static OdGeExtents3d cellExtents(int index) {
    const double x = (index % kColumns) * 2.5 + 0.3;
    const double y = (index / kColumns) * 4.0 + 0.7;
    return OdGeExtents3d(OdGePoint3d(x, y, 0), OdGePoint3d(x + 1.6, y + 2.2, 0));
  }

  // `count` entities and the block; entity i is made by `newEntity` (a plain drawable without
  // one), draws its cell's diagonal with marker i + 1 and calls `onDraw` (when given) first.
  void makeGridBlock(int count, const std::function<OdTestGsDrawablePtr(int)>& newEntity = nullptr,
                     const std::function<void(int)>& onDraw = nullptr) {
    for (int i = 0; i < count; ++i) {
      OdTestGsDrawablePtr entity = newEntity ? newEntity(i) : odTestNewGsDrawable();
      entity->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
      const OdGeExtents3d box = cellExtents(i);
      entity->m_worldDraw = [box, i, onDraw](OdGiWorldDraw* draw) {
        if (onDraw)
          onDraw(i);
        const OdGePoint3d points[2] = {box.minPoint(), box.maxPoint()};
        draw->geometry().polyline(2, points, nullptr, OdGsMarker(i + 1));
        return true;
      };
      m_entities.push_back(entity);
    }
    m_block = odTestNewGsDrawable();
    m_block->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x2; };
    m_block->m_worldDraw = [this](OdGiWorldDraw* draw) {
      for (const OdTestGsDrawablePtr& entity : m_entities)
        draw->geometry().draw(entity.get());
      return true;
    };
  }

  OdGsContainerNode* container() const {
    return m_block.isNull() ? nullptr : dynamic_cast<OdGsContainerNode*>(m_block->gsNode());
  }

  OdTestGsDrawablePtr m_block;
  std::vector<OdTestGsDrawablePtr> m_entities;
};
