#pragma once
// A raster image handed between the graphics layers, for example the picture a bitmap device
// drew in its last update. The run time registers its descriptor at start-up; pixel access comes
// with the raster code. The base has no pixels.

#include "runtime/objects/RxObject.h"

// The layout of one pixel: bit offset and bit count of each channel, counted from the least
// significant bit of the little-endian pixel value, and the bits per pixel.
struct OdGiPixelFormat {
  OdUInt8 redOffset = 0;
  OdUInt8 numRedBits = 0;
  OdUInt8 greenOffset = 0;
  OdUInt8 numGreenBits = 0;
  OdUInt8 blueOffset = 0;
  OdUInt8 numBlueBits = 0;
  OdUInt8 alphaOffset = 0;
  OdUInt8 numAlphaBits = 0;
  OdUInt8 bitsPerPixel = 0;

  bool operator==(const OdGiPixelFormat& other) const = default;
};

class OdGiRasterImage : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiRasterImage);

public:
  virtual OdUInt32 pixelWidth() const { return 0; }
  virtual OdUInt32 pixelHeight() const { return 0; }
  // Bits per pixel; 1 for a bitonal image.
  virtual OdUInt32 colorDepth() const { return 24; }
  virtual OdGiPixelFormat pixelFormat() const { return OdGiPixelFormat(); }
  // Scan lines are padded to a multiple of this many bytes.
  virtual OdUInt32 scanLinesAlignment() const { return 4; }
  // Bytes per scan line; 0 for an image without pixels.
  virtual OdUInt32 scanLineSize() const { return 0; }
  // Pixels per unit in x and y and the unit (0: none); both 0 here.
  virtual OdInt32 defaultResolution(double& xPerUnit, double& yPerUnit) const;
  // Entries of the colour table.
  virtual OdUInt32 numColors() const { return 0; }
  // Colour-table entry `index` as 0xFFBBGGRR (the entry's flags byte on top); OdError 28 for an
  // index beyond the table.
  virtual OdUInt32 color(OdUInt32 index) const;
  // Bytes of the colour table (4 per entry: blue, green, red, flags) and a copy of them.
  virtual OdUInt32 paletteDataSize() const { return 0; }
  virtual void paletteData(OdUInt8* buffer) const;
  // Copies `count` scan lines from `first` (in the image's row order); OdError 5 for rows beyond
  // the image.
  virtual void scanLines(OdUInt8* buffer, OdUInt32 first, OdUInt32 count) const;
  // The pixels in place; null when the image does not keep them in one block.
  virtual const OdUInt8* scanLines() const { return nullptr; }
};

using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;

// The description of an image still to be made: its size, depth, pixel format and alignment,
// and no pixels.
class OdGiRasterImageDesc : public OdGiRasterImage {
public:
  // An empty description (reference count 1).
  static OdSmartPtr<OdGiRasterImageDesc> createObject();

  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 colorDepth() const override { return m_colorDepth; }
  OdGiPixelFormat pixelFormat() const override { return m_pixelFormat; }
  OdUInt32 scanLinesAlignment() const override { return m_alignment; }

  void setPixelWidth(OdUInt32 width) { m_width = width; }
  void setPixelHeight(OdUInt32 height) { m_height = height; }
  void setColorDepth(OdUInt32 depth) { m_colorDepth = depth; }
  void setPixelFormat(const OdGiPixelFormat& format) { m_pixelFormat = format; }
  void setScanLinesAlignment(OdUInt32 alignment) { m_alignment = alignment; }

private:
  OdUInt32 m_width = 0;
  OdUInt32 m_height = 0;
  OdUInt32 m_colorDepth = 0;
  OdGiPixelFormat m_pixelFormat;
  OdUInt32 m_alignment = 4;
};
using OdGiRasterImageDescPtr = OdSmartPtr<OdGiRasterImageDesc>;
