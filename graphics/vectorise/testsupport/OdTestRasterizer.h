#pragma once
// The test rasteriser: draws polylines one pixel wide and fills polygons and triangles by the
// even-odd rule into a grid of colour words (0x00BBGGRR) after a model-to-pixel transform. Pixel
// (x, y) covers [x, x + 1) × [y, y + 1); row 0 is the top row when fitExtents made the
// transform. Drawing checks state pixel facts through it, never stored images.

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include <utility>
#include <vector>

class OdTestRasterizer {
public:
  OdTestRasterizer(int width, int height, OdUInt32 background = 0);

  int width() const { return m_width; }
  int height() const { return m_height; }
  OdUInt32 background() const { return m_background; }
  void setTransform(const OdGeMatrix3d& modelToPixel) { m_transform = modelToPixel; }
  const OdGeMatrix3d& transform() const { return m_transform; }
  // The uniform transform that makes the x and y of the extents fill the grid from the centre of
  // its first pixels to the centre of its last ones, less the margin, centred, y pointing up the
  // grid.
  void fitExtents(const OdGeExtents3d& extents, int margin = 0);
  // The point in pixel coordinates (x right, y down).
  OdGePoint3d toPixel(const OdGePoint3d& point) const;

  void drawPolyline(const std::vector<OdGePoint3d>& points, OdUInt32 colour);
  void fillPolygon(const std::vector<OdGePoint3d>& points, OdUInt32 colour);
  // Each primitive in the screen colour of its effective traits.
  void draw(const std::vector<OdTestSimplifiedPrimitive>& primitives);
  // The screen colour of the traits' colour: index colours through the palette of the
  // background (index 7 for anything without an index of its own), true colours as they are.
  OdUInt32 colourOf(const OdGiSubEntityTraitsValues& traits) const;

  OdUInt32 pixel(int x, int y) const { return m_pixels[std::size_t(y) * m_width + x]; }
  bool isLit(int x, int y) const { return pixel(x, y) != m_background; }
  std::vector<std::pair<int, int>> litPixels() const;

private:
  void plot(int x, int y, OdUInt32 colour);

  int m_width;
  int m_height;
  OdUInt32 m_background;
  OdGeMatrix3d m_transform;
  std::vector<OdUInt32> m_pixels;
};

// The distance from the centre of pixel (x, y) to the segment between two pixel-space points.
double odTestPixelDistanceToSegment(int x, int y, const OdGePoint3d& start, const OdGePoint3d& end);
