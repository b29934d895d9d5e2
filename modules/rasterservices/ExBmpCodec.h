#pragma once
// The module's own Windows bitmap reader and writer.

#include "modules/rasterservices/ExRasterModule.h"

class OdStreamBuf;

// The bitmap whose "BM" starts at `start`, the stream standing just after those two bytes. Null
// for a header of another size (12 core; 40, 52, 56, 108, 124 Windows), a compression above 3,
// unusable bit fields, or sizes beyond what the stream or the size limit allows. Plain pixel
// data that ends early keeps what was read.
OdGiRasterImagePtr exRasterReadBmp(OdStreamBuf* stream, OdUInt64 start);

// The most bytes the pixels of one image read may take: larger images give none.
constexpr OdUInt64 kExRasterMaxPixelBytes = OdUInt64(256) << 20;

// The 54-byte header, the palette and the scan lines from 0 up; false when writing fails.
bool exRasterWriteBmp(const OdGiRasterImage* image, OdStreamBuf* stream);
