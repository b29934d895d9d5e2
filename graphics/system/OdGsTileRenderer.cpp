/*
 * Draws a large output piece by piece on a device no bigger than one tile. The grid normalises a
 * target rectangle, divides it into steps and gives each tile a rectangle to render and a place in
 * the target. The renderer sizes the device to a tile, shifts the views so that the tile's part of
 * the output falls on it, updates and fetches the image. Sums run in 64 bits and are narrowed with
 * a check, so overflow raises an error.
 */
#include "graphics/system/OdGsTileRenderer.h"

#include "graphics/vectorise/OdGsView.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Tile and output coordinates are 32-bit; their differences need not be.
OdInt32 narrow(std::int64_t value) {
  if (value < std::numeric_limits<OdInt32>::min() || value > std::numeric_limits<OdInt32>::max())
    throw OdError(eAnArithmeticOverflow);
  return static_cast<OdInt32>(value);
}

// Subtracts the offset from both corners, so size and axis direction stay as they were.
OdGsDeviceRect shifted(const OdGsDeviceRect& rect, std::int64_t dx, std::int64_t dy) {
  return OdGsDeviceRect{narrow(rect.x0 - dx), narrow(rect.y0 - dy), narrow(rect.x1 - dx),
                        narrow(rect.y1 - dy)};
}

} // namespace

OdGsTileRenderer::OdGsTileRenderer(OdGsDevice* device, const OdGsDeviceRect& outputRect)
    : m_outputRect(outputRect) {
  m_pDevice = device;
}

OdGiRasterImagePtr OdGsTileRenderer::renderTile(const OdGsDeviceRect& tileRect) {
  if (m_pDevice.isNull())
    throw OdError(eInvalidInput);

  // The tile's lower corner goes to the device's origin; each axis keeps its direction.
  const std::int64_t xmin = std::min(tileRect.x0, tileRect.x1);
  const std::int64_t ymin = std::min(tileRect.y0, tileRect.y1);
  // For a tile whose x runs from 300 to 200 in an output from 0 to 1000, the device runs from 100
  // to 0 and the views from -200 to 800.
  const OdGsDeviceRect deviceRect = shifted(tileRect, xmin, ymin);
  const OdGsDeviceRect viewRect = shifted(m_outputRect, xmin, ymin);

  m_pDevice->onSize(deviceRect);
  // The resize gave every view the device rectangle; each gets the moved output instead.
  const OdInt32 viewCount = m_pDevice->numViews();
  for (OdInt32 i = 0; i < viewCount; ++i)
    if (OdGsView* view = m_pDevice->viewAt(i))
      view->setViewport(viewRect);
  // Comes after the viewports are moved, since this is the call that draws with them.
  m_pDevice->update(nullptr);

  // A device without a property dictionary publishes no image.
  const OdString key(u"RasterImage");
  const OdRxDictionaryPtr properties = m_pDevice->properties();
  if (properties.isNull())
    return OdGiRasterImagePtr();
  const OdRxObjectPtr property = properties->getByKey(key);
  if (property.isNull())
    return OdGiRasterImagePtr();

  OdRxClass* rasterClass = OdGiRasterImage::classDescriptor();
  if (!rasterClass)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr image = property->queryProtocol(rasterClass);
  if (image.isNull())
    throw OdError_NotThatKindOfClass(property->getRxClass(), rasterClass);
  // The reference held by the queried pointer passes to the result: detach gives it up and the
  // attach form takes it without counting again.
  return OdGiRasterImagePtr(static_cast<OdGiRasterImage*>(image.detach()), kOdRxObjAttach);
}

OdGsTileGrid OdGsTileGrid::forTarget(const OdGsDeviceRect& target) {
  // Width counts x1 from x0, but depth counts y0 from y1. A target of (0, 600, 800, 0) gives 800
  // and 600, both positive, while (0, 0, 800, 600) gives a depth of -600 and an output whose y
  // runs from 600 to 0.
  const std::int64_t width = std::int64_t(target.x1) - target.x0;
  const std::int64_t depth = std::int64_t(target.y0) - target.y1;
  OdGsTileGrid grid;
  grid.outputRect = OdGsDeviceRect{narrow(width < 0 ? -width : 0), narrow(depth < 0 ? -depth : 0),
                                   narrow(width < 0 ? 0 : width), narrow(depth < 0 ? 0 : depth)};
  const std::int64_t absWidth = width < 0 ? -width : width;
  const std::int64_t absDepth = depth < 0 ? -depth : depth;
  // Rounds up, so a remainder gets a tile of its own and a zero width gives no columns.
  grid.columns = narrow((absWidth + kTileSize - 1) / kTileSize);
  grid.rows = narrow((absDepth + kTileSize - 1) / kTileSize);
  grid.stepX = width < 0 ? -kTileSize : kTileSize;
  grid.stepY = depth < 0 ? -kTileSize : kTileSize;
  // A lone column or row has no neighbour to overlap and gets no margin. Otherwise the margin
  // takes the sign of the step, so that tileRect widens the tile at both ends in either direction.
  grid.marginX = grid.columns > 1 ? (grid.stepX < 0 ? -kMargin : kMargin) : 0;
  grid.marginY = grid.rows > 1 ? (grid.stepY < 0 ? -kMargin : kMargin) : 0;
  grid.left = std::min(target.x0, target.x1);
  grid.top = std::min(target.y0, target.y1);
  return grid;
}

// Steps from the output's starting corner, backwards on a reversed axis. The result is not
// clipped: margins and the last tile may reach beyond the output.
OdGsDeviceRect OdGsTileGrid::tileRect(OdInt32 column, OdInt32 row) const {
  const std::int64_t tx = outputRect.x0 + std::int64_t(column) * stepX;
  const std::int64_t ty = outputRect.y0 + std::int64_t(row) * stepY;
  return OdGsDeviceRect{narrow(tx - marginX), narrow(ty - marginY), narrow(tx + stepX + marginX),
                        narrow(ty + stepY + marginY)};
}

// Gives the tile's lower corner in the target with the margin left out, so it is not the corner of
// the rendered image when there is a margin. On a reversed axis the lower corner is the far end of
// the step, hence the minimum.
void OdGsTileGrid::tileDestination(OdInt32 column, OdInt32 row, OdInt32& x, OdInt32& y) const {
  const std::int64_t tx = outputRect.x0 + std::int64_t(column) * stepX;
  const std::int64_t ty = outputRect.y0 + std::int64_t(row) * stepY;
  x = narrow(left + std::min(tx, tx + stepX));
  y = narrow(top + std::min(ty, ty + stepY));
}
