// Writes the test picture with FreeImage, apart from the viewer's headers whose Windows-style
// types clash with FreeImage's own.

#include <FreeImage.h>

#include <string>

namespace apptest {

// A 300 x 168 JPEG, red on the left half and blue on the right; false when it cannot be written.
bool writeBlueRedJpeg(const std::string& path) {
  FIBITMAP* bitmap = FreeImage_Allocate(300, 168, 24);
  if (!bitmap)
    return false;
  for (unsigned y = 0; y < 168; ++y)
    for (unsigned x = 0; x < 300; ++x) {
      RGBQUAD colour = x < 150 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0};
      FreeImage_SetPixelColor(bitmap, x, y, &colour);
    }
  const bool saved = FreeImage_Save(FIF_JPEG, bitmap, path.c_str(), JPEG_QUALITYSUPERB) != 0;
  FreeImage_Unload(bitmap);
  return saved;
}

} // namespace apptest
