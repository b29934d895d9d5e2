#pragma once
// Draws the output of a graphics device tile by tile: the device is made as large as one tile
// and every view is placed so that the part of the whole output under the tile falls on the
// device. Used to print through a bitmap device without a page-sized bitmap.

#include "graphics/system/OdGsDevice.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsDeviceRect.h"

#include "runtime/OdTypes.h"

class OdGsTileRenderer {
public:
  // `outputRect` is the whole output in the coordinates tiles are given in; either axis may run
  // backwards. Holds a reference to the device for the renderer's lifetime.
  OdGsTileRenderer(OdGsDevice* device, const OdGsDeviceRect& outputRect);

  // Resizes the device to the tile, gives every view the output rectangle moved by the tile's
  // lower corner, updates the device and answers its "RasterImage" property: empty when the
  // device has no property dictionary or no such property, OdError_NotThatKindOfClass when the
  // property is no raster image. The tile may run either way on each axis and may reach beyond
  // the output. The device and its viewports stay set for the tile afterwards.
  OdGiRasterImagePtr renderTile(const OdGsDeviceRect& tileRect);

private:
  OdGsDevicePtr m_pDevice;
  OdGsDeviceRect m_outputRect;
};

// How the printing covers a target rectangle with tiles: 1000 pixels a side, and a margin of 8
// pixels on each side along an axis with more than one tile, so that lines at tile borders are
// drawn whole. Tiles go column by column, each column row by row.
struct OdGsTileGrid {
  static constexpr OdInt32 kTileSize = 1000;
  static constexpr OdInt32 kMargin = 8;

  // `target` is {left, top, right, bottom} in the printer's pixels. OdError 308 when its
  // extents do not fit 32 bits.
  static OdGsTileGrid forTarget(const OdGsDeviceRect& target);

  // The tile at (column, row), in the coordinates of outputRect.
  OdGsDeviceRect tileRect(OdInt32 column, OdInt32 row) const;
  // Where the tile's 1000 x 1000 pixels go in the printer's pixels: their top-left corner.
  void tileDestination(OdInt32 column, OdInt32 row, OdInt32& x, OdInt32& y) const;

  // The output rectangle for the renderer: {0, height, width, 0} for an ordinary target
  // (left < right, top < bottom).
  OdGsDeviceRect outputRect;
  OdInt32 columns = 0;
  OdInt32 rows = 0;
  // +-kTileSize, following the output's axes.
  OdInt32 stepX = kTileSize;
  OdInt32 stepY = kTileSize;
  // +-kMargin with the sign of the step, or 0 along an axis with one tile.
  OdInt32 marginX = 0;
  OdInt32 marginY = 0;
  // The target's left and top after ordering each pair.
  OdInt32 left = 0;
  OdInt32 top = 0;
};
