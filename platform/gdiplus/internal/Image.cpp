/*
 * Holds the data behind an image and gives its active frame as a FreeImage bitmap. Frame locks a
 * page of a multi-frame picture or borrows the single one, so callers treat both alike. They
 * convert the frame with to32Bits before working on pixels, since hasTransparency and
 * unpremultiply expect 32 bits. imageOfPicture turns a finished bitmap back into an image.
 */
#include "platform/gdiplus/internal/Image.h"

#include <algorithm>

namespace lumdex::gdiplus {

// The frames are read through the stream and the stream from the bytes, so they are closed in that
// order; the string goes last, after this body.
Image::~Image() {
  if (frames)
    FreeImage_CloseMultiBitmap(frames, 0);
  if (memory)
    FreeImage_CloseMemory(memory);
  if (picture)
    FreeImage_Unload(picture);
}

Frame::Frame(Image& image) : m_image(image) {
  m_bitmap = image.frames ? FreeImage_LockPage(image.frames, image.active) : image.picture;
}

Frame::~Frame() {
  // Only a locked page is given back, as unchanged; a single picture stays with its image.
  if (m_image.frames && m_bitmap)
    FreeImage_UnlockPage(m_image.frames, m_bitmap, FALSE);
}

FIBITMAP* to32Bits(FIBITMAP* bitmap, bool opaque) {
  Bitmap standard;
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
  if (type == FIT_UINT16) {
    // 16-bit grey: its high byte.
    standard.reset(FreeImage_ConvertTo8Bits(bitmap));
    if (!standard)
      return nullptr;
    bitmap = standard.get();
  } else if (type != FIT_BITMAP && type != FIT_RGB16 && type != FIT_RGBA16) {
    // Other grey levels, floating point: scaled to 8 bits.
    standard.reset(FreeImage_ConvertToStandardType(bitmap, TRUE));
    if (!standard)
      return nullptr;
    bitmap = standard.get();
  }
  FIBITMAP* result = FreeImage_ConvertTo32Bits(bitmap);
  if (result && opaque) {
    const unsigned width = FreeImage_GetWidth(result);
    for (unsigned y = 0; y < FreeImage_GetHeight(result); ++y) {
      BYTE* row = FreeImage_GetScanLine(result, static_cast<int>(y));
      for (unsigned x = 0; x < width; ++x)
        row[x * 4 + FI_RGBA_ALPHA] = 255;
    }
  }
  return result;
}

bool hasTransparency(FIBITMAP* bitmap) {
  const unsigned width = FreeImage_GetWidth(bitmap);
  for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
    const BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x)
      if (row[x * 4 + FI_RGBA_ALPHA] != 255)
        return true;
  }
  return false;
}

void unpremultiply(FIBITMAP* bitmap) {
  const unsigned width = FreeImage_GetWidth(bitmap);
  for (unsigned y = 0; y < FreeImage_GetHeight(bitmap); ++y) {
    BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
    for (unsigned x = 0; x < width; ++x) {
      BYTE* pixel = row + x * 4;
      const unsigned alpha = pixel[FI_RGBA_ALPHA];
      // Alpha 0 would divide by zero, and 255 changes nothing.
      if (alpha == 0 || alpha == 255)
        continue;
      // At alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128. A colour above its alpha
      // would exceed 255, hence the limit.
      for (int channel : {FI_RGBA_BLUE, FI_RGBA_GREEN, FI_RGBA_RED})
        pixel[channel] =
            static_cast<BYTE>(std::min(255u, (pixel[channel] * 255u + alpha / 2) / alpha));
    }
  }
}

BITMAPINFOHEADER dibHeader(int width, int height, int depth) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(depth);
  header.biCompression = BI_RGB;
  return header;
}

Image* imageOfPicture(FIBITMAP* picture, bool opaque) {
  auto* image = new Image;
  image->picture = picture;
  image->width = FreeImage_GetWidth(picture);
  image->height = FreeImage_GetHeight(picture);
  image->opaque = opaque;
  return image;
}

} // namespace lumdex::gdiplus
