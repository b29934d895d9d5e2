#pragma once
// The objects behind GpImage and GpGraphics, and the FreeImage helpers the calls share.

#include "platform/gdi/WinGdi.h"
#include "platform/gdiplus/GdiPlusFlat.h"

// FreeImage takes the Windows types of our own headers instead of declaring its own.
#define _WINDOWS_
#include <FreeImage.h>

#include <string>

namespace lumdex::gdiplus {

struct Image final : GpBitmap {
  Image() = default;
  ~Image();

  // A multi-frame picture (TIFF, GIF) reads its frames from its encoded bytes when they are used.
  std::string bytes;
  FIMEMORY* memory = nullptr;
  FIMULTIBITMAP* frames = nullptr;
  // A single picture.
  FIBITMAP* picture = nullptr;

  FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
  int frameCount = 1;
  int active = 0;
  unsigned width = 0;
  unsigned height = 0;
  // The fourth byte of 32-bit pixels is no alpha (BMP files, bitmaps from HBITMAPs).
  bool opaque = false;
};

// The active frame of an image, decoded for the scope; null when it cannot be decoded.
class Frame {
public:
  explicit Frame(Image& image);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  FIBITMAP* get() const { return m_bitmap; }
  explicit operator bool() const { return m_bitmap != nullptr; }

private:
  Image& m_image;
  FIBITMAP* m_bitmap = nullptr;
};

// A FreeImage bitmap unloaded with the scope.
class Bitmap {
public:
  explicit Bitmap(FIBITMAP* bitmap = nullptr) : m_bitmap(bitmap) {}
  ~Bitmap() { reset(); }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  FIBITMAP* get() const { return m_bitmap; }
  FIBITMAP* release() {
    FIBITMAP* bitmap = m_bitmap;
    m_bitmap = nullptr;
    return bitmap;
  }
  void reset(FIBITMAP* bitmap = nullptr) {
    if (m_bitmap)
      FreeImage_Unload(m_bitmap);
    m_bitmap = bitmap;
  }
  explicit operator bool() const { return m_bitmap != nullptr; }

private:
  FIBITMAP* m_bitmap;
};

bool started();

inline Image& imageOf(GpImage* image) {
  return *static_cast<Image*>(image);
}

// The bitmap in 32 bits (blue, green, red, alpha in memory), a new one; an opaque image gets
// alpha 255 throughout. Null when it cannot be converted.
FIBITMAP* to32Bits(FIBITMAP* bitmap, bool opaque);
// Whether any pixel of a 32-bit bitmap is less than opaque.
bool hasTransparency(FIBITMAP* bitmap);
// Undoes FreeImage_PreMultiplyWithAlpha.
void unpremultiply(FIBITMAP* bitmap);

// A BI_RGB header of the size and depth; a negative height runs top-down.
BITMAPINFOHEADER dibHeader(int width, int height, int depth);

// A new image holding the picture (taken over).
Image* imageOfPicture(FIBITMAP* picture, bool opaque);

} // namespace lumdex::gdiplus
