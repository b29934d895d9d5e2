#pragma once
// A raster image handed between the engine's layers: a decoded picture file, the picture a bitmap
// device drew in its last update. The run time registers its descriptor at start-up. Every
// operation answers an empty image by default (no pixels, no palette).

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

  // All nine fields equal, the alpha fields included.
  bool isEqualTo(const OdGiPixelFormat& other) const { return *this == other; }
  bool isEqual(const OdGiPixelFormat& other) const { return *this == other; }
  // The layouts read directly: red, green, blue bytes (RGB24); blue, green, red (BGR24); 5-5-5
  // with blue lowest (BGR555); the 32-bit forms with alpha in the fourth byte. Alpha fields are
  // not examined by the 24- and 16-bit tests.
  bool isRgb24() const { return channels(24, 0, 16); }
  bool isBgr24() const { return channels(24, 16, 0); }
  bool isBgr555() const {
    return bitsPerPixel == 16 && redOffset == 10 && numRedBits == 5 && greenOffset == 5 &&
           numGreenBits == 5 && blueOffset == 0 && numBlueBits == 5;
  }
  bool isRgba32() const { return channels(32, 0, 16) && alphaOffset == 24 && numAlphaBits == 8; }
  bool isBgra32() const { return channels(32, 16, 0) && alphaOffset == 24 && numAlphaBits == 8; }
  bool isRGB() const { return isRgb24(); }
  bool isBGR() const { return isBgr24(); }
  bool is16bitBGR() const { return isBgr555(); }
  bool isRGBA() const { return isRgba32(); }
  bool isBGRA() const { return isBgra32(); }

  // The formats the engine produces.
  static constexpr OdGiPixelFormat bgra32() { return {16, 8, 8, 8, 0, 8, 24, 8, 32}; }
  static constexpr OdGiPixelFormat bgr24() { return {16, 8, 8, 8, 0, 8, 0, 0, 24}; }
  static constexpr OdGiPixelFormat bgr555() { return {10, 5, 5, 5, 0, 5, 0, 0, 16}; }

private:
  constexpr bool channels(OdUInt8 bits, OdUInt8 red, OdUInt8 blue) const {
    return bitsPerPixel == bits && redOffset == red && numRedBits == 8 && greenOffset == 8 &&
           numGreenBits == 8 && blueOffset == blue && numBlueBits == 8;
  }
};
using OdGiRasterPixelFormat = OdGiPixelFormat;

// The byte order of a pixel or palette entry: 1 red, green, blue; 2 blue, green, red; 3 red,
// green, blue, alpha; 4 blue, green, red, alpha. OdError 3 for any other format.
int odgiPixelLayoutCode(const OdGiPixelFormat& format);
// Bytes per scan line of a device-independent bitmap: the width's bits rounded up to bytes, then
// to a multiple of 4 (0 for a zero product).
OdUInt32 odgiScanLineSizeAligned4(OdUInt32 width, OdUInt32 bitsPerPixel);

class OdGiRasterImage;
using OdGiRasterImagePtr = OdSmartPtr<OdGiRasterImage>;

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
  // Bytes per scan line: the width's bits rounded up to bytes, then to the alignment (0 for an
  // image without pixels).
  virtual OdUInt32 scanLineSize() const;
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
  virtual const OdUInt8* scanLinesData() const { return nullptr; }
  // The transparent palette index; -1 for none.
  virtual OdInt32 transparentColor() const { return -1; }
  // The image-source code and the second image parameter; -1 when undefined.
  virtual OdInt32 imageSource() const { return -1; }
  virtual OdInt32 rasterParamB() const { return -1; }
  // 0 for every image of the engine; wrappers forward it.
  virtual OdUInt32 rasterQueryA() const { return 0; }

  // A rectangle of this image (x, y, width and height clamped to it), over this image.
  OdGiRasterImagePtr crop(OdUInt32 x, OdUInt32 y, OdUInt32 width, OdUInt32 height) const;
  // This image when its source already is `source` or it can take the code itself, else a
  // wrapper over it that reports the code.
  OdGiRasterImagePtr changeImageSource(OdInt32 source);
  // A copy in another layout through the module "RasterProcessor" (brightness and contrast 0 to
  // 100, 50 neutral; fade 0 to 100 per cent towards `backgroundColor`, a 0x00BBGGRR word);
  // `target` describes the wanted result (null: this image's layout). OdError_NotThatKindOfClass
  // when no conversion is available.
  OdGiRasterImagePtr convert(bool convertPaletteToRgb = true, double brightness = 50.0,
                             double contrast = 50.0, double fade = 0.0,
                             OdUInt32 backgroundColor = 0, bool flipX = false, bool flipY = false,
                             bool rotate90 = false, const OdGiRasterImage* target = nullptr,
                             bool premultiplyAlpha = false) const;
};
