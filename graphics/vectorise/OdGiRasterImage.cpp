/*
 * Supplies the default behaviour of a raster image and the operations that derive one image from
 * another. The defaults describe an image without resolution, palette or pixel rows. Cropping and
 * a change of source fall back on wrapper images, while conversion is handed to a converter found
 * on the image's class.
 */
#include "graphics/vectorise/OdGiRasterImage.h"

#include "graphics/vectorise/raster/OdGiRasterImageWrappers.h"
#include "graphics/vectorise/raster/OdRasterConvertPE.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/system/RxDynamicLinker.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiRasterImage, OdRxObject, odrxGiRasterImageClass)

OdInt32 OdGiRasterImage::defaultResolution(double& xPerUnit, double& yPerUnit) const {
  xPerUnit = 0.0;
  yPerUnit = 0.0;
  return 0;
}

// Without a palette no index is valid, so every call throws.
OdUInt32 OdGiRasterImage::color(OdUInt32 /*index*/) const {
  throw OdError(eInvalidIndex);
}

void OdGiRasterImage::paletteData(OdUInt8* /*buffer*/) const {}

void OdGiRasterImage::scanLines(OdUInt8* /*buffer*/, OdUInt32 first, OdUInt32 count) const {
  if (first != 0 || count != 0)
    throw OdError(eInvalidInput);
}

OdUInt32 OdGiRasterImage::scanLineSize() const {
  // Rounds bits up to whole bytes, then bytes up to the alignment: 10 pixels of 24 bits take 30
  // bytes, or 32 when aligned to 4. The 64-bit product keeps wide images from overflowing midway.
  const OdUInt64 bytes = (OdUInt64(pixelWidth()) * colorDepth() + 7) / 8;
  // An alignment of 0 counts as 1, which avoids a division by zero.
  const OdUInt64 alignment = scanLinesAlignment() == 0 ? 1 : scanLinesAlignment();
  return OdUInt32((bytes + alignment - 1) / alignment * alignment);
}

int odgiPixelLayoutCode(const OdGiPixelFormat& format) {
  if (format.isRgb24())
    return 1;
  if (format.isBgr24())
    return 2;
  if (format.isRgba32())
    return 3;
  if (format.isBgra32())
    return 4;
  // Any layout other than the four above is refused.
  throw OdError(eNotImplementedYet);
}

OdUInt32 odgiScanLineSizeAligned4(OdUInt32 width, OdUInt32 bitsPerPixel) {
  const OdUInt64 bytes = (OdUInt64(width) * bitsPerPixel + 7) / 8;
  return OdUInt32((bytes + 3) / 4 * 4);
}

OdGiRasterImagePtr OdGiRasterImage::crop(OdUInt32 x, OdUInt32 y, OdUInt32 width,
                                         OdUInt32 height) const {
  return OdGiRasterImageCropWrapper::create(this, x, y, width, height);
}

// Tries the cheapest way first: nothing to change, then setting the parameter in place, then a
// wrapper. In the first two cases the result is this same object, so an in-place change shows to
// all its holders.
OdGiRasterImagePtr OdGiRasterImage::changeImageSource(OdInt32 source) {
  if (imageSource() == source)
    return OdGiRasterImagePtr(this);
  const OdGiRasterImageParamPtr param = OdGiRasterImageParam::cast(this);
  if (!param.isNull() && (param->supportedParams() & OdGiRasterImageParam::kImageSource)) {
    param->setImageSource(source);
    return OdGiRasterImagePtr(this);
  }
  return OdGiRasterImageSourceWrapper::create(this, source);
}

OdGiRasterImagePtr OdGiRasterImage::convert(bool convertPaletteToRgb, double brightness,
                                            double contrast, double fade, OdUInt32 backgroundColor,
                                            bool flipX, bool flipY, bool rotate90,
                                            const OdGiRasterImage* target,
                                            bool premultiplyAlpha) const {
  // Loaded before the cast, so that a converter the module registers can be found; if there is
  // none, the call throws.
  odrxGetDynamicLinker()->loadModule(u"RasterProcessor", true);
  const OdRasterConvertPEPtr converter = OdRasterConvertPE::cast(this);
  if (converter.isNull())
    throw OdError_NotThatKindOfClass(getRxClass(), OdRasterConvertPE::classDescriptor());
  return converter->convertImage(this, convertPaletteToRgb, brightness, contrast, fade,
                                 backgroundColor, flipX, flipY, rotate90, target, premultiplyAlpha);
}
