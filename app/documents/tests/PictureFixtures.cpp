// Writes and reads the test pictures with FreeImage, apart from the viewer's headers whose
// Windows-style types clash with FreeImage's own.

#include <FreeImage.h>

#include <string>
#include <vector>

namespace apptest {

namespace {

FIBITMAP* filled(unsigned width, unsigned height, unsigned leftRgb, unsigned rightRgb) {
  FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
  if (!bitmap)
    return nullptr;
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      const unsigned rgb = x < width / 2 ? leftRgb : rightRgb;
      RGBQUAD colour{BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
      FreeImage_SetPixelColor(bitmap, x, y, &colour);
    }
  return bitmap;
}

} // namespace

// A picture of the file's type, its left half of one colour (0xRRGGBB), its right of another.
bool writeHalvesPicture(const std::string& path, unsigned width, unsigned height, unsigned leftRgb,
                        unsigned rightRgb) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
  FIBITMAP* bitmap = filled(width, height, leftRgb, rightRgb);
  if (!bitmap || format == FIF_UNKNOWN)
    return false;
  const bool saved = FreeImage_Save(format, bitmap, path.c_str(), 0) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

// A TIFF file of `pages` pages, each one colour: red, green, blue, red ...
bool writePagedTiff(const std::string& path, int pages, unsigned width, unsigned height) {
  FIMULTIBITMAP* tiff = FreeImage_OpenMultiBitmap(FIF_TIFF, path.c_str(), TRUE, FALSE, FALSE, 0);
  if (!tiff)
    return false;
  const unsigned colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  for (int i = 0; i < pages; ++i) {
    FIBITMAP* page = filled(width, height, colours[i % 3], colours[i % 3]);
    if (page) {
      FreeImage_AppendPage(tiff, page);
      FreeImage_Unload(page);
    }
  }
  return FreeImage_CloseMultiBitmap(tiff, 0) != 0;
}

// The whole picture, rows from the top of 0xRRGGBB, with its type and size; false when it cannot
// be read.
bool readPixels(const std::string& path, std::string& type, unsigned& width, unsigned& height,
                std::vector<unsigned>& pixels) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
  FIBITMAP* bitmap = format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, path.c_str(), 0);
  if (!bitmap)
    return false;
  type = FreeImage_GetFormatFromFIF(format);
  width = FreeImage_GetWidth(bitmap);
  height = FreeImage_GetHeight(bitmap);
  FIBITMAP* rgb24 = FreeImage_ConvertTo24Bits(bitmap);
  FreeImage_Unload(bitmap);
  if (!rgb24)
    return false;
  pixels.assign(std::size_t(width) * height, 0);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) {
      RGBQUAD colour{};
      FreeImage_GetPixelColor(rgb24, x, height - 1 - y, &colour);
      pixels[std::size_t(y) * width + x] =
          unsigned(colour.rgbRed) << 16 | unsigned(colour.rgbGreen) << 8 | colour.rgbBlue;
    }
  FreeImage_Unload(rgb24);
  return true;
}

// The picture's type ("JPEG", "PNG" ...), size and the colour (0xRRGGBB) at (x, y) from the top.
bool readPicture(const std::string& path, std::string& type, unsigned& width, unsigned& height,
                 int x, int y, unsigned& rgb) {
  std::vector<unsigned> pixels;
  if (!readPixels(path, type, width, height, pixels))
    return false;
  if (x >= 0 && y >= 0 && unsigned(x) < width && unsigned(y) < height)
    rgb = pixels[std::size_t(y) * width + unsigned(x)];
  return true;
}

} // namespace apptest
