/*
 * Turns the PNG preview into a bitmap block without a file header. The raster services do the
 * decoding: the PNG is loaded, saved to a memory stream as BMP and loaded again, and the second
 * image supplies the size, depth, palette and rows copied behind a hand-written header.
 */
#include "database/core/values/OdDbPreviewData.h"

#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdString.h"

#include <cstring>

namespace {

constexpr OdUInt32 kInfoHeaderSize = 40;
constexpr OdUInt32 kStreamPageSize = 2048;

// Low byte first, with `at` moved past the value, so consecutive calls lay out the header: 40
// becomes 28 00 00 00.
void putInt32(OdUInt8*& at, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    *at++ = OdUInt8(value >> (8 * i));
}

void putInt16(OdUInt8*& at, OdUInt16 value) {
  *at++ = OdUInt8(value);
  *at++ = OdUInt8(value >> 8);
}

} // namespace

bool OdDbPreviewData::convertPngToBitmap() {
  if (m_png.isEmpty())
    return false;
  m_bmp.clear();
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  const OdRxModulePtr module =
      linker ? linker->loadModule(OdString(u"RxRasterServices")) : OdRxModulePtr();
  if (module.isNull())
    return false;
  const OdRxRasterServicesPtr services = OdRxRasterServices::castChecked(module.get());
  if (!services->isRasterImageTypeSupported(OdRxRasterServices::kPNG))
    return false;

  const OdSmartPtr<OdFlatMemStream> png =
      OdFlatMemStream::createNew(m_png.asArrayPtr(), m_png.length());
  const OdGiRasterImagePtr read = services->loadRasterImage(png.get());
  if (read.isNull())
    return false;
  const OdSmartPtr<OdMemoryStream> bmp = OdMemoryStream::createWithPageSize(kStreamPageSize);
  if (!services->saveRasterImage(read.get(), OdRxRasterServices::kBMP, bmp.get()))
    return false;
  bmp->rewind();
  const OdGiRasterImagePtr image = services->loadRasterImage(bmp.get());
  if (image.isNull())
    return false;

  const OdUInt32 height = image->pixelHeight();
  // Widened before multiplying, so the product cannot wrap to a small size and pass the limit
  // below.
  const OdUInt64 imageSize = OdUInt64(image->scanLineSize()) * height;
  const OdUInt32 paletteSize = image->paletteDataSize();
  const OdUInt64 total = kInfoHeaderSize + paletteSize + imageSize;
  if (total > 0x7FFFFFFF)
    return false;
  m_bmp.resize(OdUInt32(total));
  OdUInt8* at = m_bmp.asArrayPtr();
  putInt32(at, kInfoHeaderSize);
  putInt32(at, image->pixelWidth());
  putInt32(at, height);
  putInt16(at, 1);
  putInt16(at, OdUInt16(image->colorDepth()));
  putInt32(at, 0);
  putInt32(at, OdUInt32(imageSize));
  // Four zero fields complete the 40 bytes: 3 * 4 + 2 * 2 + 2 * 4 + 4 * 4.
  for (int i = 0; i < 4; ++i)
    putInt32(at, 0);
  if (paletteSize != 0)
    image->paletteData(at);
  at += paletteSize;
  if (height != 0)
    image->scanLines(at, 0, height);
  // Emptied last, so every return of false above still leaves the PNG data in place.
  m_png.clear();
  return true;
}
