#pragma once
// The pixels in which a picture drawn through the graphics cache may differ from one drawn
// without it: those around entities whose device box lies within one pixel, which the cache
// draws as that pixel.

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <cmath>
#include <string>
#include <vector>

// Pixels where a picture may differ from the one drawn without the cache: around every entity
// whose device box lies within one pixel, block contents included.
class ExSubPixelTolerance {
public:
  ExSubPixelTolerance(OdUInt32 width, OdUInt32 height, const OdGeMatrix3d& toDevice)
      : m_width(width), m_height(height), m_toDevice(toDevice), m_marks(width * height, false) {}

  void addBlock(const OdDbObjectId& blockId, const OdGeMatrix3d& placement, int depth = 0) {
    if (depth > 8)
      return;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockId.openObjectOrNull().get());
    if (block.isNull())
      return;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
      const OdDbEntityPtr entity = it->entity();
      if (entity.isNull())
        continue;
      OdGeExtents3d extents;
      if (entity->getGeomExtents(extents) == eOk && extents.isValidExtents())
        addBox(extents, placement);
      if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity.get()))
        addBlock(reference->blockTableRecord(), placement * reference->blockTransform(), depth + 1);
    }
  }
  bool allows(OdUInt32 x, OdUInt32 y) const { return m_marks[y * m_width + x]; }

private:
  void addBox(const OdGeExtents3d& extents, const OdGeMatrix3d& placement) {
    OdGeExtents3d device;
    const OdGePoint3d& lo = extents.minPoint();
    const OdGePoint3d& hi = extents.maxPoint();
    for (int corner = 0; corner < 8; ++corner)
      device.addPoint(m_toDevice * placement *
                      OdGePoint3d(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                  corner & 4 ? hi.z : lo.z));
    const OdGeVector3d size = device.maxPoint() - device.minPoint();
    if (size.x >= 1.0 || size.y >= 1.0)
      return;
    const int x0 = int(std::floor(device.minPoint().x)) - 1;
    const int y0 = int(std::floor(device.minPoint().y)) - 1;
    for (int y = y0; y <= y0 + 3; ++y)
      for (int x = x0; x <= x0 + 3; ++x)
        if (x >= 0 && y >= 0 && x < int(m_width) && y < int(m_height))
          m_marks[OdUInt32(y) * m_width + OdUInt32(x)] = true;
  }

  OdUInt32 m_width;
  OdUInt32 m_height;
  OdGeMatrix3d m_toDevice;
  std::vector<bool> m_marks;
};

// The first pixel in which the pictures differ where the tolerance does not allow it, as "x,y",
// or empty.
inline std::string exIntolerableDifference(const ExRenderedImage& cached,
                                           const ExRenderedImage& plain,
                                           const ExSubPixelTolerance& tolerance) {
  if (cached.width != plain.width || cached.height != plain.height)
    return "size";
  for (OdUInt32 y = 0; y < cached.height; ++y)
    for (OdUInt32 x = 0; x < cached.width; ++x)
      if (cached.pixel(x, y) != plain.pixel(x, y) && !tolerance.allows(x, y))
        return std::to_string(x) + "," + std::to_string(y);
  return std::string();
}
