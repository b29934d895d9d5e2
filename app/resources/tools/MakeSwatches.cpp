// Writes the layer list's swatch strip: 255 swatches of 10 x 10 pixels in a row, swatch i the
// colour of colour index i of the standard palette inside a one-pixel light-blue border.

#include "runtime/values/OdPalette.h"

#include <QColor>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  constexpr int kSide = 10;
  constexpr int kCount = 255;
  const OdUInt32* palette = odcmPaletteForBackground(0);
  QImage strip(kSide * kCount, kSide, QImage::Format_RGB888);
  const QColor border(185, 208, 237);
  for (int index = 0; index < kCount; ++index) {
    const OdUInt32 word = palette[index]; // 0x00BBGGRR
    const QColor fill(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
        strip.setPixelColor(index * kSide + x, y, edge ? border : fill);
      }
  }
  return strip.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
